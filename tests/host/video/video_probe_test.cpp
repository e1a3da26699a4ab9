// Finding out whether a video plays before it is shown: a player of its own on a thread of its own, waited for
// with a time limit, leaving nothing behind.
#include "host/platform/sim/sim_media_engine.h"
#include "video_fixture.h"

namespace host::testing {
namespace {

using platform::sim::SimMediaStep;

class VideoProbeTest : public VideoFixture { };

// A file that plays, one the engine refuses, one without a picture, one whose engine cannot be made, one whose
// load never answers (started all the same after the time limit: slow is not broken; the probe's thread is left
// to end by itself) and one whose shutdown hangs after it played: each gets its verdict, and no player of a probe
// stays alive.
TEST_F(VideoProbeTest, EachFileGetsItsVerdictAndNoPlayerStays)
{
    host.timings.videoProbeWait = 300ms;
    sim.files().writeFile(u"C:\\Videos\\bad.mp4", "junk");
    sim.media().setUnplayable("file:///C:/Videos/bad.mp4");
    sim.files().writeFile(u"C:\\Videos\\sound.mp4", "sound");
    sim.media().setNativeSize("file:///C:/Videos/sound.mp4", {0, 0});

    EXPECT_EQ(engine.ProbeVideoFile(kVideo), "");
    EXPECT_EQ(engine.ProbeVideoFile("C:\\Videos\\missing.mp4"), "") << "left to the start, which reports it";
    EXPECT_EQ(engine.ProbeVideoFile("C:\\Videos\\bad.mp4"), "The video cannot be played");
    EXPECT_EQ(engine.ProbeVideoFile("C:\\Videos\\sound.mp4"), "The video cannot be played");
    sim.media().failStep(SimMediaStep::Engine);
    EXPECT_EQ(engine.ProbeVideoFile(kVideo), "The video cannot be played");
    sim.media().failStep(SimMediaStep::Engine, false);

    sim.media().hangStep(SimMediaStep::Load);
    EXPECT_EQ(engine.ProbeVideoFile(kVideo), "") << "slow is not proof that it cannot play";
    EXPECT_TRUE(sim.debug().contains("[VideoWP] C:\\Videos\\clip.mp4: no frame within 300 ms; started all the same\n"));
    sim.media().releaseStep(SimMediaStep::Load);
    sim.media().hangStep(SimMediaStep::Shutdown);
    EXPECT_EQ(engine.ProbeVideoFile(kOtherVideo), "");
    sim.media().releaseStep(SimMediaStep::Shutdown);

    EXPECT_TRUE(eventually([&] { return host.video.reaper.outstanding() == 0; }));
    for (const auto& record : sim.media().engines())
        EXPECT_TRUE(record->isShutDown());
    EXPECT_TRUE(contexts().empty());
}

} // namespace
} // namespace host::testing
