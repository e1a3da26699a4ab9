/*
 * Checks how the main shell enters and leaves the mini window, and which list it hands over. Each
 * test builds a shell with blank pages, selects a page, and clicks the shell's mini mode button.
 * The switch finishes asynchronously, so tests wait on the shell's state or the fake window's
 * calls before using the mini window. The page selected at the click decides the list.
 */
#include "mini_test_support.h"

#include "mini/mini_mode_button.h"
#include "mini/mini_options_menu.h"
#include "mini/mini_title_bar.h"
#include "mini/mini_hover_controls.h"
#include "shell/main_shell.h"
#include "kit/widgets/toggle_switch.h"

#include <QEnterEvent>
#include <QLabel>

namespace app::testing {
namespace {

using catalogue::MiniMode;

class MiniShellTest : public MiniTest {
protected:
    void TearDown() override
    {
        // The shell is both a child of m_root and owned by this pointer. It has to go while the
        // root still exists, or Qt would delete it with its parent and the pointer would delete it
        // again.
        m_shell.reset();
        MiniTest::TearDown();
    }

    // The module's shell with its mini window and button, and plain pages.
    frame::MainShell& shell()
    {
        frame::ShellPages pages = frame::defaultShellPages();
        for (auto& page : pages.pages) {
            page = [] { return new QWidget(); };
        }
        // Replaces the 340 x 540 mini size set by MiniTest, and must come before the shell takes
        // its geometry from the root.
        m_root->resize(1280, 800);
        m_shell = std::make_unique<frame::MainShell>(std::move(pages), m_root.get());
        m_shell->setGeometry(m_root->rect());
        m_shell->show();
        showRoot();
        return *m_shell;
    }

    std::unique_ptr<frame::MainShell> m_shell;
};

TEST_F(MiniShellTest, TheButtonEntersTheMiniWindowWhoseOnTopStateIsClearedOnLeaving)
{
    const auto items = install(2);
    frame::MainShell& s = shell();
    s.selectPage(2);
    QCoreApplication::processEvents();
    auto* button = qobject_cast<catalogue::MiniModeButton*>(s.miniModeButton());
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    // A 48 x 48 button kept 32 from the right and bottom edges: x is 1280 - 32 - 48 = 1200, y is
    // 800 - 32 - 48 = 720.
    EXPECT_EQ(button->geometry(), QRect(1280 - 32 - 48, 800 - 32 - 48, 48, 48));

    // Hovered: the tooltip 32 above it, in every language the same.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(button, &enter);
    ASSERT_NE(button->tooltip(), nullptr);
    EXPECT_EQ(static_cast<QLabel*>(button->tooltip())->text(), "Mini mode");
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1. With the button's
    // top at 720 the tooltip's bottom() must be 687.
    EXPECT_EQ(button->geometry().top() - button->tooltip()->geometry().bottom() - 1, 32);

    click(button);
    ASSERT_TRUE(pumpUntil([&] { return window->calls.contains("setSize 340 540"); }));
    ASSERT_TRUE(s.state().isMiniMode());
    auto* mini = qobject_cast<MiniMode*>(s.miniModeView());
    ASSERT_NE(mini, nullptr);
    EXPECT_EQ(mini->items().size(), 2u); // from the Library page: the whole library
    EXPECT_EQ(s.miniModeButton(), nullptr);

    mini->menuOpen().set(true);
    click(mini->optionsMenu()->alwaysOnTopSwitch());
    EXPECT_TRUE(window->alwaysOnTop);

    click(mini->titleBar()->expandButton());
    ASSERT_TRUE(pumpUntil([&] { return !s.state().isMiniMode(); }));
    EXPECT_FALSE(window->alwaysOnTop);
    EXPECT_TRUE(window->calls.contains("setAlwaysOnTop false"));
    EXPECT_EQ(s.miniModeView(), nullptr);

    // Entered again: the options start off.
    s.selectPage(2);
    // The button is fetched again because the one clicked earlier was dropped when the mini window
    // opened.
    click(s.miniModeButton());
    ASSERT_TRUE(pumpUntil([&] { return s.state().isMiniMode() && s.miniModeView(); }));
    mini = qobject_cast<MiniMode*>(s.miniModeView());
    ASSERT_NE(mini, nullptr);
    EXPECT_FALSE(mini->alwaysOnTop().value());
    EXPECT_FALSE(mini->autoplay().value());
}

TEST_F(MiniShellTest, FromTheFavoritesPageTheInstalledFavoritesAreTheList)
{
    const auto items = install(1);
    frame::MainShell& s = shell();
    s.selectPage(3);
    QCoreApplication::processEvents();
    click(s.miniModeButton());
    ASSERT_TRUE(pumpUntil([&] { return s.state().isMiniMode() && s.miniModeView(); }));
    // No favourites shown: a list, and nothing in it.
    ASSERT_TRUE(s.state().miniPlaylist.has_value());
    auto* mini = qobject_cast<MiniMode*>(s.miniModeView());
    ASSERT_NE(mini, nullptr);
    // One wallpaper is installed but is no favourite. An empty playlist has to stay distinct from
    // no playlist, which would show the whole library instead of the empty state.
    EXPECT_NE(mini->emptyState(), nullptr);
}

} // namespace
} // namespace app::testing
