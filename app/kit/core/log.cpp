/*
 * Hands each log line to one shared sink, or to qDebug while none is set. LogCapture installs a
 * sink that appends to a list under a lock of its own.
 */
#include "kit/core/log.h"

#include <QDebug>

#include <mutex>

namespace app::kit {

namespace {
std::mutex& sinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

LogSinkFunction& currentSink()
{
    static LogSinkFunction sink;
    return sink;
}
} // namespace

void logLine(const QString& line)
{
    LogSinkFunction sink;
    {
        std::lock_guard lock(sinkMutex());
        // Copied under the lock but called outside it, so a sink may itself log or replace the
        // sink without a deadlock.
        sink = currentSink();
    }
    if (sink) {
        sink(line);
    } else {
        qDebug().noquote() << line;
    }
}

void setLogSink(LogSinkFunction sink)
{
    std::lock_guard lock(sinkMutex());
    currentSink() = std::move(sink);
}

struct LogCapture::Shared {
    mutable std::mutex mutex;
    QStringList lines;
};

LogCapture::LogCapture() : m_shared(std::make_shared<Shared>())
{
    // The sink holds its own share of the state, so a line still under way in another thread finds
    // a valid list after the capture is gone.
    setLogSink([shared = m_shared](const QString& line) {
        std::lock_guard lock(shared->mutex);
        shared->lines.append(line);
    });
}

LogCapture::~LogCapture()
{
    setLogSink({});
}

QStringList LogCapture::lines() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->lines;
}

bool LogCapture::contains(const QString& fragment) const
{
    std::lock_guard lock(m_shared->mutex);
    for (const auto& line : m_shared->lines) {
        if (line.contains(fragment)) {
            return true;
        }
    }
    return false;
}

void LogCapture::clear()
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->lines.clear();
}

} // namespace app::kit
