// The rendered bitmaps of the still-image engine: whole-desktop offset and zoom, static layouts and image
// render windows.
#include "host/wallpaper/static_wallpaper_engine.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/api/wallpaper_mode_name.h"
#include "host/platform/displays.h"
#include "host/platform/file_system.h"
#include "host/platform/imaging.h"
#include "host/platform/registry.h"
#include "host/platform/system_wallpaper.h"
#include "host/wallpaper/still_placement.h"
#include "host/wallpaper/temp_bitmap_names.h"
#include "host/wallpaper/wallpaper_mode.h"
#include "host/wide_text.h"

namespace host {

namespace {

// The mode a bitmap drawn for a spanned display is placed in: "Stretch" is the span itself, every other mode stays.
std::string_view PlacedModeWhenSpanned(std::string_view mode)
{
    using engine::WallpaperMode;
    return engine::modeFromName(mode) == WallpaperMode::Stretch ? engine::modeName(WallpaperMode::Span) : mode;
}

} // namespace

// Draws the picture with its offset and zoom into one bitmap for the whole virtual screen and sets
// that bitmap as the wallpaper. The result is true only when Windows took the picture.
bool StaticWallpaperEngine::ApplyOffsetZoomWallpaper(std::string_view path, std::string_view mode, double zoom,
                                                     std::int32_t offsetX, std::int32_t offsetY)
{
    zoom = SanitizeZoom(zoom);
    // Unmoved and unzoomed, the picture file itself is set and Windows does the drawing. A zoom of
    // 1.0005 still counts as 1, one of 1.002 is rendered.
    if (offsetX == 0 && offsetY == 0 && std::fabs(zoom - 1.0) < 0.001) {
        ApplyWallpaperMode(mode);
        return SetWallpaper(path);
    }

    auto* imaging = m_context.platform.imaging;
    if (!imaging || !imaging->startup()) {
        log("[WallpaperAPI] GDI+ startup failed\n");
        return false;
    }
    auto source = imaging->load(NormalizePath(path, m_context.platform.pathStyle));
    if (!source) {
        log("[WallpaperAPI] Failed to load source image\n");
        imaging->shutdown();
        return false;
    }

    platform::Size canvas;
    if (auto* displays = m_context.platform.displays) {
        canvas = displays->virtualScreenSize();
        // Without a usable virtual screen the primary screen gives the size. If that is empty too,
        // the check before drawing fails and nothing is set.
        if (canvas.width <= 0 || canvas.height <= 0) {
            canvas = displays->primaryScreenSize();
        }
    }
    // The bitmap is shown spanned, and a spanned picture keeps its aspect: "Stretch" (the span) covers here, or
    // the first offset would distort what the span showed undistorted.
    const std::string_view placed = PlacedModeWhenSpanned(mode);
    const auto placement = ComputePlacement(canvas.width, canvas.height, source->size().width, source->size().height,
                                            placed, zoom, offsetX, offsetY);
    const auto temp = tempFolder();
    const std::u16string file = temp ? *temp + kOffsetWallpaperFile : std::u16string();
    // The conditions run from left to right, so the drawing starts only with a folder and a real
    // canvas. The registry and the desktop are touched only after the file is written.
    const bool saved =
        temp && canvas.width > 0 && canvas.height > 0 && imaging->renderToBmp(*source, canvas, placement, file);
    // The decoded picture has to go before the imaging library is shut down, because it must not
    // outlive it.
    source.reset();
    imaging->shutdown();
    if (!saved) {
        return false;
    }

    // One bitmap spans the virtual screen, so Windows must draw it spanned.
    if (auto key = m_context.platform.registry ? m_context.platform.registry->openCurrentUser(
                                                     u"Control Panel\\Desktop", platform::Registry::Access::SetValue)
                                               : nullptr) {
        // These values go in before the picture is set, since Windows reads them when it draws. If
        // the key cannot be opened, the bitmap is set all the same.
        const auto span = ModeToRegistry(engine::modeName(engine::WallpaperMode::Span));
        key->setString(u"WallpaperStyle", span.wallpaperStyle);
        key->setString(u"TileWallpaper", span.tileWallpaper);
    }
    auto* system = m_context.platform.systemWallpaper;
    const bool applied = system && system->set(file);
    log(applied ? "[WallpaperAPI] Offset wallpaper applied successfully\n"
                : "[WallpaperAPI] SystemParametersInfoW failed\n");
    // Setting a picture can add it to Windows' history, so the cleanup has to follow it.
    if (applied) {
        PurgeWallpaperHistory();
    }
    return applied;
}

// Draws one picture across several monitors and returns a pair of monitor index and bitmap path
// for each member, in the order they were first named. It is all or nothing: one bitmap that fails
// makes the whole result empty, as does a list without a valid member.
std::vector<std::pair<std::int32_t, std::u16string>>
StaticWallpaperEngine::RenderGroupBitmaps(const std::vector<std::int32_t>& members, std::string_view path,
                                          std::string_view mode, double zoom, std::int32_t offsetX,
                                          std::int32_t offsetY)
{
    const auto monitors = ListMonitors();
    std::vector<std::int32_t> present;
    platform::Rect box;
    for (const auto member : members) {
        // Indexes out of range and repeats are dropped, so a monitor gets one bitmap. With two
        // monitors, {1, 1, 9} leaves {1}.
        if (member < 0 || static_cast<std::size_t>(member) >= monitors.size() ||
            std::find(present.begin(), present.end(), member) != present.end()) {
            continue;
        }
        const auto rect = monitors[static_cast<std::size_t>(member)].rect();
        // The first member starts the box; joining it with the default rectangle could stretch the
        // box over an area no member covers. Members at 0..1920 and 1920..4480 give a box of
        // 0..4480.
        box = present.empty() ? rect
                              : platform::Rect{std::min(box.left, rect.left), std::min(box.top, rect.top),
                                               std::max(box.right, rect.right), std::max(box.bottom, rect.bottom)};
        present.push_back(member);
    }
    auto* imaging = m_context.platform.imaging;
    const auto temp = tempFolder();
    // What can be checked without the imaging library is checked before it starts, so this return
    // needs no shutdown.
    if (present.empty() || box.width() <= 0 || box.height() <= 0 || !imaging || !temp) {
        return {};
    }
    if (!imaging->startup()) {
        log("[WallpaperAPI] GDI+ startup failed\n");
        return {};
    }
    auto source = imaging->load(NormalizePath(path, m_context.platform.pathStyle));
    if (!source) {
        log("[WallpaperAPI] Failed to load source image\n");
        imaging->shutdown();
        return {};
    }
    // Placed over the group's box as the whole-desktop span is placed over the desktop's, then cut per member.
    const std::string_view placed = PlacedModeWhenSpanned(mode);
    const auto placement = ComputePlacement(box.width(), box.height(), source->size().width, source->size().height,
                                            placed, SanitizeZoom(zoom), offsetX, offsetY);
    std::vector<platform::BmpTarget> targets;
    for (const auto member : present) {
        const auto rect = monitors[static_cast<std::size_t>(member)].rect();
        // The placement is relative to the box; taking away the member's own distance from the box
        // corner makes it relative to that member's bitmap. With a box starting at -1920 and a
        // member at left 0, a picture placed at x = 0 moves to x = -1920, so this bitmap shows
        // what lies 1920 pixels in. The drawn size stays the same, or the parts would not meet at
        // the monitor edges.
        const platform::DrawRect shifted{placement.x - (rect.left - box.left), placement.y - (rect.top - box.top),
                                         placement.width, placement.height};
        // The number comes from the same counters that LayoutBitmapTarget and KeepMonitorBitmap
        // use, because the three share one file name pattern.
        const int n = NextTempImageIndex(m_context.tempImageCounters.layoutBitmaps, member);
        targets.push_back({{rect.width(), rect.height()}, shifted, *temp + LayoutBitmapFileName(member, n)});
    }
    // One call draws the targets from the single decoded source and reports success for each of
    // them by position.
    const auto written = imaging->renderToBmps(*source, targets);
    source.reset();
    imaging->shutdown();
    std::vector<std::pair<std::int32_t, std::u16string>> bitmaps;
    for (std::size_t i = 0; i < present.size(); ++i) {
        if (i >= written.size() || !written[i]) {
            return {}; // a member left out would show something else under the group's picture
        }
        bitmaps.emplace_back(present[i], targets[i].bmpPath);
    }
    return bitmaps;
}

// Works out size, placement and file name of one monitor's bitmap without drawing it, so that a
// caller can gather several targets of one picture and draw them together. The mode is used as
// given: this bitmap is not spanned, so "Stretch" needs no replacement here. The number is taken
// last, so a call that fails uses none up.
std::optional<platform::BmpTarget> StaticWallpaperEngine::LayoutBitmapTarget(platform::Size source,
                                                                             const platform::Rect& monitorRect,
                                                                             std::string_view mode, double zoom,
                                                                             std::int32_t offsetX, std::int32_t offsetY,
                                                                             std::int32_t position)
{
    const auto temp = tempFolder();
    if (!temp) {
        return std::nullopt;
    }
    const platform::Size canvas{monitorRect.width(), monitorRect.height()};
    if (canvas.width <= 0 || canvas.height <= 0) {
        return std::nullopt;
    }
    const auto placement =
        ComputePlacement(canvas.width, canvas.height, source.width, source.height, mode, zoom, offsetX, offsetY);
    const int n = NextTempImageIndex(m_context.tempImageCounters.layoutBitmaps, position);
    return platform::BmpTarget{canvas, placement, *temp + LayoutBitmapFileName(position, n)};
}

// Draws a single target at once from a picture the caller has loaded. It neither starts nor shuts
// down the imaging library, so the caller must keep it running for as long as the source is in
// use. A path comes back only when the file was written.
std::optional<std::u16string> StaticWallpaperEngine::RenderLayoutBitmap(const platform::SourceImage& source,
                                                                        const platform::Rect& monitorRect,
                                                                        std::string_view mode, double zoom,
                                                                        std::int32_t offsetX, std::int32_t offsetY,
                                                                        std::int32_t position)
{
    auto* imaging = m_context.platform.imaging;
    if (!imaging) {
        return std::nullopt;
    }
    const auto target = LayoutBitmapTarget(source.size(), monitorRect, mode, zoom, offsetX, offsetY, position);
    if (!target || !imaging->renderToBmp(source, target->canvas, target->destination, target->bmpPath)) {
        return std::nullopt;
    }
    return target->bmpPath;
}

std::u16string StaticWallpaperEngine::RenderMonitorImage(std::int32_t position, std::string_view path,
                                                         std::string_view mode, double zoom, std::int32_t offsetX,
                                                         std::int32_t offsetY)
{
    MonitorLayoutEntry entry;
    entry.monitorIndex = position;
    entry.type = "image";
    entry.path = std::string(path);
    entry.mode = std::string(mode);
    entry.zoom = zoom;
    entry.offsetX = offsetX;
    entry.offsetY = offsetY;
    // The list has as many results as entries, so front() exists even after a failure and is then
    // an empty string.
    return RenderMonitorImages({entry}).front();
}

// Draws a bitmap for each entry at its monitor's size and returns the paths in the order of the
// entries; an empty string marks an entry without a bitmap. Entries that name the same file share
// one decode. Nothing is set on the desktop here, and the type of an entry is not looked at.
std::vector<std::u16string> StaticWallpaperEngine::RenderMonitorImages(const std::vector<MonitorLayoutEntry>& entries)
{
    std::vector<std::u16string> results(entries.size());
    auto* imaging = m_context.platform.imaging;
    if (!imaging) {
        return results;
    }
    const auto monitors = ListMonitors();
    const auto temp = tempFolder();
    std::map<std::u16string, BitmapBatch> pictures;
    bool started = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& entry = entries[i];
        if (entry.monitorIndex < 0 || static_cast<std::size_t>(entry.monitorIndex) >= monitors.size()) {
            continue;
        }
        // The library starts at the first entry with a valid monitor, so a list without one does
        // not start it. When the start fails nothing has been queued yet, and the results go back
        // empty.
        if (!started && !(started = imaging->startup())) {
            return results;
        }
        const std::u16string file = NormalizePath(entry.path, m_context.platform.pathStyle);
        BitmapBatch& picture = batchFor(pictures, file);
        const auto& monitor = monitors[static_cast<std::size_t>(entry.monitorIndex)];
        const platform::Size canvas{monitor.width, monitor.height};
        // A picture that did not load, or a monitor without an area, leaves only this entry's
        // result empty; the loop goes on with the others.
        if (!picture.source || !temp || canvas.width <= 0 || canvas.height <= 0) {
            continue;
        }
        const auto placement =
            ComputePlacement(canvas.width, canvas.height, picture.source->size().width, picture.source->size().height,
                             entry.mode, entry.zoom, entry.offsetX, entry.offsetY);
        const int n = NextTempImageIndex(m_context.tempImageCounters.monitorImages, entry.monitorIndex);
        picture.targets.push_back({canvas, placement, *temp + MonitorImageFileName(entry.monitorIndex, n)});
        // Targets and owners grow together: owners[k] is the entry whose result targets[k] fills.
        // For entries with the files A, B, A, the batch of A has the owners 0 and 2.
        picture.owners.push_back(i);
    }
    // This also lets the decoded sources go, so it has to run before the shutdown below.
    drawBatches(pictures, [&](std::size_t entry, const std::u16string& bitmap) { results[entry] = bitmap; });
    if (started) {
        imaging->shutdown();
    }
    return results;
}

// Moves a rendered file to the next layout name and sets it on the monitor. With file access
// present the given file is used up either way: it is moved, or deleted when the move is not
// possible. The result is true only when the monitor took the picture.
bool StaticWallpaperEngine::KeepMonitorBitmap(std::int32_t position, std::u16string_view bitmap)
{
    auto* files = m_context.platform.files;
    if (!files) {
        return false;
    }
    const auto temp = tempFolder();
    if (temp) {
        const int n = NextTempImageIndex(m_context.tempImageCounters.layoutBitmaps, position);
        const std::u16string kept = *temp + LayoutBitmapFileName(position, n);
        // A kept name is never deleted, so it stays even when the monitor does not take it.
        if (files->moveFile(bitmap, kept)) {
            return SetWallpaperForMonitor(position, WideToUtf8(kept));
        }
    }
    // Reached only without a temporary folder or after a failed move, when the bitmap still has
    // its old name.
    files->deleteFile(bitmap);
    return false;
}

} // namespace host
