// Videos on the desktops people run: the desktop's own programs on the test display, a video set through the
// channel, and the screen looked at: its frames advance on every monitor, and the desktop's icons are seen
// above it or not. Where the video cannot be seen, the call answers its failure and nothing keeps playing.
#include "desktop_programs.h"

namespace host::testing {
namespace {

using engine::ValueList;
using engine::ValueMap;

engine::MethodReply Failure(const std::string& message)
{
    return engine::MethodReply::failure({"ERROR", message, engine::Value()});
}

constexpr char kCovered[] = "the desktop's own background covers video wallpapers on this desktop";
const QColor kGrey{0x70, 0x70, 0x70};

class DesktopVideo : public DesktopProgramsTest {
protected:
    bool playing(std::size_t count)
    {
        std::size_t n = 0;
        for (const auto& c : session->contexts())
            n += c->type == "video" && c->playing;
        return n == count;
    }

    // A video on every monitor: answered with success, and its frames advance on each monitor.
    void expectVideoEverywhere(LiveSession& live)
    {
        ASSERT_EQ(live.module.call("setVideoWallpaper", ValueMap{{"path", clip.toStdString()}, {"mode", "Fill"}}),
                  Ok());
        ASSERT_TRUE(Eventually([&] { return playing(3); }, 15s));
        expectFramesAdvance(Monitors(3));
    }

    // `seen`: waits for its backdrop on the screen; else only for its window.
    void startXfdesktop(bool seen = true)
    {
        if (!Installed("xfdesktop") || !Installed("xfconf-query"))
            GTEST_SKIP() << "xfdesktop4 and xfconf are not installed";
        // A plain grey backdrop on every monitor and workspace: quick to draw, and the icons stand out on it.
        for (const char* output : {"DUMMY0", "DUMMY1", "DUMMY2"}) {
            for (int w = 0; w < 4; ++w) {
                const QString base = QStringLiteral("/backdrop/screen0/monitor%1/workspace%2/").arg(output).arg(w);
                ASSERT_TRUE(RunTool("xfconf-query",
                                    {"-c", "xfce4-desktop", "-n", "-t", "int", "-p", base + "image-style", "-s", "0"}));
                ASSERT_TRUE(RunTool("xfconf-query",
                                    {"-c", "xfce4-desktop", "-n", "-t", "int", "-p", base + "color-style", "-s", "0"}));
                ASSERT_TRUE(RunTool("xfconf-query",
                                    {"-c",
                                     "xfce4-desktop",
                                     "-n",
                                     "-t",
                                     "double",
                                     "-t",
                                     "double",
                                     "-t",
                                     "double",
                                     "-t",
                                     "double",
                                     "-p",
                                     base + "rgba1",
                                     "-s",
                                     QString::number(kGrey.redF()),
                                     "-s",
                                     QString::number(kGrey.greenF()),
                                     "-s",
                                     QString::number(kGrey.blueF()),
                                     "-s",
                                     "1"}));
            }
        }
        run("xfdesktop", {"--sm-client-disable"});
        if (!seen) {
            ASSERT_TRUE(Eventually(
                [&] {
                    return !RunTool("xdotool", {"search", "--onlyvisible", "--class", "xfdesktop"}, environment())
                                .value_or(QString())
                                .isEmpty();
                },
                30s))
                << "xfdesktop showed no window";
            return;
        }
        ASSERT_TRUE(Eventually([&] { return plainEverywhere(kGrey.rgb()); }, 30s)) << "xfdesktop drew no backdrop";
    }

    void startCaja()
    {
        if (!Installed("caja"))
            GTEST_SKIP() << "caja is not installed";
        ASSERT_TRUE(RunTool("gsettings", {"set", "org.mate.background", "picture-filename", "''"}));
        ASSERT_TRUE(RunTool("gsettings", {"set", "org.mate.background", "color-shading-type", "solid"}));
        ASSERT_TRUE(RunTool("gsettings", {"set", "org.mate.background", "primary-color", kGrey.name()}));
        run("caja", {"--force-desktop", "--no-default-window"});
        ASSERT_TRUE(Eventually([&] { return plainEverywhere(kGrey.rgb()); }, 30s)) << "Caja drew no desktop";
    }

    // With icons before: the video hides them (the desktop's window is opaque and ours lies above it), and
    // when the video stops the desktop shows them again.
    void expectVideoOverOpaqueDesktop(const char* desktopName)
    {
        // The icons come a moment after the backdrop.
        ASSERT_TRUE(Eventually([&] { return icons().count > 200; }, 20s)) << "the desktop shows no icons";
        std::this_thread::sleep_for(500ms);
        const Icons before = icons();
        auto& live = start(desktopName);
        expectVideoEverywhere(live);
        EXPECT_LT(iconsShown(before), 0.5) << "icons seen above the video";
        ASSERT_EQ(live.module.call("stopVideoWallpaper"), Ok());
        EXPECT_TRUE(Eventually([&] { return iconsShown(before) > 0.9; }, 10s))
            << "the desktop's icons did not come back";
    }
};

// xfdesktop under openbox: both are desktop-type windows in openbox's bottom layer, and ours goes above
// xfdesktop's while it plays.
TEST_F(DesktopVideo, XfdesktopUnderOpenboxShowsTheVideoAboveItsBackdrop)
{
    startXfdesktop();
    if (IsSkipped() || HasFatalFailure())
        return;
    expectVideoOverOpaqueDesktop("XFCE");
}

// At log-in the program and the desktop start together: an xfdesktop that maps its backdrop over a playing
// video does not hide it for long.
TEST_F(DesktopVideo, XfdesktopStartedAfterTheVideoDoesNotHideIt)
{
    auto& live = start("XFCE");
    expectVideoEverywhere(live);
    startXfdesktop(false);
    if (IsSkipped() || HasFatalFailure())
        return;
    std::this_thread::sleep_for(3s); // its backdrop is up
    expectFramesAdvance(Monitors(3));
}

// xfdesktop under XFCE's own window manager.
TEST_F(DesktopVideo, XfdesktopUnderXfwm4ShowsTheVideoAboveItsBackdrop)
{
    if (!Installed("xfwm4"))
        GTEST_SKIP() << "xfwm4 is not installed";
    ASSERT_TRUE(replaceWindowManager("xfwm4", {"--replace", "--sm-client-disable"}, "Xfwm4"));
    startXfdesktop();
    if (IsSkipped() || HasFatalFailure())
        return;
    expectVideoOverOpaqueDesktop("XFCE");
}

// Caja's desktop window is opaque like xfdesktop's.
TEST_F(DesktopVideo, CajaDesktopShowsTheVideoAboveItsBackground)
{
    startCaja();
    if (IsSkipped() || HasFatalFailure())
        return;
    expectVideoOverOpaqueDesktop("MATE");
}

// Nemo's desktop windows (one per monitor) have an alpha channel: with a compositing manager they are clear
// and its icons are seen above the video; without one they are black, and ours goes above them.
TEST_F(DesktopVideo, NemoDesktopShowsItsIconsAboveTheVideoWhereComposited)
{
    if (!Installed("nemo-desktop") || !Installed("xcompmgr"))
        GTEST_SKIP() << "nemo and xcompmgr are not installed";
    ASSERT_TRUE(display->wipeRoot(kGrey.rgb()));
    run("xcompmgr", {});
    runAsUser("nemo-desktop", {});
    ASSERT_TRUE(Eventually([&] { return icons().count > 200; }, 30s)) << "Nemo shows no icons";
    std::this_thread::sleep_for(1s); // the icons settle in their places
    const Icons before = icons();
    auto& live = start("X-Cinnamon");
    expectVideoEverywhere(live);
    EXPECT_GT(iconsShown(before), 0.8) << "Nemo's icons are not seen above the video";
}

TEST_F(DesktopVideo, NemoDesktopWithoutCompositorShowsTheVideoAboveItsWindows)
{
    if (!Installed("nemo-desktop"))
        GTEST_SKIP() << "nemo is not installed";
    runAsUser("nemo-desktop", {});
    // Its clear windows draw black without a compositing manager.
    ASSERT_TRUE(Eventually([&] { return plainEverywhere(qRgb(0, 0, 0)); }, 30s)) << "Nemo's windows are not up";
    std::this_thread::sleep_for(1s);
    auto& live = start("X-Cinnamon");
    expectVideoEverywhere(live);
}

// GNOME Shell in its X11 mode, as the session's window manager and compositor: our desktop window lies
// above the shell's background on every monitor; with the desktop-icons extension, its icons above the video.
class GnomeShellVideo : public DesktopVideo {
protected:
    // The shell's environment, with or without the desktop-icons extension (and a file for it to show).
    QProcessEnvironment shellEnvironment(bool desktopIcons)
    {
        // The shell asks the system bus for logins, accounts and the network: a private bus answers it.
        systemBus = std::make_unique<QTemporaryDir>();
        const QString address = "unix:path=" + systemBus->path() + "/bus";
        run("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--address=" + address});
        EXPECT_TRUE(Eventually([&] { return QFile::exists(systemBus->path() + "/bus"); }, 5s));
        // A shell that ended while starting disables the extensions of its next start with this file.
        QFile::remove(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/gnome-shell-disable-extensions");
        if (desktopIcons) {
            const QString desktop = QDir::homePath() + "/Desktop";
            QDir().mkpath(desktop);
            QFile note(desktop + "/notes.txt");
            EXPECT_TRUE(note.open(QIODevice::WriteOnly));
            note.write("an icon on the desktop\n");
        }
        EXPECT_TRUE(RunTool("gsettings", {"set", "org.gnome.shell", "disable-user-extensions", "false"}));
        EXPECT_TRUE(
            RunTool("gsettings",
                    {"set", "org.gnome.shell", "enabled-extensions", desktopIcons ? "['ding@rastersoft.com']" : "[]"}));
        QProcessEnvironment env = environment();
        env.insert("DBUS_SYSTEM_BUS_ADDRESS", address);
        env.insert("XDG_CURRENT_DESKTOP", "GNOME");
        return env;
    }

    void startShell(bool desktopIcons)
    {
        if (!Installed("gnome-shell"))
            GTEST_SKIP() << "gnome-shell is not installed";
        QProcessEnvironment env = shellEnvironment(desktopIcons);
        env.insert("XDG_SESSION_TYPE", "x11");
        windowManagerReplaced = true;
        run("gnome-shell", {"--x11", "--replace"}, env);
        if (!Eventually([&] { return windowManagerName() == "GNOME Shell"; }, 40s))
            GTEST_SKIP() << "gnome-shell did not start on the test display";
        useImport = true; // its windows have 32 bits: a plain read of the root shows them black
        leaveOverview(env, [&] { RunTool("xdotool", {"key", "Escape"}, env); });
    }

    static std::optional<QString> overviewState(const QProcessEnvironment& env)
    {
        return RunTool("gdbus",
                       {"call", "--session", "--dest", "org.gnome.Shell", "--object-path", "/org/gnome/Shell",
                        "--method", "org.freedesktop.DBus.Properties.Get", "org.gnome.Shell", "OverviewActive"},
                       env);
    }

    // It starts in the overview, where the desktop is only a thumbnail; Escape leaves it for the desktop, once
    // the shell takes keys (on a busy machine, seconds after its window manager is up).
    void leaveOverview(const QProcessEnvironment& env, const std::function<void()>& pressEscape)
    {
        const auto shown = [&] {
            const auto reply = overviewState(env);
            return !reply || !reply->contains("false");
        };
        // The shell opens it once its start is done, which may come after its first answers: out of it for a few
        // looks in a row counts.
        int outFor = 0;
        const bool left = Eventually(
            [&] {
                if (shown()) {
                    outFor = 0;
                    pressEscape();
                } else {
                    ++outFor;
                }
                std::this_thread::sleep_for(1s);
                return outFor >= 4;
            },
            60s);
        ASSERT_TRUE(left) << "the shell stays in its overview";
    }

    // The monitors as the shell laid them out (it puts them side by side).
    std::vector<QRect> monitors(LiveSession& live)
    {
        std::vector<QRect> rects;
        const auto reply = live.module.call("getMonitors");
        if (const auto* list = reply.result.getIf<engine::ValueList>())
            for (const auto& m : *list) {
                const auto& map = m.get<engine::ValueMap>();
                rects.emplace_back(map.find(std::string_view("left"))->get<std::int32_t>(),
                                   map.find(std::string_view("top"))->get<std::int32_t>(),
                                   map.find(std::string_view("width"))->get<std::int32_t>(),
                                   map.find(std::string_view("height"))->get<std::int32_t>());
            }
        return rects;
    }

    void expectVideoOnShellMonitors(LiveSession& live)
    {
        // The shell turns on every output that has modes and lays them out as it likes: once that settled, a
        // video on each.
        std::vector<QRect> rects;
        ASSERT_TRUE(Eventually(
            [&] {
                rects = monitors(live);
                std::this_thread::sleep_for(500ms);
                return !rects.empty() && monitors(live) == rects;
            },
            20s));
        ASSERT_EQ(live.module.call("setVideoWallpaper", ValueMap{{"path", clip.toStdString()}, {"mode", "Fill"}}),
                  Ok());
        ASSERT_TRUE(Eventually([&] { return playing(rects.size()); }, 15s));
        std::vector<QRect> belowTopBar;
        for (const QRect& monitor : rects)
            belowTopBar.push_back(monitor.adjusted(0, 60, 0, 0));
        expectFramesAdvance(belowTopBar);
        if (HasFailure())
            describeScreen(live);
    }

    // What a failure needs to be read: the monitors now, where the render windows lie, and the screen.
    void describeScreen(LiveSession& live)
    {
        std::cerr << "overview: " << overviewState(environment()).value_or("(no answer)").toStdString() << "\n";
        for (const QRect& monitor : monitors(live))
            std::cerr << "monitor now: " << monitor.x() << "," << monitor.y() << " " << monitor.width() << "x"
                      << monitor.height() << "\n";
        for (const auto& c : session->contexts()) {
            const auto info = RunTool(
                "xwininfo",
                {"-display", display->name(), "-id", QString::number(static_cast<qulonglong>(c->window.load()))});
            std::cerr << "render window of monitor " << c->monitorIndex << " playing " << c->playing << ":\n"
                      << (info ? info->toStdString() : std::string("(xwininfo failed)\n"));
        }
        const QString file = QDir::tempPath() + "/gnome-shell-video-failure.png";
        if (shot().save(file))
            std::cerr << "the screen: " << file.toStdString() << "\n";
    }

    std::unique_ptr<QTemporaryDir> systemBus;
};

TEST_F(GnomeShellVideo, VideoPlaysAboveTheShellsBackground)
{
    startShell(false);
    if (IsSkipped() || HasFatalFailure())
        return;
    auto& live = start("GNOME");
    expectVideoOnShellMonitors(live);
}

TEST_F(GnomeShellVideo, DesktopIconsExtensionShowsItsIconsAboveTheVideo)
{
    startShell(true);
    if (IsSkipped() || HasFatalFailure())
        return;
    // Its icons stand in a column at the first monitor's left, below the top bar.
    const QRect column(0, 60, 200, 400);
    ASSERT_TRUE(Eventually([&] { return icons(column).count > 500; }, 30s)) << "the extension shows no icons";
    std::this_thread::sleep_for(1s);
    const Icons before = icons(column);
    auto& live = start("GNOME");
    expectVideoOnShellMonitors(live);
    EXPECT_GT(iconsShown(before), 0.8) << "the extension's icons are not seen above the video";
}

// GNOME on Wayland: the shell nested in a window of the test display, with two dummy monitors and its
// XWayland. The program opens XWayland's display for the render windows, where the shell shows them above
// its background; still pictures go only to GNOME's settings, never to XWayland's root.
class GnomeWaylandVideo : public GnomeShellVideo {
protected:
    void TearDown() override
    {
        GnomeShellVideo::TearDown();
        qunsetenv("XAUTHORITY");
    }

    // XWayland's display name as the shell reports it; empty when it did not come up.
    QString startNestedShell(bool desktopIcons)
    {
        if (!Installed("gnome-shell") || !Installed("Xwayland"))
            return {};
        QProcessEnvironment env = shellEnvironment(desktopIcons);
        env.insert("MUTTER_DEBUG_NUM_DUMMY_MONITORS", "2");
        env.insert("MUTTER_DEBUG_DUMMY_MODE_SPECS", "1024x768");
        env.remove("WAYLAND_DISPLAY");
        run("gnome-shell", {"--nested", "--wayland"}, env);
        QString name;
        Eventually(
            [&] {
                QFile log(folder.path() + "/gnome-shell.log");
                if (!log.open(QIODevice::ReadOnly))
                    return false;
                const QString text = QString::fromUtf8(log.readAll());
                const int at = text.indexOf("Using public X11 display ");
                if (at < 0)
                    return false;
                name = text.mid(at + 25).section(',', 0, 0).trimmed();
                return !name.isEmpty();
            },
            40s);
        return name;
    }

    // The shell nested, out of its overview, and the program's desktop on its XWayland as in a GNOME Wayland
    // session (in `session`); skips where the shell does not run so.
    void startProgramOnXWayland(bool desktopIcons)
    {
        const QString xwayland = startNestedShell(desktopIcons);
        if (xwayland.isEmpty())
            GTEST_SKIP() << "gnome-shell does not run nested in Wayland mode here";
        ASSERT_TRUE(Eventually([&] { return !(window = nestedWindow()).isEmpty(); }, 20s));
        // Escape, typed into its window, leaves the overview.
        leaveOverview(environment(), [&] {
            RunTool("xdotool", {"windowactivate", "--sync", nestedWindowId(), "key", "Escape"}, environment());
        });
        if (HasFatalFailure())
            return;

        const QByteArray testDisplay = qgetenv("DUSKLANE_X11_TEST_DISPLAY");
        qputenv("DUSKLANE_X11_TEST_DISPLAY", xwayland.toLocal8Bit());
        nested = X11TestDisplay::fromEnvironment();
        qputenv("DUSKLANE_X11_TEST_DISPLAY", testDisplay);
        // XWayland lets in the clients that show the shell's cookie, as the session's programs do.
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        // The newest: an earlier shell of this session may have left its own.
        const QStringList cookies =
            QDir(runtime).entryList({".mutter-Xwaylandauth.*"}, QDir::Files | QDir::Hidden, QDir::Time);
        ASSERT_FALSE(cookies.isEmpty()) << "no XWayland cookie";
        qputenv("XAUTHORITY", (runtime + "/" + cookies.front()).toLocal8Bit());
        qputenv("XDG_SESSION_TYPE", "wayland");
        session = std::make_unique<LiveSession>(*nested, folder.path(), "GNOME");
        qunsetenv("XDG_SESSION_TYPE");
    }

    std::optional<X11TestDisplay> nested;
    QRect window; // the nested shell's window on the test display

    // The nested shell's window, the one client of the test display's window manager.
    QString nestedWindowId() const
    {
        const auto list = RunTool("xprop", {"-display", display->name(), "-root", "-notype", "_NET_CLIENT_LIST"});
        if (!list || !list->contains("# "))
            return {};
        return list->section("# ", 1).section(',', 0, 0).trimmed();
    }
    // Where its screen is drawn on the test display.
    QRect nestedWindow() const
    {
        const QString id = nestedWindowId();
        if (id.isEmpty())
            return {};
        const auto geometry = RunTool("xdotool", {"getwindowgeometry", "--shell", id}, environment());
        if (!geometry)
            return {};
        QMap<QString, int> values;
        for (const QString& line : geometry->split('\n'))
            values[line.section('=', 0, 0)] = line.section('=', 1).toInt();
        return QRect(values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]);
    }
};

TEST_F(GnomeWaylandVideo, VideoGoesThroughXWaylandAndStillsStayInTheSettings)
{
    startProgramOnXWayland(false);
    if (IsSkipped() || HasFatalFailure())
        return;
    auto& live = *session;
    ASSERT_EQ(live.module.call("setVideoWallpaper", ValueMap{{"path", clip.toStdString()}, {"mode", "Fill"}}), Ok());
    ASSERT_TRUE(Eventually([&] { return playing(2); }, 15s));
    // XWayland's monitors are the shell's, side by side, drawn inside its window below the top bar.
    expectFramesAdvance({QRect(0, 60, 1024, 700).translated(window.topLeft()),
                         QRect(1024, 60, 1024, 700).translated(window.topLeft())});

    const QString picture = folder.path() + "/still.png";
    ASSERT_TRUE(Quadrants({400, 300}, Qt::red, Qt::green, Qt::blue, Qt::yellow).save(picture));
    ASSERT_EQ(live.module.call("setWallpaper", ValueMap{{"path", picture.toStdString()}, {"mode", "Fill"}}), Ok());
    EXPECT_TRUE(RunTool("gsettings", {"get", "org.gnome.desktop.background", "picture-uri"})
                    .value_or(QString())
                    .contains("still.png"));
    EXPECT_FALSE(nested->rootPixmap().has_value()) << "a picture was drawn on XWayland's root";
}

TEST_F(GnomeWaylandVideo, DesktopIconsExtensionShowsItsIconsAboveTheVideo)
{
    startProgramOnXWayland(true);
    if (IsSkipped() || HasFatalFailure())
        return;
    const QRect column = QRect(0, 60, 200, 400).translated(window.topLeft());
    ASSERT_TRUE(Eventually([&] { return icons(column).count > 500; }, 30s)) << "the extension shows no icons";
    std::this_thread::sleep_for(1s);
    const Icons before = icons(column);
    const auto reply =
        session->module.call("setVideoWallpaper", ValueMap{{"path", clip.toStdString()}, {"mode", "Fill"}});
    ASSERT_EQ(reply, Ok()) << reply.error.message;
    ASSERT_TRUE(Eventually([&] { return playing(2); }, 15s));
    expectFramesAdvance({QRect(0, 60, 1024, 700).translated(window.topLeft()),
                         QRect(1024, 60, 1024, 700).translated(window.topLeft())});
    EXPECT_GT(iconsShown(before), 0.8) << "the extension's icons are not seen above the video";
}

// A background window that our desktop window cannot get above (it is outside the window manager's stack):
// every call that starts a render window answers the failure with the reason, and nothing plays.
TEST_F(DesktopVideo, UnseenVideoGetsTheFailureReplyAndNothingPlays)
{
    testing_support::TestBackgroundWindow cover(*display, QRect(0, 0, 3200, 1848), kGrey.rgb());
    ASSERT_TRUE(Eventually([&] { return plainEverywhere(kGrey.rgb()); }, 10s));
    auto& live = start();
    const std::string path = clip.toStdString();
    struct Case {
        const char* method;
        engine::Value arguments;
        std::string error;
    };
    const ValueMap videoEntry{{"monitorIndex", 1}, {"type", "video"}, {"path", path}};
    const Case cases[] = {
        {"setVideoWallpaper", ValueMap{{"path", path}, {"mode", "Fill"}},
         std::string("Video wallpaper failed: ") + kCovered},
        {"setVideoWallpaperForMonitor", ValueMap{{"path", path}, {"monitorIndex", 1}},
         std::string("Video wallpaper for monitor failed: ") + kCovered},
        {"applyPerMonitorLayout", ValueMap{{"layout", ValueList{videoEntry}}},
         std::string("Per-monitor layout failed: ") + kCovered},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        const auto reply = live.module.call(c.method, c.arguments);
        EXPECT_EQ(reply, Failure(c.error));
        EXPECT_TRUE(live.contexts().empty());
        EXPECT_EQ(live.module.call("getVideoWallpaperState"),
                  Ok(ValueMap{{"active", false}, {"path", ""}, {"mode", ""}}));
    }
}

// KDE Plasma's desktop covers every other program's desktop window: a clear error, before any player starts.
TEST_F(DesktopVideo, PlasmaAnswersAClearErrorForVideosAndPictureWindows)
{
    auto& live = start("KDE");
    const std::string path = clip.toStdString();
    const std::string reason =
        "KDE Plasma's desktop covers video wallpapers and per-monitor pictures (they need a Plasma wallpaper plugin)";
    EXPECT_EQ(live.module.call("setVideoWallpaper", ValueMap{{"path", path}}),
              Failure("Video wallpaper failed: " + reason));
    EXPECT_EQ(live.module.call("setVideoWallpaperForMonitor", ValueMap{{"path", path}, {"monitorIndex", 0}}),
              Failure("Video wallpaper for monitor failed: " + reason));
    EXPECT_EQ(live.module.call(
                  "applyPerMonitorLayout",
                  ValueMap{{"layout", ValueList{ValueMap{{"monitorIndex", 0}, {"type", "video"}, {"path", path}}}}}),
              Failure("Per-monitor layout failed: " + reason));
    EXPECT_TRUE(live.contexts().empty());
}

} // namespace
} // namespace host::testing
