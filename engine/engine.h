#pragma once

#include "engine/api/binary_messenger.h"
#include "engine/api/module_abi.h"
#include "engine/api/plugin_registry.h"
#include "engine/engine_project.h"
#include "engine/plugin_registrar.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace engine {

class MessageRouter;
namespace detail {
class ModuleLibrary;
}

// Our UI toolkit engine: the loaded module, the messenger between host and module, the plugin registry and the
// frame callbacks of the module's view. Lives and is used on the UI thread.
class Engine {
public:
    // Loads the project's module. Null with `error` set when the module file is missing, cannot be loaded or has
    // no entry point.
    [[nodiscard]] static std::unique_ptr<Engine> create(const EngineProject& project, QString& error);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Runs the module's entry point (once) and returns its root view, which the caller owns and must delete
    // before the engine. Null with `error` set when the module made no view.
    [[nodiscard]] QWidget* startModule(QString& error);
    [[nodiscard]] QWidget* view() const { return m_view; }

    [[nodiscard]] const EngineProject& project() const { return m_project; }
    // The host's end of the messenger.
    [[nodiscard]] BinaryMessenger& messenger();
    [[nodiscard]] PluginRegistry& plugins() { return m_plugins; }
    // One registrar per registration name, made on first request.
    [[nodiscard]] PluginRegistrar& registrarForPlugin(std::string_view name);

    // Runs `callback` once, on a later turn of the event loop, after the view has drawn its next frame. A view
    // that is not on screen (its window still hidden) draws that frame off screen. While the module holds its
    // first frame back (engine/api/first_frame.h), the frame and its callbacks wait.
    void onNextFrame(std::function<void()> callback);
    // Asks the view to draw again.
    void forceRedraw();
    // Makes the view pick up changed system fonts.
    void reloadSystemFonts();
    // Flushes and re-synchronises the C++ streams with C stdio (after the host re-opened its console).
    void resyncOutputStreams();

    [[nodiscard]] std::optional<std::int64_t> handleWindowMessage(std::uint32_t message, std::uint64_t wparam,
                                                                  std::int64_t lparam);

private:
    friend class PluginRegistrar;

    Engine(EngineProject project, std::unique_ptr<detail::ModuleLibrary> module);
    void drawFrame();
    void waitUntilFirstFrameAllowed();

    EngineProject m_project;
    // Declared first so it goes last: everything below may hold code of the module.
    std::unique_ptr<detail::ModuleLibrary> m_module;
    std::unique_ptr<MessageRouter> m_router;
    PluginRegistry m_plugins;
    std::vector<std::unique_ptr<PluginRegistrar>> m_registrars;
    std::vector<PluginRegistrar::WindowMessageDelegate> m_windowMessageDelegates;

    std::vector<std::string> m_arguments;
    std::vector<const char*> m_argumentPointers;
    std::string m_assetsPath;
    DusklaneModuleContext m_context{};
    bool m_started = false;

    QPointer<QWidget> m_view;
    std::vector<std::function<void()>> m_frameCallbacks;
    bool m_frameScheduled = false;
    bool m_firstFrameDrawn = false;
    QPointer<QObject> m_firstFrameGate; // watches the view while its first frame is held back
    // Guards the queued frame step against the engine going away first.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The DPI of the monitor nearest to `point` as the engine scales by it (96 at 100 %).
[[nodiscard]] int monitorDpi(const QPoint& point);

} // namespace engine
