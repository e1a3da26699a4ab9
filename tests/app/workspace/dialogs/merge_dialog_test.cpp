/*
 * Drives the merge dialog with clicks at places on screen and checks the selection, the warning,
 * the resulting group and the colour fades. Both tests show the home page and start its merge
 * coroutine through the fixture, which stores the running task and hands back the dialog found in
 * the window's overlay. The end of that coroutine reaches the test through a shared flag, which
 * must be awaited before the merged group is read. The fade test moves the fake clock by hand and
 * compares pixels taken from grabs of the whole window.
 */
#include "home_test_support.h"

#include "kit/widgets/overlay_host.h"
#include "kit/style/theme.h"
#include "services/settings/settings_controller.h"
#include "support/user_input.h"
#include "support/widget_shots.h"
#include "workspace/dialogs/merge_displays_dialog.h"

#include <QAbstractButton>
#include <QPushButton>

namespace app::testing {
namespace {

using workspace::MergeDisplaysDialog;

class MergeDialogTest : public HomePageTest {
protected:
    // Opens the dialog from the home page the way its merge button does; `merged` turns true when that ends.
    MergeDisplaysDialog* open(workspace::HomePage* page, std::shared_ptr<bool> merged)
    {
        // The lambda captures nothing, so the coroutine frame owns the page pointer and the flag
        // as parameters. The lambda itself is gone once open returns, while the coroutine is still
        // waiting for the dialog's answer.
        auto run = [](workspace::HomePage* target, std::shared_ptr<bool> done) -> QCoro::Task<> {
            co_await target->mergeDisplays();
            *done = true;
        };
        // Stored in the fixture because the merge is still running when open returns, and one test
        // opens the dialog several times.
        m_merging.push_back(run(page, std::move(merged)));
        kit::OverlayHost* overlay = nullptr;
        // The overlay is looked up again on each pass, since it may not exist until the first
        // dialog is shown.
        pumpUntil([&] {
            overlay = kit::OverlayHost::find(m_window.get());
            return overlay && !overlay->dialogs().empty();
        });
        // The cast gives null for a dialog of another type, so callers assert on the result before
        // using it.
        return overlay ? qobject_cast<MergeDisplaysDialog*>(overlay->dialogs().front()) : nullptr;
    }

    // Moves the fake clock and the animations that read it, without running the page's settle waits.
    void step(std::chrono::milliseconds by)
    {
        // The clock has to move first, so that the tick sees the new time; the events handled last
        // deliver the repaints.
        m_clock->advance(by);
        kit::tickAnimations();
        QCoreApplication::processEvents();
    }

    QColor pixelOf(QWidget* widget, QPoint inside)
    {
        // The whole window is grabbed, so the colour is the one seen on screen with everything
        // behind and above the widget blended in. The mapped point is used as an image pixel
        // directly, which needs a grab at one pixel per window unit.
        const QImage shot = test_support::grabImage(m_window.get());
        return shot.pixelColor(widget->mapTo(m_window.get(), inside));
    }

    std::vector<QCoro::Task<>> m_merging;
};

// Allows 3 steps per channel for blending and rounding: 100 and 103 are near, 100 and 104 are not.
// Alpha is not compared.
bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
        std::abs(a.blue() - b.blue()) <= 3;
}

::testing::AssertionResult between(const QColor& value, const QColor& from, const QColor& to)
{
    // Only checks that the value has left both ends. A fade that never started stays near `from`
    // and one that jumped sits near `to`, so both fail here.
    if (near(value, from) || near(value, to)) {
        return ::testing::AssertionFailure() << value.name().toStdString() << " is at an end ("
                                             << from.name().toStdString() << ", " << to.name().toStdString() << ")";
    }
    return ::testing::AssertionSuccess();
}

// Clicks at the rows' places on screen, as a user merges: the rows stay where they are with their height, the
// second click selects a second monitor, and a click on "Merge" merges the two.
TEST_F(MergeDialogTest, TwoClicksOnRowsThenMergeMerges)
{
    setMonitorCount(3);
    workspace::HomePage* page = showPage();
    // The labels change with the language and so can the layout, hence the size and click checks
    // run again for each.
    for (const char* language : {"en", "pt", "es"}) {
        SCOPED_TRACE(language);
        services::SettingsController::instance().setLanguage(QString::fromLatin1(language));
        auto merged = std::make_shared<bool>(false);
        MergeDisplaysDialog* dialog = open(page, merged);
        ASSERT_NE(dialog, nullptr);
        const QList<QWidget*> rows = dialog->rows();
        ASSERT_EQ(rows.size(), 3);
        std::vector<int> heights;
        for (QWidget* row : rows) {
            EXPECT_TRUE(test_support::onTopAtItsCentre(row));
            EXPECT_GE(row->height(), 40);
            heights.push_back(row->height());
        }
        EXPECT_TRUE(dialog->warningShown());
        test_support::saveWidgetShot(m_window.get(), QStringLiteral("merge_dialog_none_%1").arg(language));

        test_support::clickAtCentre(rows[2]);
        ASSERT_FALSE(dialog->isFinished());
        // The selection holds zero-based monitor indices in click order, so clicking row 2 and
        // later row 0 gives {2, 0}, not a sorted list.
        EXPECT_EQ(dialog->selected(), (std::vector<int>{2}));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(rows[i]->height(), heights[static_cast<std::size_t>(i)]) << i;
            EXPECT_TRUE(test_support::onTopAtItsCentre(rows[i])) << i;
        }
        EXPECT_TRUE(dialog->warningShown());

        // Where the row is now (the dialog is centred again when the warning goes).
        test_support::clickAtCentre(rows[0]);
        ASSERT_FALSE(dialog->isFinished());
        EXPECT_EQ(dialog->selected(), (std::vector<int>{2, 0}));
        EXPECT_FALSE(dialog->warningShown());
        EXPECT_TRUE(test_support::onTopAtItsCentre(dialog->mergeButton()));
        test_support::saveWidgetShot(m_window.get(), QStringLiteral("merge_dialog_two_%1").arg(language));

        test_support::clickAtCentre(dialog->mergeButton());
        // The group is read only after the merge coroutine has ended, not right after the click.
        // It keeps the click order.
        ASSERT_TRUE(pumpUntil([&] { return *merged; }));
        const auto& group = workspace::MonitorController::instance().mergedGroup();
        ASSERT_TRUE(group.has_value());
        EXPECT_EQ(group->monitorIndices, (std::vector<int>{2, 0}));
        // Undone at the end of the round so that the next language starts without a group.
        drive(page->unmergeDisplays());
    }
}

// A click fades the row and its check box over 180 ms, and the button over 200 ms, without moving the rows.
TEST_F(MergeDialogTest, RowsAndButtonFadeToTheirNewLook)
{
    setMonitorCount(2);
    workspace::HomePage* page = showPage();
    auto ended = std::make_shared<bool>(false);
    MergeDisplaysDialog* dialog = open(page, ended);
    ASSERT_NE(dialog, nullptr);
    // Switched on only once the dialog is open, so its opening is not part of what is measured.
    // The end of the test sets the factor to 0.0.
    kit::setAnimationDurationFactor(1.0);
    const QList<QWidget*> rows = dialog->rows();
    const QPoint rowInside(rows[0]->width() - 8, rows[0]->height() / 2);
    const QPoint checkInside(14 + 4, rows[0]->height() / 2 - 6);
    const QPoint buttonInside(8, dialog->mergeButton()->height() / 2);
    const QColor rowBefore = pixelOf(rows[0], rowInside);
    const QColor checkBefore = pixelOf(rows[0], checkInside);

    test_support::clickAtCentre(rows[0]);
    test_support::clickAtCentre(rows[1]);
    // Sampled after both clicks but before the clock moves, so the button's fade is still at its
    // start.
    const QColor buttonBefore = pixelOf(dialog->mergeButton(), buttonInside);
    // 90 ms is half of the 180 ms row fade and a little under half of the 200 ms button fade, so
    // neither can be at an end.
    step(std::chrono::milliseconds(90));
    const QColor rowHalf = pixelOf(rows[0], rowInside);
    const QColor checkHalf = pixelOf(rows[0], checkInside);
    const QColor buttonHalf = pixelOf(dialog->mergeButton(), buttonInside);
    // 90 + 120 = 210 ms, past both durations, so these samples show the final look.
    step(std::chrono::milliseconds(120));
    const QColor rowAfter = pixelOf(rows[0], rowInside);
    const QColor checkAfter = pixelOf(rows[0], checkInside);
    const QColor buttonAfter = pixelOf(dialog->mergeButton(), buttonInside);

    EXPECT_TRUE(between(rowHalf, rowBefore, rowAfter));
    EXPECT_TRUE(between(checkHalf, checkBefore, checkAfter));
    EXPECT_TRUE(between(buttonHalf, buttonBefore, buttonAfter));
    EXPECT_TRUE(near(checkAfter, kit::theme().accent())) << checkAfter.name().toStdString();
    EXPECT_TRUE(near(buttonAfter, kit::theme().accent())) << buttonAfter.name().toStdString();
    kit::setAnimationDurationFactor(0.0);
    // Dismissing ends the merge without a group; the wait lets the coroutine finish before the
    // fixture is torn down.
    dialog->dismiss();
    pumpUntil([&] { return *ended; });
}

} // namespace
} // namespace app::testing
