#include "host/platform/linux/desktop_url_opener.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <optional>

namespace host::platform::linux_desktop {
namespace {

QString FindHandler(const QString& handler)
{
    const QString name = handler.isEmpty() ? QStringLiteral("xdg-open") : handler;
    if (name.contains(u'/')) {
        const QFileInfo file(name);
        return file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(name);
}

// A URL we hand on (blanks and the like are taken as meant and encoded): absolute, http(s) with a host, or mailto with an address.
std::optional<QUrl> Openable(const std::string& text)
{
    const QUrl url(QString::fromStdString(text), QUrl::TolerantMode);
    if (!url.isValid() || url.isRelative()) {
        return std::nullopt;
    }
    const QString scheme = url.scheme().toLower();
    if ((scheme == u"http" || scheme == u"https") && !url.host().isEmpty()) {
        return url;
    }
    if (scheme == u"mailto" && !url.path().isEmpty()) {
        return url;
    }
    return std::nullopt;
}

} // namespace

DesktopUrlOpener::DesktopUrlOpener(QString handler) : m_handler(FindHandler(handler))
{ }

bool DesktopUrlOpener::available() const
{
    return !m_handler.isEmpty();
}

bool DesktopUrlOpener::canOpen(const std::string& url) const
{
    return available() && Openable(url).has_value();
}

bool DesktopUrlOpener::open(const std::string& text)
{
    const auto url = Openable(text);
    if (!url || !available()) {
        return false;
    }
    // The encoded form keeps blanks, quotes and the like out of the argument's raw text.
    return QProcess::startDetached(m_handler, {QString::fromLatin1(url->toEncoded())});
}

} // namespace host::platform::linux_desktop
