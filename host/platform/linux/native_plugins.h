#pragma once

#include "engine/plugin_registrar.h"

#include <string_view>

namespace host::platform::linux_desktop {

// The Linux program's facility for each of the nine native plugins, published through that plugin's registrar:
// file drop and the file dialog on the view, video stills, the keyring, display enumeration, URL opening and
// window control; video playback libraries, video output and the web view are published as not offered.
// A name that is none of the nine publishes nothing. Call it after the module has made its view.
void RegisterNativePlugin(std::string_view name, engine::PluginRegistrar& registrar);

} // namespace host::platform::linux_desktop
