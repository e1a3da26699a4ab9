/*
 * Simulates the monitors of a desktop: tests add, move, remove or break them, and the queries
 * answer from the same list. One mutex guards the list and the settings beside it. Public methods
 * take it themselves, while nearest() relies on its caller holding it. Monitor id 0 stands for no
 * monitor. Where several monitors match equally well, the one added first wins.
 */
#include "host/platform/sim/sim_displays.h"

#include <algorithm>
#include <limits>

namespace host::platform::sim {

namespace {

// Right and bottom edges are outside, so with monitors at 0..1920 and 1920..3840 the point x =
// 1920 belongs to the second alone.
bool contains(const Rect& r, Point p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Zero inside the rectangle. The + 1 makes up for the exclusive right and bottom edges: for
// 0..1920, x = 1920 is 1 away, just as x = -1 is. Squares need 64 bits, as 50000 * 50000 already
// passes the int range.
std::int64_t distanceSquared(const Rect& r, Point p)
{
    const std::int64_t dx = p.x < r.left ? r.left - p.x : (p.x >= r.right ? p.x - r.right + 1 : 0);
    const std::int64_t dy = p.y < r.top ? r.top - p.y : (p.y >= r.bottom ? p.y - r.bottom + 1 : 0);
    return dx * dx + dy * dy;
}

} // namespace

std::vector<MonitorId> SimDisplays::enumerate()
{
    std::lock_guard lock(m_mutex);
    std::vector<MonitorId> ids;
    for (const auto& m : m_monitors) {
        ids.push_back(m.id);
    }
    return ids;
}

std::optional<MonitorInfo> SimDisplays::info(MonitorId monitor)
{
    std::lock_guard lock(m_mutex);
    for (auto& m : m_monitors) {
        if (m.id != monitor) {
            continue;
        }
        if (!m.readable) {
            return std::nullopt;
        }
        // A countdown set by failAfterReads(): with 2, two reads succeed and the third and later
        // ones fail, as it stays at 0. A negative value never runs out.
        if (m.readsBeforeFail == 0) {
            return std::nullopt;
        }
        if (m.readsBeforeFail > 0) {
            --m.readsBeforeFail;
        }
        return m.info;
    }
    return std::nullopt;
}

// Takes no lock, so m_mutex must be held by the caller. The fallback matters only when no monitor
// contains the point.
MonitorId SimDisplays::nearest(Point point, Fallback fallback) const
{
    for (const auto& m : m_monitors) {
        if (contains(m.info.rect, point)) {
            return m.id;
        }
    }
    if (fallback == Fallback::Null || m_monitors.empty()) {
        return 0;
    }
    const SimMonitor* best = &m_monitors.front();
    for (const auto& m : m_monitors) {
        if (distanceSquared(m.info.rect, point) < distanceSquared(best->info.rect, point)) {
            best = &m;
        }
    }
    return best->id;
}

MonitorId SimDisplays::fromPoint(Point point, Fallback fallback)
{
    std::lock_guard lock(m_mutex);
    return nearest(point, fallback);
}

MonitorId SimDisplays::fromWindow(WindowId window, Fallback fallback)
{
    // The lookup is copied under the lock but called without it, so that whatever it locks in the
    // window system is never taken while m_mutex is held.
    std::function<std::optional<Rect>(WindowId)> lookup;
    {
        std::lock_guard lock(m_mutex);
        lookup = m_windowRect;
    }
    const auto rect = lookup ? lookup(window) : std::nullopt;
    std::lock_guard lock(m_mutex);
    if (!rect) {
        // Without a rectangle for the window, the monitor nearest to the origin stands in.
        return fallback == Fallback::Nearest ? nearest({0, 0}, fallback) : 0;
    }
    // The monitor with the largest intersection, as MonitorFromWindow does.
    MonitorId best = 0;
    // Starting at 0 means that a monitor which only touches the window does not count. A window at
    // 1800..2100 over monitors that meet at 1920 shares 120 columns with the first and 180 with
    // the second, so at equal heights the second wins.
    std::int64_t bestArea = 0;
    for (const auto& m : m_monitors) {
        const std::int64_t w = std::min(rect->right, m.info.rect.right) - std::max(rect->left, m.info.rect.left);
        const std::int64_t h = std::min(rect->bottom, m.info.rect.bottom) - std::max(rect->top, m.info.rect.top);
        if (w > 0 && h > 0 && w * h > bestArea) {
            best = m.id;
            bestArea = w * h;
        }
    }
    if (best || fallback == Fallback::Null) {
        return best;
    }
    // The window overlaps no monitor: go by the distance from its centre.
    return nearest({rect->left + rect->width() / 2, rect->top + rect->height() / 2}, fallback);
}

Size SimDisplays::virtualScreenSize()
{
    std::lock_guard lock(m_mutex);
    if (m_virtualOverride) {
        return *m_virtualOverride;
    }
    if (m_monitors.empty()) {
        return {};
    }
    // The box grows from the first monitor, not from zero, so that a desktop away from the origin
    // is measured rightly. Monitors at 0..1920 and -1280..0 give left -1280, right 1920 and width
    // 3200.
    Rect box = m_monitors.front().info.rect;
    for (const auto& m : m_monitors) {
        box.left = std::min(box.left, m.info.rect.left);
        box.top = std::min(box.top, m.info.rect.top);
        box.right = std::max(box.right, m.info.rect.right);
        box.bottom = std::max(box.bottom, m.info.rect.bottom);
    }
    return {box.width(), box.height()};
}

Size SimDisplays::primaryScreenSize()
{
    std::lock_guard lock(m_mutex);
    for (const auto& m : m_monitors) {
        if (m.info.primary) {
            return {m.info.rect.width(), m.info.rect.height()};
        }
    }
    // An empty size when no monitor is marked primary.
    return {};
}

MonitorId SimDisplays::addMonitor(Rect rect, Rect work, bool primary, std::u16string deviceName,
                                  std::u16string devicePath)
{
    std::lock_guard lock(m_mutex);
    // Counts additions and does not drop on removal, so a default path's number is not given out
    // again.
    ++m_added;
    SimMonitor m;
    m.id = m_nextId++;
    m.info = {std::move(deviceName), rect, work, primary};
    if (devicePath.empty()) {
        const auto n = std::to_string(m_added);
        // The digits are ASCII, so copying them char by char into UTF-16 is enough.
        devicePath = u"\\\\?\\DISPLAY#SIM000" + std::u16string(n.begin(), n.end()) + u"#{e6f07b5f-ee97-4a90-b076}";
    }
    m.devicePath = std::move(devicePath);
    m_monitors.push_back(std::move(m));
    return m_monitors.back().id;
}

MonitorId SimDisplays::addMonitor(Rect rect, bool primary)
{
    std::u16string name;
    {
        std::lock_guard lock(m_mutex);
        // The number the other overload is about to count to. The block ends first because that
        // overload locks m_mutex itself.
        const auto n = std::to_string(m_added + 1);
        name = u"\\\\.\\DISPLAY" + std::u16string(n.begin(), n.end());
    }
    return addMonitor(rect, rect, primary, std::move(name));
}

void SimDisplays::removeMonitor(MonitorId monitor)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_monitors, [&](const SimMonitor& m) { return m.id == monitor; });
    // The device order goes by id, so the id has to leave it as well.
    std::erase(m_deviceOrder, monitor);
}

void SimDisplays::moveMonitor(MonitorId monitor, Rect rect, Rect work)
{
    std::lock_guard lock(m_mutex);
    for (auto& m : m_monitors) {
        if (m.id == monitor) {
            m.info.rect = rect, m.info.work = work;
        }
    }
}

void SimDisplays::setReadable(MonitorId monitor, bool readable)
{
    std::lock_guard lock(m_mutex);
    for (auto& m : m_monitors) {
        if (m.id == monitor) {
            m.readable = readable;
        }
    }
}

// 0 makes the next info() fail, and a negative number lifts the limit. An unknown id changes
// nothing.
void SimDisplays::failAfterReads(MonitorId monitor, int reads)
{
    std::lock_guard lock(m_mutex);
    for (auto& m : m_monitors) {
        if (m.id == monitor) {
            m.readsBeforeFail = reads;
        }
    }
}

// The order may be partial; deviceOrder() fills in the rest.
void SimDisplays::setDeviceOrder(std::vector<MonitorId> order)
{
    std::lock_guard lock(m_mutex);
    m_deviceOrder = std::move(order);
}

void SimDisplays::setVirtualScreenSizeOverride(std::optional<Size> size)
{
    std::lock_guard lock(m_mutex);
    m_virtualOverride = size;
}

void SimDisplays::setWindowRectLookup(std::function<std::optional<Rect>(WindowId)> lookup)
{
    std::lock_guard lock(m_mutex);
    m_windowRect = std::move(lookup);
}

std::vector<SimMonitor> SimDisplays::monitors() const
{
    std::lock_guard lock(m_mutex);
    return m_monitors;
}

// Listed monitors come first, then the others in the order they were added: monitors 1, 2, 3 with
// the order {3} give 3, 1, 2. Listed ids without a monitor are skipped.
std::vector<SimMonitor> SimDisplays::deviceOrder() const
{
    std::lock_guard lock(m_mutex);
    std::vector<SimMonitor> ordered;
    for (auto id : m_deviceOrder) {
        for (const auto& m : m_monitors) {
            if (m.id == id) {
                ordered.push_back(m);
            }
        }
    }
    for (const auto& m : m_monitors) {
        if (std::find(m_deviceOrder.begin(), m_deviceOrder.end(), m.id) == m_deviceOrder.end()) {
            ordered.push_back(m);
        }
    }
    return ordered;
}

} // namespace host::platform::sim
