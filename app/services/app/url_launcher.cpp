/*
 * Filters a text down to an absolute web address and passes it to a URL-opening facility.
 * canOpen() and open() share both steps: webAddress() yields an empty string for a refused text,
 * and opener() picks the facility or null, so either one stops the call.
 */
#include "services/app/url_launcher.h"

#include "engine/api/plugin_registry.h"
#include "engine/api/plugins/url_opener.h"
#include "services/app/module_plugins.h"

#include <QUrl>

namespace app::services {

namespace {

// A file, a custom scheme or a relative text never reaches the desktop's handlers.
[[nodiscard]] std::string webAddress(const QString& text)
{
    // Strict parsing makes malformed input an invalid URL instead of repairing it.
    const QUrl url = QUrl::fromEncoded(text.toUtf8(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        return {};
    }
    return url.toEncoded().toStdString();
}

} // namespace

UrlLauncher& UrlLauncher::instance()
{
    return kit::singleton<UrlLauncher>();
}

engine::UrlOpener* UrlLauncher::opener() const
{
    // A replacement set through setOpener() wins; otherwise the registry is asked anew on each
    // call, and a missing registry gives null.
    if (m_opener) {
        return m_opener.get();
    }
    engine::PluginRegistry* registry = pluginRegistry();
    return registry ? registry->find<engine::UrlOpener>() : nullptr;
}

bool UrlLauncher::canOpen(const QString& url) const
{
    const std::string address = webAddress(url);
    engine::UrlOpener* facility = opener();
    return !address.empty() && facility && facility->canOpen(address);
}

bool UrlLauncher::open(const QString& url)
{
    const std::string address = webAddress(url);
    engine::UrlOpener* facility = opener();
    return !address.empty() && facility && facility->open(address);
}

} // namespace app::services
