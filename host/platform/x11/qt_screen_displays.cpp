/*
 * Keeps a snapshot of Qt's screens and answers monitor queries from it. Construction takes the
 * first snapshot and then connects Qt's screen signals, each of which rebuilds the whole list
 * through State::update. Queries do not touch Qt: they lock the mutex, read the list and return
 * copies. Ids are tied to screen names and outlive each rebuild, and the order of the list
 * matters, because fromWindow takes its first entry.
 */
#include "host/platform/x11/qt_screen_displays.h"

#include <QGuiApplication>
#include <QObject>
#include <QScreen>

#include <algorithm>
#include <map>
#include <mutex>

#include "host/platform/x11/x11_displays.h"

namespace host::platform::x11 {

namespace {

// Scales the corner and the size separately and adds the rounded size to the rounded corner, so
// that a width does not vary with the position. At ratio 1.5 a 1280 x 720 screen at the origin
// becomes {0, 0, 1920, 1080}; right and bottom lie one past the last pixel.
Rect DevicePixels(const QRect& rect, qreal ratio)
{
    const int left = qRound(rect.x() * ratio);
    const int top = qRound(rect.y() * ratio);
    return {left, top, left + qRound(rect.width() * ratio), top + qRound(rect.height() * ratio)};
}

} // namespace

struct QtScreenDisplays::State {
    std::mutex mutex;
    std::vector<X11Displays::Monitor> monitors;
    // Entries are not removed when a screen goes, so one that comes back under the same name gets
    // its former id.
    std::map<QString, MonitorId> ids;
    // Starts at 1 because 0 means no monitor.
    MonitorId nextId = 1;
    // Receiver of the signal connections. Declared last, it is destroyed first, which cuts the
    // connections before the list and the mutex that their lambdas use are gone.
    QObject context;

    void update()
    {
        std::vector<X11Displays::Monitor> fresh;
        QScreen* primary = QGuiApplication::primaryScreen();
        std::lock_guard lock(mutex);
        for (QScreen* screen : QGuiApplication::screens()) {
            X11Displays::Monitor m;
            // emplace leaves a known name's id alone; the counter moves on only when the name is
            // new.
            auto [it, added] = ids.emplace(screen->name(), nextId);
            if (added) {
                ++nextId;
            }
            m.id = it->second;
            m.info.deviceName = screen->name().toStdU16String();
            m.info.rect = DevicePixels(screen->geometry(), screen->devicePixelRatio());
            m.info.work = DevicePixels(screen->availableGeometry(), screen->devicePixelRatio());
            m.info.primary = screen == primary;
            fresh.push_back(m);
        }
        // Primary first, the others from left to right and then from top to bottom: a primary at
        // left 1920 with others at 0 and 3840 gives 1920, 0, 3840.
        std::stable_sort(fresh.begin(), fresh.end(), [](const auto& a, const auto& b) {
            return a.info.primary != b.info.primary
                ? a.info.primary
                : (a.info.rect.left != b.info.rect.left ? a.info.rect.left < b.info.rect.left
                                                        : a.info.rect.top < b.info.rect.top);
        });
        monitors = std::move(fresh);
    }
};

QtScreenDisplays::QtScreenDisplays() : m_state(std::make_unique<State>())
{
    m_state->update();
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) {
        return;
    }
    // The lambdas hold the State itself, whose heap address stays the same for the life of this
    // object.
    State* state = m_state.get();
    const auto watch = [state](QScreen* screen) {
        QObject::connect(screen, &QScreen::geometryChanged, &state->context, [state] { state->update(); });
        QObject::connect(screen, &QScreen::availableGeometryChanged, &state->context, [state] { state->update(); });
    };
    for (QScreen* screen : QGuiApplication::screens()) {
        watch(screen);
    }
    // Screens plugged in later need their own geometry connections, hence watch before the update;
    // it is captured by copy because the constructor has long returned by then.
    QObject::connect(app, &QGuiApplication::screenAdded, &state->context, [state, watch](QScreen* screen) {
        watch(screen);
        state->update();
    });
    QObject::connect(app, &QGuiApplication::screenRemoved, &state->context, [state] { state->update(); });
    QObject::connect(app, &QGuiApplication::primaryScreenChanged, &state->context, [state] { state->update(); });
}

// Defined here because the unique_ptr needs the complete State to delete it.
QtScreenDisplays::~QtScreenDisplays() = default;

std::vector<MonitorId> QtScreenDisplays::enumerate()
{
    std::lock_guard lock(m_state->mutex);
    std::vector<MonitorId> ids;
    for (const auto& m : m_state->monitors) {
        ids.push_back(m.id);
    }
    return ids;
}

// An id stays reserved after its screen has gone, but then has no entry in the list and gives
// nullopt.
std::optional<MonitorInfo> QtScreenDisplays::info(MonitorId monitor)
{
    std::lock_guard lock(m_state->mutex);
    for (const auto& m : m_state->monitors) {
        if (m.id == monitor) {
            return m.info;
        }
    }
    return std::nullopt;
}

// The point is passed on as a rectangle of one pixel, (100, 50) as {100, 50, 101, 51}, so the rule
// for rectangles, fallback included, is the one X11Displays uses.
MonitorId QtScreenDisplays::fromPoint(Point point, Fallback fallback)
{
    std::lock_guard lock(m_state->mutex);
    return X11Displays::monitorForRect(m_state->monitors, {point.x, point.y, point.x + 1, point.y + 1}, fallback);
}

// With a fallback other than Null the answer is the first entry, which update() sorted to be the
// primary monitor.
MonitorId QtScreenDisplays::fromWindow(WindowId, Fallback fallback)
{
    // No window of another program can be looked at without X.
    std::lock_guard lock(m_state->mutex);
    if (fallback == Fallback::Null || m_state->monitors.empty()) {
        return 0;
    }
    return m_state->monitors.front().id;
}

// The box around the monitors: {0, 0, 1920, 1080} beside {1920, 0, 4480, 1440} gives 4480 x 1440.
Size QtScreenDisplays::virtualScreenSize()
{
    std::lock_guard lock(m_state->mutex);
    Rect box;
    for (const auto& m : m_state->monitors) {
        const Rect r = m.info.rect;
        box = {std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
               std::max(box.bottom, r.bottom)};
    }
    return {box.width(), box.height()};
}

Size QtScreenDisplays::primaryScreenSize()
{
    std::lock_guard lock(m_state->mutex);
    for (const auto& m : m_state->monitors) {
        if (m.info.primary) {
            return {m.info.rect.width(), m.info.rect.height()};
        }
    }
    return {};
}

} // namespace host::platform::x11
