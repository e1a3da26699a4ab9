#pragma once

#include "kit/core/singleton.h"
#include "workspace/merged_display_config.h"
#include "workspace/monitor_model.h"

#include <QObject>

#include <optional>
#include <vector>

namespace app::workspace {

// The displays as the host last reported them (a monitor's position in the list is its index everywhere) and the
// group of monitors merged into one canvas. Every change emits changed(). UI thread only.
class MonitorController : public QObject {
    Q_OBJECT
public:
    static MonitorController& instance();

    [[nodiscard]] const std::vector<MonitorModel>& monitors() const { return m_monitors; }
    [[nodiscard]] int monitorCount() const { return static_cast<int>(m_monitors.size()); }
    [[nodiscard]] const std::optional<MergedDisplayConfig>& mergedGroup() const { return m_mergedGroup; }

    void setMonitors(std::vector<MonitorModel> monitors);
    // The record as restored from state.dat, whatever its size.
    void setMergedConfig(MergedDisplayConfig config);
    // Only a set of two or more indices makes a group; anything else is ignored without a notification.
    void setMergedGroup(const std::vector<int>& indices);
    void clearMergedGroup();

    // A group record holding two or more indices.
    [[nodiscard]] bool hasMergedGroup() const;
    // A group record holding the index (also a restored one-index record).
    [[nodiscard]] bool isMerged(int index) const;

signals:
    void changed();

private:
    friend MonitorController& app::kit::singleton<MonitorController>();
    MonitorController() = default;

    std::vector<MonitorModel> m_monitors;
    std::optional<MergedDisplayConfig> m_mergedGroup;
};

} // namespace app::workspace
