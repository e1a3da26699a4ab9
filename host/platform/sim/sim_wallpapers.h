#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/platform/desktop_wallpaper.h"
#include "host/platform/system_wallpaper.h"

namespace host::platform::sim {

class SimDisplays;
class SimRegistry;

// Windows' wallpaper: the session-wide picture (SystemParametersInfoW) and the per-monitor picture and
// global position of the desktop-wallpaper object. A session-wide set becomes every monitor's picture; a
// per-monitor set changes that monitor only; every successful non-empty set enters the registry history.
// Every call is recorded in calls(). Safe from any thread.
class SimWallpapers final : public SystemWallpaper, public DesktopWallpaperFactory {
public:
    SimWallpapers(SimDisplays& displays, SimRegistry& registry);

    bool set(std::u16string_view path) override;
    std::optional<std::u16string> get(std::size_t bufferChars) override;
    std::uint32_t lastError() override;
    std::unique_ptr<DesktopWallpaper> create() override;
    bool lostSavedPictures() const override;

    // test and inspection API
    [[nodiscard]] std::u16string current() const;
    void setCurrent(std::u16string path); // as if set by someone else, without history
    void setSetFailure(std::optional<std::uint32_t> errorCode);
    void setGetFails(bool fails);
    void setCreateFails(bool fails);
    void setLostSavedPictures(bool lost); // as after a damaged saved copy, until cleared
    void setDevicePathUnreadable(std::uint32_t index, bool unreadable);
    void setDeviceWallpaperUnreadable(std::u16string devicePath, bool unreadable);
    void setDeviceSetResult(HResult hr);
    void setDeviceWallpaper(std::u16string devicePath, std::u16string path); // "" = solid colour
    [[nodiscard]] std::optional<std::u16string> deviceWallpaper(std::u16string_view devicePath) const;
    [[nodiscard]] std::optional<WallpaperPosition> position() const;
    // "SPI set <path>", "SetPosition <n>", "SetWallpaper <device> <path>" in call order (UTF-8).
    [[nodiscard]] std::vector<std::string> calls() const;
    void clearCalls();
    [[nodiscard]] int liveObjects() const;

private:
    friend class SimDesktopWallpaper;
    void record(std::string call); // caller holds the lock

    SimDisplays& m_displays;
    SimRegistry& m_registry;
    mutable std::mutex m_mutex;
    std::u16string m_current;
    std::optional<std::uint32_t> m_setFailure;
    bool m_getFails = false;
    bool m_createFails = false;
    bool m_lostSaved = false;
    std::uint32_t m_lastError = 0;
    std::set<std::uint32_t> m_unreadablePaths;
    std::set<std::u16string> m_unreadableWallpapers;
    HResult m_deviceSetResult = kOk;
    std::map<std::u16string, std::u16string> m_deviceWallpapers;
    std::optional<WallpaperPosition> m_position;
    std::vector<std::string> m_calls;
    int m_liveObjects = 0;
};

} // namespace host::platform::sim
