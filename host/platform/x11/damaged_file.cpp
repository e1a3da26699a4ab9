#include "host/platform/x11/damaged_file.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/platform/debug_output.h"

namespace host::platform::x11 {

namespace {

void Log(DebugOutput* log, std::string_view prefix, const QString& text)
{
    const std::string line = std::string(prefix) + " " + text.toStdString() + "\n";
    if (log) {
        log->write(line);
    } else {
        std::fprintf(stderr, "dusklane: %s", line.c_str());
    }
}

} // namespace

QString KeepDamagedFile(const QString& path, std::string_view prefix, DebugOutput* log)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        return {};
    }
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path + QStringLiteral(".bad-") + stamp;
    for (int n = 2; QFileInfo::exists(target); ++n) {
        target = path + QStringLiteral(".bad-") + stamp + QLatin1Char('-') + QString::number(n);
    }
    // rename(2) moves a link or a folder as it is, where QFile would follow or refuse it.
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) != 0) {
        Log(log, prefix,
            QStringLiteral("Could not move aside %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        return {};
    }
    Log(log, prefix, QStringLiteral("Kept unreadable file as %1").arg(target));
    return target;
}

OwnFile ReadOwnFile(const QString& path, std::string_view prefix, DebugOutput* log)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        return {};
    }
    QString problem;
    QByteArray bytes;
    if (info.isSymLink() && !info.isFile()) {
        problem = QStringLiteral("is a link to no file");
    } else if (info.isDir()) {
        problem = QStringLiteral("is a folder, not a file");
    } else if (!info.isFile()) {
        problem = QStringLiteral("is no regular file");
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            problem = QStringLiteral("cannot be read: ") + file.errorString();
        } else {
            bytes = file.readAll();
        }
    }
    if (problem.isEmpty()) {
        return {OwnFile::State::Read, std::move(bytes)};
    }
    Log(log, prefix, path + QLatin1Char(' ') + problem);
    KeepDamagedFile(path, prefix, log);
    return {OwnFile::State::Damaged, {}};
}

} // namespace host::platform::x11
