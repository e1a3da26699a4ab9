#include "workspace/monitor_config_map.h"

namespace app::workspace {

void MonitorConfigMap::put(int index, MonitorConfig config)
{
    for (auto& entry : m_entries) {
        if (entry.first == index) {
            entry.second = std::move(config);
            return;
        }
    }
    m_entries.emplace_back(index, std::move(config));
}

const MonitorConfig* MonitorConfigMap::find(int index) const
{
    for (const auto& entry : m_entries) {
        if (entry.first == index) {
            return &entry.second;
        }
    }
    return nullptr;
}

std::vector<MonitorConfig> MonitorConfigMap::values() const
{
    std::vector<MonitorConfig> configs;
    configs.reserve(m_entries.size());
    for (const auto& entry : m_entries) {
        configs.push_back(entry.second);
    }
    return configs;
}

} // namespace app::workspace
