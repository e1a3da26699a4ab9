#pragma once

#include <functional>
#include <mutex>
#include <string>

namespace dusklane::devserver {

// Thread-safe line logger. Lines start with "[devserver]". Never given a password hash or a bearer token.
class Log {
public:
    explicit Log(std::function<void(const std::string&)> sink);
    void line(const std::string& text);

private:
    std::mutex m_mutex;
    std::function<void(const std::string&)> m_sink;
};

} // namespace dusklane::devserver
