/*
 * Drives the main shell with its sidebar, page stack and mini mode against a recording window
 * control and page factories that count their calls. The fixture registers the fake window before
 * a shell exists, so a test can still set the session first. Tests act through the shell's
 * methods, mouse and wheel events or the settings controller, then compare page state, logged
 * window calls, geometry or grabbed pixels. Transitions that are coroutines or animations are
 * driven by advancing time in steps. The animation factor and text scale outlive a single shell,
 * so tests that change them set them back.
 */
#include "fake_window_control.h"
#include "ui/frame_test_support.h"
#include "shell/main_shell.h"
#include "shell/page_stack.h"
#include "frame/settings/settings_page.h"
#include "frame/settings/settings_tiles.h"
#include "shell/sidebar.h"
#include "ui/window_caption_bar.h"
#include "kit/widgets/smooth_scroll_area.h"
#include "kit/style/theme.h"
#include "kit/widgets/toggle_switch.h"
#include "support/user_input.h"

#include "engine/api/plugin_registry.h"
#include "services/accounts/auth_service.h"
#include "services/app/module_plugins.h"
#include "services/settings/settings_controller.h"
#include "services/app/update_service.h"

#include <QLabel>
#include <QTest>
#include <QWheelEvent>

namespace app::testing {
namespace {

using frame::MainShell;
using frame::ShellPages;

// Pages that count how often each was built and remember the last request handed to the mini window.
struct CountingPages {
    std::vector<int> builds = std::vector<int>(9, 0);
    int miniViews = 0;
    std::optional<std::vector<services::WallpaperModel>> lastPlaylist;
    // Set when the mini view factory runs. It tells a request without a list from a factory that
    // was never called, as `lastPlaylist` is empty in both cases.
    bool playlistGiven = false;

    // The factories capture `this`, so the CountingPages object must stay in place and outlive the
    // shell that holds them. The page number is captured by value, which gives each factory its
    // own counter.
    ShellPages make()
    {
        ShellPages pages;
        for (int i = 0; i < 9; ++i) {
            pages.pages.push_back([this, i] {
                ++builds[static_cast<std::size_t>(i)];
                auto* page = new QLabel(QStringLiteral("page %1").arg(i));
                page->setObjectName(QStringLiteral("page%1").arg(i));
                return page;
            });
        }
        pages.miniMode = [this](frame::MiniModeRequest request) {
            ++miniViews;
            lastPlaylist = request.playlist;
            playlistGiven = true;
            auto* view = new QWidget();
            view->setObjectName(QStringLiteral("FakeMiniMode"));
            return view;
        };
        pages.miniModeButton = [](std::function<void()> onEnter) {
            auto* button = new QWidget();
            button->setObjectName(QStringLiteral("FakeMiniButton"));
            button->setProperty("enter", QVariant::fromValue<void*>(nullptr));
            Q_UNUSED(onEnter);
            return button;
        };
        // One model with a known id, so a test can recognise this list when it arrives in the mini
        // mode request.
        pages.installedVisibleFavorites = [] {
            services::WallpaperModel installed;
            installed.id = QStringLiteral("w-installed");
            return std::vector<services::WallpaperModel>{installed};
        };
        return pages;
    }
};

class MainShellTest : public FrameKitTest {
protected:
    // The window control is in the registry before the registry is published, and no shell exists
    // yet, so a shell finds the fake from the start.
    void SetUp() override
    {
        FrameKitTest::SetUp();
        m_window = std::make_shared<FakeWindowControl>();
        m_registry.add<engine::WindowControl>(m_window);
        services::setPluginRegistry(&m_registry);
    }
    void TearDown() override
    {
        // The shell goes first, while the registry it worked with is still set and its parent
        // widget is still alive. If the parent went first it would delete the shell as its child,
        // and m_shell would delete it a second time.
        m_shell.reset();
        services::setPluginRegistry(nullptr);
        FrameKitTest::TearDown();
    }

    // Builds the shell on the first call and returns the same one afterwards. A test that needs a
    // certain session or setting at construction must arrange it before that first call.
    MainShell& shell()
    {
        if (!m_shell) {
            m_shell = std::make_unique<MainShell>(m_pages.make(), m_root.get());
            m_shell->setGeometry(0, 0, 1280, 800);
            showRoot();
        }
        return *m_shell;
    }

    // Wraps the task in a coroutine that sets a flag at its end, then advances time in 10 ms steps
    // until the flag is set, for at most 100 steps or one second. A task that finishes without
    // waiting needs no step at all.
    void runTask(QCoro::Task<> task)
    {
        bool done = false;
        // The coroutine reaches `task` and `done` through this lambda's captures, so the lambda is
        // kept in a named variable that lives until the loop is over.
        auto body = [&]() -> QCoro::Task<> {
            co_await std::move(task);
            done = true;
        };
        auto running = body();
        for (int i = 0; i < 100 && !done; ++i) {
            advance(std::chrono::milliseconds(10));
        }
        // ASSERT_TRUE returns from this helper only; the calling test carries on after a timeout.
        ASSERT_TRUE(done);
    }

    // The shell is declared after the pages, window and registry it uses, so it would also be
    // destroyed before them.
    CountingPages m_pages;
    std::shared_ptr<FakeWindowControl> m_window;
    engine::PluginRegistry m_registry;
    std::unique_ptr<MainShell> m_shell;
};

// The numbers are page indices in display order. The shell is built under the first role and
// reused for the next rows, so this also checks that an existing sidebar follows a change of
// session.
TEST_F(MainShellTest, SidebarItemsFollowTheRoleWithCreatorPanelFirstOfTheBottomGroup)
{
    struct Row {
        const char* role;
        std::vector<int> bottom;
    };
    const std::vector<Row> rows = {
        {"user", {5, 8, 6, 7}},
        {"creator", {4, 5, 8, 6, 7}},
        {"admin", {4, 5, 8, 6, 7}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.role);
        services::UserModel user;
        user.name = QStringLiteral("Ana");
        services::AuthService::instance().setSessionForTests(user, QString::fromLatin1(row.role));
        frame::Sidebar& sidebar = *shell().sidebar();
        std::vector<int> top;
        for (const auto& item : sidebar.topItems()) {
            top.push_back(item.index);
        }
        std::vector<int> bottom;
        for (const auto& item : sidebar.bottomItems()) {
            bottom.push_back(item.index);
        }
        EXPECT_EQ(top, (std::vector<int>{0, 1, 2, 3}));
        EXPECT_EQ(bottom, row.bottom);
        // Page 4 leads the bottom group for creators and admins; without it page 5 moves up to the
        // front.
        EXPECT_EQ(sidebar.bottomItems().front().label,
                  row.bottom.front() == 4 ? "Creator Panel" : "Help & Suggestions");
    }
}

// Building the shell already builds page 0. Going to page 1 and back must leave both counters at
// 1, and the pointer comparison shows that the home widget itself was kept.
TEST_F(MainShellTest, PagesAreBuiltOnFirstVisitAndKept)
{
    MainShell& s = shell();
    EXPECT_EQ(m_pages.builds, (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0}));
    QWidget* home = s.pageStack()->page(0);
    s.selectPage(1);
    s.selectPage(0);
    EXPECT_EQ(m_pages.builds, (std::vector<int>{1, 1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(s.pageStack()->page(0), home);
    EXPECT_EQ(s.pageStack()->built(), (std::vector<bool>{true, true, false, false, false, false, false, false, false}));
    // The hidden page takes no input.
    EXPECT_TRUE(s.pageStack()->page(1)->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(s.pageStack()->page(1)->isVisible());
    EXPECT_TRUE(s.pageStack()->page(0)->isVisible());
}

TEST_F(MainShellTest, TappingAnItemSelectsItsPageAndMovesTheSelectionBar)
{
    MainShell& s = shell();
    frame::SidebarItemArea* area = s.sidebar()->itemArea();
    const int areaHeight = area->height();
    // Rows are 50 pixels high, so y = 2 * 50 + 25 = 125 is the middle of the third row. The bar's
    // position is the top of that row, 100, and it is read without advancing time.
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(100, 2 * 50 + 25));
    EXPECT_EQ(s.state().pageIndex(), 2);
    EXPECT_DOUBLE_EQ(area->selectionBarY(), 100);
    // Settings is the third of four bottom items for a user: y = height - (4 - 2) * 50.
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(100, areaHeight - 2 * 50 + 25));
    EXPECT_EQ(s.state().pageIndex(), 6);
    EXPECT_DOUBLE_EQ(area->selectionBarY(), areaHeight - 100);
    EXPECT_DOUBLE_EQ(area->selectionBarOpacity(), 1.0);
}

// The width is read straight after the setting changes, so the sidebar must have reacted and
// reached its final width by the time the setter returns.
TEST_F(MainShellTest, CompactSidebarIs72PixelsAndWide250)
{
    MainShell& s = shell();
    EXPECT_EQ(s.sidebar()->width(), 250);
    services::SettingsController::instance().setCompactSidebar(true);
    EXPECT_EQ(s.sidebar()->width(), 72);
    EXPECT_DOUBLE_EQ(s.sidebar()->compactness(), 1.0);
    services::SettingsController::instance().setCompactSidebar(false);
    EXPECT_EQ(s.sidebar()->width(), 250);
}

TEST_F(MainShellTest, MiniModeButtonOnlyOnLibraryAndFavorites)
{
    MainShell& s = shell();
    for (int page = 0; page < 9; ++page) {
        s.selectPage(page);
        // Pages 2 and 3 are Library and Favorites; the page number is printed when the check
        // fails.
        EXPECT_EQ(s.miniModeButton()->isVisible(), page == 2 || page == 3) << page;
    }
}

// The full list of calls is compared, so a reordered, added or missing call fails the test. The x
// of 1040 keeps the window's right edge in place: 100 + 1280 = 1380, less the mini width of 340.
// Starting from Favorites also makes the shell hand over the installed favorites.
TEST_F(MainShellTest, EnteringAndLeavingMiniModeSetsTheWindowInOrder)
{
    MainShell& s = shell();
    s.selectPage(3);
    runTask(s.enterMiniMode());
    EXPECT_TRUE(s.state().isMiniMode());
    EXPECT_EQ(m_window->calls,
              (QStringList{"setResizable 1", "setMinimumSize 340x480", "setMaximumSize 340x2000", "setSize 340x540",
                           "setMaximizable 0", "setPosition 1040,50"}));
    ASSERT_TRUE(m_pages.lastPlaylist.has_value());
    EXPECT_EQ(m_pages.lastPlaylist->front().id, "w-installed");
    // The normal layout is gone with its pages.
    EXPECT_EQ(s.pageStack(), nullptr);
    ASSERT_NE(s.miniModeView(), nullptr);

    // Entering again does nothing.
    runTask(s.enterMiniMode());
    // Still the six calls of the first entry.
    EXPECT_EQ(m_window->calls.size(), 6);

    // Emptied so that the next comparison covers leaving alone.
    m_window->calls.clear();
    runTask(s.leaveMiniMode());
    // The fake's bounds are now 340x540 at 1040,50, so 1280x720 at 100,50 can only come from
    // values kept since before the switch. The limits are replaced ahead of the size, as the mini
    // maximum width of 340 would not admit 1280.
    EXPECT_EQ(m_window->calls,
              (QStringList{"setResizable 1", "setMaximizable 1", "setMaximumSize 32768x32768", "setMinimumSize 800x600",
                           "setSize 1280x720", "setPosition 100,50", "setAlwaysOnTop 0"}));
    EXPECT_FALSE(s.state().isMiniMode());
    // Back on Favorites with only that page built again.
    ASSERT_NE(s.pageStack(), nullptr);
    EXPECT_EQ(s.pageStack()->index(), 3);
    EXPECT_EQ(s.pageStack()->built(),
              (std::vector<bool>{false, false, false, true, false, false, false, false, false}));
}

// From page 2 the request carries no list. The first check proves that the factory ran, which
// gives the missing value in the second its meaning.
TEST_F(MainShellTest, MiniModeFromLibraryHandsNoList)
{
    MainShell& s = shell();
    s.selectPage(2);
    runTask(s.enterMiniMode());
    EXPECT_TRUE(m_pages.playlistGiven);
    EXPECT_FALSE(m_pages.lastPlaylist.has_value());
}

TEST_F(MainShellTest, AFailingWindowCallEndsTheRestOfTheSequence)
{
    MainShell& s = shell();
    s.selectPage(2);
    // The third call, setMaximumSize, is logged but returns false, so setSize, setMaximizable and
    // setPosition must not follow. The shell is in mini mode all the same: a refused window call
    // does not undo the switch.
    m_window->failAt = 3;
    runTask(s.enterMiniMode());
    EXPECT_TRUE(s.state().isMiniMode());
    EXPECT_EQ(m_window->calls, (QStringList{"setResizable 1", "setMinimumSize 340x480", "setMaximumSize 340x2000"}));
}

// Turning the compact sidebar on and off: the page's left edge follows the sidebar's right edge at once, and a
// click on a sidebar item (on its label when wide) reaches the sidebar, not a page lying over it.
TEST_F(MainShellTest, ThePageFollowsTheSidebarWidthAndItemsTakeTheirClicks)
{
    MainShell& s = shell();
    struct Step {
        bool compact;
        int width;
        int clickX; // in the item area: the label when wide, the glyph when compact
    };
    // The sidebar starts wide, so each of the three steps is a real change, and compact is entered
    // a second time after having been left.
    for (const Step& step : {Step{true, 72, 36}, Step{false, 250, 90}, Step{true, 72, 36}}) {
        SCOPED_TRACE(step.width);
        services::SettingsController::instance().setCompactSidebar(step.compact);
        // Lets pending layout work run before positions are compared.
        QCoreApplication::processEvents();
        EXPECT_EQ(s.sidebar()->width(), step.width);
        const int pageLeft = s.pageStack()->mapTo(&s, QPoint(0, 0)).x();
        EXPECT_EQ(pageLeft, s.sidebar()->mapTo(&s, QPoint(s.sidebar()->width(), 0)).x());
        // The pages take the rest of the 1280 pixels: 1208 beside the compact sidebar, 1030 beside
        // the wide one.
        EXPECT_EQ(s.pageStack()->width(), s.width() - step.width);
        frame::SidebarItemArea* area = s.sidebar()->itemArea();
        // Back to page 0 first, so that index 1 below can only come from this step's click. Its y
        // of 75 is the middle of the second row.
        s.selectPage(0);
        test_support::clickInWindow(m_root.get(), area->mapTo(m_root.get(), QPoint(step.clickX, 50 + 25)));
        EXPECT_EQ(s.state().pageIndex(), 1);
        // Each switch saves the settings: one save at a time, so none is left running when the test ends.
        QCoreApplication::processEvents();
        runUntilDone(kit::SerialFileWriter::instance().waitIdle());
    }
}

// The labels fade over 200 ms, linearly, while the width moves over 300 ms on the standard curve: half way through
// the fade a grey label is drawn at half its strength over the frame.
TEST_F(MainShellTest, CompactingFadesTheLabelsOver200Milliseconds)
{
    MainShell& s = shell();
    frame::SidebarItemArea* area = s.sidebar()->itemArea();
    // Samples the rows from y = 60 to 89 and returns the highest red value. Red alone is enough
    // for grey text, and the brightest pixel stands for the text's strength over the darker frame.
    const auto brightestLabelPixel = [&] {
        const QImage shot = test_support::grabImage(m_root.get());
        int brightest = 0;
        // The Explore row (not selected, #737373 text), right of the glyph.
        for (int y = 50 + 10; y < 50 + 40; ++y) {
            for (int x = 50; x < 200; ++x) {
                brightest = std::max(brightest, qRed(shot.pixel(area->mapTo(m_root.get(), QPoint(x, y)))));
            }
        }
        return brightest;
    };
    const int frame = kit::theme().color(kit::ColorToken::Frame).red();
    // Measured while the label is fully shown, before animations are turned on, as the reference
    // for the half-way value.
    const int full = brightestLabelPixel();
    kit::setAnimationDurationFactor(1.0);
    services::SettingsController::instance().setCompactSidebar(true);
    advance(std::chrono::milliseconds(100));
    // Half way means half the distance from frame to text: with a frame of 25 and a text of 115,
    // for example, 25 + 90 * 0.5 = 70.
    EXPECT_NEAR(brightestLabelPixel(), frame + (full - frame) * 0.5, 6);
    EXPECT_NEAR(s.sidebar()->labelOpacity(), 0.5, 0.02);
    advance(std::chrono::milliseconds(100));
    EXPECT_DOUBLE_EQ(s.sidebar()->labelOpacity(), 0.0);
    // After 200 ms the fade is over but the 300 ms width change is not, which shows that the two
    // run on separate durations.
    EXPECT_LT(s.sidebar()->compactness(), 1.0);
    advance(std::chrono::milliseconds(100));
    EXPECT_DOUBLE_EQ(s.sidebar()->compactness(), 1.0);
    // Back to 0 for the tests that expect changes to take effect at once. The checks above are
    // EXPECTs, so this line is reached even when one fails.
    kit::setAnimationDurationFactor(0.0);
}

// The items of a window too low for them scroll; wheeling on at either end pulls them past that end, and they spring
// back to it. Items that fit never move.
TEST_F(MainShellTest, SidebarItemsBounceAtTheEndsOfTheirScroll)
{
    using namespace std::chrono_literals;
    MainShell& s = shell();
    kit::SmoothScrollArea* scroller = s.sidebar()->itemScroller();
    // The top of the items in viewport coordinates: 0 when unscrolled, negative once they have
    // moved up.
    const auto itemsTop = [&] { return s.sidebar()->itemArea()->mapTo(scroller->viewport(), QPoint(0, 0)).y(); };
    // Sends a wheel event to the middle of the viewport. Qt counts 120 units to a notch, and
    // positive values turn the wheel up, towards the start of the list.
    const auto wheel = [&](int notches) {
        const QPointF at(scroller->viewport()->width() / 2.0, scroller->viewport()->height() / 2.0);
        QWheelEvent event(at, scroller->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(scroller->viewport(), &event);
    };
    struct Case {
        const char* name;
        int windowHeight; // 500: 340 px for the 400 px of eight items
        bool atBottom;
        int notches; // negative: down
        // The expected sign of overshoot(): 1 past the bottom, -1 past the top, 0 for no movement.
        int pullSign;
    };
    for (const Case& c :
         {Case{"down at the bottom", 500, true, -3, 1}, Case{"up at the top", 500, false, 2, -1},
          Case{"items that fit", 800, false, 2, 0}, Case{"down in items that fit", 800, false, -2, 0}}) {
        SCOPED_TRACE(c.name);
        s.resize(1280, c.windowHeight);
        QCoreApplication::processEvents();
        // Checks the premise of the case: there is something to scroll exactly when a pull is
        // expected.
        ASSERT_EQ(scroller->maxOffset() > 0, c.pullSign != 0);
        const int end = c.atBottom ? scroller->maxOffset() : 0;
        // Placed at the end before animations are turned on, so the wheel starts from the end
        // itself and its whole turn goes into the pull.
        scroller->scrollTo(end);
        kit::setAnimationDurationFactor(1.0);
        wheel(c.notches);
        advance(150ms);
        const int pull = scroller->overshoot();
        // The difference of the two comparisons is the sign of `pull`: 1, 0 or -1.
        EXPECT_EQ((pull > 0) - (pull < 0), c.pullSign) << pull;
        if (c.pullSign != 0) {
            EXPECT_GE(std::abs(pull), 40);
            // The pull is limited to a quarter of the viewport, which is 85 pixels for a height of
            // 340.
            EXPECT_LE(std::abs(pull), scroller->viewport()->height() / 4);
        }
        // With 400 pixels of items in 340 the bottom end is 60, so a pull of 50 there would put
        // the items at -60 - 50 = -110. Items that fit stay at 0.
        EXPECT_EQ(itemsTop(), -end - pull) << "the items are drawn where the pull puts them";
        // 550 ms after the wheel the pull must be gone and the offset must be the end it started
        // from.
        advance(400ms);
        EXPECT_EQ(scroller->overshoot(), 0);
        EXPECT_EQ(scroller->offset(), end);
        EXPECT_EQ(itemsTop(), -end);
        kit::setAnimationDurationFactor(0.0);
    }
}

// The box of what is drawn in `region` of `shot`: pixels that differ from the region's corner.
QRect inkBox(const QImage& shot, const QRect& region)
{
    // The region's top left pixel must be background, or the box would enclose the background
    // instead of the drawing.
    const QColor ground = shot.pixelColor(region.topLeft());
    // Starts as a null rectangle, which leaves the first union equal to the first differing pixel.
    // If nothing differs the result stays empty, and callers test for that.
    QRect box;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // The three channel differences are added up: 13 in each makes 39 and still counts as
            // background, 14 in each makes 42 and counts as drawn.
            if (std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) +
                    std::abs(c.blue() - ground.blue()) >
                40) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

// The UI scale scales text only: sidebar glyphs, caption buttons, switches and the slider's knob are drawn at the
// same size at 50, 100 and 150 %, and every sidebar label stays inside the sidebar (a long one wraps).
TEST_F(MainShellTest, OnlyTextFollowsTheUiScale)
{
    // Page 6 has to be the real settings page, so the factory is swapped before the shell takes
    // the pages, and the shell is built here instead of by shell().
    ShellPages pages = m_pages.make();
    pages.pages[6] = [] { return new frame::SettingsPage(); };
    m_shell = std::make_unique<MainShell>(std::move(pages), m_root.get());
    m_shell->setGeometry(0, 0, 1280, 800);
    showRoot();
    MainShell& s = *m_shell;
    // Pages are built on their first visit, so the lookups of the slider and switches below need
    // this one selected first.
    s.selectPage(6);
    QCoreApplication::processEvents();

    // What to measure, in window coordinates (the page's tiles move when their texts grow).
    frame::SidebarItemArea* area = s.sidebar()->itemArea();
    auto* slider = s.pageStack()->findChild<frame::SettingsSliderTile*>()->slider();
    // Called anew for each scale because the tiles move. The parts come in the same order each
    // time, which lets sizes be compared by index.
    const auto measured = [&] {
        std::vector<std::pair<std::string, QRect>> parts;
        for (int row : {0, 1, 2, 3}) {
            // A 26 pixel square around the glyph, centred in its 50 pixel row: 12 + 13 = 25. For
            // row 2 it starts at y = 112.
            parts.emplace_back("sidebar glyph " + std::to_string(row),
                               QRect(area->mapTo(m_root.get(), QPoint(28, row * 50 + 12)), QSize(26, 26)));
        }
        for (auto* button : s.findChildren<frame::CaptionButton*>()) {
            parts.emplace_back("caption " + button->objectName().toStdString(),
                               QRect(button->mapTo(m_root.get(), QPoint(0, 0)), button->size()));
        }
        // The interface section's switches (the page scrolls the last tile out of the window at 150 %).
        auto* launch = s.pageStack()->findChild<frame::SettingsPage*>()->launchTile();
        for (auto* toggle : s.pageStack()->findChildren<kit::ToggleSwitch*>()) {
            if (!launch->isAncestorOf(toggle)) {
                parts.emplace_back("switch", QRect(toggle->mapTo(m_root.get(), QPoint(0, 0)), toggle->size()));
            }
        }
        parts.emplace_back("slider knob",
                           QRect(slider->mapTo(m_root.get(), QPoint(0, 0)), QSize(40, slider->height())));
        return parts;
    };

    std::vector<QSize> atFull;
    // Scale 1.0 must come first: it fills `atFull`, which the other two scales index into.
    for (const double scale : {1.0, 0.5, 1.5}) {
        SCOPED_TRACE(scale);
        kit::theme().setTextScale(scale);
        // The knob sits at the same place for every scale.
        slider->setValue(0.5);
        // The layouts settle before the image is taken, so that the rectangles measured afterwards
        // match what was drawn.
        settleLayouts(m_root.get());
        const QImage shot = test_support::saveWidgetShot(
            m_root.get(), QStringLiteral("shell_scale_%1").arg(static_cast<int>(scale * 100)));
        const auto parts = measured();
        for (std::size_t i = 0; i < parts.size(); ++i) {
            SCOPED_TRACE(parts[i].first);
            const QSize size = inkBox(shot, parts[i].second).size();
            // Guards against a region that missed its part: two empty boxes would otherwise
            // compare as equal.
            EXPECT_FALSE(size.isEmpty());
            if (scale == 1.0) {
                atFull.push_back(size);
            } else {
                EXPECT_EQ(size, atFull[i]);
            }
        }
        // Nothing of a label reaches the sidebar's right edge.
        const int edge = area->mapTo(m_root.get(), QPoint(area->width() - 3, 0)).x();
        const int top = area->mapTo(m_root.get(), QPoint(0, 0)).y();
        EXPECT_TRUE(inkBox(shot, QRect(edge, top, 2, area->height())).isEmpty());
    }
    // The theme is shared, so the scale goes back to 1.0 for later tests.
    kit::theme().setTextScale(1.0);
}

} // namespace
} // namespace app::testing
