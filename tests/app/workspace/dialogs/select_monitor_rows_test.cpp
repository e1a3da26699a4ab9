#include "cards_test_support.h"

#include "kit/style/theme.h"
#include "workspace/dialogs/select_monitor_dialog.h"

namespace app::testing {
namespace {

// A row keeps room for the "PRIMARY" badge only when it carries it: the merged group's longer title is drawn
// whole when it fits.
TEST_F(CardsTest, MonitorRowTitleUsesTheRoomOfItsRow)
{
    showRoot();
    setMonitors(3);
    workspace::MonitorController::instance().setMergedGroup({2, 0});
    auto* dialog = new workspace::SelectMonitorDialog();
    auto showing = kit::OverlayHost::of(m_root.get()).showDialog(dialog);
    QCoreApplication::processEvents();
    ASSERT_FALSE(dialog->shownOptions().empty());
    const QString title = dialog->shownOptions().front().title;
    ASSERT_EQ(title, QStringLiteral("Monitores Unidos (1 e 3)"));
    ASSERT_FALSE(dialog->shownOptions().front().isPrimary);

    QWidget* row = dialog->optionRow(0);
    ASSERT_TRUE(row);
    const QImage shot = test_support::saveWidgetShot(row, QStringLiteral("workspace_select_monitor_group_row"));
    const double textLeft = 14 + 36 + 14; // the label square and its gap
    const double titleWidth = QFontMetricsF(kit::theme().font(14, 600)).horizontalAdvance(title);
    ASSERT_LT(textLeft + titleWidth, row->width() - 44.0) << "the title fits beside the arrow";
    // The closing parenthesis is inked where the whole title ends (a cut title ends well before).
    bool inked = false;
    for (int x = static_cast<int>(textLeft + titleWidth) - 6; x < static_cast<int>(textLeft + titleWidth); ++x) {
        for (int y = 13; y < 33; ++y) {
            inked = inked || qGray(shot.pixel(x, y)) > 150;
        }
    }
    EXPECT_TRUE(inked);

    dialog->dismiss();
    ASSERT_TRUE(pumpUntil([&] { return kit::OverlayHost::of(m_root.get()).dialogs().isEmpty(); }));
}

// The picker is 360 wide, or narrower inside a narrower window (the 340-wide mini window), its whole card inside
// the window; its options follow the monitors while it is open.
TEST_F(CardsTest, MonitorPickerFitsItsWindowAndFollowsTheMonitors)
{
    struct Case {
        QSize window;
        int width;
    };
    for (const Case c : {Case{{1280, 720}, 360}, Case{{340, 540}, 316}}) {
        SCOPED_TRACE(c.window.width());
        m_root->resize(c.window);
        showRoot();
        setMonitors(2);
        auto* dialog = new workspace::SelectMonitorDialog();
        auto showing = kit::OverlayHost::of(m_root.get()).showDialog(dialog);
        QCoreApplication::processEvents();
        const QRect card(dialog->mapTo(m_root.get(), QPoint(0, 0)), dialog->size());
        EXPECT_EQ(card.width(), c.width);
        EXPECT_TRUE(m_root->rect().contains(card));
        EXPECT_EQ(card.center().x(), m_root->rect().center().x());
        const QRect close(dialog->closeButton()->mapTo(m_root.get(), QPoint(0, 0)), dialog->closeButton()->size());
        EXPECT_TRUE(card.contains(close));
        ASSERT_EQ(dialog->shownOptions().size(), 2u);
        if (c.width < 360) {
            test_support::saveWidgetShot(m_root.get(), QStringLiteral("workspace_monitor_picker_mini"));
        }

        setMonitors(3);
        QCoreApplication::processEvents();
        ASSERT_EQ(dialog->shownOptions().size(), 3u);
        EXPECT_EQ(dialog->shownOptions()[2].title, QStringLiteral("Display 3"));
        ASSERT_NE(dialog->optionRow(2), nullptr);
        EXPECT_TRUE(dialog->optionRow(2)->isVisible());
        const QRect grown(dialog->mapTo(m_root.get(), QPoint(0, 0)), dialog->size());
        EXPECT_TRUE(m_root->rect().contains(grown));
        EXPECT_TRUE(grown.contains(
            QRect(dialog->optionRow(2)->mapTo(m_root.get(), QPoint(0, 0)), dialog->optionRow(2)->size())));
        dialog->dismiss();
        ASSERT_TRUE(pumpUntil([&] { return kit::OverlayHost::of(m_root.get()).dialogs().isEmpty(); }));
    }
}

} // namespace
} // namespace app::testing
