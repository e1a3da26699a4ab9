/*
 * Holds the selected monitor and announces changes, adjusting requests to the number of monitors
 * and to a merged group. Taps arrive through selectMonitor(), service changes through
 * onServiceChanged(), and both end in setSelectedMonitor().
 */
#include "workspace/home/home_page_controller.h"

#include "workspace/monitor_controller.h"

#include <algorithm>

namespace app::workspace {

HomePageController::HomePageController(QObject* parent) : QObject(parent)
{ }

void HomePageController::setSelectedMonitor(std::optional<int> index)
{
    // An unchanged value sends no signal, which spares the page a refresh.
    if (m_selected == index) {
        return;
    }
    m_selected = index;
    emit selectionChanged();
}

std::optional<int> HomePageController::effectiveSelection() const
{
    const int count = MonitorController::instance().monitorCount();
    std::optional<int> effective = m_selected;
    if (!effective && count == 1) {
        effective = 0;
    }
    // A stored index of 2 with two monitors left gives none; m_selected itself is kept.
    if (effective && (*effective < 0 || *effective >= count)) {
        return std::nullopt;
    }
    return effective;
}

int HomePageController::mergedSelection()
{
    const auto& group = MonitorController::instance().mergedGroup();
    return group ? std::max(0, group->smallestIndex()) : 0;
}

void HomePageController::selectMonitor(std::optional<int> index)
{
    const auto& monitors = MonitorController::instance();
    if (monitors.monitorCount() >= 2) {
        if (monitors.hasMergedGroup()) {
            setSelectedMonitor(mergedSelection());
        } else {
            // A second tap on the selected tile clears the selection.
            setSelectedMonitor(index == m_selected ? std::nullopt : index);
        }
    } else {
        setSelectedMonitor(0);
    }
}

void HomePageController::onServiceChanged()
{
    const auto& monitors = MonitorController::instance();
    // An existing selection is left alone; only an empty one gets a default.
    if (m_selected) {
        return;
    }
    if (monitors.monitorCount() == 1) {
        setSelectedMonitor(0);
    } else if (monitors.hasMergedGroup()) {
        setSelectedMonitor(mergedSelection());
    }
}

} // namespace app::workspace
