#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/host_context.h"
#include "host/platform/geometry.h"
#include "host/platform/imaging.h"
#include "host/wallpaper/monitor_info_entry.h"
#include "host/wallpaper/monitor_layout_entry.h"

namespace host {

namespace platform {
class DesktopWallpaper;
class SourceImage;
} // namespace platform

// The still-image wallpaper engine: Windows' own wallpaper, whole-desktop and per-monitor, and the bitmaps
// rendered for offsets and zoom. Paths arrive as UTF-8 and are normalised before use. Failures are reported
// by the result and "[WallpaperAPI]" lines on the debugger output; nothing throws. Platform thread only;
// the object holds no state of its own beyond the context, so it is cheap to make where needed.
class StaticWallpaperEngine {
public:
    explicit StaticWallpaperEngine(HostContext& context) : m_context(context) { }

    // Monitors in enumeration order, unreadable ones left out; the position in this list is the
    // monitor index of every other operation.
    [[nodiscard]] std::vector<MonitorInfoEntry> ListMonitors();
    // The desktop-wallpaper device path of the monitor at a position (rectangles compared).
    [[nodiscard]] std::optional<std::u16string> FindMonitorDevicePath(platform::DesktopWallpaper& wallpaper,
                                                                      std::int32_t position);

    bool SetWallpaper(std::string_view path);
    bool SetWallpaperForMonitor(std::int32_t position, std::string_view path);
    [[nodiscard]] std::string GetCurrentWallpaperPath();
    bool RefreshDesktopWallpaper();
    bool ApplyWallpaperMode(std::string_view mode);
    // SetWallpaper drawn in the mode at once (one decode and one drawing, not a second for the mode); the mode's
    // values are put back when the picture is refused.
    bool SetWallpaperInMode(std::string_view path, std::string_view mode);
    [[nodiscard]] std::string ReadWallpaperMode();
    // Keyed by the desktop-wallpaper interface's own device order, not by monitor position.
    [[nodiscard]] std::map<std::int32_t, std::string> GetRealMonitorsWallpapers();
    // Whether the desktop forgot the pictures of an earlier run (its saved copy was damaged): what
    // GetRealMonitorsWallpapers reports then are defaults, not something the user chose.
    [[nodiscard]] bool DesktopLostSavedPictures() const;
    void ApplyStaticMonitorLayout(const std::vector<MonitorLayoutEntry>& entries);
    void PurgeWallpaperHistory();

    // Offsets and zoom: rendered bitmaps in the temporary folder.
    bool ApplyOffsetZoomWallpaper(std::string_view path, std::string_view mode, double zoom, std::int32_t offsetX,
                                  std::int32_t offsetY);
    // One picture spanning a group of monitors (the box around them) as the whole-desktop span covers the
    // desktop, cut into one bitmap per member from one decode: (position, bitmap) for each member that is
    // present, or nothing when the picture does not load or a bitmap could not be written.
    [[nodiscard]] std::vector<std::pair<std::int32_t, std::u16string>>
    RenderGroupBitmaps(const std::vector<std::int32_t>& members, std::string_view path, std::string_view mode,
                       double zoom, std::int32_t offsetX, std::int32_t offsetY);
    // Renders for a static layout; the bitmap's Windows path, or nothing when it could not be saved.
    [[nodiscard]] std::optional<std::u16string>
    RenderLayoutBitmap(const platform::SourceImage& source, const platform::Rect& monitorRect, std::string_view mode,
                       double zoom, std::int32_t offsetX, std::int32_t offsetY, std::int32_t position);
    // What RenderLayoutBitmap draws for a source of that size (the next file name taken); nothing without a
    // temporary folder or an empty monitor.
    [[nodiscard]] std::optional<platform::BmpTarget>
    LayoutBitmapTarget(platform::Size source, const platform::Rect& monitorRect, std::string_view mode, double zoom,
                       std::int32_t offsetX, std::int32_t offsetY, std::int32_t position);
    // The bitmap for an image render window; the empty text on failure.
    [[nodiscard]] std::u16string RenderMonitorImage(std::int32_t position, std::string_view path, std::string_view mode,
                                                    double zoom, std::int32_t offsetX, std::int32_t offsetY);
    // The bitmaps of several image render windows, those of one picture from one decode: one path per entry
    // (the empty text where it failed), rendered and named as RenderMonitorImage does in the entries' order.
    [[nodiscard]] std::vector<std::u16string> RenderMonitorImages(const std::vector<MonitorLayoutEntry>& entries);
    // Leaves a bitmap that an image render window showed as its monitor's own wallpaper: moved to the next of
    // that monitor's static-layout names (bitmaps that are never deleted) and set for the monitor. The caller
    // hands the file over: when it cannot be moved, it is deleted.
    bool KeepMonitorBitmap(std::int32_t position, std::u16string_view bitmap);

private:
    // The bitmaps asked of one source picture, each for an owner (a step of the caller's).
    struct BitmapBatch {
        std::unique_ptr<platform::SourceImage> source;
        std::vector<platform::BmpTarget> targets;
        std::vector<std::size_t> owners;
    };
    // Loads each file once (null source: it does not load); the batch to add that file's bitmaps to.
    BitmapBatch& batchFor(std::map<std::u16string, BitmapBatch>& batches, const std::u16string& file);
    // Draws every batch from one decode of its source; written(owner, bitmap path) for each bitmap written.
    void drawBatches(std::map<std::u16string, BitmapBatch>& batches,
                     const std::function<void(std::size_t, const std::u16string&)>& written);

    void log(std::string_view line);
    [[nodiscard]] std::optional<std::u16string> tempFolder();

    HostContext& m_context;
};

} // namespace host
