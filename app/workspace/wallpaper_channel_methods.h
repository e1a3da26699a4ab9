#pragma once

// The method names of "wallpaper/channel" that the UI module uses, compared by the host exactly as written.
namespace app::workspace::channel_methods {

inline constexpr char kChannelName[] = "wallpaper/channel";

inline constexpr char kSetWallpaper[] = "setWallpaper";
inline constexpr char kSetVideoWallpaper[] = "setVideoWallpaper";
inline constexpr char kSetStaticWallpaperForMonitor[] = "setStaticWallpaperForMonitor";
inline constexpr char kSetVideoWallpaperForMonitor[] = "setVideoWallpaperForMonitor";
inline constexpr char kSetVideoWallpaperMode[] = "setVideoWallpaperMode";
inline constexpr char kSetWallpaperMode[] = "setWallpaperMode";
inline constexpr char kApplyPerMonitorLayout[] = "applyPerMonitorLayout";
inline constexpr char kSetWallpaperZoom[] = "setWallpaperZoom";
inline constexpr char kSetWallpaperOffset[] = "setWallpaperOffset";
inline constexpr char kSetVideoSpeed[] = "setVideoSpeed";
inline constexpr char kSetVideoMuted[] = "setVideoMuted";
inline constexpr char kSetVideoVolume[] = "setVideoVolume";
inline constexpr char kSetVideoMutedForMonitor[] = "setVideoMutedForMonitor";
inline constexpr char kSetVideoVolumeForMonitor[] = "setVideoVolumeForMonitor";
inline constexpr char kSetLaunchOnStartup[] = "setLaunchOnStartup";
inline constexpr char kGetVideoWallpaperState[] = "getVideoWallpaperState";
inline constexpr char kGetRealNativeWallpapers[] = "getRealNativeWallpapers";
// Its error code when the host lost what it showed before (its own saved file was damaged): the saved state is
// then all that is left of the user's layout.
inline constexpr char kDesktopForgotErrorCode[] = "DESKTOP_FORGOT";
inline constexpr char kGetMonitors[] = "getMonitors";

// The host's one call to the module.
inline constexpr char kOnDisplayChanged[] = "onDisplayChanged";

} // namespace app::workspace::channel_methods
