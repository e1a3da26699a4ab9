#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace host {

inline constexpr int kWallpaperHistorySlots = 5; // BackgroundHistoryPath0 .. 4

// What to do with Windows' wallpaper history so that it no longer lists our temporary bitmaps.
struct HistoryPurgePlan {
    std::vector<std::u16string> keep; // written to slots 0, 1, ... in this order
    bool changed = false;             // false: the history is left exactly as it is
};

// An entry is ours when it lies inside the temporary folder and its file name starts with "dkl_" (both
// compared without case). Every other entry is kept in order, empty slots are closed up, and with an unknown
// temporary folder nothing is ours.
[[nodiscard]] HistoryPurgePlan
PlanHistoryPurge(const std::optional<std::u16string>& tempFolder,
                 const std::array<std::optional<std::u16string>, kWallpaperHistorySlots>& slots);

} // namespace host
