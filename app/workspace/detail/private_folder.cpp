/*
 * Creates two nested folders, the outer one first, and checks the owner, kind and mode of each
 * before going on. The blocking work reports errors as text so that it can run as a thread pool
 * job; privateDownloadFolder awaits that job and turns a non-empty text into an exception.
 */
#include "workspace/detail/private_folder.h"

#include "kit/core/async.h"
#include "kit/core/failure.h"
#include "kit/core/standard_folders.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace app::workspace::detail {

namespace {

// Reads errno, so it must be called before another system call can overwrite it.
QString systemError(const QString& what, const QString& path)
{
    return QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno)));
}

// One level: create it 0700, or accept an existing one only when it is a real folder of ours (then made 0700).
QString ensurePrivateLevel(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        return systemError(QStringLiteral("cannot create"), path);
    }
    struct stat info { };
    // lstat does not follow a symbolic link, so a link to a folder fails the S_ISDIR test below;
    // stat would describe its target.
    if (::lstat(native.constData(), &info) != 0) {
        return systemError(QStringLiteral("cannot inspect"), path);
    }
    if (!S_ISDIR(info.st_mode)) {
        return QStringLiteral("%1 is not a folder").arg(path);
    }
    if (info.st_uid != ::geteuid()) {
        return QStringLiteral("%1 belongs to another user").arg(path);
    }
    // The mask includes the setuid, setgid and sticky bits, so 01700 is reset too, as is a new
    // folder that the umask left narrower than 0700.
    if ((info.st_mode & 07777) != 0700 && ::chmod(native.constData(), 0700) != 0) {
        return systemError(QStringLiteral("cannot restrict"), path);
    }
    return {};
}

} // namespace

QString makePrivateFolder(const QString& path)
{
    // The parent of our own level is the shared temporary folder; it must exist already.
    const QString owned = QDir::cleanPath(path + QStringLiteral("/.."));
    if (QString error = ensurePrivateLevel(owned); !error.isEmpty()) {
        return error;
    }
    return ensurePrivateLevel(path);
}

QCoro::Task<QString> privateDownloadFolder()
{
    const QString temporary = kit::StandardFolders::instance().temporary();
    const QString folder = QDir::cleanPath(temporary) + QStringLiteral("/dusklane-%1/downloads").arg(::geteuid());
    auto job = [folder] {
        // Two levels up is the temporary folder itself, which mkdir would not create. A failure
        // here shows up as the error of the first mkdir.
        QDir().mkpath(QDir::cleanPath(folder + QStringLiteral("/../..")));
        return makePrivateFolder(folder);
    };
    auto making = kit::runInThreadPool(std::move(job));
    const QString error = co_await std::move(making);
    if (!error.isEmpty()) {
        throw kit::Failure(error);
    }
    co_return folder;
}

} // namespace app::workspace::detail
