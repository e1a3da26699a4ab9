#pragma once

#include "services/settings/app_localizations.h"

#include <QSize>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <vector>

// The screens scripts/screenshots renders. Each area adds a file tests/screenshots/screens_<area>.cpp that
// registers its elements and pages with demo data:
//
//   #include "screen_registry.h"
//   namespace {
//   const bool registered = screenshots::addScreen({"frame/page_header", {900, 160},
//       [](screenshots::ScreenContext& context) -> QWidget* { return new app::frame::PageHeader("Settings"); }});
//   }
//
// Every screen is rendered once per language (en, pt, es) into build/screenshots/<name with / as _>_<lang>.png.
namespace screenshots {

struct ScreenContext {
    // The offscreen window (the screen's size, painted #0A0A0A, with the language's localisation scope). The built
    // widget fills it; dialogs and snack bars go to its kit::OverlayHost.
    QWidget* window = nullptr;
    app::services::AppLocalizations language = app::services::AppLocalizations::english();
    // "en", "pt" or "es" (also set in SettingsController before build runs).
    QString languageCode;
    // A folder for demo files of this screen (images, data files); fresh per screen and language.
    QString dataFolder;
};

struct Screen {
    QString name;          // "area/element", unique
    QSize size{1280, 720}; // the window
    // Returns the widget to show (it fills the window), or null when build placed its widgets itself.
    std::function<QWidget*(ScreenContext& context)> build;
    // Time on the event loop after building (images loading, queued work); animations are off.
    std::chrono::milliseconds settle{150};
    // Runs after the settle time, before the grab (open a dialog, scroll, hover...).
    std::function<void(ScreenContext& context, QWidget* built)> prepare;
    // prepare opens a pop-up, which a change of the window's size closes: the layout sweep opens it again after
    // each resize.
    bool opensPopup = false;
};

// Adds a screen; returns true so it can initialise a namespace-scope constant.
bool addScreen(Screen screen);
[[nodiscard]] const std::vector<Screen>& screens();

} // namespace screenshots
