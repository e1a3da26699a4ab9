#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "host/platform/desktop_wallpaper.h"
#include "host/platform/system_wallpaper.h"
#include "host/platform/x11/wallpaper_composer.h"

namespace host::platform {
class DebugOutput;
class Displays;
class Registry;
} // namespace host::platform

namespace host::platform::x11 {

class DesktopBackground;

// What the desktop shows, kept in a per-user file so that a restart reads back what was set: the whole-desktop
// picture, or one picture per monitor (by device name), and the per-monitor position.
struct DesktopPictures {
    std::u16string desktop;
    bool perMonitor = false;
    std::map<std::u16string, std::u16string> monitors;
    WallpaperPosition position = WallpaperPosition::Fill;
};

// The still wallpapers of the live desktop: the whole-desktop picture (with the registry's style and tile
// values) and one picture per monitor, composed at the monitor rectangles and published as the root
// window's picture when there is an X server, and handed to the desktop's own background where the session
// runs a desktop that draws one over the root window. Platform thread.
class X11Wallpapers final : public SystemWallpaper, public DesktopWallpaperFactory {
public:
    struct Config {
        QString displayName;                  // the X server; empty: $DISPLAY
        bool hasX = true;                     // false: no root window to draw on
        DesktopBackground* desktop = nullptr; // null: nothing of the session's draws over the root
        QString stateFile;                    // empty: $XDG_STATE_HOME/dusklane/desktop-wallpaper.json
        std::function<void()> onRootChanged;  // after a new root picture was published
        DebugOutput* log = nullptr;           // a damaged state file is told here; null: standard error
    };
    X11Wallpapers(Displays& displays, Registry& registry, Config config);

    // SystemWallpaper
    bool set(std::u16string_view path) override;
    std::optional<std::u16string> get(std::size_t bufferChars) override;
    std::uint32_t lastError() override;
    // Draws the pictures that are set again, each monitor's own kept: setting the whole-desktop picture again,
    // the default, would replace them.
    bool redrawCurrent(std::size_t bufferChars) override;

    // DesktopWallpaperFactory: null when the desktop cannot show per-monitor pictures.
    std::unique_ptr<DesktopWallpaper> create() override;
    [[nodiscard]] bool lostSavedPictures() const override;

    // Draws the pictures again, for a new monitor layout (a root pixmap does not grow with the root); the
    // root only: for a root that lost its picture, where the desktop keeps its own settings by itself.
    enum class Redraw { Everywhere, RootOnly };
    void redraw(Redraw where = Redraw::Everywhere);

    [[nodiscard]] DesktopPictures pictures() const;
    [[nodiscard]] const QString& stateFile() const { return m_config.stateFile; }

    // DesktopWallpaper's operations.
    [[nodiscard]] std::vector<std::pair<std::u16string, Rect>> devices();
    HResult setPosition(WallpaperPosition position);
    HResult setMonitorPicture(std::u16string_view device, std::u16string_view path);
    [[nodiscard]] std::optional<std::u16string> monitorPicture(std::u16string_view device);

    // While held (a desktop-wallpaper object, one call), the pictures decoded for checks and compositions are
    // kept, so that every picture is decoded once; they go at the next turn of the event loop after the last
    // release (at once without one), so that the calls of one request (a picture, then its mode) share them too.
    void holdDecoded();
    void releaseDecoded();
    [[nodiscard]] std::size_t decodes() const;

private:
    struct Layout {
        std::vector<MonitorPicture> monitors;
        std::vector<std::u16string> names;
        Rect box;
        FitMode desktopFit = FitMode::Span;
    };
    [[nodiscard]] Layout layoutOf(const DesktopPictures& pictures);
    // Whether the picture can be shown where `next` puts it: decoded for that layout and kept for the drawing.
    [[nodiscard]] bool readable(std::u16string_view path, const DesktopPictures& next);
    [[nodiscard]] bool canShow() const { return m_config.hasX || m_config.desktop; }
    // Compose, root, the desktop's own; false when what the user sees did not take it.
    bool publish(Redraw where = Redraw::Everywhere);
    bool publishToDesktop(const std::vector<MonitorPicture>& layout, const std::vector<std::u16string>& names, Rect box,
                          FitMode desktopFit);
    [[nodiscard]] QString composedFile(const QString& name) const;
    void load();
    void save();

    Displays& m_displays;
    Registry& m_registry;
    Config m_config;
    mutable std::recursive_mutex m_mutex;
    DesktopPictures m_pictures;
    bool m_lostSaved = false; // the state file was damaged at start and nothing was saved since
    std::uint32_t m_lastError = 0;
    int m_composedTurn = 0;
    DecodedPictures m_decoded;
    int m_decodedHolds = 0;
    bool m_releasePending = false;
    std::unique_ptr<QObject> m_releaser; // the pending release's owner: it ends with this object
    std::size_t m_decodesBefore = 0;     // of the pictures let go
};

} // namespace host::platform::x11
