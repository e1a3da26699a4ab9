/*
 * Maps a plugin name to the facilities it offers and publishes new instances of them through the
 * registrar. publish() compares each facility's own plugin name with the registrar's and adds
 * nothing on a mismatch, so the name passed in has to be the one the registrar was made with. A
 * name that matches no branch publishes nothing and raises no error.
 */
#include "engine/plugins/native_plugins.h"

#include "engine/plugins/desktop_url_opener.h"
#include "engine/plugins/ffmpeg_video_thumbnail.h"
#include "engine/plugins/keychain_secure_storage.h"
#include "engine/plugins/qt_display_enumeration.h"
#include "engine/plugins/qt_file_dialog.h"
#include "engine/plugins/qt_window_control.h"
#include "engine/plugins/unoffered_facilities.h"
#include "engine/plugins/view_file_drop.h"

namespace engine {

void RegisterNativePlugin(std::string_view name, PluginRegistrar& registrar)
{
    if (name == kFileDropPlugin) {
        // The view is fetched at registration, so it is null if the module has not started yet.
        registrar.publish<FileDrop>(std::make_shared<ViewFileDrop>(registrar.view()));
        // A second facility of the same plugin: publish() accepts it only if its publishing name
        // is also the registrar's.
        registrar.publish<FileDialog>(std::make_shared<QtFileDialog>(registrar.view()));
    } else if (name == kVideoThumbnailPlugin) {
        registrar.publish<VideoThumbnail>(std::make_shared<FfmpegVideoThumbnail>());
    } else if (name == kSecureStoragePlugin) {
        registrar.publish<SecureStorage>(std::make_shared<KeychainSecureStorage>());
    } else if (name == kVideoPlaybackLibrariesPlugin) {
        registrar.publish<VideoPlaybackLibraries>(std::make_shared<UnofferedVideoPlaybackLibraries>());
    } else if (name == kVideoOutputPlugin) {
        registrar.publish<VideoOutput>(std::make_shared<UnofferedVideoOutput>());
    } else if (name == kDisplayEnumerationPlugin) {
        registrar.publish<DisplayEnumeration>(std::make_shared<QtDisplayEnumeration>());
    } else if (name == kUrlOpenerPlugin) {
        registrar.publish<UrlOpener>(std::make_shared<DesktopUrlOpener>());
    } else if (name == kWebViewPlugin) {
        registrar.publish<WebView>(std::make_shared<UnofferedWebView>());
    } else if (name == kWindowControlPlugin) {
        registrar.publish<WindowControl>(std::make_shared<QtWindowControl>(registrar.view()));
    }
}

} // namespace engine
