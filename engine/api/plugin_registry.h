#pragma once

#include "engine/api/plugins/plugin_facility.h"

#include <concepts>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// The facilities the host's plugins registered, by registration name. The host fills it once at start-up, right
// after the module's entry point has returned, so the module looks facilities up when it needs them. A facility
// that is not registered is simply absent (null).
class PluginRegistry {
public:
    template <class T>
    requires std::derived_from<T, PluginFacility>
    void add(std::shared_ptr<T> facility) { addFacility(std::string(T::kRegistrationName), std::move(facility)); }

    template <class T>
    requires std::derived_from<T, PluginFacility>
    [[nodiscard]] T* find() const
    {
        // Only add<T>() stores under T::kRegistrationName, so the facility there is a T.
        return static_cast<T*>(findFacility(T::kRegistrationName));
    }

    [[nodiscard]] PluginFacility* findFacility(std::string_view name) const;
    // Registration names in the order they were added.
    [[nodiscard]] std::vector<std::string> names() const;

private:
    void addFacility(std::string name, std::shared_ptr<PluginFacility> facility);

    std::vector<std::pair<std::string, std::shared_ptr<PluginFacility>>> m_facilities;
};

} // namespace engine
