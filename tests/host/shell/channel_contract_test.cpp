/*
 * Asks the channel handler's static lookup about method names alone, so no channel, session or
 * desktop is built and no call is sent. The expected names come from the contract header's
 * constants, but the list of them is written out by hand: a method added to the contract is
 * checked only once it is added here too.
 */
#include <gtest/gtest.h>

#include "engine/api/wallpaper_channel_contract.h"
#include "host/shell/wallpaper_channel.h"

namespace host::testing {
namespace {

namespace method = engine::wallpaper_channel::method;

// Every method of the contract the module may call has its row in the handler's table; the host's own call to
// the module, and names only near one, have none.
TEST(WallpaperChannelContract, EveryModuleMethodHasAHandler)
{
    for (const char* name : {
             method::kSetWallpaper,
             method::kSetVideoWallpaper,
             method::kStopVideoWallpaper,
             method::kGetMonitors,
             method::kGetCurrentWallpaper,
             method::kGetCurrentWallpaperMode,
             method::kSetWallpaperMode,
             method::kSetVideoWallpaperMode,
             method::kApplyPerMonitorLayout,
             method::kSetWallpaperForMonitor,
             method::kSetStaticWallpaperForMonitor,
             method::kSetVideoWallpaperForMonitor,
             method::kSetLaunchOnStartup,
             method::kSetMemoryLimit,
             method::kGetVideoWallpaperState,
             method::kSetWallpaperOffset,
             method::kGetWallpaperOffset,
             method::kSetVideoSpeed,
             method::kSetVideoMuted,
             method::kGetVideoMuted,
             method::kSetVideoVolume,
             method::kGetVideoVolume,
             method::kSetVideoMutedForMonitor,
             method::kSetVideoVolumeForMonitor,
             method::kSetWallpaperZoom,
             method::kGetRealNativeWallpapers,
         }) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(WallpaperChannelHandler::Handles(name));
    }
    // The lookup must match the whole name and its case: "setwallpaper" differs from a method only
    // in one letter's case, and "setWallpaperX" only by a trailing letter. "aaa" and "zzz" sort
    // before and after the module's method names.
    for (const char* name : {method::kOnDisplayChanged, "", "setwallpaper", "setWallpaperX", "aaa", "zzz"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(WallpaperChannelHandler::Handles(name));
    }
}

} // namespace
} // namespace host::testing
