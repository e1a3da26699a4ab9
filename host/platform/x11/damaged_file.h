#pragma once

#include <QByteArray>
#include <QString>

#include <string_view>

namespace host::platform {
class DebugOutput;
}

namespace host::platform::x11 {

// Keeps one of our files that could not be read from being replaced by the next write (which would lose what it
// held): renames it to "<path>.bad-<yyyyMMdd-HHmmss>" ("-2", "-3", ... added when that name is taken) and logs
// the new name after `prefix` (such as "[Registry]") to `log`, or to standard error without one. Gives the new
// name; empty when the file is gone or could not be moved (also logged).
QString KeepDamagedFile(const QString& path, std::string_view prefix, DebugOutput* log);

// One of our own files, read whole. Absent: a first run. Damaged: present but no regular file (a directory, a
// link to none, a device) or unreadable; such a one is already logged and kept aside as above.
struct OwnFile {
    enum class State { Absent, Read, Damaged };
    State state = State::Absent;
    QByteArray bytes;
};
OwnFile ReadOwnFile(const QString& path, std::string_view prefix, DebugOutput* log);

} // namespace host::platform::x11
