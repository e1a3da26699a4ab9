#include "host/platform/x11/damaged_file.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <string>

#include "host/platform/debug_output.h"

namespace host::platform::x11 {

namespace {

void Log(DebugOutput* log, std::string_view prefix, const QString& text)
{
    const std::string line = std::string(prefix) + " " + text.toStdString() + "\n";
    if (log)
        log->write(line);
    else
        std::fprintf(stderr, "dusklane: %s", line.c_str());
}

} // namespace

QString KeepDamagedFile(const QString& path, std::string_view prefix, DebugOutput* log)
{
    if (!QFileInfo::exists(path))
        return {};
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path + QStringLiteral(".bad-") + stamp;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = path + QStringLiteral(".bad-") + stamp + QLatin1Char('-') + QString::number(n);
    QFile file(path);
    if (!file.rename(target)) {
        Log(log, prefix, QStringLiteral("Could not move aside %1: %2").arg(path, file.errorString()));
        return {};
    }
    Log(log, prefix, QStringLiteral("Kept unreadable file as %1").arg(target));
    return target;
}

} // namespace host::platform::x11
