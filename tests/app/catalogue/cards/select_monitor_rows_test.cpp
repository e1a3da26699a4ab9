#include "cards_test_support.h"

#include "kit/theme.h"
#include "workspace/select_monitor_dialog.h"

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

} // namespace
} // namespace app::testing
