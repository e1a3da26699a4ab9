#pragma once

#include <QString>

#include <cstdint>
#include <mutex>
#include <string_view>

#include "host/platform/debug_output.h"

namespace host::platform::linux_desktop {

// The running program's diagnostic lines, appended to a log file instead of being kept in memory. The file is
// capped: a write that would take it past the limit first moves it to "<name>.1" (replacing the one before),
// so the lines on disk never take more than twice the limit. Nothing is kept when the file cannot be written.
// Safe from any thread.
class LogFileOutput final : public DebugOutput {
public:
    static constexpr std::int64_t kDefaultLimitBytes = 1 << 20;

    explicit LogFileOutput(QString path, std::int64_t limitBytes = kDefaultLimitBytes);
    ~LogFileOutput() override;
    LogFileOutput(const LogFileOutput&) = delete;
    LogFileOutput& operator=(const LogFileOutput&) = delete;

    void write(std::string_view text) override;

    // "dusklane/dusklane.log" in the user's state folder (XDG_STATE_HOME, else ~/.local/state).
    [[nodiscard]] static QString defaultPath();
    [[nodiscard]] const QString& path() const { return m_path; }

private:
    bool openLocked();

    QString m_path;
    std::int64_t m_limit;
    std::mutex m_mutex;
    int m_fd = -1;
    std::int64_t m_size = 0;
    bool m_failed = false;
};

} // namespace host::platform::linux_desktop
