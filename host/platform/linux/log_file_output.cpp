/*
 * Appends text to a log file that is opened by the first non-empty write, with one mutex held from
 * the opening to the last byte. write() opens the file if needed, moves it aside when the new text
 * would not fit, and then writes; m_size follows the file's length so that the limit is checked
 * without asking the system again.
 */
#include "host/platform/linux/log_file_output.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host::platform::linux_desktop {

LogFileOutput::LogFileOutput(QString path, std::int64_t limitBytes) : m_path(std::move(path)), m_limit(limitBytes)
{ }

LogFileOutput::~LogFileOutput()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

QString LogFileOutput::defaultPath()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || QDir::isRelativePath(state)) {
        state = QDir::homePath() + QStringLiteral("/.local/state");
    }
    return state + QStringLiteral("/dusklane/dusklane.log");
}

bool LogFileOutput::openLocked()
{
    if (m_fd >= 0) {
        return true;
    }
    // A failed opening is remembered: later writes return here at once instead of trying the disk
    // for each line.
    if (m_failed || m_path.isEmpty()) {
        return false;
    }
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder)) {
        m_failed = true;
        return false;
    }
    // O_NOFOLLOW refuses a symbolic link in the file's place, and 0600 lets only the user read a
    // newly created log.
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) {
        m_failed = true;
        return false;
    }
    struct stat info { };
    // An earlier run's lines count towards the limit, so the size starts from what is already
    // there.
    m_size = ::fstat(m_fd, &info) == 0 ? static_cast<std::int64_t>(info.st_size) : 0;
    return true;
}

void LogFileOutput::write(std::string_view text)
{
    if (text.empty()) {
        return;
    }
    std::lock_guard lock(m_mutex);
    if (!openLocked()) {
        return;
    }
    // One entry longer than the whole limit keeps its end.
    if (static_cast<std::int64_t>(text.size()) > m_limit) {
        text = text.substr(text.size() - static_cast<std::size_t>(m_limit));
    }
    // With a limit of 1,048,576 and 1,048,000 bytes on disk, a text of 1,000 bytes moves the file
    // first. An empty file is not moved.
    if (m_size > 0 && m_size + static_cast<std::int64_t>(text.size()) > m_limit) {
        ::close(m_fd);
        m_fd = -1;
        const QByteArray from = QFile::encodeName(m_path);
        const QByteArray to = QFile::encodeName(m_path + QStringLiteral(".1"));
        if (std::rename(from.constData(), to.constData()) != 0) {
            ::unlink(from.constData()); // the older lines go rather than the cap
        }
        if (!openLocked()) {
            return;
        }
    }
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        // The system may take only part of the text, so the loop goes on with the rest.
        const ssize_t written = ::write(m_fd, data, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
        m_size += written;
    }
}

} // namespace host::platform::linux_desktop
