#include "host/platform/linux/session_environment.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace host::platform::linux_desktop {
namespace {

// The folder exists or is made with mode 0700; it must be a folder (not a link to one) owned by `user`.
bool UsablePrivateFolder(const QString& path, uid_t user)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat info { };
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != user) {
        return false;
    }
    if ((info.st_mode & 07777) != 0700 && ::chmod(native.constData(), 0700) != 0) {
        return false;
    }
    return true;
}

bool IsSet(const std::optional<QByteArray>& value)
{
    return value && !value->isEmpty();
}

} // namespace

SessionEnvironment SessionEnvironment::process()
{
    return {[](const char* name) -> std::optional<QByteArray> {
                if (const char* value = std::getenv(name)) {
                    return QByteArray(value);
                }
                return std::nullopt;
            },
            [](const char* name, const QByteArray& value) { ::setenv(name, value.constData(), 1); }};
}

QString PrivateRuntimeFolder(const QString& tempFolder, const QString& cacheFolder, uid_t user)
{
    if (!tempFolder.isEmpty()) {
        const QString path = QDir(tempFolder).filePath(QStringLiteral("dusklane-runtime-%1").arg(user));
        if (UsablePrivateFolder(path, user)) {
            return path;
        }
    }
    if (!cacheFolder.isEmpty() && QDir().mkpath(QDir(cacheFolder).filePath(QStringLiteral("dusklane")))) {
        const QString path = QDir(cacheFolder).filePath(QStringLiteral("dusklane/runtime"));
        if (UsablePrivateFolder(path, user)) {
            return path;
        }
    }
    return {};
}

QByteArray UnixSocketBusAddress(const QString& socketPath)
{
    static constexpr char kHex[] = "0123456789abcdef";
    QByteArray address = "unix:path=";
    for (const char c : QFile::encodeName(socketPath)) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= 'a' && byte <= 'z') || byte == '-' || byte == '_' || byte == '/' || byte == '.' || byte == '\\' ||
            byte == '*';
        if (plain) {
            address += c;
        } else {
            address += '%';
            address += kHex[byte >> 4];
            address += kHex[byte & 0xF];
        }
    }
    return address;
}

void PrepareSessionEnvironment(const SessionEnvironment& environment, uid_t user)
{
    QString runtime;
    if (const auto given = environment.get("XDG_RUNTIME_DIR"); IsSet(given)) {
        runtime = QFile::decodeName(*given);
    } else {
        const auto tmp = environment.get("TMPDIR");
        const QString temp = IsSet(tmp) ? QFile::decodeName(*tmp) : QStringLiteral("/tmp");
        QString cache;
        if (const auto xdgCache = environment.get("XDG_CACHE_HOME"); IsSet(xdgCache)) {
            cache = QFile::decodeName(*xdgCache);
        } else if (const auto home = environment.get("HOME"); IsSet(home)) {
            cache = QFile::decodeName(*home) + QStringLiteral("/.cache");
        }
        runtime = PrivateRuntimeFolder(temp, cache, user);
        if (!runtime.isEmpty()) {
            environment.set("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        }
    }
    if (!IsSet(environment.get("DBUS_SESSION_BUS_ADDRESS")) && !runtime.isEmpty()) {
        environment.set("DBUS_SESSION_BUS_ADDRESS", UnixSocketBusAddress(runtime + QStringLiteral("/bus")));
    }
}

} // namespace host::platform::linux_desktop
