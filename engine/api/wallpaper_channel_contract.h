#pragma once

// The names both ends of "wallpaper/channel" spell: its name, its methods, the keys of their argument and reply
// maps, and its error codes. Both sides compare them exactly as written, so a name changes here or nowhere.
namespace engine::wallpaper_channel {

inline constexpr char kChannelName[] = "wallpaper/channel";

// The module's calls to the host.
namespace method {
inline constexpr char kSetWallpaper[] = "setWallpaper";
inline constexpr char kSetVideoWallpaper[] = "setVideoWallpaper";
inline constexpr char kStopVideoWallpaper[] = "stopVideoWallpaper";
inline constexpr char kGetMonitors[] = "getMonitors";
inline constexpr char kGetCurrentWallpaper[] = "getCurrentWallpaper";
inline constexpr char kGetCurrentWallpaperMode[] = "getCurrentWallpaperMode";
inline constexpr char kSetWallpaperMode[] = "setWallpaperMode";
inline constexpr char kSetVideoWallpaperMode[] = "setVideoWallpaperMode";
inline constexpr char kApplyPerMonitorLayout[] = "applyPerMonitorLayout";
inline constexpr char kSetWallpaperForMonitor[] = "setWallpaperForMonitor";
inline constexpr char kSetStaticWallpaperForMonitor[] = "setStaticWallpaperForMonitor";
inline constexpr char kSetVideoWallpaperForMonitor[] = "setVideoWallpaperForMonitor";
inline constexpr char kSetLaunchOnStartup[] = "setLaunchOnStartup";
inline constexpr char kSetMemoryLimit[] = "setMemoryLimit";
inline constexpr char kGetVideoWallpaperState[] = "getVideoWallpaperState";
inline constexpr char kSetWallpaperOffset[] = "setWallpaperOffset";
inline constexpr char kGetWallpaperOffset[] = "getWallpaperOffset";
inline constexpr char kSetVideoSpeed[] = "setVideoSpeed";
inline constexpr char kSetVideoMuted[] = "setVideoMuted";
inline constexpr char kGetVideoMuted[] = "getVideoMuted";
inline constexpr char kSetVideoVolume[] = "setVideoVolume";
inline constexpr char kGetVideoVolume[] = "getVideoVolume";
inline constexpr char kSetVideoMutedForMonitor[] = "setVideoMutedForMonitor";
inline constexpr char kSetVideoVolumeForMonitor[] = "setVideoVolumeForMonitor";
inline constexpr char kSetWallpaperZoom[] = "setWallpaperZoom";
inline constexpr char kGetRealNativeWallpapers[] = "getRealNativeWallpapers";

// The host's one call to the module.
inline constexpr char kOnDisplayChanged[] = "onDisplayChanged";
} // namespace method

// Keys of the argument maps, of the entries of applyPerMonitorLayout's "layout" list, and of the reply maps.
namespace key {
inline constexpr char kPath[] = "path";
inline constexpr char kMode[] = "mode";
inline constexpr char kType[] = "type";
inline constexpr char kMonitorIndex[] = "monitorIndex";
inline constexpr char kMonitorIndices[] = "monitorIndices";
inline constexpr char kLayout[] = "layout";
inline constexpr char kThumbnailUrl[] = "thumbnailUrl";
inline constexpr char kZoom[] = "zoom";
inline constexpr char kOffsetX[] = "offsetX";
inline constexpr char kOffsetY[] = "offsetY";
inline constexpr char kIsVideo[] = "isVideo";
inline constexpr char kSpeed[] = "speed";
inline constexpr char kPlaybackSpeed[] = "playbackSpeed";
inline constexpr char kMuted[] = "muted";
inline constexpr char kIsMuted[] = "isMuted";
inline constexpr char kVolume[] = "volume";
inline constexpr char kEnable[] = "enable";
inline constexpr char kLimitMb[] = "limitMb";
// getVideoWallpaperState's reply (with kPath and kMode).
inline constexpr char kActive[] = "active";
// getMonitors' entries.
inline constexpr char kName[] = "name";
inline constexpr char kIsPrimary[] = "isPrimary";
inline constexpr char kWidth[] = "width";
inline constexpr char kHeight[] = "height";
inline constexpr char kLeft[] = "left";
inline constexpr char kTop[] = "top";
} // namespace key

// The host's error code for a call it refused.
inline constexpr char kErrorCode[] = "ERROR";
// getRealNativeWallpapers' error when the host lost what it showed before (its own saved file was damaged): the
// module's saved state is then all that is left of the user's layout.
inline constexpr char kDesktopForgotErrorCode[] = "DESKTOP_FORGOT";

} // namespace engine::wallpaper_channel
