/*
 * Decides which wallpaper history entries stay, without touching the registry itself. Each slot is
 * compared with the temporary folder after case, slashes and a closing separator are evened out,
 * and the caller writes the resulting plan back.
 */
#include "host/wallpaper/history_purge.h"

#include <algorithm>

#include "host/wide_text.h"

namespace host {

namespace {

std::u16string comparable(std::u16string_view path)
{
    std::u16string text = LowerWide(path);
    std::replace(text.begin(), text.end(), u'/', u'\\');
    if (!text.empty() && text.back() == u'\\') {
        text.pop_back();
    }
    return text;
}

bool isOurs(const std::u16string& temp, std::u16string_view entry)
{
    const std::u16string w = comparable(entry);
    // The separator belongs to the prefix, so with c:\temp an entry under c:\temp2 does not match.
    const std::u16string folder = temp + u'\\';
    if (w.size() <= folder.size() || w.compare(0, folder.size(), folder) != 0) {
        return false;
    }
    const auto name = w.substr(w.rfind(u'\\') + 1);
    return name.rfind(u"dkl_", 0) == 0;
}

} // namespace

HistoryPurgePlan PlanHistoryPurge(const std::optional<std::u16string>& tempFolder,
                                  const std::array<std::optional<std::u16string>, kWallpaperHistorySlots>& slots)
{
    HistoryPurgePlan plan;
    const std::u16string temp = tempFolder ? comparable(*tempFolder) : std::u16string();
    bool gap = false;
    for (const auto& slot : slots) {
        if (!slot) {
            // An empty slot alone changes nothing; it counts only once a later entry is kept.
            gap = true;
            continue;
        }
        if (!temp.empty() && isOurs(temp, *slot)) {
            plan.changed = true;
            continue;
        }
        if (gap) {
            plan.changed = true; // a later entry moves up into the gap
        }
        plan.keep.push_back(*slot);
    }
    return plan;
}

} // namespace host
