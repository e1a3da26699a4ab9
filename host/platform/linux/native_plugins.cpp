/*
 * Picks by plugin name which facility objects to create and publishes them through the registrar
 * under the engine's interface types. A call makes fresh objects and keeps no reference of its
 * own, so the registrar's side decides how long they live. File drop, the file dialog and window
 * control are built on registrar.view(); the other facilities take nothing from it.
 */
#include "host/platform/linux/native_plugins.h"

#include "host/platform/linux/desktop_url_opener.h"
#include "host/platform/linux/ffmpeg_video_thumbnail.h"
#include "engine/plugins/keychain_secure_storage.h"
#include "host/platform/linux/qt_display_enumeration.h"
#include "host/platform/linux/qt_file_dialog.h"
#include "host/platform/linux/qt_window_control.h"
#include "host/platform/linux/unoffered_facilities.h"
#include "host/platform/linux/view_file_drop.h"

namespace host::platform::linux_desktop {

void RegisterNativePlugin(std::string_view name, engine::PluginRegistrar& registrar)
{
    // One plugin name covers two facilities here: both are published in the same call and work on
    // the same view.
    if (name == engine::kFileDropPlugin) {
        registrar.publish<engine::FileDrop>(std::make_shared<ViewFileDrop>(registrar.view()));
        registrar.publish<engine::FileDialog>(std::make_shared<QtFileDialog>(registrar.view()));
    } else if (name == engine::kVideoThumbnailPlugin) {
        registrar.publish<engine::VideoThumbnail>(std::make_shared<FfmpegVideoThumbnail>());
    } else if (name == engine::kSecureStoragePlugin) {
        registrar.publish<engine::SecureStorage>(std::make_shared<engine::KeychainSecureStorage>());
    } else if (name == engine::kVideoPlaybackLibrariesPlugin) {
        registrar.publish<engine::VideoPlaybackLibraries>(std::make_shared<UnofferedVideoPlaybackLibraries>());
    } else if (name == engine::kVideoOutputPlugin) {
        registrar.publish<engine::VideoOutput>(std::make_shared<UnofferedVideoOutput>());
    } else if (name == engine::kDisplayEnumerationPlugin) {
        // Needs no view: it asks Qt for the screens anew whenever displays() is called.
        registrar.publish<engine::DisplayEnumeration>(std::make_shared<QtDisplayEnumeration>());
    } else if (name == engine::kUrlOpenerPlugin) {
        registrar.publish<engine::UrlOpener>(std::make_shared<DesktopUrlOpener>());
    } else if (name == engine::kWebViewPlugin) {
        registrar.publish<engine::WebView>(std::make_shared<UnofferedWebView>());
    } else if (name == engine::kWindowControlPlugin) {
        registrar.publish<engine::WindowControl>(std::make_shared<QtWindowControl>(registrar.view()));
    }
}

} // namespace host::platform::linux_desktop
