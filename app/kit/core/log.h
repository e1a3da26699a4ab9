#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace app::kit {

// The module's debug output: whole lines such as "[UserStorage] Reset realizado.". By default lines go to the Qt
// debug output; the module's entry adds the program's log file. Never pass a token, a password or a request body.
void logLine(const QString& line);

// Where log lines go; an empty function restores the default. Thread-safe.
using LogSinkFunction = std::function<void(const QString&)>;
void setLogSink(LogSinkFunction sink);

// Collects every log line while it lives (tests). Restores the default sink when destroyed.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] QStringList lines() const;
    [[nodiscard]] bool contains(const QString& fragment) const;
    void clear();

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

} // namespace app::kit
