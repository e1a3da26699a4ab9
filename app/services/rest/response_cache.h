#pragma once

#include "services/rest/detail/http_cache_policy.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace app::services {

// One stored answer to a GET.
struct CachedResponse {
    QString url;
    int status = 200;
    detail::HeaderList headers;
    QByteArray body;
    // The values of the request headers the answer's Vary names, as they were sent.
    detail::HeaderList varyRequestHeaders;
    qint64 storedAtMs = 0;
    detail::StoredTiming timing;
};

// The on-disk store of GET answers of ApiClient, private to this OS account and partitioned by signed-in user: a
// partition is named by the SHA-256 of the Authorization value (anonymous requests have their own), and a token
// renewal carries the partition over to the new token. The folder is 0700, each file 0600 and named by a
// digest, never by a URL. An entry lives at most 7 days from its storing, whatever the server said; an older one
// is deleted when it is next looked up. Disk work runs on the thread pool; UI thread only otherwise.
class ResponseCache {
public:
    static constexpr std::chrono::hours kLongestLife{7 * 24};

    explicit ResponseCache(QString folder);
    ~ResponseCache();
    ResponseCache(const ResponseCache&) = delete;
    ResponseCache& operator=(const ResponseCache&) = delete;

    [[nodiscard]] const QString& folder() const;
    // Creates the folder (0700), or checks that an existing one is a real folder of this account and tightens it,
    // and deletes entries older than the longest life. A folder that cannot be used disables the cache for the
    // run (logged); the client then works without it.
    QCoro::Task<bool> prepare();
    [[nodiscard]] bool isEnabled() const;

    QCoro::Task<QString> partitionFor(QString authorization);
    // After a renewal: the new Authorization value keeps the partition of the old one.
    QCoro::Task<> inheritPartition(QString oldAuthorization, QString newAuthorization);

    // The entry of the URL in the partition, or nothing (also for an entry past its longest life, which is
    // deleted, and for an unreadable one).
    QCoro::Task<std::optional<CachedResponse>> lookup(QString partition, QString url);
    QCoro::Task<> store(QString partition, CachedResponse entry);
    QCoro::Task<> remove(QString partition, QString url);

    // Fresh: may be given without a request. False for every entry whose Vary names "*" or a request header
    // (other than Authorization, which the partition covers) whose value now differs.
    [[nodiscard]] static bool isFresh(const CachedResponse& entry, const detail::HeaderList& requestHeaders,
                                      qint64 nowMs);
    // The request headers a new entry keeps for its Vary check.
    [[nodiscard]] static detail::HeaderList varyValues(const detail::HeaderList& responseHeaders,
                                                       const detail::HeaderList& requestHeaders);
    // The stored answer after a 304: the new header values replace the stored ones and the freshness times are
    // renewed; the time it was first stored stays.
    [[nodiscard]] static CachedResponse freshened(CachedResponse entry, const detail::HeaderList& notModifiedHeaders,
                                                  const detail::StoredTiming& timing);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace app::services
