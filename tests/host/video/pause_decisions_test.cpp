/*
 * Table-driven checks for four decision functions: two that judge whether the foreground window
 * covers a monitor, one that compares memory use with a limit, and one that turns changed flags
 * into an action. Window and monitor state is passed in as plain structs, and memory readings come
 * from lambdas, so the inputs are fixed. Each test loops over a local array of cases, with a
 * scoped trace that identifies the failing row.
 */
#include <gtest/gtest.h>

#include "host/video/pause_decisions.h"

namespace host {
namespace {

using platform::Rect;

// Rect holds left, top, right, bottom, so the second monitor is 1920 px wide and starts at the
// edge where the first ends.
constexpr Rect kMonitor0{0, 0, 1920, 1080};
constexpr Rect kMonitor1{1920, 0, 3840, 1080};

WatcherForeground window(Rect rect, std::u16string cls = u"Notepad", bool maximised = false, bool tool = false)
{
    // The tool flag goes before the maximised flag here, the reverse of the parameter order; both
    // are bool, so a mix-up would still compile.
    return {true, std::move(cls), tool, maximised, rect};
}

TEST(ForegroundCoverage, DecidesFromTheForegroundWindow)
{
    const std::vector<Rect> both{kMonitor0, kMonitor1};
    const std::vector<Rect> onlyFirst{kMonitor0};
    // The Reset rows use a window that fills monitor 1, which shows that an empty list or paused
    // videos outrank coverage. A maximised window counts at any size, here 280 by 300 px, even on
    // a monitor not in the list. Otherwise the rectangle must reach every edge of a listed
    // monitor: 5 px short gives Uncovered, with no tolerance.
    struct Case {
        const char* name;
        bool listEmpty, videosPaused;
        WatcherForeground foreground;
        std::vector<Rect> monitors;
        CoverageVerdict verdict;
    } cases[] = {
        {"no render windows", true, false, window(kMonitor1), both, CoverageVerdict::Reset},
        {"paused by the resource monitor", false, true, window(kMonitor1), both, CoverageVerdict::Reset},
        {"no foreground window", false, false, {}, both, CoverageVerdict::Uncovered},
        {"maximised on a monitor without render window", false, false, window({1920, 0, 2200, 300}, u"App", true),
         onlyFirst, CoverageVerdict::Covered},
        {"exactly monitor 1", false, false, window(kMonitor1), both, CoverageVerdict::Covered},
        {"bigger than monitor 0", false, false, window({-5, -5, 1925, 1085}), both, CoverageVerdict::Covered},
        {"5 px smaller on every side", false, false, window({1925, 5, 3835, 1075}), both, CoverageVerdict::Uncovered},
        {"covers a monitor without render window", false, false, window(kMonitor1), onlyFirst,
         CoverageVerdict::Uncovered},
        {"taskbar", false, false, window({0, 1040, 1920, 1080}, u"Shell_TrayWnd"), both, CoverageVerdict::Ignore},
        {"desktop worker", false, false, window(kMonitor0, u"WorkerW"), both, CoverageVerdict::Ignore},
        {"program manager", false, false, window(kMonitor0, u"Progman"), both, CoverageVerdict::Ignore},
        {"class names are case-sensitive", false, false, window(kMonitor0, u"progman"), both, CoverageVerdict::Covered},
        {"tool window over a monitor", false, false, window(kMonitor0, u"Tool", true, true), both,
         CoverageVerdict::Ignore},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecideForegroundCoverage(c.listEmpty, c.videosPaused, c.foreground, c.monitors), c.verdict);
    }
}

// Gives a baseline that passes every state check, so a row can alter one property and show its
// effect alone. The work area ends 40 px above the monitor's bottom edge.
MonitorForeground monitorWindow(Rect rect)
{
    MonitorForeground f;
    f.exists = true;
    f.className = u"App";
    f.visible = true;
    f.rect = rect;
    f.monitor = kMonitor0;
    f.work = Rect{0, 0, 1920, 1040};
    return f;
}

TEST(ResourceMonitorCoverage, TenPixelToleranceAgainstWorkAreaOrMonitor)
{
    // The tolerance is inclusive, and either area may match. A bottom edge of 1030 is 50 px short
    // of the monitor but only 10 px short of the work area, so it covers; 1029 is 11 px short and
    // doesn't.
    struct Case {
        const char* name;
        MonitorForeground foreground;
        bool covered;
    } cases[] = {
        {"no foreground", {}, false},
        {"5 px inside the monitor", monitorWindow({5, 5, 1915, 1075}), true},
        {"10 px inside the work area", monitorWindow({10, 10, 1910, 1030}), true},
        {"11 px inside", monitorWindow({11, 11, 1909, 1029}), false},
        {"half the monitor", monitorWindow({0, 0, 960, 1080}), false},
        {"maximised",
         [] {
             // A 10 by 10 px rectangle fails on size, so only the zoomed flag can make this row
             // covered.
             auto f = monitorWindow({0, 0, 10, 10});
             f.zoomed = true;
             return f;
         }(),
         true},
        {"minimised",
         [] {
             // The rectangle fills the monitor, so the false result must come from the minimised
             // state.
             auto f = monitorWindow(kMonitor0);
             f.iconic = true;
             return f;
         }(),
         false},
        {"hidden",
         [] {
             auto f = monitorWindow(kMonitor0);
             f.visible = false;
             return f;
         }(),
         false},
        {"desktop or shell window",
         [] {
             auto f = monitorWindow(kMonitor0);
             f.desktopOrShell = true;
             return f;
         }(),
         false},
        {"worker window",
         [] {
             auto f = monitorWindow(kMonitor0);
             f.className = u"WorkerW";
             return f;
         }(),
         false},
        {"rectangle unreadable",
         [] {
             auto f = monitorWindow(kMonitor0);
             f.rect.reset();
             return f;
         }(),
         false},
        {"monitor unreadable",
         [] {
             auto f = monitorWindow(kMonitor0);
             // Both areas are cleared, leaving nothing to compare the rectangle with.
             f.monitor.reset();
             f.work.reset();
             return f;
         }(),
         false},
        {"taskbar is not full-screen",
         [] {
             auto f = monitorWindow({0, 1040, 1920, 1080});
             f.className = u"Shell_TrayWnd";
             return f;
         }(),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ForegroundCoversMonitor(c.foreground), c.covered);
    }
}

TEST(ResourceMonitorMemory, ReadOnEveryFifthTickOnly)
{
    // Both lambdas count their calls here, so a row can also prove that no reading took place.
    int reads = 0;
    auto read600 = [&]() -> std::optional<std::uint64_t> {
        ++reads;
        // Shifting by 20 turns 600 MiB into bytes; the limits in the rows are in MiB.
        return 600ull << 20;
    };
    auto unreadable = [&]() -> std::optional<std::uint64_t> {
        ++reads;
        return std::nullopt;
    };
    // Ticks 0, 5 and 10 take a reading, while 3 and 4 return the previous result unread. A limit
    // of zero or less gives false even if the previous result was true.
    struct Case {
        const char* name;
        std::int32_t limit;
        std::uint64_t tick;
        bool previous;
        bool unreadableMemory;
        bool over;
        int reads;
    } cases[] = {
        {"off", 0, 0, true, false, false, 0},
        {"negative limit is off", -5, 0, true, false, false, 0},
        {"first pass reads", 500, 0, false, false, true, 1},
        {"between reads keeps the previous", 500, 3, false, false, false, 0},
        {"between reads keeps over", 500, 4, true, false, true, 0},
        {"fifth tick reads", 500, 5, false, false, true, 1},
        {"under the limit", 700, 10, true, false, false, 1},
        {"equal is not over", 600, 0, false, false, false, 1},
        {"unreadable is not over", 500, 0, true, true, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reads = 0;
        // Each lambda has its own type, so the choice is made between two calls rather than
        // between two readers.
        const bool over = c.unreadableMemory ? MemoryOverLimit(c.limit, c.tick, c.previous, unreadable)
                                             : MemoryOverLimit(c.limit, c.tick, c.previous, read600);
        EXPECT_EQ(over, c.over);
        EXPECT_EQ(reads, c.reads);
    }
}

TEST(ResourceMonitorAction, ActsOnTransitionsOnly)
{
    // Memory and coverage act as one combined reason to pause. Going from over to covered alone
    // yields None because a reason remains; Resume needs both to clear.
    struct Case {
        bool over, covered, prevOver, prevCovered;
        MonitorAction action;
    } cases[] = {
        {false, false, false, false, MonitorAction::None},
        {true, false, false, false, MonitorAction::PauseAndTrim},
        {false, true, false, false, MonitorAction::PauseAndTrim},
        {true, true, true, false, MonitorAction::None},
        {false, true, true, false, MonitorAction::None},
        {false, false, false, true, MonitorAction::Resume},
        {false, false, true, true, MonitorAction::Resume},
    };
    for (const auto& c : cases) {
        // These rows have no name, so the four input flags serve as the label.
        SCOPED_TRACE(::testing::Message() << c.over << c.covered << c.prevOver << c.prevCovered);
        EXPECT_EQ(DecideResourceMonitorAction(c.over, c.covered, c.prevOver, c.prevCovered), c.action);
    }
}

} // namespace
} // namespace host
