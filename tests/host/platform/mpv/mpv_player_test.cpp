// The real media engine over libmpv, headless, on a short clip made by ffmpeg for the test.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/platform/mpv/mpv_media_platform.h"
#include "host/platform/mpv/mpv_player.h"
#include "host/video/video_layout.h"

namespace {

using namespace std::chrono_literals;
using host::platform::MediaEngineEvent;
namespace fs = std::filesystem;

// Collects the engine's events under a mutex, so the sink may be called from another thread than
// the one waiting. Events are never removed: a wait also succeeds on one that came before it, and
// a second wait for the same event returns at once.
class EventLog {
public:
    void add(std::uint32_t event)
    {
        {
            std::lock_guard lock(m_mutex);
            m_events.push_back(event);
        }
        // Notified after the lock is released, so a woken waiter does not run straight into a held
        // mutex.
        m_changed.notify_all();
    }
    bool waitFor(MediaEngineEvent event, std::chrono::milliseconds timeout = 10s)
    {
        std::unique_lock lock(m_mutex);
        // The predicate runs before the first sleep and after each wake-up, so early events count
        // and spurious wake-ups do not; at the timeout its last result is returned.
        return m_changed.wait_for(lock, timeout, [&] {
            for (auto e : m_events)
                if (e == static_cast<std::uint32_t>(event))
                    return true;
            return false;
        });
    }
    int count(MediaEngineEvent event)
    {
        std::lock_guard lock(m_mutex);
        int n = 0;
        for (auto e : m_events)
            n += e == static_cast<std::uint32_t>(event);
        return n;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::uint32_t> m_events;
};

// Polls a condition of the running player (real playback has no clock to step).
template <typename F>
bool eventually(F&& condition, std::chrono::milliseconds timeout = 10s)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(10ms);
    }
    // One last look: a condition that came true during the final sleep still counts.
    return condition();
}

// Each char becomes one UTF-16 unit and is narrowed again afterwards, so the path has to be plain
// ASCII.
std::string urlOf(const fs::path& file)
{
    std::u16string wide;
    for (char c : file.string())
        wide += static_cast<char16_t>(c);
    std::string url;
    for (char16_t c : host::MakeFileUrl(wide))
        url += static_cast<char>(c);
    return url;
}

// The clip folder is static and made once for the suite, while each test gets its own platform and
// event log. The sink captures the fixture, so an engine must not outlive it; the tests keep
// theirs in a local variable.
class MpvPlayerTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The process id keeps test runs going on at the same time out of each other's folder.
        s_dir = fs::temp_directory_path() / ("dusklane-mpv-" + std::to_string(::getpid()));
        fs::create_directories(s_dir);
        // One second at 25 frames per second, 160 x 120: the size and the timing checks below rest
        // on these values.
        const std::string command = "ffmpeg -hide_banner -loglevel error -y -f lavfi -i "
                                    "testsrc=size=160x120:rate=25:duration=1 -c:v libx264 -pix_fmt yuv420p '" +
            (s_dir / "clip.mp4").string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        // The temporary streams close at the end of their statements, leaving one file of text and
        // one of zero bytes.
        std::ofstream(s_dir / "not-a-video.mp4") << "this is text";
        std::ofstream(s_dir / "empty.mp4");
    }
    static void TearDownTestSuite() { fs::remove_all(s_dir); }

    std::unique_ptr<host::platform::MediaEngine> makeEngine()
    {
        host::platform::MediaEngineParams params;
        params.sink = [this](std::uint32_t event, std::uint64_t, std::uint32_t) { events.add(event); };
        return platform.createEngine(params);
    }

    static inline fs::path s_dir;
    host::platform::mpv::MpvMediaPlatform platform;
    EventLog events;
};

TEST_F(MpvPlayerTest, PlaysLoopsChangesSpeedPausesAndResumes)
{
    auto engine = makeEngine();
    ASSERT_TRUE(engine);
    // The cast is unchecked and relies on this platform creating MpvPlayer objects; it gives
    // access to player state read directly below.
    auto& player = static_cast<host::platform::mpv::MpvPlayer&>(*engine);
    engine->setMuted(true);
    engine->setVolume(0.5);
    engine->setSource(urlOf(s_dir / "clip.mp4"));
    engine->load();
    ASSERT_TRUE(events.waitFor(MediaEngineEvent::LoadedMetadata));
    auto size = engine->nativeVideoSize();
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 160u);
    EXPECT_EQ(size->height, 120u);
    EXPECT_EQ(player.paused(), true) << "loads paused until play";
    // Decoding on the GPU where a safe decoder exists; here, without one, software decoding plays.
    EXPECT_EQ(player.textProperty("hwdec"), "auto-safe");

    engine->setLoop(true);
    engine->setPlaybackRate(2.0);
    engine->play();
    EXPECT_EQ(player.speed(), 2.0);
    // First past 0.5, then below 0.3: only in this order does the low position prove a wrap and
    // not the start. The fallbacks 0 and 1 make a missing position fail either check.
    EXPECT_TRUE(eventually([&] { return player.playbackTime().value_or(0) > 0.5; }));
    // A 1 s clip at double speed wraps round within a few seconds; looping never reports an end.
    EXPECT_TRUE(eventually([&] { return player.playbackTime().value_or(1) < 0.3; }));
    EXPECT_EQ(events.count(MediaEngineEvent::Ended), 0);

    engine->pause();
    EXPECT_EQ(player.paused(), true);
    engine->play();
    EXPECT_EQ(player.paused(), false);
    const double before = player.playbackTime().value_or(0);
    EXPECT_TRUE(eventually([&] {
        const double now = player.playbackTime().value_or(before);
        // Either sign of movement will do. Resumed at 0.95, the 1 s clip never reaches 1.05, but
        // after wrapping its position is below 0.95.
        return now > before + 0.1 || now < before;
    }));
    engine->shutdown();
    // The engine object still exists here, so the reference stays valid; only its playback
    // position is gone.
    EXPECT_FALSE(player.playbackTime());
    engine->play(); // after shutdown: nothing
}

TEST_F(MpvPlayerTest, EndWithoutLoopIsReportedAndSeekRestarts)
{
    auto engine = makeEngine();
    ASSERT_TRUE(engine);
    auto& player = static_cast<host::platform::mpv::MpvPlayer&>(*engine);
    engine->setSource(urlOf(s_dir / "clip.mp4"));
    engine->load();
    ASSERT_TRUE(events.waitFor(MediaEngineEvent::LoadedMetadata));
    engine->setPlaybackRate(4.0);
    engine->play();
    ASSERT_TRUE(events.waitFor(MediaEngineEvent::Ended));
    // Seeks back before playing again; a position under 0.5 then shows a restart, as the ended
    // clip stood near 1.
    engine->setCurrentTime(0);
    engine->play();
    EXPECT_TRUE(eventually([&] { return player.playbackTime().value_or(1) < 0.5; }));
}

TEST_F(MpvPlayerTest, UnplayableFileGivesAnErrorEvent)
{
    // The setup makes the first two files and leaves the third absent, so bad content, no content
    // and no file are each tried.
    for (const char* name : {"not-a-video.mp4", "empty.mp4", "missing.mp4"}) {
        SCOPED_TRACE(name);
        // A fresh log per file, or the first file's error would satisfy the later waits. It is
        // declared before the engine because the sink refers to it and it must be destroyed last.
        EventLog log;
        host::platform::MediaEngineParams params;
        params.sink = [&log](std::uint32_t event, std::uint64_t, std::uint32_t) { log.add(event); };
        auto engine = platform.createEngine(params);
        ASSERT_TRUE(engine);
        engine->setSource(urlOf(s_dir / name));
        engine->load();
        EXPECT_TRUE(log.waitFor(MediaEngineEvent::Error));
        EXPECT_EQ(log.count(MediaEngineEvent::LoadedMetadata), 0);
    }
}

} // namespace
