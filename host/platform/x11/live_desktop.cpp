#include "host/platform/x11/live_desktop.h"

#include <QGuiApplication>
#include <QObject>
#include <QScreen>
#include <QTimer>

#include <utility>

#include "host/platform/mpv/mpv_media_platform.h"
#include "host/platform/qt/qt_imaging.h"
#include "host/platform/x11/desktops/desktop_detection.h"
#include "host/platform/x11/native_files.h"
#include "host/platform/x11/native_process.h"
#include "host/platform/x11/no_window_system.h"
#include "host/platform/x11/qt_screen_displays.h"
#include "host/platform/x11/root_image.h"
#include "host/platform/x11/stderr_debug_output.h"
#include "host/platform/x11/user_file_registry.h"
#include "host/platform/x11/video_output_choice.h"
#include "host/platform/x11/x11_connection.h"
#include "host/platform/x11/x11_displays.h"
#include "host/platform/x11/x11_wallpapers.h"
#include "host/platform/x11/x11_win_events.h"
#include "host/platform/x11/x11_window_system.h"

namespace host::platform::x11 {

namespace {

// A burst of monitor changes draws the root picture once.
constexpr int kRedrawDelayMs = 200;
// How often the stacking is looked at while videos play.
constexpr int kKeepPlacedMs = 1000;

constexpr char kPlasmaCovers[] =
    "KDE Plasma's desktop covers video wallpapers and per-monitor pictures (they need a Plasma wallpaper plugin)";
constexpr char kNoX[] = "no X11 display in this session: video wallpapers and per-monitor pictures are unavailable";

std::string VideoOutput(const std::string& chosen)
{
    if (!chosen.empty()) {
        return chosen;
    }
    const QByteArray env = qgetenv("DUSKLANE_VIDEO_OUTPUT");
    // The GPU output where there is one; the plain X11 output (software scaling) where there is not.
    return env.isEmpty() ? DefaultVideoOutput() : env.toStdString();
}

} // namespace

struct LiveDesktop::Parts {
    std::unique_ptr<UserFileRegistry> registry;
    std::unique_ptr<Displays> displays;
    std::unique_ptr<WindowSystem> windows;
    std::unique_ptr<DesktopBackground> background;
    std::unique_ptr<X11Wallpapers> wallpapers;
    std::unique_ptr<NativeFiles> files;
    std::unique_ptr<QtImaging> imaging;
    std::unique_ptr<StderrDebugOutput> debug;
    std::unique_ptr<X11WinEvents> winEvents;
    std::unique_ptr<mpv::MpvMediaPlatform> media;
    std::unique_ptr<NativeProcess> process;
    QObject context;
    QTimer redraw;
    QTimer keepPlaced;
    bool layoutChanged = false; // the next redraw is for a new layout, not only for a root without picture
};

LiveDesktop::LiveDesktop(Options options) : m_options(std::move(options)), m_parts(std::make_unique<Parts>())
{
    auto& p = *m_parts;
    if (!m_options.desktop.isEmpty() || m_options.detectDesktop) {
        DesktopSession session =
            m_options.desktop.isEmpty() ? DesktopSession::current() : DesktopSession{{m_options.desktop}, {}, {}};
        session.displayName = m_options.displayName;
        p.background = DetectDesktopBackground(session);
    }
    const QByteArray name = m_options.displayName.toLocal8Bit();
    // The X server is the desktop only in an X11 session: under a Wayland compositor the XWayland root window
    // is never seen, so dressing it would be success for nothing. GNOME's compositor shows XWayland's
    // desktop-type windows above its background, as on X11: there the render windows go through XWayland,
    // while still pictures stay in GNOME's settings.
    const bool waylandSession =
        m_options.waylandSession.value_or(qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland"));
    const bool xwaylandWindows = waylandSession && p.background && p.background->name() == QLatin1String("GNOME");
    m_rootShown = !waylandSession;
    if ((!waylandSession || xwaylandWindows) &&
        (!m_options.displayName.isEmpty() || qEnvironmentVariableIsSet("DISPLAY"))) {
        m_connection = X11Connection::open(m_options.displayName.isEmpty() ? nullptr : name.constData());
    }
    // libmpv's video output opens the display that $DISPLAY names: the same one.
    if (m_connection && !m_options.displayName.isEmpty()) {
        qputenv("DISPLAY", m_options.displayName.toLocal8Bit());
    }
    p.registry = std::make_unique<UserFileRegistry>(m_options.registryFile, m_options.log);
    const bool covered = p.background && p.background->coversOtherDesktopWindows();
    if (m_connection) {
        auto displays = std::make_unique<X11Displays>(*m_connection);
        auto windows = std::make_unique<X11WindowSystem>(*m_connection, *displays);
        if (covered) {
            windows->setRenderWindowsRefused(kPlasmaCovers);
        }
        m_x11Windows = windows.get();
        p.displays = std::move(displays);
        p.windows = std::move(windows);
    } else {
        p.displays = std::make_unique<QtScreenDisplays>();
        p.windows = std::make_unique<NoWindowSystem>(covered ? kPlasmaCovers : kNoX);
    }

    X11Wallpapers::Config config;
    config.displayName = m_options.displayName;
    config.hasX = m_connection != nullptr && m_rootShown;
    config.desktop = p.background.get();
    config.stateFile = m_options.stateFile;
    config.log = m_options.log;
    config.onRootChanged = [windows = m_x11Windows] {
        if (windows) {
            windows->refreshWorker();
        }
    };
    p.wallpapers = std::make_unique<X11Wallpapers>(*p.displays, *p.registry, config);
    m_wallpapers = p.wallpapers.get();
    p.files = std::make_unique<NativeFiles>(m_options.tempFolder);
    p.imaging = std::make_unique<QtImaging>(*p.files);
    p.debug = std::make_unique<StderrDebugOutput>();
    p.winEvents = std::make_unique<X11WinEvents>(m_connection ? m_options.displayName : QString());
    p.process = std::make_unique<NativeProcess>();

    mpv::MpvOptions media;
    media.headless = !m_connection;
    media.nativeWindow = [](WindowId window) { return static_cast<std::int64_t>(window); };
    // The GPU output probes its OpenGL contexts only. Among the Vulkan ones it would go on to where no
    // OpenGL one takes (software rendering is refused while probing) is the bare-display context, which on
    // failing closes descriptor 0, a member it never set: the next file or socket opened lands there and is
    // read and closed as standard input by code that does not own it.
    media.extraOptions = {{"vo", VideoOutput(m_options.videoOutput)}, {"gpu-api", "opengl"}};
    if (!m_options.audio) {
        media.extraOptions.emplace_back("ao", "null");
    }
    p.media = std::make_unique<mpv::MpvMediaPlatform>(media);

    m_platform.pathStyle = PathStyle::Posix;
    m_platform.registry = p.registry.get();
    m_platform.systemWallpaper = p.wallpapers.get();
    m_platform.desktopWallpaper = p.wallpapers.get();
    m_platform.displays = p.displays.get();
    m_platform.imaging = p.imaging.get();
    m_platform.files = p.files.get();
    m_platform.debugOutput = p.debug.get();
    m_platform.windows = p.windows.get();
    m_platform.winEvents = p.winEvents.get();
    m_platform.media = p.media.get();
    m_platform.process = p.process.get();

    // A desktop program that starts after a video (at log-in they start together) maps its background over ours.
    if (m_x11Windows) {
        p.keepPlaced.setInterval(kKeepPlacedMs);
        QObject::connect(&p.keepPlaced, &QTimer::timeout, &p.context,
                         [windows = m_x11Windows] { windows->keepWorkerPlaced(); });
        p.keepPlaced.start();
    }

    // A root picture does not grow with the root: draw it again for a new layout.
    if (m_connection) {
        p.redraw.setSingleShot(true);
        p.redraw.setInterval(kRedrawDelayMs);
        QObject::connect(&p.redraw, &QTimer::timeout, &p.context, [this] {
            const bool layoutChanged = std::exchange(m_parts->layoutChanged, false);
            if (m_rootShown) {
                m_wallpapers->redraw(layoutChanged ? X11Wallpapers::Redraw::Everywhere
                                                   : X11Wallpapers::Redraw::RootOnly);
            }
            if (m_x11Windows) {
                m_x11Windows->refreshWorker();
            }
        });
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            Parts* parts = &p;
            const auto changed = [parts] {
                parts->layoutChanged = true;
                parts->redraw.start();
            };
            const auto watch = [parts, changed](QScreen* screen) {
                QObject::connect(screen, &QScreen::geometryChanged, &parts->context, changed);
            };
            for (QScreen* screen : QGuiApplication::screens()) {
                watch(screen);
            }
            QObject::connect(app, &QGuiApplication::screenAdded, &p.context, [watch, changed](QScreen* screen) {
                watch(screen);
                changed();
            });
            QObject::connect(app, &QGuiApplication::screenRemoved, &p.context, changed);
        }
        // Nobody else keeps the root's picture across X sessions, as Windows keeps its wallpaper: when the
        // root shows none (a new session, another program's wipe), what the state file holds is drawn again.
        // A picture that is up, ours or another setter's, stays as it is; a desktop with a background of its own
        // keeps that by itself, and a choice made there since stays.
        if (m_rootShown && !RootImageShown(*m_connection)) {
            p.redraw.start();
        }
    }
}

LiveDesktop::~LiveDesktop()
{
    // The windows go before the connection they live on.
    m_parts.reset();
}

Registry& LiveDesktop::registry()
{
    return *m_parts->registry;
}

QString LiveDesktop::unavailableFeatures() const
{
    if (m_connection && !m_rootShown) {
        return QStringLiteral("Wayland session: videos and per-monitor rendering windows go through XWayland, and "
                              "only X11 programs' windows pause the videos; still pictures go through %1's "
                              "background settings")
            .arg(m_parts->background->name());
    }
    if (m_connection) {
        return {};
    }
    if (m_parts->background) {
        return QStringLiteral("no X11 display: video wallpapers, per-monitor rendering windows and pausing for "
                              "covering windows are unavailable; still pictures go through %1's background settings")
            .arg(m_parts->background->name());
    }
    return QStringLiteral("no X11 display: wallpapers cannot be set in this session (video, still pictures, "
                          "per-monitor pictures and pausing for covering windows are unavailable)");
}

} // namespace host::platform::x11
