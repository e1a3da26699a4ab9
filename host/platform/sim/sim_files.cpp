/*
 * Maps Windows-style paths onto a temporary directory and does real file work there through Qt and
 * the C library. Each path goes through localPath first; an empty result means the path has no
 * place in the sandbox, and the operation then fails without touching the disk. The mutex guards
 * the stored temp path alone, since path mapping reads nothing but the root directory's path.
 */
#include "host/platform/sim/sim_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

#include "host/platform/qt/regular_file.h"
#include "host/wide_text.h"

namespace host::platform::sim {

SimFiles::SimFiles()
{
    setTempPath(u"C:\\Users\\u\\AppData\\Local\\Temp\\");
}

std::optional<std::u16string> SimFiles::tempPath()
{
    std::lock_guard lock(m_mutex);
    return m_tempPath;
}

bool SimFiles::fileExists(std::u16string_view path)
{
    const auto local = localPath(path);
    return !local.empty() && QFileInfo::exists(QString::fromStdString(local));
}

bool SimFiles::isRegularFile(std::u16string_view path)
{
    const auto local = localPath(path);
    return !local.empty() && IsRegularFile(QString::fromStdString(local));
}

bool SimFiles::deleteFile(std::u16string_view path)
{
    const auto local = localPath(path);
    if (local.empty()) {
        return false;
    }
    const QFileInfo info(QString::fromStdString(local));
    // Folders and missing files fail the isFile test, so neither is removed.
    return info.isFile() && QFile::remove(info.filePath());
}

bool SimFiles::moveFile(std::u16string_view from, std::u16string_view to)
{
    const auto source = localPath(from), target = localPath(to);
    if (source.empty() || target.empty() || !QFileInfo(QString::fromStdString(source)).isFile()) {
        return false;
    }
    // The target's parent folder is not created here, so a move into a missing folder fails.
    return std::rename(source.c_str(), target.c_str()) == 0;
}

// Splits the lower-cased path into parts and joins them again under the sandbox root. For example,
// C:\A\.\B\\c.txt has the parts a, b and c.txt and becomes <root>/c/a/b/c.txt.
std::string SimFiles::localPath(std::u16string_view path)
{
    std::u16string lower = LowerWide(path);
    QString base = m_root.path();
    std::size_t start = 0;
    if (lower.size() >= 2 && lower[1] == u':' && lower[0] >= u'a' && lower[0] <= u'z') {
        base += QLatin1Char('/') + QChar(lower[0]);
        // Parsing starts after the colon whether or not a separator follows, so c:a and c:\a map
        // to the same file.
        start = 2;
    } else if (lower.size() >= 2 && (lower[0] == u'\\' || lower[0] == u'/') &&
               (lower[1] == u'\\' || lower[1] == u'/')) {
        base += QStringLiteral("/unc");
        start = 2;
    } else {
        return {};
    }
    QStringList parts;
    std::u16string part;
    // Dropping empty parts makes doubled and trailing separators harmless.
    const auto flush = [&]() {
        if (!part.empty() && part != u".") {
            parts << QString::fromStdString(WideToUtf8(part));
        }
        part.clear();
    };
    for (std::size_t i = start; i < lower.size(); ++i) {
        if (lower[i] == u'\\' || lower[i] == u'/') {
            flush();
        } else {
            part += lower[i];
        }
    }
    // The last part has no separator after it, so it still has to be added.
    flush();
    for (const auto& p : parts) {
        if (p == QStringLiteral("..")) {
            return {}; // stays inside the sandbox
        }
    }
    return (parts.isEmpty() ? base : base + QLatin1Char('/') + parts.join(QLatin1Char('/'))).toStdString();
}

void SimFiles::setTempPath(std::optional<std::u16string> path)
{
    // The folder is made before locking, so disk work does not hold up tempPath.
    if (path) {
        createFolder(*path);
    }
    std::lock_guard lock(m_mutex);
    m_tempPath = std::move(path);
}

bool SimFiles::createFolder(std::u16string_view path)
{
    const auto local = localPath(path);
    return !local.empty() && QDir().mkpath(QString::fromStdString(local));
}

bool SimFiles::writeFile(std::u16string_view path, const QByteArray& bytes)
{
    const auto local = QString::fromStdString(localPath(path));
    if (local.isEmpty() || !QDir().mkpath(QFileInfo(local).path())) {
        return false;
    }
    QFile file(local);
    // A short write counts as failure, and earlier content is replaced.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool SimFiles::writeImage(std::u16string_view path, const QImage& image, const char* format)
{
    const auto local = QString::fromStdString(localPath(path));
    return !local.isEmpty() && QDir().mkpath(QFileInfo(local).path()) && image.save(local, format);
}

QImage SimFiles::readImage(std::u16string_view path)
{
    // An unmapped path becomes an empty file name, which gives a null image.
    return QImage(QString::fromStdString(localPath(path)));
}

QString SimFiles::sandbox() const
{
    return m_root.path();
}

} // namespace host::platform::sim
