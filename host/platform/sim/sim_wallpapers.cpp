/*
 * Simulates the wallpaper state behind two interfaces that share one SimWallpapers: the
 * session-wide calls and the per-monitor objects made by create(). Both write the same per-monitor
 * map, and successful sets are passed on to the registry's history. The mutex guards the state
 * here and is released before calls into the registry; the display list is fetched before it is
 * taken. Failures are scripted through the setters and take effect on later calls.
 */
#include "host/platform/sim/sim_wallpapers.h"

#include "host/platform/sim/sim_record_limit.h"

#include "host/platform/sim/sim_displays.h"
#include "host/platform/sim/sim_registry.h"
#include "host/wide_text.h"

namespace host::platform::sim {

namespace {
// Win32 error code that lastError() reports after get() was given too small a buffer.
constexpr std::uint32_t kErrorInsufficientBuffer = 122;
} // namespace

// Holds no state of its own: what it sets and reads lives in the owning SimWallpapers. The owner
// must outlive it, since even the destructor takes the owner's lock to lower the live count.
class SimDesktopWallpaper final : public DesktopWallpaper {
public:
    explicit SimDesktopWallpaper(SimWallpapers& owner) : m_owner(owner)
    {
        std::lock_guard lock(m_owner.m_mutex);
        ++m_owner.m_liveObjects;
    }
    ~SimDesktopWallpaper() override
    {
        std::lock_guard lock(m_owner.m_mutex);
        --m_owner.m_liveObjects;
    }

    HResult setPosition(WallpaperPosition position) override
    {
        std::lock_guard lock(m_owner.m_mutex);
        m_owner.m_position = position;
        m_owner.record("SetPosition " + std::to_string(static_cast<int>(position)));
        return kOk;
    }

    std::optional<std::uint32_t> devicePathCount() override
    {
        return static_cast<std::uint32_t>(m_owner.m_displays.deviceOrder().size());
    }

    std::optional<std::u16string> devicePathAt(std::uint32_t index) override
    {
        // The list is copied before the lock is taken, so the mutex is not held during a call into
        // the displays.
        const auto devices = m_owner.m_displays.deviceOrder();
        std::lock_guard lock(m_owner.m_mutex);
        // An index past the end and one marked unreadable look the same to the caller. The mark
        // belongs to the index, not to the device that happens to be there.
        if (index >= devices.size() || m_owner.m_unreadablePaths.count(index)) {
            return std::nullopt;
        }
        return devices[index].devicePath;
    }

    std::optional<Rect> monitorRect(std::u16string_view devicePath) override
    {
        for (const auto& m : m_owner.m_displays.deviceOrder()) {
            if (m.devicePath == devicePath) {
                return m.info.rect;
            }
        }
        return std::nullopt;
    }

    HResult setWallpaper(std::u16string_view devicePath, std::u16string_view path) override
    {
        bool known = false;
        for (const auto& m : m_owner.m_displays.deviceOrder()) {
            known = known || m.devicePath == devicePath;
        }
        HResult hr;
        {
            std::lock_guard lock(m_owner.m_mutex);
            // Recorded before the outcome is known, so rejected and failing calls appear in
            // calls() too.
            m_owner.record("SetWallpaper " + WideToUtf8(devicePath) + " " + WideToUtf8(path));
            // An unknown device gets E_INVALIDARG whatever result a test has set; for a known one
            // the scripted result decides, and a failure leaves the stored picture as it was.
            hr = known ? m_owner.m_deviceSetResult : static_cast<HResult>(0x80070057u); // E_INVALIDARG
            if (succeeded(hr)) {
                m_owner.m_deviceWallpapers[std::u16string(devicePath)] = std::u16string(path);
            }
        }
        // Done outside the block above so that the mutex is free while the registry does its own
        // work.
        if (succeeded(hr)) {
            m_owner.m_registry.pushWallpaperHistory(path);
        }
        return hr;
    }

    std::optional<std::u16string> getWallpaper(std::u16string_view devicePath) override
    {
        bool known = false;
        for (const auto& m : m_owner.m_displays.deviceOrder()) {
            known = known || m.devicePath == devicePath;
        }
        std::lock_guard lock(m_owner.m_mutex);
        // No value means an unknown monitor or one marked unreadable. A known monitor that has no
        // entry yet returns an empty string instead.
        if (!known || m_owner.m_unreadableWallpapers.count(std::u16string(devicePath))) {
            return std::nullopt;
        }
        auto it = m_owner.m_deviceWallpapers.find(std::u16string(devicePath));
        return it == m_owner.m_deviceWallpapers.end() ? std::u16string() : it->second;
    }

private:
    SimWallpapers& m_owner;
};

SimWallpapers::SimWallpapers(SimDisplays& displays, SimRegistry& registry) : m_displays(displays), m_registry(registry)
{ }

bool SimWallpapers::set(std::u16string_view path)
{
    const auto devices = m_displays.deviceOrder();
    {
        std::lock_guard lock(m_mutex);
        record("SPI set " + WideToUtf8(path));
        // A scripted failure leaves the picture, the monitors and the history untouched; the
        // attempt has already been recorded.
        if (m_setFailure) {
            m_lastError = *m_setFailure;
            return false;
        }
        m_current = std::u16string(path);
        // Replaces pictures that were set for single monitors before. Entries of devices that are
        // not in the current list keep their old value.
        for (const auto& m : devices) {
            m_deviceWallpapers[m.devicePath] = m_current;
        }
    }
    m_registry.pushWallpaperHistory(path);
    return true;
}

std::optional<std::u16string> SimWallpapers::get(std::size_t bufferChars)
{
    std::lock_guard lock(m_mutex);
    // This failure leaves m_lastError as it was, unlike the short buffer below.
    if (m_getFails) {
        return std::nullopt;
    }
    // The extra one is room for the terminating null: a path of 10 characters needs bufferChars of
    // at least 11.
    if (m_current.size() + 1 > bufferChars) {
        m_lastError = kErrorInsufficientBuffer;
        return std::nullopt;
    }
    return m_current;
}

std::uint32_t SimWallpapers::lastError()
{
    std::lock_guard lock(m_mutex);
    return m_lastError;
}

std::unique_ptr<DesktopWallpaper> SimWallpapers::create()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_createFails) {
            return nullptr;
        }
    }
    // The lock must be released by now, because the object's constructor takes the same
    // non-recursive mutex to count itself.
    return std::make_unique<SimDesktopWallpaper>(*this);
}

std::u16string SimWallpapers::current() const
{
    std::lock_guard lock(m_mutex);
    return m_current;
}

void SimWallpapers::setCurrent(std::u16string path)
{
    std::lock_guard lock(m_mutex);
    // The per-monitor pictures and the call record stay as they are, so the two views can differ
    // after this.
    m_current = std::move(path);
}

void SimWallpapers::setSetFailure(std::optional<std::uint32_t> errorCode)
{
    std::lock_guard lock(m_mutex);
    // An empty optional lets set() succeed again; the last error stays until another failure
    // replaces it.
    m_setFailure = errorCode;
}

void SimWallpapers::setGetFails(bool fails)
{
    std::lock_guard lock(m_mutex);
    m_getFails = fails;
}

bool SimWallpapers::lostSavedPictures() const
{
    std::lock_guard lock(m_mutex);
    return m_lostSaved;
}

void SimWallpapers::setLostSavedPictures(bool lost)
{
    std::lock_guard lock(m_mutex);
    m_lostSaved = lost;
}

void SimWallpapers::setCreateFails(bool fails)
{
    std::lock_guard lock(m_mutex);
    m_createFails = fails;
}

void SimWallpapers::setDevicePathUnreadable(std::uint32_t index, bool unreadable)
{
    std::lock_guard lock(m_mutex);
    if (unreadable) {
        m_unreadablePaths.insert(index);
    } else {
        m_unreadablePaths.erase(index);
    }
}

void SimWallpapers::setDeviceWallpaperUnreadable(std::u16string devicePath, bool unreadable)
{
    std::lock_guard lock(m_mutex);
    if (unreadable) {
        m_unreadableWallpapers.insert(std::move(devicePath));
    } else {
        m_unreadableWallpapers.erase(devicePath);
    }
}

void SimWallpapers::setDeviceSetResult(HResult hr)
{
    std::lock_guard lock(m_mutex);
    m_deviceSetResult = hr;
}

void SimWallpapers::setDeviceWallpaper(std::u16string devicePath, std::u16string path)
{
    std::lock_guard lock(m_mutex);
    // Stored without checking that such a display exists, and without a call record or a history
    // entry.
    m_deviceWallpapers[std::move(devicePath)] = std::move(path);
}

std::optional<std::u16string> SimWallpapers::deviceWallpaper(std::u16string_view devicePath) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_deviceWallpapers.find(std::u16string(devicePath));
    // Unlike getWallpaper(), a missing entry gives no value here, and the unreadable mark is
    // ignored, so a test sees what is really stored.
    if (it == m_deviceWallpapers.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::optional<WallpaperPosition> SimWallpapers::position() const
{
    std::lock_guard lock(m_mutex);
    return m_position;
}

std::vector<std::string> SimWallpapers::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

void SimWallpapers::clearCalls()
{
    std::lock_guard lock(m_mutex);
    m_calls.clear();
}

int SimWallpapers::liveObjects() const
{
    std::lock_guard lock(m_mutex);
    return m_liveObjects;
}

void SimWallpapers::record(std::string call)
{
    KeepBounded(m_calls);
    m_calls.push_back(std::move(call));
}

} // namespace host::platform::sim
