/*
 * Reads and changes the Windows wallpaper through the platform interfaces in m_context, for the
 * whole desktop, for one monitor or for a list of monitors. Whole-desktop modes live in two
 * registry values that Windows reads when it draws, so they are written before the picture is set.
 * Per-monitor work goes through a desktop wallpaper object, whose devices are matched to monitor
 * positions by rectangle. A layout first queues its bitmaps by picture, then draws them, and only
 * then sets them. The methods that set a new picture finish by removing the host's temporary
 * bitmaps from the wallpaper history.
 */
#include "host/wallpaper/static_wallpaper_engine.h"

#include <array>
#include <map>

#include "host/platform/debug_output.h"
#include "host/platform/desktop_wallpaper.h"
#include "host/platform/displays.h"
#include "host/platform/file_system.h"
#include "host/platform/imaging.h"
#include "host/platform/registry.h"
#include "host/platform/system_wallpaper.h"
#include "host/wallpaper/history_purge.h"
#include "host/wallpaper/wallpaper_mode.h"
#include "host/wide_text.h"

namespace host {

using platform::Registry;

namespace {

// The terminator counts, so the longest path that fits has 259 characters.
constexpr std::size_t kMaxPath = 260;
constexpr std::size_t kModeValueBytes = 32;
constexpr std::u16string_view kDesktopKey = u"Control Panel\\Desktop";
constexpr std::u16string_view kHistoryKey = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Wallpapers";

// The index is added to the character 0, which gives a valid name only for one digit; the
// history's slots 0 to 4 stay within that.
std::u16string historySlot(int i)
{
    return u"BackgroundHistoryPath" + std::u16string(1, char16_t(u'0' + i));
}

} // namespace

void StaticWallpaperEngine::log(std::string_view line)
{
    if (m_context.platform.debugOutput) {
        m_context.platform.debugOutput->write(line);
    }
}

std::optional<std::u16string> StaticWallpaperEngine::tempFolder()
{
    if (!m_context.platform.files) {
        return std::nullopt;
    }
    auto temp = m_context.platform.files->tempPath();
    // GetTempPathW into 260 characters: the terminator must fit as well.
    if (!temp || temp->empty() || temp->size() >= kMaxPath) {
        return std::nullopt;
    }
    // File names are appended to it, so it ends in the backend's separator; on POSIX a backslash is part of a name.
    const char16_t separator = m_context.platform.pathStyle == platform::PathStyle::Posix ? u'/' : u'\\';
    if (temp->back() != separator) {
        *temp += separator;
    }
    return temp;
}

// The displays are asked anew on each call and nothing is cached, so a position may mean another
// monitor after displays change. Code that needs several matching values should take them from one
// list.
std::vector<MonitorInfoEntry> StaticWallpaperEngine::ListMonitors()
{
    std::vector<MonitorInfoEntry> list;
    auto* displays = m_context.platform.displays;
    if (!displays) {
        return list;
    }
    for (const auto id : displays->enumerate()) {
        const auto info = displays->info(id);
        // If the second of three displays gives no information, the third gets position 1.
        if (!info) {
            continue; // takes no position
        }
        list.push_back({WideToUtf8(info->deviceName), info->primary, info->rect.width(), info->rect.height(),
                        info->rect.left, info->rect.top});
    }
    return list;
}

// Windows' device list need not have the order of ListMonitors, so the position is turned into a
// rectangle and the device with the same rectangle is looked for. Position 1 may well be device 0.
// If two devices share a rectangle, the first one is returned.
std::optional<std::u16string> StaticWallpaperEngine::FindMonitorDevicePath(platform::DesktopWallpaper& wallpaper,
                                                                           std::int32_t position)
{
    const auto monitors = ListMonitors();
    if (position < 0 || static_cast<std::size_t>(position) >= monitors.size()) {
        return std::nullopt;
    }
    const auto wanted = monitors[static_cast<std::size_t>(position)].rect();
    const auto count = wallpaper.devicePathCount().value_or(0);
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto device = wallpaper.devicePathAt(i);
        if (!device) {
            continue;
        }
        if (wallpaper.monitorRect(*device) == wanted) {
            return device;
        }
    }
    return std::nullopt;
}

bool StaticWallpaperEngine::SetWallpaper(std::string_view path)
{
    auto* system = m_context.platform.systemWallpaper;
    if (system && system->set(NormalizePath(path, m_context.platform.pathStyle))) {
        PurgeWallpaperHistory();
        return true;
    }
    if (m_context.platform.debugOutput) {
        // The logged code is 0 when there is no system interface to ask.
        platform::debugPrintf(*m_context.platform.debugOutput, "SetWallpaper failed with error code: %lu\n",
                              static_cast<unsigned long>(system ? system->lastError() : 0));
    }
    return false;
}

bool StaticWallpaperEngine::SetWallpaperForMonitor(std::int32_t position, std::string_view path)
{
    auto wallpaper = m_context.platform.desktopWallpaper ? m_context.platform.desktopWallpaper->create() : nullptr;
    if (!wallpaper) {
        log("[WallpaperAPI] Failed to create IDesktopWallpaper instance\n");
        return false;
    }
    // The position holds for the whole desktop, not for one monitor. With Fill, a bitmap drawn at
    // the monitor's own size appears without scaling.
    wallpaper->setPosition(platform::WallpaperPosition::Fill);
    // FindMonitorDevicePath gives nothing for a bad index as well; checking here first lets the
    // log tell the two cases apart.
    if (position < 0 || static_cast<std::size_t>(position) >= ListMonitors().size()) {
        log("[WallpaperAPI] Monitor index out of range\n");
        return false;
    }
    const auto device = FindMonitorDevicePath(*wallpaper, position);
    if (!device) {
        log("[WallpaperAPI] Failed to get monitor device path\n");
        return false;
    }
    const platform::HResult hr = wallpaper->setWallpaper(*device, NormalizePath(path, m_context.platform.pathStyle));
    if (m_context.platform.debugOutput) {
        // A string view need not end in a null character, which %s relies on, so the path is
        // copied.
        const std::string received(path);
        platform::debugPrintf(*m_context.platform.debugOutput,
                              "[WallpaperAPI] SetWallpaperForMonitor(%d) hr=0x%08X path=%s\n", position,
                              static_cast<unsigned>(hr), received.c_str());
    }
    if (platform::succeeded(hr)) {
        PurgeWallpaperHistory();
    }
    return platform::succeeded(hr);
}

std::string StaticWallpaperEngine::GetCurrentWallpaperPath()
{
    auto* system = m_context.platform.systemWallpaper;
    const auto current = system ? system->get(kMaxPath) : std::nullopt;
    return current ? WideToUtf8(*current) : std::string();
}

bool StaticWallpaperEngine::RefreshDesktopWallpaper()
{
    auto* system = m_context.platform.systemWallpaper;
    return system && system->redrawCurrent(kMaxPath);
}

// Changes the mode of the picture already on the desktop. To change picture and mode together,
// SetWallpaperInMode needs only one drawing.
bool StaticWallpaperEngine::ApplyWallpaperMode(std::string_view mode)
{
    const auto values = ModeToRegistry(mode);
    if (auto key = m_context.platform.registry
            ? m_context.platform.registry->openCurrentUser(kDesktopKey, Registry::Access::SetValue)
            : nullptr) {
        key->setString(u"WallpaperStyle", values.wallpaperStyle);
        key->setString(u"TileWallpaper", values.tileWallpaper);
    }
    // Setting the picture again makes Windows redraw it with the new values.
    if (auto* system = m_context.platform.systemWallpaper) {
        if (const auto current = system->get(kMaxPath)) {
            system->set(*current);
        }
    }
    return true;
}

bool StaticWallpaperEngine::SetWallpaperInMode(std::string_view path, std::string_view mode)
{
    // One drawing, already in the mode: the values are read when the picture is set, so they go first, and they
    // are put back when the picture does not show, so that a later redraw keeps what the desktop showed.
    auto key = m_context.platform.registry
        ? m_context.platform.registry->openCurrentUser(kDesktopKey, Registry::Access::ReadWrite)
        : nullptr;
    std::optional<std::u16string> style, tile;
    if (key) {
        // The old values must be read before they are overwritten, which is why the key is opened
        // for reading as well.
        style = key->getString(u"WallpaperStyle", kModeValueBytes);
        tile = key->getString(u"TileWallpaper", kModeValueBytes);
        const auto values = ModeToRegistry(mode);
        key->setString(u"WallpaperStyle", values.wallpaperStyle);
        key->setString(u"TileWallpaper", values.tileWallpaper);
    }
    if (SetWallpaper(path)) {
        return true;
    }
    if (key) {
        // A value that could not be read before is deleted, so that one that was not there does
        // not stay behind with the new mode.
        const auto restore = [&](std::u16string_view name, const std::optional<std::u16string>& value) {
            if (value) {
                key->setString(name, *value);
            } else {
                key->deleteValue(name);
            }
        };
        restore(u"WallpaperStyle", style);
        restore(u"TileWallpaper", tile);
    }
    return false;
}

// When the key cannot be opened, both values stay empty and RegistryToMode decides which mode that
// means.
std::string StaticWallpaperEngine::ReadWallpaperMode()
{
    std::optional<std::u16string> style, tile;
    if (auto key = m_context.platform.registry
            ? m_context.platform.registry->openCurrentUser(kDesktopKey, Registry::Access::Read)
            : nullptr) {
        style = key->getString(u"WallpaperStyle", kModeValueBytes);
        tile = key->getString(u"TileWallpaper", kModeValueBytes);
    }
    return RegistryToMode(style, tile);
}

// The keys are the indexes of Windows' device list, which need not match the positions of
// ListMonitors. A device without a path leaves a gap in the keys, while a device whose picture
// cannot be read is listed with an empty string.
std::map<std::int32_t, std::string> StaticWallpaperEngine::GetRealMonitorsWallpapers()
{
    std::map<std::int32_t, std::string> result;
    auto wallpaper = m_context.platform.desktopWallpaper ? m_context.platform.desktopWallpaper->create() : nullptr;
    if (!wallpaper) {
        log("[WallpaperAPI] GetRealMonitorsWallpapers: failed to create IDesktopWallpaper\n");
        return result;
    }
    const std::uint32_t count = wallpaper->devicePathCount().value_or(0);
    // The second bound keeps the cast to the signed key within range.
    for (std::uint32_t i = 0; i < count && i <= static_cast<std::uint32_t>(INT32_MAX); ++i) {
        const auto device = wallpaper->devicePathAt(i);
        if (!device) {
            continue;
        }
        const auto picture = wallpaper->getWallpaper(*device);
        result[static_cast<std::int32_t>(i)] = picture ? WideToUtf8(*picture) : std::string();
    }
    if (m_context.platform.debugOutput) {
        platform::debugPrintf(*m_context.platform.debugOutput,
                              "[WallpaperAPI] GetRealMonitorsWallpapers: found %u monitors\n", count);
    }
    return result;
}

bool StaticWallpaperEngine::DesktopLostSavedPictures() const
{
    return m_context.platform.desktopWallpaper && m_context.platform.desktopWallpaper->lostSavedPictures();
}

// Goes through the list three times over: plan a step for each entry, draw the bitmaps, set the
// pictures in list order. An entry without a matching device, of type "video", or of type "image"
// without a path makes no step, so no picture is set for it. If a monitor appears twice, the later
// entry is set last and stays.
void StaticWallpaperEngine::ApplyStaticMonitorLayout(const std::vector<MonitorLayoutEntry>& entries)
{
    auto wallpaper = m_context.platform.desktopWallpaper ? m_context.platform.desktopWallpaper->create() : nullptr;
    if (!wallpaper) {
        return;
    }
    wallpaper->setPosition(platform::WallpaperPosition::Fill);
    auto* imaging = m_context.platform.imaging;
    // A failed start does not end the layout; the steps then carry only the picture files.
    const bool imagingStarted = imaging && imaging->startup();

    // What each entry sets, in list order; the bitmaps are drawn first, those of one picture from one decode.
    struct Step {
        std::u16string device;
        std::u16string file; // empty: none
        std::optional<std::u16string> bitmap;
    };
    std::vector<Step> steps;
    std::map<std::u16string, BitmapBatch> pictures;
    const auto monitors = ListMonitors();
    for (const auto& entry : entries) {
        const auto device = FindMonitorDevicePath(*wallpaper, entry.monitorIndex);
        if (!device) {
            continue;
        }
        if (entry.type == "image" && !entry.path.empty()) {
            const std::u16string file = NormalizePath(entry.path, m_context.platform.pathStyle);
            // The step is added before any drawing is tried, so each continue below still leaves
            // the picture file to be set.
            steps.push_back({*device, file, std::nullopt});
            if (!imagingStarted) {
                continue;
            }
            BitmapBatch& picture = batchFor(pictures, file);
            // A negative index has found no device and does not get here, so the cast holds. The
            // upper bound is checked again because FindMonitorDevicePath reads a list of its own,
            // which may differ from the one taken before the loop.
            const auto index = static_cast<std::size_t>(entry.monitorIndex);
            if (!picture.source || index >= monitors.size()) {
                continue;
            }
            if (auto target = LayoutBitmapTarget(picture.source->size(), monitors[index].rect(), entry.mode, entry.zoom,
                                                 entry.offsetX, entry.offsetY, entry.monitorIndex)) {
                picture.targets.push_back(std::move(*target));
                // The step is remembered by index, since a pointer would dangle once the vector
                // grows.
                picture.owners.push_back(steps.size() - 1);
            }
        } else if (entry.type == "none") {
            steps.push_back({*device, std::u16string(), std::nullopt});
        }
    }
    // Drawing waits until the loop has ended, when each batch holds its targets from the whole
    // list. It also frees the sources ahead of the shutdown.
    drawBatches(pictures, [&](std::size_t step, const std::u16string& bitmap) { steps[step].bitmap = bitmap; });
    // Without a rendered bitmap Windows gets the picture itself and draws it filled.
    for (const auto& step : steps) {
        wallpaper->setWallpaper(step.device, step.bitmap ? *step.bitmap : step.file);
    }

    if (imagingStarted) {
        imaging->shutdown();
    }
    wallpaper.reset();
    // One cleanup after the last picture covers the whole layout.
    PurgeWallpaperHistory();
}

// Decodes a file when it is first asked for and returns the same batch from then on. A failed load
// is kept as an empty source, so the file is not tried again and callers must check the source
// before use. The imaging interface must be present and started, as this is not checked here. The
// reference stays valid while further files are added, because map elements do not move, and ends
// when drawBatches clears the map.
StaticWallpaperEngine::BitmapBatch& StaticWallpaperEngine::batchFor(std::map<std::u16string, BitmapBatch>& batches,
                                                                    const std::u16string& file)
{
    auto found = batches.find(file);
    if (found == batches.end()) {
        found = batches.emplace(file, BitmapBatch{m_context.platform.imaging->load(file), {}, {}}).first;
    }
    return found->second;
}

// Draws the targets of each picture in one call and reports the bitmaps that were written,
// together with their owner's index. What the index means is up to the caller: a result in
// RenderMonitorImages, a step in ApplyStaticMonitorLayout. Pictures are drawn in the order of
// their file names, not of the list.
void StaticWallpaperEngine::drawBatches(std::map<std::u16string, BitmapBatch>& batches,
                                        const std::function<void(std::size_t, const std::u16string&)>& written)
{
    for (auto& [file, batch] : batches) {
        // Callers queue targets only for a loaded picture, so this also keeps an empty source from
        // being dereferenced below.
        if (batch.targets.empty()) {
            continue;
        }
        const auto done = m_context.platform.imaging->renderToBmps(*batch.source, batch.targets);
        // A target that failed or has no result is not reported, and the caller's slot for it
        // keeps its initial value.
        for (std::size_t i = 0; i < done.size() && i < batch.owners.size(); ++i) {
            if (done[i]) {
                written(batch.owners[i], batch.targets[i].bmpPath);
            }
        }
    }
    batches.clear(); // the sources are let go
}

void StaticWallpaperEngine::PurgeWallpaperHistory()
{
    auto key = m_context.platform.registry
        ? m_context.platform.registry->openCurrentUser(kHistoryKey, Registry::Access::ReadWrite)
        : nullptr;
    if (!key) {
        return;
    }
    std::array<std::optional<std::u16string>, kWallpaperHistorySlots> slots;
    for (int i = 0; i < kWallpaperHistorySlots; ++i) {
        // A slot that cannot be read counts as empty and is closed up if a kept entry follows it.
        slots[static_cast<std::size_t>(i)] = key->getString(historySlot(i), kMaxPath);
    }
    const auto plan = PlanHistoryPurge(tempFolder(), slots);
    if (!plan.changed) {
        return;
    }
    int slot = 0;
    // The values were read into memory beforehand, so writing over the slots loses none of them.
    // If slots 0 and 2 hold our bitmaps, the values of 1, 3 and 4 go to 0, 1 and 2.
    for (const auto& value : plan.keep) {
        key->setString(historySlot(slot++), value);
    }
    // The slots left over still hold old values and are removed, 3 and 4 in that example;
    // otherwise moved entries would be listed twice.
    for (; slot < kWallpaperHistorySlots; ++slot) {
        key->deleteValue(historySlot(slot));
    }
}

} // namespace host
