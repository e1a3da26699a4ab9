#pragma once

#include <array>
#include <string_view>

namespace engine {

inline constexpr std::string_view kFileDropPlugin = "file_drop";
inline constexpr std::string_view kVideoThumbnailPlugin = "video_thumbnail";
inline constexpr std::string_view kSecureStoragePlugin = "secure_storage";
inline constexpr std::string_view kVideoPlaybackLibrariesPlugin = "video_playback_libraries";
inline constexpr std::string_view kVideoOutputPlugin = "video_output";
inline constexpr std::string_view kDisplayEnumerationPlugin = "display_enumeration";
inline constexpr std::string_view kUrlOpenerPlugin = "url_opener";
inline constexpr std::string_view kWebViewPlugin = "web_view";
inline constexpr std::string_view kWindowControlPlugin = "window_control";

// Facilities that ride on one of the nine plugins: the file-open dialog comes with file drag and drop.
inline constexpr std::string_view kFileDialogFacility = "file_dialog";

// The nine native plugins in the order the host registers them.
inline constexpr std::array<std::string_view, 9> kNativePluginNames = {
    kFileDropPlugin,      kVideoThumbnailPlugin,     kSecureStoragePlugin, kVideoPlaybackLibrariesPlugin,
    kVideoOutputPlugin,   kDisplayEnumerationPlugin, kUrlOpenerPlugin,     kWebViewPlugin,
    kWindowControlPlugin,
};

} // namespace engine
