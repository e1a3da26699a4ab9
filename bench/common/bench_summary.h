#pragma once
// What every benchmark prints: the spread of a figure's runs (min / median / max), its ratio against its anchor
// measured in the same run, the target, and "goal met" only when the target is met.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace dusklane::bench {

struct Spread {
    double min = -1, median = -1, max = -1;
    [[nodiscard]] bool valid() const { return median >= 0; }
};

inline Spread spreadOf(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

inline std::string format(const Spread& s, const char* unit)
{
    if (!s.valid())
        return "failed";
    char text[128];
    std::snprintf(text, sizeof text, "%.1f / %.1f / %.1f %s", s.min, s.median, s.max, unit);
    return text;
}

// The goal line of one figure: ours against its anchor by the medians, at most `target` times it. True when met.
inline bool reportRatio(const char* figure, const std::vector<double>& ours, const char* anchor,
                        const std::vector<double>& theirs, const char* unit, double target)
{
    const Spread a = spreadOf(ours), b = spreadOf(theirs);
    const double ratio = a.valid() && b.valid() && b.median > 0 ? a.median / b.median : -1;
    const bool met = ratio >= 0 && ratio <= target;
    std::printf("%s: ours %s (min / median / max of %zu), %s %s; ratio %.2f, target <= %.2f: %s\n", figure,
                format(a, unit).c_str(), ours.size(), anchor, format(b, unit).c_str(), ratio, target,
                met ? "goal met" : "goal NOT met");
    return met;
}

// The goal line of a figure without an anchor: at most (or, with below, under) `target`.
inline bool reportLimit(const char* figure, const std::vector<double>& ours, const char* unit, double target,
                        bool below = false)
{
    const Spread a = spreadOf(ours);
    const bool met = a.valid() && (below ? a.median < target : a.median <= target);
    std::printf("%s: %s (min / median / max of %zu), target %s %.2f %s: %s\n", figure, format(a, unit).c_str(),
                ours.size(), below ? "<" : "<=", target, unit, met ? "goal met" : "goal NOT met");
    return met;
}

} // namespace dusklane::bench
