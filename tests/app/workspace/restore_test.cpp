/*
 * Runs the start-up of the wallpaper service against a fake host and checks what it sends, keeps
 * and deletes. A test writes a state.dat, sets the host's replies, calls initialize() and then
 * compares the recorded calls and the service's fields. The service reads the monitors, the native
 * wallpapers and the video state, and reconciles the saved state with them before it restores
 * anything. Services are singletons, so a test with several cases must reset them and then set up
 * clock, folder, host and user again before each run.
 */
#include "workspace_test_support.h"

#include <QDir>

namespace app::testing {
namespace {

using workspace::MergedDisplayConfig;
using workspace::MonitorConfig;
using workspace::MonitorController;
using workspace::NativeWallpapers;
using workspace::SavedWallpaperState;
using workspace::WallpaperService;

// The index is stored in the record as well as used as its map key, so callers pass the same
// number to put().
MonitorConfig config(int index, const QString& type, const QString& path, const QString& mode = QStringLiteral("Fill"))
{
    MonitorConfig c;
    c.monitorIndex = index;
    c.type = type;
    c.path = path;
    c.mode = mode;
    return c;
}

// The mode is set explicitly and the other fields keep their defaults, so a test changes just the
// fields it is about.
SavedWallpaperState imageState(const QString& path)
{
    SavedWallpaperState state;
    state.path = path;
    state.mode = "Fill";
    return state;
}

TEST(ReconcileTest, Table)
{
    // No path is set: the video flag alone is enough for reconcile() to accept the state.
    SavedWallpaperState video;
    video.isVideo = true;
    SavedWallpaperState videoConfig = imageState("C:/Mine/a.jpg");
    videoConfig.perMonitorConfigs.put(1, config(1, "video", "/v.mp4"));
    // Differs from the state above in its empty paths: a video config counts only if it names a
    // file.
    SavedWallpaperState videoConfigWithoutPath = imageState("");
    videoConfigWithoutPath.perMonitorConfigs.put(1, config(1, "video", ""));
    // The top-level path is empty, so a match can come only from the per-monitor config.
    SavedWallpaperState configImage = imageState("");
    configImage.perMonitorConfigs.put(0, config(0, "image", "/home/u/B.png"));
    // The type is empty, yet the path must still be compared with what the desktop shows.
    SavedWallpaperState noType = imageState("");
    noType.perMonitorConfigs.put(0, config(0, "", "/home/u/c.png"));

    // An empty optional stands for having no saved state; native maps a monitor index to the path
    // shown there.
    struct Row {
        const char* name;
        std::optional<SavedWallpaperState> saved;
        NativeWallpapers native;
        bool valid;
    };
    // Paths match regardless of slash direction and case, and on whichever monitor: the config for
    // monitor 0 is matched by native entry 2. The host's own bitmaps are special. If one is the
    // saved path, the presence of a native entry is enough, even an empty one; if the desktop
    // shows one, an unrelated saved path is accepted as well.
    const std::vector<Row> rows = {
        {"no saved state", std::nullopt, {{0, "C:\\a.jpg"}}, false},
        {"saved video", video, {}, true},
        {"saved video config", videoConfig, {}, true},
        {"video config without path", videoConfigWithoutPath, {{0, "x"}}, false},
        {"same path in other slashes and case",
         imageState("C:/Mine/Beach.JPG"),
         {{0, "D:\\x.jpg"}, {1, "c:\\mine\\beach.jpg"}},
         true},
        {"other path", imageState("C:/Mine/Beach.JPG"), {{0, "D:\\x.jpg"}}, false},
        {"host bitmap and any native entry", imageState("C:\\Temp\\dkl_temp_monitor_1.bmp"), {{0, ""}}, true},
        {"host bitmap and no native entry", imageState("C:\\Temp\\DKL_OFFSET_WALLPAPER.BMP"), {}, false},
        {"native shows a host bitmap", imageState("/a.jpg"), {{0, "C:\\Temp\\dkl_offset_wallpaper.bmp"}}, true},
        {"config image path", configImage, {{2, "/home/u/b.png"}}, true},
        {"config without type is not video", noType, {{0, "/home/u/c.png"}}, true},
        {"nothing of ours", imageState(""), {{0, "/a.jpg"}}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(WallpaperService::reconcile(row.saved, row.native), row.valid);
    }
    // Capturing starts after the table, so the single expected line comes from this one rejection.
    // The size is asserted first because front() needs an element.
    kit::LogCapture log;
    EXPECT_FALSE(WallpaperService::reconcile(imageState("C:/Mine/Beach.JPG"), {{0, "D:\\x.jpg"}}));
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(
        log.lines().front().startsWith(QStringLiteral("[WallpaperService] Reconciliação: nenhum dos nossos paths (")));
    EXPECT_TRUE(log.lines().front().endsWith(QStringLiteral("). Invalidando.")));
}

// Signs a user in before each test, because without one there is no state.dat to read. Tests that
// want the signed-out case reset the user storage themselves.
class RestoreTest : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        signIn();
    }
    // Looked up at each use instead of being held, since several tests reset the singletons
    // halfway through.
    WallpaperService& service() { return WallpaperService::instance(); }
    // Goes through serialize(), so the file has the same form the service reads; tests for damaged
    // files write raw bytes instead.
    void save(const SavedWallpaperState& state) { writeFile(statePath(), state.serialize()); }
};

TEST_F(RestoreTest, WithoutStateDatNothingIsSent)
{
    kit::LogCapture log;
    initialize();
    EXPECT_TRUE(service().initialized());
    EXPECT_EQ(service().mode(), "Fill");
    EXPECT_FALSE(service().currentPath());
    EXPECT_TRUE(host->changingCalls().empty());
    // The whole list is compared, which fixes the order of the three queries; the retry test
    // further down depends on that order.
    EXPECT_EQ(
        host->calls,
        (std::vector<std::string>{"getMonitors null", "getRealNativeWallpapers null", "getVideoWallpaperState null"}));
    // Having no file takes the same path as a rejected state: reconciliation returns false and the
    // native baseline is used.
    EXPECT_TRUE(log.contains(
        QStringLiteral("[WallpaperService] State invalidado pela reconciliação. Assumindo baseline nativo.")));
    EXPECT_EQ(MonitorController::instance().monitorCount(), 2);
    // The handler for calls from the host is in place after a successful run; a failed run leaves
    // it out.
    EXPECT_TRUE(workspace::NativeDesktopService::instance().hasHostCallHandler());
}

TEST_F(RestoreTest, AnImageWindowsStillShowsIsNotSentAgain)
{
    const QString image = mediaFile("Beach.jpg");
    SavedWallpaperState state = imageState(image);
    state.offsetX = 15;
    state.zoomLevel = 1.5;
    state.volume = 0.5;
    state.isMuted = false;
    state.videoSpeed = 2.0;
    save(state);
    // Upper case on purpose: the desktop may report the path in another spelling, and it must
    // still count as the same picture.
    host->native = ValueMap{{0, image.toUpper().toStdString()}};
    initialize();
    const std::string path = image.toStdString();
    // No setWallpaper appears, because the picture is already on the desktop. Offset, zoom, speed
    // and sound are still sent, in this order, and the first two carry path, mode and kind with
    // them.
    EXPECT_EQ(host->changingCalls(),
              (std::vector<std::string>{R"(setWallpaperOffset {"offsetX": 15, "offsetY": 0, "path": ")" + path +
                                            R"(", "mode": "Fill", "isVideo": false})",
                                        R"(setWallpaperZoom {"zoom": 1.5, "path": ")" + path +
                                            R"(", "mode": "Fill", "isVideo": false})",
                                        R"(setVideoSpeed {"speed": 2.0})", R"(setVideoMuted {"muted": false})",
                                        R"(setVideoVolume {"volume": 0.5})"}));
    EXPECT_EQ(service().currentPath(), image);
    EXPECT_DOUBLE_EQ(service().zoomLevel(), 1.5);
    EXPECT_TRUE(QFileInfo::exists(statePath()));
    EXPECT_EQ(readFile(statePath()), state.serialize()); // initialize writes nothing
}

TEST_F(RestoreTest, VideosLayoutsAndGroupsAreSentAsOneLayout)
{
    const QString video = mediaFile("clip.mp4");
    const QString a = mediaFile("a.jpg");
    const QString b = mediaFile("b.jpg");
    // The layout flag says whether applyPerMonitorLayout is expected. Images that agree in path,
    // offset and zoom need none; one difference in any of these is enough to require it.
    struct Row {
        const char* name;
        std::function<SavedWallpaperState()> state;
        bool layout;
    };
    const std::vector<Row> rows = {
        {"saved video",
         [&] {
             SavedWallpaperState s = imageState(video);
             s.isVideo = true;
             s.perMonitorConfigs.put(0, config(0, "video", video));
             s.perMonitorConfigs.put(1, config(1, "video", video));
             return s;
         },
         true},
        {"two images alike",
         [&] {
             SavedWallpaperState s = imageState(a);
             s.perMonitorConfigs.put(0, config(0, "image", a));
             s.perMonitorConfigs.put(1, config(1, "image", a));
             return s;
         },
         false},
        {"two images alike, one moved on its monitor",
         [&] {
             SavedWallpaperState s = imageState(a);
             s.perMonitorConfigs.put(0, config(0, "image", a));
             MonitorConfig moved = config(1, "image", a);
             moved.offsetX = 50;
             s.perMonitorConfigs.put(1, moved);
             return s;
         },
         true},
        {"two images alike, one zoomed on its monitor",
         [&] {
             SavedWallpaperState s = imageState(a);
             MonitorConfig zoomed = config(0, "image", a);
             zoomed.zoom = 1.5;
             s.perMonitorConfigs.put(0, zoomed);
             s.perMonitorConfigs.put(1, config(1, "image", a));
             return s;
         },
         true},
        {"two images that differ",
         [&] {
             SavedWallpaperState s = imageState(b);
             s.perMonitorConfigs.put(0, config(0, "image", a));
             s.perMonitorConfigs.put(1, config(1, "image", b));
             return s;
         },
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Without the reset the second row would test nothing, since initialize() does nothing
        // once the service has initialized. The clock, support folder, host link and user are set
        // up again before the state is saved and read.
        settle();
        kit::resetSingletonsForTests();
        kit::setClock(m_clock);
        kit::StandardFolders::instance().setApplicationSupport(m_dir.filePath(QStringLiteral("support")));
        workspace::NativeDesktopService::instance().attach(host->router.moduleEnd());
        signIn();
        const SavedWallpaperState state = row.state();
        save(state);
        // Monitor 0 shows a.jpg so that reconciliation accepts the image rows. In the last row the
        // top-level path is b.jpg, and the match comes from the config of monitor 0.
        host->native = ValueMap{{0, a.toStdString()}};
        host->calls.clear();
        kit::LogCapture log;
        initialize();
        ASSERT_TRUE(service().initialized());
        std::vector<std::string> layout;
        // Speed and sound calls are recorded too, so only the layout calls are picked out; rfind
        // with position 0 tests for a prefix.
        for (const auto& call : host->changingCalls()) {
            if (call.rfind("applyPerMonitorLayout", 0) == 0) {
                layout.push_back(call);
            }
        }
        if (row.layout) {
            // The expected entries follow the stored order of the configs, and comparing with a
            // one-element list also rules out a second layout call.
            engine::ValueList entries;
            for (const auto& [index, c] : state.perMonitorConfigs) {
                entries.push_back(c.toChannelValue());
            }
            EXPECT_EQ(layout,
                      std::vector<std::string>{callText("applyPerMonitorLayout", ValueMap{{"layout", entries}})});
            EXPECT_TRUE(
                log.contains(QStringLiteral("[WallpaperService] Restaurando layout multi-monitor ou vídeo salvo.")));
        } else {
            EXPECT_TRUE(layout.empty());
        }
        // The configs are loaded whether or not a layout was sent. None of these states has a
        // merged group, so the controller must not end up with one.
        EXPECT_EQ(service().monitorConfigs(), state.perMonitorConfigs);
        EXPECT_EQ(MonitorController::instance().mergedGroup(), state.mergedConfig);
    }
}

TEST_F(RestoreTest, AMergedGroupSpansItsMembersAgain)
{
    host->setMonitorCount(3);
    const QString video = mediaFile("clip.mp4");
    const QString wide = mediaFile("wide.jpg");
    const QString own = mediaFile("own.jpg");
    // The sent list holds the exact calls in order, apart from the speed and sound calls that are
    // filtered out below.
    struct Row {
        const char* name;
        QString path;
        const char* type;
        std::vector<int> group;
        std::vector<std::string> sent;
    };
    const std::string w = wide.toStdString(), v = video.toStdString();
    // A group gets its picture or video in one call that names all members in monitorIndices,
    // followed by zoom and offset with the same indices. In the second row the layout comes first
    // and holds only monitor 2, the one outside the group; the video call then names monitor 0
    // along with members 0 and 1.
    const std::vector<Row> rows = {
        {"picture on all three",
         wide,
         "image",
         {0, 1, 2},
         {R"(setWallpaper {"path": ")" + w + R"(", "mode": "Stretch", "monitorIndices": [0, 1, 2]})",
          R"(setWallpaperZoom {"zoom": 1.5, "path": ")" + w +
              R"(", "mode": "Stretch", "isVideo": false, )"
              R"("monitorIndices": [0, 1, 2]})",
          R"(setWallpaperOffset {"offsetX": 30, "offsetY": 0, "path": ")" + w +
              R"(", "mode": "Stretch", )"
              R"("isVideo": false, "monitorIndices": [0, 1, 2]})"}},
        {"video on two, a picture of its own on the third",
         video,
         "video",
         {0, 1},
         {callText("applyPerMonitorLayout",
                   ValueMap{{"layout", engine::ValueList{config(2, "image", own, "Fit").toChannelValue()}}}),
          R"(setVideoWallpaperForMonitor {"path": ")" + v +
              R"(", "monitorIndex": 0, "monitorIndices": [0, 1], )"
              R"("mode": "Stretch"})",
          R"(setWallpaperZoom {"zoom": 1.5, "path": ")" + v +
              R"(", "mode": "Stretch", "isVideo": true, )"
              R"("monitorIndices": [0, 1]})",
          R"(setWallpaperOffset {"offsetX": 30, "offsetY": 0, "path": ")" + v +
              R"(", "mode": "Stretch", )"
              R"("isVideo": true, "monitorIndices": [0, 1]})"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        settle();
        kit::resetSingletonsForTests();
        kit::setClock(m_clock);
        kit::StandardFolders::instance().setApplicationSupport(m_dir.filePath(QStringLiteral("support")));
        workspace::NativeDesktopService::instance().attach(host->router.moduleEnd());
        signIn();
        SavedWallpaperState state = imageState(row.path);
        state.isVideo = QString::fromLatin1(row.type) == "video";
        state.mode = "Stretch";
        state.zoomLevel = 1.5;
        state.offsetX = 30;
        for (const int index : row.group) {
            state.perMonitorConfigs.put(index, config(index, row.type, row.path, "Stretch"));
        }
        // There are three monitors, so a group of two leaves monitor 2 over, and it gets a picture
        // and mode of its own.
        if (row.group.size() < 3) {
            state.perMonitorConfigs.put(2, config(2, "image", own, "Fit"));
        }
        state.mergedConfig = MergedDisplayConfig::fromIndices(row.group);
        save(state);
        // All monitors show the wide picture, which lets the image row pass reconciliation; the
        // video row passes because of its saved kind.
        host->native = ValueMap{{0, w}, {1, w}, {2, w}};
        host->calls.clear();
        initialize();
        ASSERT_TRUE(service().initialized());
        auto calls = host->changingCalls();
        // These calls are covered by other tests; removing them lets the rest be compared as a
        // complete list.
        std::erase_if(calls, [](const std::string& c) { // speed and sound
            return c.rfind("setVideoSpeed", 0) == 0 || c.rfind("setVideoMuted", 0) == 0 ||
                c.rfind("setVideoVolume", 0) == 0;
        });
        EXPECT_EQ(calls, row.sent) << "no layout: it would stretch a copy onto every monitor";
        EXPECT_TRUE(MonitorController::instance().hasMergedGroup());
        EXPECT_EQ(service().mode(), "Stretch");
    }
}

TEST_F(RestoreTest, TheSoundOfAVideoLayoutIsSentPerMonitor)
{
    const QString video = mediaFile("clip.mp4");
    SavedWallpaperState state = imageState(video);
    state.isVideo = true;
    // Differs from the defaults of muted and volume 1.0, so values taken from the top-level state
    // would show up in the comparison.
    MonitorConfig loud = config(1, "video", video);
    loud.isMuted = false;
    loud.volume = 0.7;
    state.perMonitorConfigs.put(1, loud);
    state.perMonitorConfigs.put(0, config(0, "image", mediaFile("a.jpg")));
    save(state);
    initialize();
    const auto calls = host->changingCalls();
    // Four calls in all: one before the speed call, the speed for the whole desktop, then muting
    // and volume for monitor 1. Monitor 0 holds an image and gets no sound call. The size is
    // asserted first because the lines below index into the list.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[1], R"(setVideoSpeed {"speed": 1.0})");
    EXPECT_EQ(calls[2], R"(setVideoMutedForMonitor {"monitorIndex": 1, "muted": false})");
    EXPECT_EQ(calls[3], R"(setVideoVolumeForMonitor {"monitorIndex": 1, "volume": 0.7})");
}

TEST_F(RestoreTest, AGlobalVideoWithoutConfigsIsStartedAgain)
{
    const QString video = mediaFile("clip.mp4");
    SavedWallpaperState state = imageState(video);
    state.isVideo = true;
    state.mode = "Fit";
    save(state);
    // No native wallpaper has been set up to match: a saved video is accepted without one and has
    // to be started again.
    initialize();
    const auto calls = host->changingCalls();
    ASSERT_FALSE(calls.empty());
    // With no per-monitor configs there is nothing to build a layout from, so the top-level path
    // and mode go out in a single call.
    EXPECT_EQ(calls.front(), callText("setVideoWallpaper", ValueMap{{"path", video.toStdString()}, {"mode", "Fit"}}));
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.rfind("applyPerMonitorLayout", 0) == 0; }),
              0);
}

TEST_F(RestoreTest, FilesThatAreGoneAreNotSent)
{
    const QString video = mediaFile("clip.mp4");
    // Only the path is built here; no file is created, so the config of monitor 0 points at
    // nothing.
    const QString gone = m_dir.filePath(QStringLiteral("media/gone.mp4"));
    SavedWallpaperState state = imageState(video);
    state.isVideo = true;
    state.perMonitorConfigs.put(0, config(0, "video", gone));
    state.perMonitorConfigs.put(1, config(1, "video", video));
    save(state);
    kit::LogCapture log;
    initialize();
    // One entry that cannot be shown does not hold back the others: monitor 1 is still sent, and
    // the skipped path is logged.
    EXPECT_EQ(host->changingCalls().front(),
              callText("applyPerMonitorLayout",
                       ValueMap{{"layout", engine::ValueList{state.perMonitorConfigs.find(1)->toChannelValue()}}}));
    EXPECT_TRUE(
        log.contains(QStringLiteral("[WallpaperService] Arquivo salvo não existe mais, não restaurado: ") + gone));
    EXPECT_EQ(service().monitorConfigs(), state.perMonitorConfigs); // the state itself is kept
}

// Saved with three monitors, started with two: the layout names only the monitors that are there (the host
// refuses a longer one), and the third one's configuration stays saved for when it comes back.
TEST_F(RestoreTest, ConfigsOfMonitorsThatAreNotThereAreNotSent)
{
    host->setMonitorCount(2);
    const QString video = mediaFile("clip.mp4");
    SavedWallpaperState state = imageState(video);
    state.isVideo = true;
    for (int index = 0; index < 3; ++index) {
        state.perMonitorConfigs.put(index, config(index, "video", video));
    }
    save(state);
    initialize();
    // Of the three saved configs, 0 and 1 go into the layout and 2 is left out, while the service
    // goes on holding all three.
    EXPECT_EQ(host->changingCalls().front(),
              callText("applyPerMonitorLayout",
                       ValueMap{{"layout",
                                 engine::ValueList{state.perMonitorConfigs.find(0)->toChannelValue(),
                                                   state.perMonitorConfigs.find(1)->toChannelValue()}}}));
    EXPECT_EQ(service().monitorConfigs(), state.perMonitorConfigs);
}

TEST_F(RestoreTest, RunningRenderWindowsAreAdopted)
{
    SavedWallpaperState state = imageState("/w/a.jpg");
    state.zoomLevel = 2.0;
    state.volume = 0.5;
    state.perMonitorConfigs.put(0, config(0, "video", "/w/clip.mp4"));
    save(state);
    // The host reports render windows that are already running, with a path that differs from the
    // saved one and an empty mode.
    host->videoState = ValueMap{{"active", true}, {"path", "/w/clip.mp4"}, {"mode", ""}};
    initialize();
    // The running path wins over the saved /w/a.jpg, and the empty mode becomes "Stretch" instead
    // of the saved "Fill". The volume still comes from the state.
    EXPECT_EQ(service().currentPath(), QStringLiteral("/w/clip.mp4"));
    EXPECT_TRUE(service().isVideo());
    EXPECT_EQ(service().mode(), "Stretch");
    EXPECT_DOUBLE_EQ(service().volume(), 0.5);
    // No call starts the video again, as it is already playing. Sound goes per monitor because
    // config 0 is a video, and uses that config's muted and 1.0, not the 0.5 of the state. The
    // zoom of 2.0 is sent with the adopted path.
    EXPECT_EQ(host->changingCalls(),
              (std::vector<std::string>{
                  R"(setVideoSpeed {"speed": 1.0})", R"(setVideoMutedForMonitor {"monitorIndex": 0, "muted": true})",
                  R"(setVideoVolumeForMonitor {"monitorIndex": 0, "volume": 1.0})",
                  R"(setWallpaperZoom {"zoom": 2.0, "path": "/w/clip.mp4", "mode": "Stretch", "isVideo": true})"}));
}

TEST_F(RestoreTest, AdoptedImageWindowsAreNoVideo)
{
    // The reply has no field for the kind of file, and an active window alone must not make a .png
    // a video.
    host->videoState = ValueMap{{"active", true}, {"path", "/w/still.png"}, {"mode", "Fit"}};
    initialize();
    EXPECT_EQ(service().currentPath(), QStringLiteral("/w/still.png"));
    EXPECT_FALSE(service().isVideo());
    EXPECT_EQ(service().mode(), "Fit");
}

TEST_F(RestoreTest, AFailedNativeQueryKeepsStateDat)
{
    save(imageState(mediaFile("a.jpg")));
    // An error says nothing about what the desktop shows, so it must not be treated as a mismatch,
    // which would delete state.dat.
    host->fixed["getRealNativeWallpapers"] = FakeHost::error("interface not created");
    const QByteArray before = readFile(statePath());
    kit::LogCapture log;
    initialize();
    EXPECT_TRUE(service().initialized());
    // The file stays byte for byte and can be used by a later start, although this run takes
    // nothing from it and sends nothing.
    EXPECT_EQ(readFile(statePath()), before);
    EXPECT_FALSE(service().currentPath());
    EXPECT_TRUE(host->changingCalls().empty());
    EXPECT_FALSE(log.contains(QStringLiteral("state.dat removido")));
}

// A host whose own file was damaged starts from defaults and says so: the saved layout is the user's, so it is
// kept and sent again, never taken for a desktop changed elsewhere.
TEST_F(RestoreTest, AHostThatForgotItsPicturesGetsTheSavedStateBack)
{
    const QString a = mediaFile("a.jpg");
    const QString b = mediaFile("b.jpg");
    SavedWallpaperState layout = imageState(a);
    layout.zoomLevel = 1.5;
    layout.perMonitorConfigs.put(0, config(0, "image", a));
    layout.perMonitorConfigs.put(1, config(1, "image", b));
    SavedWallpaperState single = imageState(a);
    single.mode = "Fit";
    // Each case names the first call expected. The layout case sends its configs; the single
    // picture needs a setWallpaper, which is not sent when the desktop still shows the image.
    const struct {
        const char* name;
        SavedWallpaperState state;
        std::string firstCall;
    } cases[] = {
        {"per-monitor layout", layout,
         callText("applyPerMonitorLayout",
                  ValueMap{{"layout",
                            engine::ValueList{layout.perMonitorConfigs.find(0)->toChannelValue(),
                                              layout.perMonitorConfigs.find(1)->toChannelValue()}}})},
        {"one picture", single, callText("setWallpaper", ValueMap{{"path", a.toStdString()}, {"mode", "Fit"}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture has already run SetUp() for the first case, recognised by its address; later
        // ones need a TearDown() first to get a new host and folder.
        if (&c != &cases[0]) { // fresh services for every case
            TearDown();
            SetUp();
        }
        save(c.state);
        const QByteArray before = readFile(statePath());
        // The error code is what separates this reply from the general failure tested above, where
        // the saved state is neither loaded nor sent.
        host->fixed["getRealNativeWallpapers"] = engine::MethodReply::failure(
            {"DESKTOP_FORGOT", "The desktop's saved pictures could not be read back", Value()});
        kit::LogCapture log;
        initialize();
        EXPECT_TRUE(service().initialized());
        EXPECT_EQ(readFile(statePath()), before);
        // Rules out three other outcomes: a rejected state, a deleted file and the log line for an
        // ordinary query error.
        EXPECT_FALSE(log.contains(QStringLiteral("Invalidando")));
        EXPECT_FALSE(log.contains(QStringLiteral("state.dat removido")));
        EXPECT_FALSE(log.contains(QStringLiteral("[NativeDesktopService] Erro")));
        EXPECT_TRUE(log.contains(QStringLiteral("[WallpaperService] O host perdeu os papéis de parede")));
        EXPECT_EQ(service().currentPath(), a);
        EXPECT_EQ(service().monitorConfigs(), c.state.perMonitorConfigs);
        const auto calls = host->changingCalls();
        ASSERT_FALSE(calls.empty());
        // Only the first call is compared, since others, such as zoom, may follow the picture.
        EXPECT_EQ(calls.front(), c.firstCall);
    }
}

TEST_F(RestoreTest, ARejectedStateIsDeleted)
{
    save(imageState("/w/a.jpg"));
    // Another picture on the desktop means it was changed elsewhere, so the saved state no longer
    // applies: the file is deleted and nothing is sent.
    host->native = ValueMap{{0, "/w/other.jpg"}};
    kit::LogCapture log;
    initialize();
    EXPECT_FALSE(QFileInfo::exists(statePath()));
    EXPECT_TRUE(log.contains(QStringLiteral("[WallpaperService] state.dat removido por reconciliação.")));
    EXPECT_TRUE(host->changingCalls().empty());
}

// A state.dat that does not load is kept aside, the baseline is taken and the host's calls are handled.
TEST_F(RestoreTest, ABadStateDatIsKeptAsideAndTheRunGoesOn)
{
    // Two texts are valid JSON with values the state refuses, and two are not JSON at all; both
    // groups must be handled alike.
    for (const QByteArray& bad : {QByteArray("{\"offsetX\": 1.5}"), QByteArray("{\"perMonitorConfigs\": null}"),
                                  QByteArray("not json"), QByteArray("{\"path\":\"/w/a.jpg\",")}) {
        SCOPED_TRACE(bad.toStdString());
        settle();
        kit::resetSingletonsForTests();
        kit::setClock(m_clock);
        kit::StandardFolders::instance().setApplicationSupport(m_dir.filePath(QStringLiteral("support")));
        workspace::NativeDesktopService::instance().attach(host->router.moduleEnd());
        signIn();
        writeFile(statePath(), bad);
        kit::LogCapture log;
        initialize();
        EXPECT_TRUE(service().initialized());
        EXPECT_TRUE(log.contains(QStringLiteral("[WallpaperService] Erro ao carregar estado persistido: ")));
        EXPECT_FALSE(QFileInfo::exists(statePath()));
        const QStringList aside =
            QDir(QFileInfo(statePath()).absolutePath()).entryList({QStringLiteral("state.dat.bad-*")}, QDir::Files);
        ASSERT_FALSE(aside.isEmpty());
        // A successful reply shows that the handler was registered, which happens only if the run
        // got to its end.
        EXPECT_EQ(host->callModule("onDisplayChanged", true).kind, MethodReply::Kind::Success);
        // The folder is shared by all rows, so a leftover file would satisfy the next row's check
        // even if its own state had not been set aside.
        for (const auto& name : aside) {
            QFile::remove(QFileInfo(statePath()).absolutePath() + QLatin1Char('/') + name);
        }
    }
}

TEST_F(RestoreTest, BadHostRepliesFailTheRunAndTheNextCallRetries)
{
    // Queued replies are used up one at a time, and getMonitors is asked first. Run one stops at
    // the bad width before it asks for the video state; run two gets good monitors and meets the
    // bad path; run three finds both queues empty and succeeds.
    host->queued["getVideoWallpaperState"].push_back(MethodReply::success(ValueMap{{"path", 5}}));
    host->queued["getMonitors"].push_back(MethodReply::success(ValueList{ValueMap{{"width", "wide"}}}));
    kit::LogCapture log;
    initialize();
    EXPECT_FALSE(service().initialized());
    EXPECT_TRUE(log.contains(QStringLiteral("[WallpaperService] Erro ao inicializar: ")));
    // The handler is not registered by a failed run, so the host's call finds nobody to answer it.
    EXPECT_EQ(host->callModule("onDisplayChanged", true).kind, MethodReply::Kind::NotImplemented);
    initialize();
    EXPECT_FALSE(service().initialized()); // the video state reply is still bad
    initialize();
    EXPECT_TRUE(service().initialized());
    host->calls.clear();
    initialize(); // a second successful run does nothing
    EXPECT_TRUE(host->calls.empty());
}

TEST_F(RestoreTest, FailedQueriesDoNotEndTheRun)
{
    // An error or an unimplemented method counts as having no answer and the run goes on, unlike a
    // successful reply with bad content, which fails it. The monitor count then stays at 0.
    host->fixed["getMonitors"] = FakeHost::error("boom");
    host->fixed["getVideoWallpaperState"] = MethodReply::notImplemented();
    initialize();
    EXPECT_TRUE(service().initialized());
    EXPECT_EQ(MonitorController::instance().monitorCount(), 0);
}

TEST_F(RestoreTest, TheBaselineNamesWhatTheDesktopShows)
{
    // Another user's pictures stay on the desktop; the state (and so the home page) shows them, nothing is sent.
    host->setMonitorCount(3);
    struct Row {
        const char* name;
        Value native;
        std::optional<QString> current;
        std::map<int, QString> configs;
    };
    // When all monitors show the same picture, compared without regard to case, it becomes the
    // current path in its first spelling and no configs are made. Otherwise each monitor gets its
    // own config and there is no current path. Monitor 1 is left out for its empty path, and index
    // 5 because only three monitors exist.
    const std::vector<Row> rows = {
        {"one picture on all",
         ValueMap{{0, "/home/c/wide.jpg"}, {1, "/HOME/c/wide.jpg"}, {2, "/home/c/wide.jpg"}},
         QStringLiteral("/home/c/wide.jpg"),
         {}},
        {"a picture each",
         ValueMap{{0, "/a.jpg"}, {1, ""}, {2, "/b.jpg"}, {5, "/gone.jpg"}},
         std::nullopt,
         {{0, QStringLiteral("/a.jpg")}, {2, QStringLiteral("/b.jpg")}}},
        {"nothing shown", ValueMap{}, std::nullopt, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        settle();
        kit::resetSingletonsForTests();
        kit::setClock(m_clock);
        kit::StandardFolders::instance().setApplicationSupport(m_dir.filePath(QStringLiteral("support")));
        workspace::NativeDesktopService::instance().attach(host->router.moduleEnd());
        services::UserStorage::instance().reset(); // the sign-in page: no state.dat to read
        host->native = row.native;
        host->calls.clear();
        initialize();
        ASSERT_TRUE(service().initialized());
        EXPECT_TRUE(host->changingCalls().empty());
        EXPECT_EQ(service().currentPath(), row.current);
        EXPECT_FALSE(service().isVideo());
        EXPECT_EQ(service().mode(), "Fill");
        // Copied into a plain map of paths so that one comparison covers both which monitors have
        // a config and what each one shows.
        std::map<int, QString> configs;
        for (const auto& [index, c] : service().monitorConfigs()) {
            EXPECT_EQ(c.type, "image");
            configs[index] = c.path;
        }
        EXPECT_EQ(configs, row.configs);
    }
}

TEST_F(RestoreTest, NoUserSignedInTakesTheBaseline)
{
    // Undoes the sign-in done by SetUp(); initialization must still complete, with the baseline
    // mode and without changing the desktop.
    services::UserStorage::instance().reset();
    initialize();
    EXPECT_TRUE(service().initialized());
    EXPECT_EQ(service().mode(), "Fill");
    EXPECT_TRUE(host->changingCalls().empty());
}

} // namespace
} // namespace app::testing
