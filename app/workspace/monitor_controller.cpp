#include "workspace/monitor_controller.h"

namespace app::workspace {

MonitorController& MonitorController::instance()
{
    return kit::singleton<MonitorController>();
}

void MonitorController::setMonitors(std::vector<MonitorModel> monitors)
{
    m_monitors = std::move(monitors);
    emit changed();
}

void MonitorController::setMergedConfig(MergedDisplayConfig config)
{
    m_mergedGroup = std::move(config);
    emit changed();
}

void MonitorController::setMergedGroup(const std::vector<int>& indices)
{
    std::vector<int> valid;
    for (const int index : indices) {
        if (index >= 0) {
            valid.push_back(index);
        }
    }
    auto group = MergedDisplayConfig::fromIndices(valid);
    if (group.size() < 2) {
        return;
    }
    m_mergedGroup = std::move(group);
    emit changed();
}

void MonitorController::clearMergedGroup()
{
    m_mergedGroup.reset();
    emit changed();
}

bool MonitorController::hasMergedGroup() const
{
    return m_mergedGroup && m_mergedGroup->size() >= 2;
}

bool MonitorController::isMerged(int index) const
{
    return m_mergedGroup && m_mergedGroup->contains(index);
}

} // namespace app::workspace
