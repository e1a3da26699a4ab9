#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "engine/plugin_registrar.h"
#include "host/shell/engine_view.h"

namespace engine::detail {
class ModulePreload;
}

namespace host::platform {
class HostWindowSystem;
}

namespace host {

// Registers one host plugin's facility through the registrar of its name; may do nothing for a name.
using NativePluginRegistration = std::function<void(std::string_view name, engine::PluginRegistrar& registrar)>;

// Views of our engine (engine::ViewController): the module loaded from the project, its view adopted as a
// child window of the host's window system.
class QtEngineViewFactory final : public EngineViewFactory {
public:
    // `modulePreload`: the module file already being opened, taken by the first view of its path.
    QtEngineViewFactory(platform::HostWindowSystem& windows, NativePluginRegistration plugins = {},
                        std::shared_ptr<engine::detail::ModulePreload> modulePreload = nullptr);

    std::unique_ptr<EngineView> create(std::int32_t width, std::int32_t height,
                                       const engine::EngineProject& project) override;
    void resyncOutputStreams() override;

private:
    platform::HostWindowSystem& m_windows;
    NativePluginRegistration m_plugins;
    std::shared_ptr<engine::detail::ModulePreload> m_modulePreload;
};

} // namespace host
