/*
 * These tests drive the monitor settings panel of the home page with simulated mouse input and
 * check two results: the calls that reach a scripted host, and the state kept by the shared
 * WallpaperService. A typical test sets up monitors and wallpapers, opens the panel through the
 * fixture, performs a tap or drag inside callsDuring, and compares the recorded calls as text with
 * ones built by the helpers at the top. An only monitor and a merged group edit the service's
 * global values, while a separate monitor among several edits its own stored config. Host calls
 * are asynchronous, so the event loop has to be drained before calls are read.
 */
#include "home_test_support.h"

#include "ui/language_scope.h"
#include "kit/core/log.h"
#include "services/settings/settings_controller.h"
#include "kit/widgets/overlay_host.h"
#include "kit/widgets/snack_bar.h"
#include "workspace/panel/audio_section.h"
#include "workspace/home/display_layout_map.h"
#include "workspace/home/home_page_controller.h"
#include "workspace/panel/monitor_panel_header.h"
#include "workspace/home/monitor_tile.h"
#include "workspace/panel/panel_parts.h"
#include "workspace/panel/playback_speed_section.h"
#include "workspace/panel/position_section.h"
#include "workspace/panel/wallpaper_mode_section.h"
#include "workspace/panel/zoom_section.h"

#include <QEnterEvent>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace app::testing {
namespace {

using workspace::HomePage;
using workspace::MonitorConfig;
using workspace::MonitorPanel;
using workspace::WallpaperService;

// Texts and paths are compared and put into expected calls as std::string, which toStdString
// encodes as UTF-8.
std::string s(const QString& text)
{
    return text.toStdString();
}

// A merged group's calls name its members.
ValueMap withMembers(ValueMap arguments, const ValueList& members)
{
    // With no members the key is left out altogether, so a call for a single monitor is expected
    // without monitorIndices rather than with an empty list.
    if (!members.empty()) {
        arguments.set("monitorIndices", members);
    }
    return arguments;
}

// Builds the text that a recorded setWallpaperOffset call must equal. The comparison is on the
// complete text, so an extra, absent or differently typed argument fails just as a wrong number
// does; the offsets are therefore wrapped as 32-bit integers.
std::string offsetCall(bool video, const char* mode, int x, int y, const QString& path, const ValueList& members = {})
{
    return callText("setWallpaperOffset",
                    withMembers(ValueMap{{"offsetX", std::int32_t{x}},
                                         {"offsetY", std::int32_t{y}},
                                         {"path", s(path)},
                                         {"mode", mode},
                                         {"isVideo", video}},
                                members));
}

// The zoom counterpart of offsetCall. The two are expected in pairs, since a change of position or
// zoom on an only monitor or a merged group sends both values to the host.
std::string zoomCall(bool video, const char* mode, const QString& path, double zoom, const ValueList& members = {})
{
    return callText(
        "setWallpaperZoom",
        withMembers(ValueMap{{"zoom", zoom}, {"path", s(path)}, {"mode", mode}, {"isVideo", video}}, members));
}

// Expects one call that carries a list of configs. The entries keep the order of the argument, so
// callers must pass the configs in the order in which the service sends them.
std::string layoutCall(const std::vector<MonitorConfig>& configs)
{
    ValueList entries;
    for (const auto& config : configs) {
        entries.push_back(config.toChannelValue());
    }
    return callText("applyPerMonitorLayout", ValueMap{{"layout", entries}});
}

// Sets just the index, type and path; the remaining fields keep their defaults. The tests lean on
// those defaults: offset 0, zoom 1.0 and playback speed 1.0 are the starting points of their
// expected values.
MonitorConfig stored(int index, const QString& type, const QString& path)
{
    MonitorConfig c;
    c.monitorIndex = index;
    c.type = type;
    c.path = path;
    return c;
}

// Holds the page under test and the helpers for opening a panel and recording calls. The wallpaper
// service is reached through its shared instance, so a test and the widgets it drives see the same
// state.
class MonitorPanelTest : public HomePageTest {
protected:
    WallpaperService& ws() { return WallpaperService::instance(); }

    // The page with the panel of the given monitor open (taps its tile when there are several).
    MonitorPanel* openPanel(std::optional<int> tile = std::nullopt)
    {
        // Monitors, configs and merges that decide which panel appears are set up before this
        // call. Without a tile nothing is tapped, and the result is the panel the page opens by
        // itself, which happens for an only monitor and for a merged group.
        m_page = showPage();
        if (tile) {
            tap(m_page->map()->tiles()[static_cast<size_t>(*tile)]);
        }
        // The page returns null while no panel is open, so a caller that depends on the panel
        // should assert on it first.
        return m_page->panel();
    }

    // Returns the calls caused by the action alone. Calls still on their way from the setup are
    // let through first and then cleared; without that first settle they could arrive later and be
    // counted as part of the action. The second settle gives the action's own calls time to
    // arrive.
    std::vector<std::string> callsDuring(const std::function<void()>& action)
    {
        settle();
        host->calls.clear();
        action();
        settle();
        return host->changingCalls();
    }

    // Host calls are started without waiting: let them reach the scripted host.
    void settle()
    {
        // Handling one event can queue another, so a single pass could stop halfway through a
        // chain of queued steps.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
        // The qualification is needed: a plain settle() here would name this method and recurse
        // without end. Inside app::testing the name testing means that namespace, not the one of
        // GoogleTest.
        testing::settle();
    }

    // Null until openPanel runs, or until a test assigns the result of showPage itself.
    HomePage* m_page = nullptr;
};

// --- sections per target -----------------------------------------------------------------------------------------

TEST_F(MonitorPanelTest, OnlyMonitorWithAnImageShowsTwoDisabledModesPositionAndZoom)
{
    setMonitorCount(1);
    const QString image = mediaFile(QStringLiteral("a.jpg"));
    // The second argument marks the wallpaper as a video or not, and that decides whether the
    // speed and audio sections appear.
    ws().setCurrentWallpaper(image, false, std::nullopt);
    MonitorPanel* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(m_page->panelKey(), "monitor_0");
    // The vectors are compared element by element, so a section in the wrong place fails the test
    // just like a missing or an extra one.
    EXPECT_EQ(panel->shownSections(),
              (std::vector<QWidget*>{panel->modeSection(), panel->positionSection(), panel->zoomSection()}));
    EXPECT_EQ(panel->header()->titleText(), "Monitor Details");
    EXPECT_EQ(panel->header()->lineText(), "DISPLAY 1  •  1920 × 1080 (PRIMARY)");
    // Neither button applies to an only monitor: the close button belongs to a separate monitor
    // among several, the unmerge button to a merged group.
    EXPECT_TRUE(panel->header()->closeButton()->isHidden());
    EXPECT_TRUE(panel->header()->unmergeButton()->isHidden());

    const auto options = panel->modeSection()->options();
    ASSERT_EQ(options.size(), 2u);
    EXPECT_EQ(s(options[0]->labelText()), "Duplicate");
    EXPECT_EQ(s(options[1]->labelText()), "Per-Monitor");
    EXPECT_FALSE(panel->modeSection()->videoNoteShown());
    for (auto* option : options) {
        SCOPED_TRACE(s(option->value()));
        EXPECT_TRUE(option->isDisabled());
        EXPECT_FALSE(option->isSelected()); // the mode is "Fill"
        EXPECT_NEAR(option->opacity(), 0.35, 1e-9);
        EXPECT_EQ(s(option->tooltipText()), "Duplicate and Per-Monitor modes require multiple monitors.");
        // A disabled option still receives the tap, so the test makes sure that it sends nothing,
        // and the check after the loop that the mode was not changed either.
        EXPECT_TRUE(callsDuring([&] { tap(option); }).empty());
    }
    EXPECT_EQ(ws().mode(), "Fill");
    EXPECT_TRUE(panel->positionSection()->isActive());
    EXPECT_NEAR(panel->positionSection()->opacity(), 1.0, 1e-9);
}

TEST_F(MonitorPanelTest, RestingOnADisabledOptionShowsTheTooltip)
{
    setMonitorCount(1);
    MonitorPanel* panel = openPanel();
    auto* option = panel->modeSection()->options().front();
    const QPointF at(5, 5);
    // The enter event is made by hand from the local, scene and global positions, so the test does
    // not depend on where the real pointer is.
    QEnterEvent enter(at, at, option->mapToGlobal(at));
    QCoreApplication::sendEvent(option, &enter);
    // The tooltip comes after a delay: it must be absent right after the pointer enters and is
    // then waited for. Leaving hides it at once, which is why no events are pumped before the last
    // check.
    EXPECT_FALSE(option->tooltipShown());
    EXPECT_TRUE(pumpUntil([&] { return option->tooltipShown(); }, 10000));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(option, &leave);
    EXPECT_FALSE(option->tooltipShown());
}

TEST_F(MonitorPanelTest, OnlyMonitorWithAVideoAddsTheNoteSpeedAndAudio)
{
    setMonitorCount(1);
    ws().setCurrentWallpaper(mediaFile(QStringLiteral("b.mp4")), true, QStringLiteral("thumb.jpg"));
    MonitorPanel* panel = openPanel();
    EXPECT_EQ(panel->shownSections(),
              (std::vector<QWidget*>{panel->modeSection(), panel->positionSection(), panel->speedSection(),
                                     panel->audioSection(), panel->zoomSection()}));
    // A video brings the note and the two extra sections but does not enable the modes, because
    // what disables them is the number of monitors.
    EXPECT_TRUE(panel->modeSection()->videoNoteShown());
    for (auto* option : panel->modeSection()->options()) {
        EXPECT_TRUE(option->isDisabled());
    }
}

TEST_F(MonitorPanelTest, MonitorOfSeveralHasNoModeSectionAndACloseButton)
{
    setMonitorCount(2);
    ws().putMonitorConfig(1, stored(1, "video", mediaFile(QStringLiteral("b.mp4"))));
    MonitorPanel* panel = openPanel(1);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(m_page->panelKey(), "monitor_1");
    // A separate monitor among several has no mode section. Its video controls come from the
    // config stored for monitor 1, not from the global wallpaper, which this test never sets.
    EXPECT_EQ(panel->shownSections(),
              (std::vector<QWidget*>{panel->positionSection(), panel->speedSection(), panel->audioSection(),
                                     panel->zoomSection()}));
    EXPECT_EQ(panel->header()->lineText(), "DISPLAY 2  •  1920 × 1080");
    ASSERT_FALSE(panel->header()->closeButton()->isHidden());

    // Monitor 0 shows nothing: no video controls there.
    tap(m_page->map()->tiles()[0]);
    // The panel now belongs to another monitor, so the pointer is read again instead of reusing
    // the one from before the tap.
    panel = m_page->panel();
    EXPECT_EQ(m_page->panelKey(), "monitor_0");
    EXPECT_EQ(panel->shownSections(), (std::vector<QWidget*>{panel->positionSection(), panel->zoomSection()}));
    EXPECT_FALSE(panel->positionSection()->isActive());

    tap(panel->header()->closeButton());
    // The page gets a turn of the event loop before the panel is expected to be gone. Closing also
    // clears the selection, so the panel key becomes empty.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_page->controller().selectedMonitor(), std::nullopt);
    EXPECT_EQ(m_page->panel(), nullptr);
    EXPECT_EQ(m_page->panelKey(), "");
}

TEST_F(MonitorPanelTest, MergedGroupEditsTheGlobalsThroughTheSmallestMember)
{
    // {1, 2} of three: the group took monitor 1's video, and the panel's video controls follow monitor 1.
    setMonitors({monitorEntry(0, 0, 1920, 1080, true), monitorEntry(1920, 0, 1920, 1080),
                 monitorEntry(3840, -100, 1280, 1024)});
    const QString video = mediaFile(QStringLiteral("b.mp4"));
    ws().putMonitorConfig(1, stored(1, "video", video));
    // The members are given out of order on purpose of the check below: monitor 1 must represent
    // the group because it is the smallest index, not because it comes first in the list.
    ws().merge({2, 1});
    MonitorPanel* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(m_page->panelKey(), "merged");
    EXPECT_EQ(m_page->controller().selectedMonitor(), 1);
    EXPECT_EQ(panel->inputs().index, 1);
    EXPECT_TRUE(m_page->map()->tiles()[1]->options().selected);
    EXPECT_FALSE(m_page->map()->tiles()[0]->options().selected);
    EXPECT_EQ(panel->header()->titleText(), "Merged Display");
    // The size of the box around both members. Horizontally they span 1920 to 3840 + 1280 = 5120,
    // which is 3200; vertically they span -100 to 1080, which is 1180, because the second one sits
    // 100 pixels higher.
    EXPECT_EQ(panel->header()->lineText(), "3200 × 1180");
    EXPECT_FALSE(panel->header()->unmergeButton()->isHidden());
    EXPECT_TRUE(panel->header()->closeButton()->isHidden());
    EXPECT_EQ(panel->shownSections(),
              (std::vector<QWidget*>{panel->modeSection(), panel->positionSection(), panel->speedSection(),
                                     panel->audioSection(), panel->zoomSection()}));
    const auto options = panel->modeSection()->options();
    // A merged group offers the single mode Stretch, enabled and already selected, in place of the
    // Duplicate and Per-Monitor options of an only monitor.
    ASSERT_EQ(options.size(), 1u);
    EXPECT_EQ(s(options[0]->labelText()), "Stretch");
    EXPECT_TRUE(options[0]->isSelected());
    EXPECT_FALSE(options[0]->isDisabled());
    EXPECT_EQ(s(options[0]->tooltipText()), "");

    // A tap on the tile selects nothing else while merged.
    m_page->selectMonitor(2);
    EXPECT_EQ(m_page->controller().selectedMonitor(), 1);

    // The group's video already spans it: a desktop-wide mode call would reach the videos outside the group too.
    EXPECT_TRUE(callsDuring([&] { tap(options[0]); }).empty());
    EXPECT_EQ(ws().mode(), "Stretch");
}

// --- position ----------------------------------------------------------------------------------------------------

TEST_F(MonitorPanelTest, OnlyMonitorPositionStoresWhileDraggingAndSendsAtTheEnd)
{
    setMonitorCount(1);
    const QString image = mediaFile(QStringLiteral("a.jpg"));
    ws().setCurrentWallpaper(image, false, std::nullopt);
    MonitorPanel* panel = openPanel();
    auto* position = panel->positionSection();
    // The reset button shows only while there is something to reset: it is hidden at offset 0,
    // appears after the drag and is hidden again once reset.
    EXPECT_TRUE(position->resetButton()->isHidden());

    std::vector<int> seen;
    // Records the stored offset at each change signal. Finding the intermediate 20 in the list
    // proves that the drag stores on the way and not just at its end.
    auto connection = QObject::connect(&ws(), &WallpaperService::changed, [&] { seen.push_back(ws().offsetX()); });
    const auto calls = callsDuring([&] { drag(position->sliderX(), {0, 20, 40}); });
    // The lambda refers to the local vector, while the service is a shared object, so the
    // connection must end before the vector goes out of scope.
    QObject::disconnect(connection);
    // One drag gives one pair of calls, although the offset was stored at several steps. The
    // unchanged zoom goes first and the edited offset last; zoom edits send the same pair in the
    // opposite order.
    EXPECT_EQ(calls,
              (std::vector<std::string>{zoomCall(false, "Fill", image, 1.0), offsetCall(false, "Fill", 40, 0, image)}));
    EXPECT_EQ(ws().offsetX(), 40);
    EXPECT_EQ(ws().offsetY(), 0);
    EXPECT_NE(std::find(seen.begin(), seen.end(), 20), seen.end()); // stored at every step
    EXPECT_EQ(s(position->valueTextX()), "40");
    ASSERT_FALSE(position->resetButton()->isHidden());

    // The vertical drag must keep the horizontal offset of 40 from the drag before, since the call
    // carries both axes.
    EXPECT_EQ(
        callsDuring([&] {
            drag(position->sliderY(), {0, -120});
        }),
        (std::vector<std::string>{zoomCall(false, "Fill", image, 1.0), offsetCall(false, "Fill", 40, -120, image)}));

    // Reset clears both axes in one step, so the host gets a single pair of calls and not one pair
    // per axis.
    EXPECT_EQ(callsDuring([&] { tap(position->resetButton()); }),
              (std::vector<std::string>{zoomCall(false, "Fill", image, 1.0), offsetCall(false, "Fill", 0, 0, image)}));
    EXPECT_EQ(ws().offsetX(), 0);
    EXPECT_EQ(ws().offsetY(), 0);
    EXPECT_TRUE(position->resetButton()->isHidden());
}

TEST_F(MonitorPanelTest, PositionSlidersStopAtTheirEnds)
{
    setMonitorCount(1);
    const QString image = mediaFile(QStringLiteral("a.jpg"));
    ws().setCurrentWallpaper(image, false, std::nullopt);
    auto* slider = openPanel()->positionSection()->sliderX();
    // dragAt takes pixel positions along the slider, unlike drag, which takes slider values. The
    // width is therefore needed to aim at the ends and beyond them.
    const double width = slider->width();
    struct Case {
        const char* name;
        std::vector<double> xs;
        int expected;
    };
    // The range is -500 to 500. Each drag starts in the middle of the track; the last pixel inside
    // it, width - 1, must already give the full 500, and a pointer far outside must give no more
    // than that.
    for (const Case& c :
         {Case{"past the right end", {width / 2, width + 80}, 500},
          Case{"at the right end", {width / 2, width - 1}, 500}, Case{"past the left end", {width / 2, -80}, -500},
          Case{"at the left end", {width / 2, 0}, -500}}) {
        SCOPED_TRACE(c.name);
        const auto calls = callsDuring([&] { dragAt(slider, c.xs); });
        EXPECT_EQ(ws().offsetX(), c.expected);
        EXPECT_EQ(calls,
                  (std::vector<std::string>{zoomCall(false, "Fill", image, 1.0),
                                            offsetCall(false, "Fill", c.expected, 0, image)}));
    }
    // A stored value out of range shows at the end of the track but keeps its number.
    ws().setOffsetX(900);
    EXPECT_EQ(slider->value(), 500);
    EXPECT_EQ(s(m_page->panel()->positionSection()->valueTextX()), "900");
}

TEST_F(MonitorPanelTest, MonitorOfSeveralPositionSendsTheLayoutOfItsStoredConfigs)
{
    setMonitorCount(3);
    const QString a = mediaFile(QStringLiteral("a.jpg"));
    const QString b = mediaFile(QStringLiteral("b.jpg"));
    // Monitor 2 holds a config without a wallpaper: the host would clear that monitor, so it stays out.
    ws().putMonitorConfig(2, stored(2, "none", QString()));
    ws().putMonitorConfig(0, stored(0, "image", a));
    ws().putMonitorConfig(1, stored(1, "image", b));
    auto* position = openPanel(1)->positionSection();
    const auto calls = callsDuring([&] { drag(position->sliderX(), {0, 40}); });
    // The expected config differs from the stored one in a single field. The layout must also
    // carry monitor 0 unchanged, because the call describes the stored wallpapers together and not
    // just the one that moved.
    MonitorConfig moved = stored(1, "image", b);
    moved.offsetX = 40;
    EXPECT_EQ(*ws().monitorConfigs().find(1), moved);
    EXPECT_EQ(ws().monitorConfigs().find(0)->offsetX, 0);
    // The edit belongs to monitor 1's config, so the global offset has to stay at 0.
    EXPECT_EQ(ws().offsetX(), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{layoutCall({stored(0, "image", a), moved})}));
}

TEST_F(MonitorPanelTest, MergedPositionSendsStretch)
{
    setMonitorCount(2);
    const QString image = mediaFile(QStringLiteral("a.jpg"));
    ws().setCurrentWallpaper(image, false, std::nullopt);
    ws().merge({0, 1});
    // A merged group stores its offset in the global values, like an only monitor, but its calls
    // use the mode Stretch and name the members 0 and 1.
    auto* position = openPanel()->positionSection();
    EXPECT_EQ(callsDuring([&] {
                  drag(position->sliderY(), {0, 30});
              }),
              (std::vector<std::string>{zoomCall(false, "Stretch", image, 1.0, {0, 1}),
                                        offsetCall(false, "Stretch", 0, 30, image, {0, 1})}));
    EXPECT_EQ(ws().offsetY(), 30);
}

TEST_F(MonitorPanelTest, NoWallpaperOnTheOnlyMonitorStoresButSendsNothing)
{
    setMonitorCount(1);
    MonitorPanel* panel = openPanel();
    auto* position = panel->positionSection();
    EXPECT_FALSE(position->isActive());
    EXPECT_NEAR(position->opacity(), 0.35, 1e-9);
    EXPECT_TRUE(position->resetButton()->isHidden());
    // Without a wallpaper the position section is inactive and ignores the drag completely, so
    // even the stored offset stays 0.
    EXPECT_TRUE(callsDuring([&] { drag(position->sliderX(), {0, 100}); }).empty());
    EXPECT_EQ(ws().offsetX(), 0);

    // Zoom behaves differently from position here: the button still works without a wallpaper and
    // stores 1.0 + 0.1 = 1.1, but there is nothing to send to the host.
    EXPECT_TRUE(callsDuring([&] { tap(panel->zoomSection()->plusButton()); }).empty());
    EXPECT_DOUBLE_EQ(ws().zoomLevel(), 1.1);
}

// --- zoom --------------------------------------------------------------------------------------------------------

TEST_F(MonitorPanelTest, ZoomButtonsPercentageAndSlider)
{
    setMonitorCount(1);
    const QString image = mediaFile(QStringLiteral("a.jpg"));
    ws().setCurrentWallpaper(image, false, std::nullopt);
    auto* zoom = openPanel()->zoomSection();
    EXPECT_EQ(s(zoom->percentText()), "100%");
    // The emphasis is 0 at the neutral 100% and reaches 1 once the zoom is 110%.
    EXPECT_NEAR(zoom->emphasis(), 0.0, 1e-9);

    EXPECT_EQ(callsDuring([&] { tap(zoom->plusButton()); }),
              (std::vector<std::string>{offsetCall(false, "Fill", 0, 0, image), zoomCall(false, "Fill", image, 1.1)}));
    EXPECT_DOUBLE_EQ(ws().zoomLevel(), 1.1);
    EXPECT_EQ(s(zoom->percentText()), "110%");
    EXPECT_NEAR(zoom->emphasis(), 1.0, 1e-9);

    // The slider stores at every step and sends once, at the end.
    std::vector<std::string> during;
    auto* slider = zoom->slider();
    workspace::panel::TapBox* percent = zoom->percentBox();
    const auto calls = callsDuring([&] {
        // The drag is sent event by event instead of through drag, so that the calls can be looked
        // at between the last move and the release.
        sendMouse(slider, QEvent::MouseButtonPress, slider->positionOf(1.2), Qt::LeftButton);
        sendMouse(slider, QEvent::MouseMove, slider->positionOf(1.3), Qt::LeftButton);
        // Any call started by the press or the move gets time to arrive before the copy is taken.
        // Without this, an empty list could merely mean that the calls were still under way.
        settle();
        during = host->changingCalls();
        sendMouse(slider, QEvent::MouseButtonRelease, slider->positionOf(1.3), Qt::NoButton);
    });
    EXPECT_TRUE(during.empty());
    EXPECT_NEAR(ws().zoomLevel(), 1.3, 1e-9);
    // The pointer position gives a zoom that is only close to 1.3, so the expected text is built
    // from the stored value instead of a literal.
    EXPECT_EQ(calls,
              (std::vector<std::string>{offsetCall(false, "Fill", 0, 0, image),
                                        zoomCall(false, "Fill", image, ws().zoomLevel())}));
    EXPECT_EQ(s(zoom->percentText()), "130%");

    // Tapping the percentage is the reset of this section: it puts the zoom back to 1.0.
    EXPECT_EQ(callsDuring([&] { tap(percent); }),
              (std::vector<std::string>{offsetCall(false, "Fill", 0, 0, image), zoomCall(false, "Fill", image, 1.0)}));
    EXPECT_DOUBLE_EQ(ws().zoomLevel(), 1.0);

    // Past the right end the zoom stops at its maximum of 3.0. The plus button is then disabled
    // and sends nothing, while minus still takes one step of 0.1 down to 2.9.
    dragAt(slider, {slider->width() / 2.0, slider->width() + 60.0});
    EXPECT_DOUBLE_EQ(ws().zoomLevel(), 3.0);
    EXPECT_FALSE(zoom->plusButton()->isEnabled());
    EXPECT_TRUE(zoom->minusButton()->isEnabled());
    EXPECT_TRUE(callsDuring([&] { tap(zoom->plusButton()); }).empty());
    EXPECT_EQ(callsDuring([&] { tap(zoom->minusButton()); }),
              (std::vector<std::string>{offsetCall(false, "Fill", 0, 0, image), zoomCall(false, "Fill", image, 2.9)}));

    // The same check at the other end: the minimum is 0.5, minus is disabled, and plus goes to
    // 0.6.
    dragAt(slider, {slider->width() / 2.0, -60.0});
    EXPECT_DOUBLE_EQ(ws().zoomLevel(), 0.5);
    EXPECT_FALSE(zoom->minusButton()->isEnabled());
    EXPECT_TRUE(zoom->plusButton()->isEnabled());
    EXPECT_EQ(callsDuring([&] { tap(zoom->plusButton()); }),
              (std::vector<std::string>{offsetCall(false, "Fill", 0, 0, image), zoomCall(false, "Fill", image, 0.6)}));
}

TEST_F(MonitorPanelTest, ZoomOfAMonitorOfSeveral)
{
    setMonitorCount(2);
    auto* zoom = openPanel(1)->zoomSection();
    // Nothing on the monitor: stored, not sent.
    EXPECT_TRUE(callsDuring([&] { tap(zoom->plusButton()); }).empty());
    // No config was put for monitor 1, so finding one here shows that the tap created it.
    EXPECT_DOUBLE_EQ(ws().monitorConfigs().find(1)->zoom, 1.1);
    EXPECT_DOUBLE_EQ(ws().zoomLevel(), 1.0);

    const QString b = mediaFile(QStringLiteral("b.jpg"));
    ws().putMonitorConfig(1, stored(1, "image", b));
    // The config put above replaces the one the first tap made and starts again at zoom 1.0, so
    // the next tap gives 1.1 and not 1.2. The same zoom section is used on, so it must follow the
    // replaced config.
    MonitorConfig zoomed = stored(1, "image", b);
    zoomed.zoom = 1.1;
    // Monitor 0 has no stored config, so the layout holds monitor 1 alone.
    EXPECT_EQ(callsDuring([&] { tap(zoom->plusButton()); }), (std::vector<std::string>{layoutCall({zoomed})}));
    EXPECT_EQ(*ws().monitorConfigs().find(1), zoomed);
}

// --- playback speed ----------------------------------------------------------------------------------------------

TEST_F(MonitorPanelTest, SpeedIsSentAtEveryStepAndStoredForTheEditedMonitorOnly)
{
    // The slider's label shortens a whole number to one decimal, 1.0x, while the value text beside
    // it keeps two, 1.00x.
    EXPECT_EQ(s(workspace::PlaybackSpeedSection::sliderLabel(0.25)), "0.25x");
    EXPECT_EQ(s(workspace::PlaybackSpeedSection::sliderLabel(1.0)), "1.0x");
    EXPECT_EQ(s(workspace::PlaybackSpeedSection::sliderLabel(1.75)), "1.75x");

    setMonitorCount(2);
    const QString video = mediaFile(QStringLiteral("b.mp4"));
    ws().putMonitorConfig(0, stored(0, "video", video));
    ws().putMonitorConfig(1, stored(1, "video", video));
    auto* speed = openPanel(1)->speedSection();
    EXPECT_EQ(s(speed->valueText()), "1.00x");
    EXPECT_EQ(s(speed->slider()->label()), "1.0x");
    // The first value equals the current speed and sends nothing; 1.25 and 1.5 are then sent one
    // by one. Speed is sent during the drag, unlike position and zoom, which wait for the release.
    const auto calls = callsDuring([&] { drag(speed->slider(), {1.0, 1.25, 1.5}); });
    EXPECT_EQ(calls,
              (std::vector<std::string>{callText("setVideoSpeed", ValueMap{{"speed", 1.25}}),
                                        callText("setVideoSpeed", ValueMap{{"speed", 1.5}})}));
    // The call itself names no monitor, but the new speed is stored in the config of monitor 1
    // alone; monitor 0 and the global speed keep 1.0.
    EXPECT_DOUBLE_EQ(ws().monitorConfigs().find(1)->playbackSpeed, 1.5);
    EXPECT_DOUBLE_EQ(ws().monitorConfigs().find(0)->playbackSpeed, 1.0);
    EXPECT_DOUBLE_EQ(ws().videoSpeed(), 1.0);
    EXPECT_EQ(s(speed->valueText()), "1.50x");

    // A single position past the right end is enough to reach the maximum speed of 2.0.
    dragAt(speed->slider(), {speed->slider()->width() + 50.0});
    EXPECT_DOUBLE_EQ(ws().monitorConfigs().find(1)->playbackSpeed, 2.0);
}

TEST_F(MonitorPanelTest, OnlyMonitorSpeedSetsTheGlobalSpeed)
{
    setMonitorCount(1);
    ws().setCurrentWallpaper(mediaFile(QStringLiteral("b.mp4")), true, std::nullopt);
    auto* speed = openPanel()->speedSection();
    // The position lies left of the track, so the speed stops at its minimum of 0.25, here stored
    // as the global speed.
    EXPECT_EQ(callsDuring([&] { dragAt(speed->slider(), {-40.0}); }),
              (std::vector<std::string>{callText("setVideoSpeed", ValueMap{{"speed", 0.25}})}));
    EXPECT_DOUBLE_EQ(ws().videoSpeed(), 0.25);
}

// --- audio -------------------------------------------------------------------------------------------------------

TEST_F(MonitorPanelTest, OnlyMonitorVolumeToZeroMutesAndTheMuteRowBringsHalfVolume)
{
    setMonitorCount(1);
    ws().setCurrentWallpaper(mediaFile(QStringLiteral("b.mp4")), true, std::nullopt);
    // The service starts muted, and a muted panel hides the volume row that this test drags, so
    // the sound is switched on first.
    ws().setMuted(false);
    auto* audio = openPanel()->audioSection();
    EXPECT_EQ(s(audio->muteText()), "Áudio ativo");
    EXPECT_TRUE(audio->switchOn());
    ASSERT_TRUE(audio->volumeRowShown());
    EXPECT_EQ(s(audio->volumeText()), "100%");

    // The drag begins at the current volume of 1.0, so just the step to 0.3 is sent.
    EXPECT_EQ(callsDuring([&] {
                  drag(audio->slider(), {1.0, 0.3});
              }),
              (std::vector<std::string>{callText("setVideoVolume", ValueMap{{"volume", 0.3}})}));
    EXPECT_DOUBLE_EQ(ws().volume(), 0.3);
    EXPECT_EQ(audio->levelGlyph(), "volume_down");
    EXPECT_EQ(s(audio->volumeText()), "30%");

    // Reaching 0 mutes at once: the row goes under the pointer, and that ends the drag.
    EXPECT_EQ(callsDuring([&] {
                  drag(audio->slider(), {0.3, 0.0});
              }),
              (std::vector<std::string>{callText("setVideoVolume", ValueMap{{"volume", 0.0}}),
                                        callText("setVideoMuted", ValueMap{{"muted", true}})}));
    EXPECT_TRUE(ws().isMuted());
    EXPECT_FALSE(audio->volumeRowShown());
    EXPECT_EQ(s(audio->muteText()), "Sem áudio");
    EXPECT_FALSE(audio->switchOn());

    // The stored volume is still 0.0 from the drag, so unmuting alone would leave silence. The row
    // therefore unmutes first and then sets the volume to 0.5.
    EXPECT_EQ(callsDuring([&] { tap(audio->muteRow()); }),
              (std::vector<std::string>{callText("setVideoMuted", ValueMap{{"muted", false}}),
                                        callText("setVideoVolume", ValueMap{{"volume", 0.5}})}));
    EXPECT_FALSE(ws().isMuted());
    EXPECT_DOUBLE_EQ(ws().volume(), 0.5);
    EXPECT_TRUE(audio->volumeRowShown());
    EXPECT_EQ(s(audio->volumeText()), "50%");

    // Muting sends one call and leaves the volume alone; with 0.5 stored there is something to
    // come back to.
    EXPECT_EQ(callsDuring([&] { tap(audio->muteRow()); }),
              (std::vector<std::string>{callText("setVideoMuted", ValueMap{{"muted", true}})}));
    EXPECT_TRUE(ws().isMuted());
}

TEST_F(MonitorPanelTest, MonitorOfSeveralAudioUsesItsOwnConfig)
{
    setMonitorCount(2);
    const QString video = mediaFile(QStringLiteral("b.mp4"));
    MonitorConfig config = stored(1, "video", video);
    // The volume row is hidden while the config is muted, so the config is made audible before the
    // panel opens.
    config.isMuted = false;
    config.volume = 0.8;
    ws().putMonitorConfig(1, config);
    auto* audio = openPanel(1)->audioSection();
    EXPECT_EQ(s(audio->volumeText()), "80%");

    // The same sequence as for an only monitor, but the calls carry the monitor's index and the
    // results go into its config. The first value, 0.8, is the current one and sends nothing.
    EXPECT_EQ(callsDuring([&] {
                  drag(audio->slider(), {0.8, 0.0});
              }),
              (std::vector<std::string>{
                  callText("setVideoVolumeForMonitor", ValueMap{{"monitorIndex", std::int32_t{1}}, {"volume", 0.0}}),
                  callText("setVideoMutedForMonitor", ValueMap{{"monitorIndex", std::int32_t{1}}, {"muted", true}})}));
    EXPECT_TRUE(ws().monitorConfigs().find(1)->isMuted);
    EXPECT_FALSE(audio->volumeRowShown());

    EXPECT_EQ(callsDuring([&] { tap(audio->muteRow()); }),
              (std::vector<std::string>{
                  callText("setVideoMutedForMonitor", ValueMap{{"monitorIndex", std::int32_t{1}}, {"muted", false}}),
                  callText("setVideoVolumeForMonitor", ValueMap{{"monitorIndex", std::int32_t{1}}, {"volume", 0.5}})}));
    EXPECT_FALSE(ws().monitorConfigs().find(1)->isMuted);
    EXPECT_DOUBLE_EQ(ws().monitorConfigs().find(1)->volume, 0.5);
    EXPECT_TRUE(ws().isMuted()); // the global sound is not touched
}

// --- failures and changes under the panel -------------------------------------------------------------------------

TEST_F(MonitorPanelTest, AFailedHostCallIsLoggedAndTheStoredStateStays)
{
    signIn();
    setMonitorCount(1);
    const QString image = mediaFile(QStringLiteral("a.jpg"));
    ws().setCurrentWallpaper(image, false, std::nullopt);
    // Both methods have to fail, because a single zoom or position edit calls the two of them.
    host->fixed["setWallpaperZoom"] = FakeHost::error("no render window");
    host->fixed["setWallpaperOffset"] = FakeHost::error("no render window");
    MonitorPanel* panel = openPanel();
    kit::LogCapture log;
    // The returned calls are not needed; callsDuring is used here for its settling, so that the
    // error replies are back before the log is read.
    callsDuring([&] { tap(panel->zoomSection()->plusButton()); });
    callsDuring([&] { drag(panel->positionSection()->sliderX(), {0, 40}); });
    EXPECT_TRUE(log.contains(QStringLiteral("[NativeDesktopService] Erro em setWallpaperZoom")));
    EXPECT_TRUE(log.contains(QStringLiteral("[NativeDesktopService] Erro em setWallpaperOffset")));
    // What the user set is kept, shown and written; the panel has no error text.
    EXPECT_DOUBLE_EQ(ws().zoomLevel(), 1.1);
    EXPECT_EQ(ws().offsetX(), 40);
    const auto saved = savedOnDisk();
    EXPECT_DOUBLE_EQ(saved.zoomLevel, 1.1);
    EXPECT_EQ(saved.offsetX, 40);
    EXPECT_EQ(s(panel->zoomSection()->percentText()), "110%");
    // A window without an overlay host cannot show a snack bar, so a null result passes as well;
    // testing it first also keeps the second condition from using a null pointer.
    kit::OverlayHost* overlay = kit::OverlayHost::find(m_window.get());
    EXPECT_TRUE(overlay == nullptr || overlay->snackBars().current() == nullptr);
    EXPECT_EQ(m_page->panel(), panel);
}

TEST_F(MonitorPanelTest, UnpluggingTheMonitorOfTheOpenPanelClosesIt)
{
    setMonitorCount(3);
    MonitorPanel* opened = openPanel(2);
    ASSERT_NE(opened, nullptr);
    // QPointer turns null when its object is destroyed, so the test can see the panel and its
    // slider go without touching freed memory.
    QPointer<MonitorPanel> panel = opened;
    QPointer<workspace::PanelSlider> slider = opened->zoomSection()->slider();
    // The user is dragging when the display goes.
    sendMouse(slider, QEvent::MouseButtonPress, slider->positionOf(1.5), Qt::LeftButton);
    // This changes what the host reports; the application learns of it through the
    // onDisplayChanged message that follows.
    host->setMonitorCount(2);
    const MethodReply reply = host->callModule("onDisplayChanged", Value());
    EXPECT_EQ(reply.kind, MethodReply::Kind::Success);
    // The host gets its success reply before the page has dropped the panel, so the test has to
    // wait for the deletion.
    ASSERT_TRUE(pumpUntil([&] { return panel.isNull(); }));
    EXPECT_EQ(m_page->panel(), nullptr);
    EXPECT_EQ(m_page->panelKey(), "");
    EXPECT_EQ(m_page->map()->tiles().size(), 2u);
    EXPECT_EQ(m_page->controller().selectedMonitor(), 2); // kept, but names no monitor
    EXPECT_FALSE(m_page->map()->tiles()[0]->options().selected);
    EXPECT_FALSE(m_page->map()->tiles()[1]->options().selected);
    EXPECT_TRUE(slider.isNull());
    // The zoom the drag stored stays with the monitor's config.
    EXPECT_DOUBLE_EQ(ws().configFor(2).zoom, 1.5);

    // Tapping a tile opens a fresh panel.
    tap(m_page->map()->tiles()[1]);
    ASSERT_NE(m_page->panel(), nullptr);
    EXPECT_EQ(m_page->panelKey(), "monitor_1");
}

TEST_F(MonitorPanelTest, APanelWhoseMonitorIsGoneIsInert)
{
    setMonitorCount(2);
    // The panel is built directly, without a page that could close it, so the test sees what the
    // panel itself does when its monitor disappears.
    MonitorPanel panel({.monitor = workspace::MonitorController::instance().monitors()[1], .index = 1});
    panel.resize(MonitorPanel::kWidth, 800);
    panel.show();
    EXPECT_TRUE(panel.isEnabled());
    workspace::MonitorController::instance().setMonitors(
        workspace::MonitorModel::fromEntries({monitorEntry(0, 0, 1920, 1080, true)}));
    // No events are pumped before this check: the panel must be disabled as soon as the monitor
    // list changes, so that it takes no input for a monitor that is gone.
    EXPECT_FALSE(panel.isEnabled());
}

TEST_F(MonitorPanelTest, UnmergeFromThePanelSendsOneLayoutOfEveryStoredConfig)
{
    setMonitorCount(3);
    const QString a = mediaFile(QStringLiteral("a.jpg"));
    const QString c = mediaFile(QStringLiteral("c.jpg"));
    ws().putMonitorConfig(0, stored(0, "image", a));
    ws().putMonitorConfig(2, stored(2, "image", c));
    ws().merge({0, 1});
    MonitorPanel* panel = openPanel();
    ASSERT_EQ(m_page->panelKey(), "merged");
    // One call must restore the whole arrangement. It holds monitor 0 from the group and monitor 2
    // from outside it; monitor 1 has no stored config and is left out.
    const auto calls = callsDuring([&] { tap(panel->header()->unmergeButton()); });
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, (std::vector<std::string>{layoutCall({stored(0, "image", a), stored(2, "image", c)})}));
    EXPECT_FALSE(workspace::MonitorController::instance().hasMergedGroup());
    EXPECT_EQ(m_page->panelKey(), "");
    EXPECT_EQ(m_page->panel(), nullptr);
    // Leaving the group also ends its Stretch mode.
    EXPECT_EQ(ws().mode(), "Fill");
}

TEST_F(MonitorPanelTest, ADisplayChangeRedrawsTheMap)
{
    setMonitorCount(2);
    m_page = showPage();
    ASSERT_EQ(m_page->map()->tiles().size(), 2u);
    const QRect before = m_page->map()->tiles()[0]->geometry();
    // The new arrangement runs from -1280 to 2560 + 1920 = 4480, which makes it 5760 wide and 1440
    // high, and its third display lies left of the primary one.
    host->monitors = ValueList{monitorEntry(0, 0, 2560, 1440, true), monitorEntry(2560, 0, 1920, 1080),
                               monitorEntry(-1280, 200, 1280, 1024)};
    EXPECT_EQ(host->callModule("onDisplayChanged", Value()).kind, MethodReply::Kind::Success);
    ASSERT_TRUE(pumpUntil([&] { return m_page->map()->tiles().size() == 3u; }));
    const auto& map = *m_page->map();
    // The expected rectangles come from the same geometry function, given the map's size, and are
    // then shifted by the content origin and rounded. The test thus checks that the map applies
    // that layout, not the numbers of the layout itself.
    const auto expected = workspace::DisplayLayoutGeometry::compute(workspace::MonitorController::instance().monitors(),
                                                                    QSizeF(map.size()), std::nullopt);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(map.tiles()[i]->geometry(), expected.tiles[i].translated(map.contentOrigin()).toRect());
    }
    EXPECT_NE(map.tiles()[0]->geometry(), before);
    EXPECT_TRUE(map.tiles()[0]->options().monitor.isPrimary);
    // Tiles follow the order of the host's list and not the order on the desk: the leftmost
    // display is the third tile.
    EXPECT_EQ(map.tiles()[2]->options().monitor.left, -1280);
}

TEST_F(MonitorPanelTest, ALanguageChangeRetranslatesThePanelInPlace)
{
    setMonitorCount(2);
    ws().setCurrentWallpaper(mediaFile(QStringLiteral("a.jpg")), false, std::nullopt);
    ws().merge({0, 1});
    MonitorPanel* panel = openPanel();
    // The scope is installed on the window before the language changes, with the panel already
    // open, so the texts have to change on existing widgets.
    frame::installLanguageScope(m_window.get());
    auto* option = panel->modeSection()->options().front();
    QPointer<workspace::PanelSlider> slider = panel->zoomSection()->slider();
    services::SettingsController::instance().setLanguage(QStringLiteral("pt"));
    QCoreApplication::processEvents();
    // The same panel must survive the change. The option pointer taken earlier is used again below
    // and relies on the widgets being kept.
    EXPECT_EQ(m_page->panel(), panel);
    EXPECT_EQ(panel->header()->titleText(), "Tela Juntada");
    EXPECT_EQ(panel->header()->unmergeButton()->text(), "Separar");
    EXPECT_EQ(option->labelText(), "Esticar");
    EXPECT_FALSE(slider.isNull()); // the same widgets, only their texts changed
    // A second change, starting from Portuguese, shows that the texts can be replaced again and
    // not just once.
    services::SettingsController::instance().setLanguage(QStringLiteral("es"));
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->header()->titleText(), "Pantalla Fusionada");
    EXPECT_EQ(option->labelText(), "Ajustado");
}

} // namespace
} // namespace app::testing
