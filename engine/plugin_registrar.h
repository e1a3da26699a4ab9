#pragma once

#include "engine/api/binary_messenger.h"
#include "engine/api/plugin_registry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QWidget;

namespace engine {

class Engine;

// What one host plugin gets from the engine when it registers: the messenger, the view, a place to publish its
// facility for the module, and a hook into the main window's messages.
class PluginRegistrar {
public:
    // Sees the top-level window's messages before the host does; a value means "handled, return this".
    using WindowMessageDelegate =
        std::function<std::optional<std::int64_t>(std::uint32_t message, std::uint64_t wparam, std::int64_t lparam)>;

    PluginRegistrar(std::string name, Engine& engine, PluginRegistry& registry)
        : m_name(std::move(name)), m_engine(engine), m_registry(registry)
    { }

    [[nodiscard]] const std::string& name() const { return m_name; }
    [[nodiscard]] BinaryMessenger& messenger();
    // The module's view; null before the module has started.
    [[nodiscard]] QWidget* view() const;

    // Makes the facility available to the module. Refused (false) when T is not a facility of this registrar's
    // plugin: its own name, or the plugin it names in `kPublishedBy`.
    template <class T>
    bool publish(std::shared_ptr<T> facility)
    {
        if (publishingPlugin<T>() != m_name)
            return false;
        m_registry.add(std::move(facility));
        return true;
    }

    void addWindowMessageDelegate(WindowMessageDelegate delegate);

private:
    template <class T>
    static constexpr std::string_view publishingPlugin()
    {
        if constexpr (requires { T::kPublishedBy; })
            return T::kPublishedBy;
        else
            return T::kRegistrationName;
    }

    std::string m_name;
    Engine& m_engine;
    PluginRegistry& m_registry;
};

} // namespace engine
