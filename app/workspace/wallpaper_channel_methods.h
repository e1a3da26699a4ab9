#pragma once

#include "engine/api/wallpaper_channel_contract.h"

// The names of "wallpaper/channel" that the UI module uses, as the shared contract spells them.
namespace app::workspace::channel_methods {

using engine::wallpaper_channel::kChannelName;

using engine::wallpaper_channel::method::kApplyPerMonitorLayout;
using engine::wallpaper_channel::method::kGetMonitors;
using engine::wallpaper_channel::method::kGetRealNativeWallpapers;
using engine::wallpaper_channel::method::kGetVideoWallpaperState;
using engine::wallpaper_channel::method::kSetLaunchOnStartup;
using engine::wallpaper_channel::method::kSetStaticWallpaperForMonitor;
using engine::wallpaper_channel::method::kSetVideoMuted;
using engine::wallpaper_channel::method::kSetVideoMutedForMonitor;
using engine::wallpaper_channel::method::kSetVideoSpeed;
using engine::wallpaper_channel::method::kSetVideoVolume;
using engine::wallpaper_channel::method::kSetVideoVolumeForMonitor;
using engine::wallpaper_channel::method::kSetVideoWallpaper;
using engine::wallpaper_channel::method::kSetVideoWallpaperForMonitor;
using engine::wallpaper_channel::method::kSetVideoWallpaperMode;
using engine::wallpaper_channel::method::kSetWallpaper;
using engine::wallpaper_channel::method::kSetWallpaperMode;
using engine::wallpaper_channel::method::kSetWallpaperOffset;
using engine::wallpaper_channel::method::kSetWallpaperZoom;

// Its error code when the host lost what it showed before: the saved state is then all that is left of the
// user's layout.
using engine::wallpaper_channel::kDesktopForgotErrorCode;

// The host's one call to the module.
using engine::wallpaper_channel::method::kOnDisplayChanged;

// The keys of the argument and reply maps.
namespace key = engine::wallpaper_channel::key;

} // namespace app::workspace::channel_methods
