#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/api/binary_messenger.h"
#include "engine/engine_project.h"
#include "host/platform/window_id.h"

namespace host {

// The UI engine's view controller as the main window uses it: an engine running the module and its view, a
// child window of the host's window system. Deleting it deletes the view, then the engine. Platform thread only.
class EngineView {
public:
    virtual ~EngineView() = default;

    [[nodiscard]] virtual bool hasEngine() const = 0;
    [[nodiscard]] virtual bool hasView() const = 0;
    [[nodiscard]] virtual platform::WindowId viewWindow() = 0;
    // The top-level window's messages go here first; a value means the engine or a plugin handled it.
    virtual std::optional<std::int64_t> handleTopLevelWindowMessage(std::uint32_t message, std::uint64_t wParam,
                                                                    std::int64_t lParam) = 0;
    virtual void onNextFrame(std::function<void()> callback) = 0;
    virtual void forceRedraw() = 0;
    virtual void reloadSystemFonts() = 0;
    // Registers one of the host's platform plugins through the engine's registrar for that name.
    virtual void registerPlugin(std::string_view name) = 0;
    [[nodiscard]] virtual engine::BinaryMessenger& messenger() = 0;
};

class EngineViewFactory {
public:
    virtual ~EngineViewFactory() = default;
    // The view controller with a view of the given size; never null, but it may have no engine or no view.
    virtual std::unique_ptr<EngineView> create(std::int32_t width, std::int32_t height,
                                               const engine::EngineProject& project) = 0;
    // After the process opened its own console: the engine's output streams follow the new standard output.
    virtual void resyncOutputStreams() = 0;
};

} // namespace host
