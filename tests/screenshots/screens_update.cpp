/*
 * Registers the update page after each outcome of a check: a newer version, the same version and a
 * site that does not answer. siteWith() starts a local server whose manifest names the wanted
 * version and returns its address; checkedPage() stores that address, starts the check and returns
 * the page without waiting for the answer. The address must be stored first, since the check is
 * started right after it.
 */
#include "screen_registry.h"

#include "devserver/dev_server.h"
#include "frame/update/update_page.h"
#include "kit/core/assets.h"
#include "services/rest/env_config.h"
#include "services/settings/system_info.h"
#include "services/app/update_service.h"

#include <QTemporaryDir>

#include <map>
#include <memory>

namespace {

using screenshots::ScreenContext;

// A back end whose manifest names `version` (one per version, kept for the run).
QString siteWith(const std::string& version)
{
    // Local statics are destroyed in reverse order, so the servers go before the folder that holds
    // their data. Keep the folder declared first.
    static QTemporaryDir folder;
    static std::map<std::string, std::unique_ptr<dusklane::devserver::DevServer>> servers;
    // Looking up an unknown version inserts a null pointer, which the test below takes as a
    // request to start a server. Both screens for 99.0.0 therefore share one.
    auto& server = servers[version];
    if (!server) {
        dusklane::devserver::DevServerOptions options;
        // Port 0 lets the system choose a free port. The real number is known only after start(),
        // so the address is built from server->port() and not from the options.
        options.port = 0;
        options.dataDir = folder.filePath(QString::fromStdString("site-" + version)).toStdString();
        options.userPassword = "screens-only-password";
        options.creatorPassword = "screens-only-password";
        options.adminPassword = "screens-only-password";
        options.passwordIterations = 1000;
        options.seedWallpapers = 1;
        options.seedVideos = 0;
        options.compactMedia = true;
        options.manifestVersion = version;
        options.manifestNotes = {"Merged displays keep their picture after a restart.",
                                 "Faster start on large libraries."};
        options.logSink = [](const std::string&) {};
        server = std::make_unique<dusklane::devserver::DevServer>(std::move(options));
        server->start();
    }
    return QStringLiteral("http://127.0.0.1:%1").arg(server->port());
}

// The update page after a real check against `site`; the gate's page has "Continue with current version".
QWidget* checkedPage(const QString& site, bool gate)
{
    app::services::EnvConfig::instance().setValues(
        {{QStringLiteral("API_BASE_URL"), site}, {QStringLiteral("SITE_BASE_URL"), site}});
    app::kit::setAssetsFolder(QStringLiteral(DUSKLANE_ASSETS_DIR));
    // As at start-up: the running version, then the check.
    [[maybe_unused]] auto checking = app::services::UpdateService::instance().init();
    return gate ? new app::frame::UpdatePage([] {}) : new app::frame::UpdatePage();
}

QString unreachableSite()
{
    return QStringLiteral("http://127.0.0.1:9"); // discard port: nothing answers
}

const bool registered = [] {
    constexpr std::chrono::milliseconds kCheck{800};
    screenshots::addScreen({"frame/update_gate_newer",
                            {1280, 720},
                            [](ScreenContext&) { return checkedPage(siteWith("99.0.0"), true); },
                            kCheck});
    screenshots::addScreen({"frame/update_page_newer",
                            {1280, 720},
                            [](ScreenContext&) { return checkedPage(siteWith("99.0.0"), false); },
                            kCheck});
    // The manifest is given the running program's own version, read when the screen is built, so
    // this stays the "same version" case whatever the version is.
    screenshots::addScreen(
        {"frame/update_page_same",
         {1280, 720},
         [](ScreenContext&) { return checkedPage(siteWith(app::services::applicationVersion().toStdString()), false); },
         kCheck});
    screenshots::addScreen({"frame/update_page_unreachable",
                            {1280, 720},
                            [](ScreenContext&) { return checkedPage(unreachableSite(), false); },
                            kCheck});
    return true;
}();

} // namespace
