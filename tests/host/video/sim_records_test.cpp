// The simulated desktop also stands in for parts of the running program: what it records stays bounded.
#include <gtest/gtest.h>

#include "host/platform/sim/sim_desktop.h"
#include "host/platform/sim/sim_record_limit.h"

namespace host::testing {
namespace {

TEST(SimRecords, StayBoundedHoweverLongTheProgramRuns)
{
    using platform::sim::kRecordLimit;
    platform::sim::SimDesktop sim;
    sim.windows().buildShell(platform::sim::SimShellBehaviour::Classic, {0, 0, 1920, 1080}, {0, 1040, 1920, 1080});
    auto& media = sim.media();
    // Created before all others and kept running, so that trimming the engine records can be
    // checked against one that is still in use.
    std::unique_ptr<platform::MediaEngine> live = media.createEngine({});
    // Twice the limit plus one, so every record written here overruns its limit.
    for (std::size_t i = 0; i < 2 * kRecordLimit + 1; ++i) {
        sim.debug().write("[VideoWP] line\n");
        sim.wallpapers().set(u"C:\\Pictures\\a.jpg");
        sim.windows().sendMessage(sim.windows().progman(), 0x0400, 0, 0);
        live->play();
    }
    // Creates twice as many short-lived engines as the bound of kRecordLimit / 16 checked below,
    // so records of finished engines have to be dropped.
    for (std::size_t i = 0; i < kRecordLimit / 8; ++i)
        media.createEngine({})->shutdown();
    EXPECT_LE(sim.debug().lines().size(), kRecordLimit);
    EXPECT_LE(sim.wallpapers().calls().size(), kRecordLimit);
    EXPECT_LE(sim.windows().messagesSent(0x0400), static_cast<int>(kRecordLimit));
    EXPECT_LE(media.engines().size(), kRecordLimit / 16);
    ASSERT_FALSE(media.engines().empty());
    EXPECT_FALSE(media.engines().front()->isShutDown()) << "the live engine is kept";
    EXPECT_LE(media.engines().front()->calls().size(), kRecordLimit);
    EXPECT_EQ(media.engines().front()->calls().back(), "play") << "the newest calls are kept";
    // Shut down only after the checks, since one of them expects this engine to be still running.
    live->shutdown();
}

} // namespace
} // namespace host::testing
