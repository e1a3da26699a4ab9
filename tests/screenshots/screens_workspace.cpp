// The home page with its map and monitor panel, for one, two and three monitors.
#include "screen_registry.h"

#include "engine/api/method_channel.h"
#include "engine/message_router.h"
#include "kit/widgets/overlay_host.h"
#include "workspace/home/home_page.h"
#include "workspace/dialogs/merge_displays_dialog.h"
#include "workspace/monitor_controller.h"
#include "workspace/native_desktop_service.h"
#include "workspace/wallpaper_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace {

using app::workspace::MonitorConfig;
using app::workspace::WallpaperService;
using screenshots::ScreenContext;

// Describes one monitor in the form the channel reports it. Positions are relative to the primary
// monitor's corner at (0, 0), so a monitor to the left of it or higher up has negative values. The
// name is the same for all; the screens below tell monitors apart by their index in the list.
engine::Value monitor(int left, int top, int width, int height, bool primary = false)
{
    return engine::ValueMap{{"name", "DISPLAY"}, {"isPrimary", primary}, {"width", width},
                            {"height", height},  {"left", left},         {"top", top}};
}

// The host's end of the channel for the demo: it reports the monitors and answers every other call with success,
// so the workspace starts as it does in the program. Detaches the client before the messenger goes.
class DemoHost : public QObject {
public:
    // Returns once the wallpaper service reports that it is initialised, or after five seconds at
    // the latest, in which case the caller simply carries on. The parent owns the host, and the
    // client stays attached for as long as the host lives.
    DemoHost(engine::ValueList monitors, QObject* parent)
        : QObject(parent), m_monitors(std::move(monitors)), m_channel(m_router.hostEnd(), "wallpaper/channel")
    {
        m_channel.setHandler([this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
            if (call.method == "getMonitors") {
                result->success(engine::Value(m_monitors));
            } else if (call.method == "getRealNativeWallpapers") {
                result->success(engine::Value(engine::ValueMap{}));
            } else if (call.method == "getVideoWallpaperState") {
                result->success(engine::Value(engine::ValueMap{{"active", false}, {"path", ""}, {"mode", ""}}));
            } else {
                // Any other method gets a plain true. A call whose sender expects a map or a list
                // needs a branch of its own above.
                result->success(engine::Value(true));
            }
        });
        auto& client = app::workspace::NativeDesktopService::instance();
        // Attached only after the handler is set, so the first request from the service already
        // finds someone to answer it.
        client.attach(m_router.moduleEnd());
        auto starting = WallpaperService::instance().initialize();
        QElapsedTimer timer;
        timer.start();
        // Runs the event loop instead of sleeping, so that pending work of the start-up can go on
        // in this same thread. Each pass handles events for at most 10 ms before the two
        // conditions are tested again.
        while (!WallpaperService::instance().initialized() && timer.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }
    ~DemoHost() override { app::workspace::NativeDesktopService::instance().detach(); }

private:
    // The order matters: the channel is constructed from the router's host end, so the router must
    // be declared before it. Destruction runs the other way and removes the channel first.
    engine::ValueList m_monitors;
    engine::MessageRouter m_router;
    engine::MethodChannel m_channel;
};

// A demo picture: a diagonal gradient with a few soft circles.
QString picture(const ScreenContext& c, const QString& name, QColor from, QColor to)
{
    QImage image(1600, 900, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1600, 900);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(image.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        // The circles grow more opaque and larger from left to right: alpha goes from 28 to 58 and
        // the radius from 70 to 140. Their centres step through the heights 250, 430 and 610 and
        // then start again.
        painter.setBrush(QColor(255, 255, 255, 28 + i * 6));
        painter.drawEllipse(QPointF(200 + i * 240, 250 + (i % 3) * 180), 70 + i * 14, 70 + i * 14);
    }
    painter.end();
    const QString path = QDir(c.dataFolder).filePath(name);
    // The format follows from the file name's ending. A second picture with the same name in the
    // same folder replaces the first, so each screen uses its own names.
    image.save(path);
    return path;
}

MonitorConfig config(int index, const QString& type, const QString& path, const QString& thumbnail = QString())
{
    MonitorConfig c;
    c.monitorIndex = index;
    c.type = type;
    c.path = path;
    c.thumbnailUrl = thumbnail;
    return c;
}

app::workspace::HomePage* homePage(ScreenContext& c, engine::ValueList monitors)
{
    // The pointer is not kept because the window owns the host. The host comes before the page, so
    // the monitors have been asked for and the service started by the time the page is
    // constructed.
    new DemoHost(std::move(monitors), c.window);
    return new app::workspace::HomePage();
}

const bool registered = [] {
    screenshots::addScreen({"workspace/home_one_monitor",
                            {1280, 800},
                            [](ScreenContext& c) -> QWidget* {
                                auto* page = homePage(c, {monitor(0, 0, 2560, 1440, true)});
                                auto& ws = WallpaperService::instance();
                                // QColor built from a single number like this ignores the alpha
                                // bits and is opaque, so six hex digits are enough.
                                ws.setCurrentWallpaper(picture(c, "dunes.png", QColor(0x3A1C71), QColor(0xFFAF7B)),
                                                       false, std::nullopt);
                                ws.setOffsetX(40);
                                ws.setZoom(1.2);
                                return page;
                            },
                            std::chrono::milliseconds(600)});

    // Before the monitors are known: the lone progress indicator.
    screenshots::addScreen({"workspace/home_no_monitors",
                            {1280, 800},
                            [](ScreenContext& c) -> QWidget* { return homePage(c, {}); },
                            std::chrono::milliseconds(300)});

    screenshots::addScreen(
        {"workspace/home_two_monitors",
         {1280, 800},
         [](ScreenContext& c) -> QWidget* {
             // The second monitor begins at x 1920, where the first ends, and is shifted up by
             // 200: it covers y from -200 to 824 beside 0 to 1080. This shows how the map deals
             // with uneven edges.
             auto* page = homePage(c, {monitor(0, 0, 1920, 1080, true), monitor(1920, -200, 1280, 1024)});
             auto& ws = WallpaperService::instance();
             const QString still = picture(c, "lake.png", QColor(0x134E5E), QColor(0x71B280));
             const QString thumb = picture(c, "clip_thumb.png", QColor(0x42275A), QColor(0x734B6D));
             ws.putMonitorConfig(0, config(0, MonitorConfig::kTypeImage, still));
             // Nothing is written at the clip's path; the drawn thumbnail is the picture this
             // screen supplies for the video.
             MonitorConfig video = config(1, MonitorConfig::kTypeVideo, QDir(c.dataFolder).filePath("clip.mp4"), thumb);
             video.isMuted = false;
             video.volume = 0.65;
             video.playbackSpeed = 1.25;
             ws.putMonitorConfig(1, video);
             return page;
         },
         std::chrono::milliseconds(600),
         [](ScreenContext&, QWidget* built) { static_cast<app::workspace::HomePage*>(built)->selectMonitor(1); }});

    screenshots::addScreen(
        {"workspace/home_three_monitors",
         {1280, 800},
         [](ScreenContext& c) -> QWidget* {
             // Index 0 is the left monitor and the primary one is index 1, so the primary is not
             // simply the first. The left one runs from y -360 to 1080 and ends level with the
             // primary's lower edge.
             auto* page = homePage(
                 c, {monitor(-2560, -360, 2560, 1440), monitor(0, 0, 1920, 1080, true), monitor(1920, 180, 1080, 720)});
             auto& ws = WallpaperService::instance();
             const QString wide = picture(c, "aurora.png", QColor(0x0F2027), QColor(0x2C5364));
             ws.putMonitorConfig(0, config(0, MonitorConfig::kTypeImage, wide));
             ws.putMonitorConfig(
                 2, config(2, MonitorConfig::kTypeImage, picture(c, "ember.png", QColor(0x870000), QColor(0x190A05))));
             // Joins the left and the primary monitor. Monitor 1 was given no configuration of its
             // own; the one for monitor 0 is in place before the merge, and monitor 2 stays
             // separate with its own picture.
             ws.merge({0, 1});
             return page;
         },
         std::chrono::milliseconds(600)});
    // The merge dialog over three monitors.
    screenshots::addScreen(
        {"workspace/merge_dialog",
         {1280, 800},
         [](ScreenContext& c) -> QWidget* {
             return homePage(
                 c, {monitor(0, 0, 1920, 1080, true), monitor(1920, 0, 1280, 1024), monitor(0, 1080, 1366, 768)});
         },
         std::chrono::milliseconds(600),
         [](ScreenContext&, QWidget* built) {
             // The dialog takes its monitors from the controller, so it is created in this later
             // step, after the builder has started the service with the three monitors.
             auto* dialog =
                 new app::workspace::MergeDisplaysDialog(app::workspace::MonitorController::instance().monitors());
             // The barrier is black with alpha 0x8A, which is 138 of 255 or about 54 percent, so
             // the home page stays visible behind the dialog.
             app::kit::OverlayHost::of(built).showDialog(dialog, {.barrierColor = QColor(0, 0, 0, 0x8A)});
         }});
    return true;
}();

} // namespace
