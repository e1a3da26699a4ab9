#include "host/platform/x11/native_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>

#include "host/platform/qt/regular_file.h"

namespace host::platform::x11 {

namespace {

QString Q(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

NativeFiles::NativeFiles(QString tempFolder) : m_temp(std::move(tempFolder))
{
    if (m_temp.isEmpty()) {
        m_temp = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/dusklane/tmp";
    }
    if (!m_temp.endsWith('/')) {
        m_temp += '/';
    }
}

std::optional<std::u16string> NativeFiles::tempPath()
{
    if (!QDir().mkpath(m_temp)) {
        return std::nullopt;
    }
    return m_temp.toStdU16String();
}

bool NativeFiles::fileExists(std::u16string_view path)
{
    return !path.empty() && QFileInfo::exists(Q(path));
}

bool NativeFiles::isRegularFile(std::u16string_view path)
{
    return !path.empty() && IsRegularFile(Q(path));
}

bool NativeFiles::deleteFile(std::u16string_view path)
{
    return !path.empty() && QFile::remove(Q(path));
}

bool NativeFiles::moveFile(std::u16string_view from, std::u16string_view to)
{
    if (from.empty() || to.empty() || !QFileInfo(Q(from)).isFile()) {
        return false;
    }
    // rename(2) replaces the target in one step; QFile::rename refuses an existing one.
    return std::rename(QFile::encodeName(Q(from)).constData(), QFile::encodeName(Q(to)).constData()) == 0;
}

std::string NativeFiles::localPath(std::u16string_view path)
{
    return Q(path).toStdString();
}

} // namespace host::platform::x11
