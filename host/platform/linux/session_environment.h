#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

#include <sys/types.h>

namespace host::platform::linux_desktop {

// The process environment the program reads and changes before Qt starts (the real one, or a test's).
struct SessionEnvironment {
    std::function<std::optional<QByteArray>(const char* name)> get;
    std::function<void(const char* name, const QByteArray& value)> set;

    [[nodiscard]] static SessionEnvironment process();
};

// A private runtime folder when the session gives none: "dusklane-runtime-<uid>" in the temporary folder, else
// "dusklane/runtime" in the cache folder. A folder that exists must be a real folder (no link) of this user; it is
// made 0700. Empty when neither can be had.
[[nodiscard]] QString PrivateRuntimeFolder(const QString& tempFolder, const QString& cacheFolder, uid_t user);

// Before Qt starts: a missing XDG_RUNTIME_DIR becomes our private folder (so Qt has nothing to warn about),
// and a missing DBUS_SESSION_BUS_ADDRESS becomes the user bus socket in that folder. Without an address, the
// D-Bus library would start a bus of its own for the session (autolaunch) that outlives the program; with
// it, a missing bus is simply not there, and the keyring store keeps tokens in memory for the run.
void PrepareSessionEnvironment(const SessionEnvironment& environment, uid_t user);

// A D-Bus server address for a socket path, with the value escaped as D-Bus addresses require.
[[nodiscard]] QByteArray UnixSocketBusAddress(const QString& socketPath);

} // namespace host::platform::linux_desktop
