/*
 * Registers pictures of the mini window and of the button that leads to it. The first window is
 * put together by hand from a title bar and a wallpaper view, fed with a picture drawn on the spot
 * and with observables made for it; the empty and menu screens build a real MiniMode instead. The
 * assets folder is state shared by the whole process, so the builders of these windows set it
 * themselves before creating widgets and do not rely on the order of the screens.
 */
#include "screen_registry.h"

#include "mini/mini_mode.h"
#include "mini/mini_mode_button.h"
#include "mini/mini_title_bar.h"
#include "mini/mini_wallpaper_view.h"
#include "kit/core/assets.h"
#include "kit/core/standard_folders.h"

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace {

using app::services::TagModel;
using app::services::WallpaperModel;

// A demo picture among the module's assets, so the card shows it like a catalogue thumbnail.
WallpaperModel demoWallpaper(screenshots::ScreenContext& context)
{
    const QString assets = context.dataFolder + QStringLiteral("/assets");
    // QImage::save() creates no folders, so the target folder has to exist before the picture is
    // written. mkpath() also makes missing parents and succeeds if the folder is already there.
    QDir().mkpath(assets + QStringLiteral("/demo"));
    QImage image(640, 360, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 360);
    sky.setColorAt(0.0, QColor(0x2B, 0x1B, 0x4A));
    sky.setColorAt(0.6, QColor(0xE0, 0x6C, 0x4A));
    sky.setColorAt(1.0, QColor(0x1A, 0x12, 0x20));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(0xFF, 0xC8, 0x6B));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(420, 210), 60, 60);
    // Painted after the circle so that it hides its lower edge: the circle reaches from y 150 to
    // 270 and this band starts at 250, covering the last 20 pixels.
    painter.fillRect(QRect(0, 250, 640, 110), QColor(0x10, 0x0C, 0x18));
    painter.end();
    image.save(assets + QStringLiteral("/demo/sunset.jpg"));
    // Two different folders are set here. StandardFolders gets the one just written, whose layout
    // matches the relative thumbnail path below, while the kit's assets folder points to the
    // shipped files.
    app::kit::StandardFolders::instance().setAssets(assets);
    app::kit::setAssetsFolder(QStringLiteral(DUSKLANE_ASSETS_DIR));

    WallpaperModel wallpaper;
    wallpaper.id = QStringLiteral("demo-sunset");
    wallpaper.title = QStringLiteral("Sunset over the bay");
    wallpaper.thumbnailUrl = QStringLiteral("assets/demo/sunset.jpg");
    wallpaper.tags = {TagModel{QStringLiteral("t1"), QStringLiteral("sunset")},
                      TagModel{QStringLiteral("t2"), QStringLiteral("beach")}};
    return wallpaper;
}

// The mini window showing one wallpaper of three: the title bar over the wallpaper view.
QWidget* miniWindow(screenshots::ScreenContext& context, bool menuOpen)
{
    const WallpaperModel wallpaper = demoWallpaper(context);
    auto* window = new QWidget();
    // Both observables are children of the window, so they last as long as the window whose
    // widgets are given them.
    auto* menu = new app::kit::Observable<bool>(menuOpen, window);
    auto* autoplay = new app::kit::Observable<bool>(false, window);
    auto* column = new QVBoxLayout(window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new app::catalogue::MiniTitleBar(
        *menu, [] {}, window));
    // The stretch factor of 1 gives the view all the height that the title bar leaves.
    column->addWidget(new app::catalogue::MiniWallpaperView(
                          wallpaper, false, *autoplay, [] {}, [] {}, [](WallpaperModel) {}, 3, window),
                      1);
    return window;
}

const bool miniView =
    screenshots::addScreen({"catalogue/mini_window",
                            {340, 540},
                            [](screenshots::ScreenContext& context) -> QWidget* { return miniWindow(context, false); },
                            std::chrono::milliseconds(400)});

// The real mini window with an empty library: the empty state, and its options menu open.
const bool miniEmpty =
    screenshots::addScreen({"catalogue/mini_empty", {340, 540}, [](screenshots::ScreenContext&) -> QWidget* {
                                app::kit::setAssetsFolder(QStringLiteral(DUSKLANE_ASSETS_DIR));
                                return new app::catalogue::MiniMode([] {}, std::nullopt);
                            }});

const bool miniMenu = screenshots::addScreen({"catalogue/mini_menu",
                                              {340, 540},
                                              [](screenshots::ScreenContext&) -> QWidget* {
                                                  app::kit::setAssetsFolder(QStringLiteral(DUSKLANE_ASSETS_DIR));
                                                  return new app::catalogue::MiniMode([] {}, std::nullopt);
                                              },
                                              std::chrono::milliseconds(150),
                                              [](screenshots::ScreenContext&, QWidget* built) {
                                                  // The cast is unchecked and holds only because the
                                                  // builder above returns a MiniMode; change the two
                                                  // together.
                                                  auto* mini = static_cast<app::catalogue::MiniMode*>(built);
                                                  mini->alwaysOnTop().set(true);
                                                  mini->menuOpen().set(true);
                                              }});

// The button that enters mini mode, hovered, at the corner of a page.
const bool miniButton = screenshots::addScreen(
    {"catalogue/mini_mode_button", {240, 160}, [](screenshots::ScreenContext& context) -> QWidget* {
         auto* page = new QWidget();
         auto* button = new app::catalogue::MiniModeButton([] {}, page);
         // The page has no layout, so the button is placed by hand at (160, 80). A button 48
         // pixels in size then ends 32 pixels short of the right and bottom edges.
         button->move(240 - 32 - 48, 160 - 32 - 48);
         Q_UNUSED(context);
         return page;
     }});

} // namespace
