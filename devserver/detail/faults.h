#pragma once

#include <QJsonArray>
#include <QJsonObject>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace dusklane::devserver {

// One injected fault (test mode only). Matches by method (empty: any) and path (exact, or a prefix when it
// ends with "*"); `times` < 0 means every matching request.
struct FaultRule {
    std::string method;
    std::string path;
    int status = 0;   // 0: the real handler answers
    std::string body; // with status: the answer body (an error body when empty)
    std::string contentType;
    int delayMs = 0;              // wait before answering
    long long truncateBytes = -1; // send only this many body bytes of the real answer, then close
    bool drop = false;            // close the connection without any answer
    std::string cacheControl;     // the answer's Cache-Control instead of the usual one
    int times = -1;

    static std::optional<FaultRule> fromJson(const QJsonObject& obj, std::string& error);
};

class FaultInjector {
public:
    void add(FaultRule rule);
    void clear();
    // The first rule that matches, counted as used.
    [[nodiscard]] std::optional<FaultRule> take(const std::string& method, const std::string& path);

private:
    std::mutex m_mutex;
    std::vector<FaultRule> m_rules;
};

// What the server received (test mode only): method, path, query, headers without secrets, form field order.
class RequestLog {
public:
    void add(QJsonObject entry);
    void clear();
    [[nodiscard]] QJsonArray entries();

private:
    std::mutex m_mutex;
    QJsonArray m_entries;
};

} // namespace dusklane::devserver
