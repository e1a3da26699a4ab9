#include "engine/api/plugin_registry.h"

namespace engine {

PluginFacility* PluginRegistry::findFacility(std::string_view name) const
{
    for (const auto& [key, facility] : m_facilities) {
        if (key == name) {
            return facility.get();
        }
    }
    return nullptr;
}

std::vector<std::string> PluginRegistry::names() const
{
    std::vector<std::string> out;
    out.reserve(m_facilities.size());
    for (const auto& entry : m_facilities) {
        out.push_back(entry.first);
    }
    return out;
}

void PluginRegistry::addFacility(std::string name, std::shared_ptr<PluginFacility> facility)
{
    for (auto& entry : m_facilities) {
        if (entry.first == name) {
            entry.second = std::move(facility);
            return;
        }
    }
    m_facilities.emplace_back(std::move(name), std::move(facility));
}

} // namespace engine
