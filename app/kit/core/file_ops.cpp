/*
 * Reads, writes, checks and moves files, in two layers. The functions in `blocking` work on the
 * calling thread and report failure through a return value or an error text. The coroutines run
 * such work on the thread pool, bring the outcome back as a plain value, and only then, on the
 * awaiting side, throw a Failure or write a log line. They take their paths by value, so the text
 * outlives the caller's argument while they are suspended.
 */
#include "kit/core/file_ops.h"

#include "kit/core/async.h"
#include "kit/core/clock.h"
#include "kit/core/failure.h"
#include "kit/core/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace app::kit {

namespace {
struct IoResult {
    bool ok = false;
    QString error;
    QByteArray data;
};

QString describe(const QString& action, const QString& path, const QString& reason)
{
    return QStringLiteral("%1 %2: %3").arg(action, path, reason);
}
} // namespace

namespace blocking {

// Empty bytes are returned both for an empty file and for a failure; only the error text tells
// them apart. It is cleared on success, and the coroutine of the same name relies on that.
QByteArray readWholeFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) {
            *error = describe(QStringLiteral("Cannot open"), path, file.errorString());
        }
        return {};
    }
    QByteArray data = file.readAll();
    // readAll() has no failure result of its own, so a read that broke off shows only in the
    // file's error state.
    if (file.error() != QFileDevice::NoError) {
        if (error) {
            *error = describe(QStringLiteral("Cannot read"), path, file.errorString());
        }
        return {};
    }
    if (error) {
        error->clear();
    }
    return data;
}

bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    // QSaveFile writes a temporary file beside the target, syncs it to the disk on commit and renames it over the
    // target, so an interrupted write leaves the previous content in place.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error) {
            *error = describe(QStringLiteral("Cannot create folder"), folder, QStringLiteral("mkpath failed"));
        }
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) {
            *error = describe(QStringLiteral("Cannot open"), path, file.errorString());
        }
        return false;
    }
    // A short write counts as a failure. Cancelling drops the temporary file, and the target keeps
    // its old content.
    if (file.write(bytes) != bytes.size()) {
        if (error) {
            *error = describe(QStringLiteral("Cannot write"), path, file.errorString());
        }
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error) {
            *error = describe(QStringLiteral("Cannot write"), path, file.errorString());
        }
        return false;
    }
    // Success leaves the error text as it was, so callers must go by the return value.
    return true;
}

// Makes sure the folder exists, is a real folder, belongs to the effective user and has mode 0700.
// Unlike in the functions above, `error` must not be null.
bool preparePrivateFolder(const QString& folder, QString* error)
{
    const QByteArray native = QFile::encodeName(folder);
    // Missing parents get default permissions; only the last folder is made private. If this step
    // fails, the mkdir() below fails too and reports it.
    QDir().mkpath(QFileInfo(folder).absolutePath());
    // An existing entry is accepted for now, and the checks that follow decide whether it will do.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        *error = QStringLiteral("cannot create the folder");
        return false;
    }
    struct stat info { };
    // lstat() does not follow links, so a symbolic link is refused even when it leads to a folder.
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        *error = QStringLiteral("the path is not a folder");
        return false;
    }
    if (info.st_uid != ::geteuid()) {
        *error = QStringLiteral("the folder belongs to another account");
        return false;
    }
    // Applies to a folder that was there before with other permissions: 0755 differs from 0700 and
    // is changed, while 0700 needs no call.
    if ((info.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0) {
        *error = QStringLiteral("cannot restrict the folder");
        return false;
    }
    return true;
}

} // namespace blocking

QCoro::Task<bool> fileExists(QString path)
{
    auto job = [path] { return QFileInfo(path).isFile(); };
    auto running = runInThreadPool(std::move(job));
    co_return co_await std::move(running);
}

// Gives true for a regular file or a link to one, false when nothing is there, and throws for
// anything else that occupies the path.
QCoro::Task<bool> ownFileExists(QString path)
{
    auto job = [path]() -> QString {
        const QFileInfo info(path);
        if (info.isFile()) {
            return QStringLiteral("file");
        }
        // isFile() has already followed the link, so this one leads to a folder or to nothing. It
        // must come before exists(), which is false for a dangling link and would report the path
        // as free.
        if (info.isSymLink()) {
            return QStringLiteral("a link to no file");
        }
        if (!info.exists()) {
            return {};
        }
        return info.isDir() ? QStringLiteral("a folder") : QStringLiteral("no regular file");
    };
    auto running = runInThreadPool(std::move(job));
    const QString kind = co_await std::move(running);
    if (kind.isEmpty()) {
        co_return false;
    }
    if (kind == QLatin1String("file")) {
        co_return true;
    }
    throw Failure(path + QStringLiteral(" is ") + kind + QStringLiteral(", not a file"));
}

QCoro::Task<QByteArray> readWholeFile(QString path)
{
    auto job = [path] {
        IoResult r;
        r.data = blocking::readWholeFile(path, &r.error);
        r.ok = r.error.isEmpty();
        return r;
    };
    auto running = runInThreadPool(std::move(job));
    const IoResult result = co_await std::move(running);
    if (!result.ok) {
        throw Failure(result.error);
    }
    co_return result.data;
}

QCoro::Task<> createFolders(QString path)
{
    auto job = [path] {
        IoResult r;
        r.ok = QDir().mkpath(path) && QFileInfo(path).isDir();
        if (!r.ok) {
            r.error = describe(QStringLiteral("Cannot create folder"), path, QStringLiteral("mkpath failed"));
        }
        return r;
    };
    auto running = runInThreadPool(std::move(job));
    const IoResult result = co_await std::move(running);
    if (!result.ok) {
        throw Failure(result.error);
    }
}

QCoro::Task<> deleteFile(QString path)
{
    auto job = [path] {
        IoResult r;
        QFile file(path);
        // A file that is already gone counts as deleted.
        r.ok = !file.exists() || file.remove();
        if (!r.ok) {
            r.error = describe(QStringLiteral("Cannot delete"), path, file.errorString());
        }
        return r;
    };
    auto running = runInThreadPool(std::move(job));
    const IoResult result = co_await std::move(running);
    if (!result.ok) {
        throw Failure(result.error);
    }
}

// Does not throw when the move fails: it logs the reason and returns an empty string, which is
// also the result when there was nothing to move.
QCoro::Task<QString> moveAside(QString path, QString component)
{
    // Taken before the job starts, so the replaceable clock is not read from a pool thread.
    const QString stamp = clock().now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    auto job = [path, stamp] {
        IoResult r;
        const QFileInfo info(path);
        if (!info.exists() && !info.isSymLink()) {
            r.ok = true;
            return r;
        }
        QString target = path + QStringLiteral(".bad-") + stamp;
        // rename() would replace an existing file, so a free name is sought first: with the stamp
        // alone, then with -2, -3 and so on. Dangling links count as taken.
        for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n) {
            target = path + QStringLiteral(".bad-") + stamp + QLatin1Char('-') + QString::number(n);
        }
        // rename(2) moves a folder or a link as it is, where QFile would refuse or follow it.
        r.ok = ::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) == 0;
        if (r.ok) {
            r.data = target.toUtf8();
        } else {
            r.error = QString::fromLocal8Bit(std::strerror(errno));
        }
        return r;
    };
    auto running = runInThreadPool(std::move(job));
    const IoResult result = co_await std::move(running);
    const QString target = QString::fromUtf8(result.data);
    if (!result.ok) {
        logLine(QStringLiteral("[%1] Could not move aside %2: %3").arg(component, path, result.error));
    } else if (!target.isEmpty()) {
        logLine(QStringLiteral("[%1] Kept unreadable file as %2").arg(component, target));
    }
    co_return target;
}

} // namespace app::kit
