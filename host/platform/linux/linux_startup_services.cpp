/*
 * Answers the host's start-up questions from Linux facilities: the single-instance lock through
 * InstanceLink, the tracer entry in /proc, and a command line rebuilt from the stored argv.
 * createMutex turns the link's answer into one of two fixed handle numbers, and closeHandle acts
 * on that number. The link is held by reference, so it has to outlive this object.
 */
#include "host/platform/linux/linux_startup_services.h"

#include <QFile>

#include <cstdio>

#include "host/platform/linux/instance_link.h"
#include "host/shell/command_line.h"
#include "host/wide_text.h"

namespace host::platform::linux_desktop {

LinuxStartupServices::LinuxStartupServices(InstanceLink& link, std::vector<std::string> argv, QString programPath)
    : m_link(link), m_argv(std::move(argv)), m_programPath(std::move(programPath))
{ }

StartupServices::NamedMutex LinuxStartupServices::createMutex(std::u16string_view name, bool)
{
    switch (m_link.acquire(QString::fromStdU16String(std::u16string(name)))) {
    case InstanceLink::Acquire::Owned:
        return {true, false, kOwnedHandle};
    case InstanceLink::Acquire::HeldByAnother:
        return {true, true, kForeignHandle};
    case InstanceLink::Acquire::Failed:
        break;
    }
    return {};
}

void LinuxStartupServices::closeHandle(std::uint64_t handle)
{
    // The foreign handle is ignored, so a second instance that closes its handle leaves the first
    // instance's lock alone.
    if (handle == kOwnedHandle) {
        m_link.release();
    }
}

bool LinuxStartupServices::isDebuggerPresent()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return false;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("TracerPid:")) {
            // The key is ten characters long; what follows is the tracer's process id, 0 when
            // nothing is attached, so "TracerPid:\t0" gives false.
            return line.mid(10).trimmed().toInt() != 0;
        }
    }
    return false;
}

std::u16string LinuxStartupServices::commandLine()
{
    std::u16string line;
    for (std::size_t i = 0; i < m_argv.size(); ++i) {
        if (i > 0) {
            line += u' ';
        }
        const std::u16string word = Utf8ToWide(m_argv[i]);
        line += i == 0 ? QuoteProgramPath(word) : QuoteCommandLineArgument(word);
    }
    return line;
}

void LinuxStartupServices::reportStartupProblem(std::string_view line)
{
    // The length is passed because a string_view need not end in a null character.
    std::fprintf(stderr, "dusklane: %.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stderr);
}

std::optional<std::u16string> LinuxStartupServices::moduleFileName()
{
    if (m_programPath.isEmpty()) {
        return std::nullopt;
    }
    return m_programPath.toStdU16String();
}

} // namespace host::platform::linux_desktop
