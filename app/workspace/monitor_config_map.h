#pragma once

#include "workspace/monitor_config.h"

#include <utility>
#include <vector>

namespace app::workspace {

// What each monitor shows, by monitor index, in insertion order ("the map's order" of the layout and sound sends).
// Putting an index again replaces its config in place.
class MonitorConfigMap {
public:
    using Entry = std::pair<int, MonitorConfig>;
    using const_iterator = std::vector<Entry>::const_iterator;

    void put(int index, MonitorConfig config);
    [[nodiscard]] const MonitorConfig* find(int index) const;
    [[nodiscard]] bool contains(int index) const { return find(index) != nullptr; }
    [[nodiscard]] bool empty() const { return m_entries.empty(); }
    [[nodiscard]] int size() const { return static_cast<int>(m_entries.size()); }
    [[nodiscard]] const_iterator begin() const { return m_entries.begin(); }
    [[nodiscard]] const_iterator end() const { return m_entries.end(); }
    // The configs in map order.
    [[nodiscard]] std::vector<MonitorConfig> values() const;

    bool operator==(const MonitorConfigMap&) const = default;

private:
    std::vector<Entry> m_entries;
};

} // namespace app::workspace
