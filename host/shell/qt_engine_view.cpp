#include "host/shell/qt_engine_view.h"

#include <QWidget>

#include <cstdio>
#include <iostream>

#include "engine/view_controller.h"
#include "host/platform/host_windows.h"

namespace host {
namespace {

class QtEngineView final : public EngineView {
public:
    QtEngineView(std::int32_t width, std::int32_t height, const engine::EngineProject& project,
                 platform::HostWindowSystem& windows, const NativePluginRegistration& plugins)
        : m_controller(width, height, project), m_windows(windows), m_plugins(plugins)
    {
        if (!m_controller.engine() || !m_controller.view()) {
            std::fprintf(stderr, "dusklane: cannot start the module: %s\n", qPrintable(m_controller.error()));
        }
    }

    bool hasEngine() const override { return m_controller.engine() != nullptr; }
    bool hasView() const override { return m_controller.view() != nullptr; }
    platform::WindowId viewWindow() override { return m_windows.adoptView(m_controller.view()); }
    std::optional<std::int64_t> handleTopLevelWindowMessage(std::uint32_t message, std::uint64_t wParam,
                                                            std::int64_t lParam) override
    {
        return m_controller.handleTopLevelWindowMessage(message, wParam, lParam);
    }
    void onNextFrame(std::function<void()> callback) override
    {
        if (auto* engine = m_controller.engine()) {
            engine->onNextFrame(std::move(callback));
        }
    }
    void forceRedraw() override { m_controller.forceRedraw(); }
    void reloadSystemFonts() override
    {
        if (auto* engine = m_controller.engine()) {
            engine->reloadSystemFonts();
        }
    }
    void registerPlugin(std::string_view name) override
    {
        auto* engine = m_controller.engine();
        if (!engine) {
            return;
        }
        engine::PluginRegistrar& registrar = engine->registrarForPlugin(name);
        if (m_plugins) {
            m_plugins(name, registrar);
        }
    }
    engine::BinaryMessenger& messenger() override { return m_controller.engine()->messenger(); }

private:
    engine::ViewController m_controller;
    platform::HostWindowSystem& m_windows;
    const NativePluginRegistration& m_plugins;
};

} // namespace

QtEngineViewFactory::QtEngineViewFactory(platform::HostWindowSystem& windows, NativePluginRegistration plugins,
                                         std::shared_ptr<engine::detail::ModulePreload> modulePreload)
    : m_windows(windows), m_plugins(std::move(plugins)), m_modulePreload(std::move(modulePreload))
{ }

std::unique_ptr<EngineView> QtEngineViewFactory::create(std::int32_t width, std::int32_t height,
                                                        const engine::EngineProject& project)
{
    if (!m_modulePreload) {
        return std::make_unique<QtEngineView>(width, height, project, m_windows, m_plugins);
    }
    engine::EngineProject preloaded = project;
    preloaded.preload = m_modulePreload;
    return std::make_unique<QtEngineView>(width, height, preloaded, m_windows, m_plugins);
}

void QtEngineViewFactory::resyncOutputStreams()
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::cout.flush();
    std::cerr.flush();
    std::ios::sync_with_stdio(true);
}

} // namespace host
