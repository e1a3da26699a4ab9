#include "cards_test_support.h"

#include "catalogue/cards/wallpaper_details_dialog.h"
#include "services/library/installed_controller.h"
#include "services/accounts/user_storage.h"
#include "support/user_input.h"
#include "workspace/dialogs/select_monitor_dialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>

namespace app::testing {
namespace {

using catalogue::WallpaperDetailsDialog;
using State = WallpaperDetailsDialog::ButtonState;

class DetailsDialogTest : public CardsTest {
protected:
    void SetUp() override
    {
        CardsTest::SetUp();
        signIn(kUserEmail);
        runTask(services::UserStorage::instance().init(QStringLiteral("user-1")));
        showRoot();
    }

    QPointer<WallpaperDetailsDialog> open(const services::WallpaperModel& wallpaper)
    {
        catalogue::openWallpaperDetails(m_root.get(), wallpaper);
        QCoreApplication::processEvents();
        EXPECT_TRUE(overlay());
        EXPECT_EQ(overlay()->dialogs().size(), 1);
        return qobject_cast<WallpaperDetailsDialog*>(overlay()->dialogs().front());
    }

    void expectButtons(WallpaperDetailsDialog& dialog, const char* library, bool libraryEnabled, const char* apply,
                       bool applyEnabled)
    {
        EXPECT_EQ(dialog.libraryButtonText(), QString::fromUtf8(library));
        EXPECT_EQ(dialog.libraryButtonEnabled(), libraryEnabled);
        EXPECT_EQ(dialog.applyButtonText(), QString::fromUtf8(apply));
        EXPECT_EQ(dialog.applyButtonEnabled(), applyEnabled);
    }
};

TEST_F(DetailsDialogTest, TagChipsFallBackToTheCategoryThenADash)
{
    auto w = wallpaper("w");
    EXPECT_EQ(WallpaperDetailsDialog::tagChips(w), QStringList{QStringLiteral("—")});
    w.category = services::TagModel{QStringLiteral("c"), QStringLiteral("Nature")};
    EXPECT_EQ(WallpaperDetailsDialog::tagChips(w), QStringList{QStringLiteral("Nature")});
    w.tags = {{QStringLiteral("a"), QStringLiteral("Sea")}, {QStringLiteral("b"), QStringLiteral("Sky")}};
    EXPECT_EQ(WallpaperDetailsDialog::tagChips(w), (QStringList{QStringLiteral("Sea"), QStringLiteral("Sky")}));
}

TEST_F(DetailsDialogTest, SlowDownloadThenRemoveInThreeLanguages)
{
    const auto w = seededWallpaper();
    auto dialog = open(w);
    ASSERT_TRUE(dialog);
    test_support::saveWidgetShot(dialog, QStringLiteral("catalogue_details_not_installed_en"));
    expectButtons(*dialog, "Add to Library", true, "Download before applying", false);

    // The media answer is held back: the dialog shows the running download.
    addFault({{"method", "GET"}, {"path", "/media/*"}, {"delay_ms", 400}, {"times", 1}});
    QTest::mouseClick(dialog->libraryButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->buttonState(), State::Installing);
    expectButtons(*dialog, "Downloading...", false, "Download before applying", false);
    test_support::saveWidgetShot(dialog, QStringLiteral("catalogue_details_downloading_en"));
    ASSERT_TRUE(pumpUntil([&] { return dialog->buttonState() != State::Installing; }));
    EXPECT_EQ(dialog->buttonState(), State::Installed);
    expectButtons(*dialog, "Remove from Library", true, "Set as Wallpaper", true);
    test_support::saveWidgetShot(dialog, QStringLiteral("catalogue_details_installed_en"));

    struct Texts {
        const char* code;
        const char* remove;
        const char* apply;
    } languages[] = {{"pt", "Remover", "Definir como Fundo"},
                     {"es", "Eliminar de la Biblioteca", "Establecer como Fondo de Pantalla"}};
    for (const auto& l : languages) {
        SCOPED_TRACE(l.code);
        services::SettingsController::instance().setLanguage(QString::fromLatin1(l.code));
        QCoreApplication::processEvents();
        expectButtons(*dialog, l.remove, true, l.apply, true);
        test_support::saveWidgetShot(dialog, QStringLiteral("catalogue_details_installed_") + QLatin1String(l.code));
    }
    services::SettingsController::instance().setLanguage(QStringLiteral("en"));

    QTest::mouseClick(dialog->libraryButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return dialog->buttonState() == State::NotInstalled; }));
    expectButtons(*dialog, "Add to Library", true, "Download before applying", false);
    EXPECT_FALSE(services::InstalledController::instance().isInstalled(w));
}

TEST_F(DetailsDialogTest, FailingDownloadPutsTheAddButtonBack)
{
    const auto w = seededWallpaper();
    auto dialog = open(w);
    ASSERT_TRUE(dialog);
    addFault({{"method", "GET"}, {"path", "/wallpapers/*"}, {"status", 500}});
    QTest::mouseClick(dialog->libraryButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return dialog->buttonState() != State::Installing; }));
    expectButtons(*dialog, "Add to Library", true, "Download before applying", false);
    EXPECT_TRUE(services::InstalledController::instance().errorMessage().value().has_value());
    EXPECT_EQ(overlay()->snackBars().current(), nullptr);
}

TEST_F(DetailsDialogTest, ClosedWhileDownloadingTheDownloadStillEnds)
{
    const auto w = seededWallpaper();
    auto dialog = open(w);
    ASSERT_TRUE(dialog);
    addFault({{"method", "GET"}, {"path", "/media/*"}, {"delay_ms", 300}, {"times", 1}});
    QTest::mouseClick(dialog->libraryButton(), Qt::LeftButton);
    ASSERT_EQ(dialog->buttonState(), State::Installing);
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return dialog.isNull(); }));
    ASSERT_TRUE(pumpUntil([&] { return services::InstalledController::instance().isInstalled(w); }));
    EXPECT_TRUE(overlay()->dialogs().isEmpty());
}

TEST_F(DetailsDialogTest, SetAsWallpaperOpensThePickerAboveTheDialog)
{
    setMonitors(2);
    const auto w = seededWallpaper();
    runTask(services::InstalledController::instance().install(w));
    ASSERT_TRUE(services::InstalledController::instance().isInstalled(w));
    auto dialog = open(w);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->buttonState(), State::Installed);
    QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return overlay()->dialogs().size() == 2; }));
    auto* picker = qobject_cast<workspace::SelectMonitorDialog*>(overlay()->dialogs().back());
    ASSERT_TRUE(picker);
    // Through the window, as a real click: the focus goes where a click puts it.
    test_support::clickAtCentre(picker->allMonitorsLink());
    ASSERT_TRUE(pumpUntil([&] {
        return std::any_of(host->calls.begin(), host->calls.end(),
                           [](const std::string& c) { return c.rfind("setWallpaper ", 0) == 0; });
    }));
    EXPECT_TRUE(dialog); // the details stay open
    // The keyboard is the details' again: Esc, sent to the window as a key press is, closes them.
    ASSERT_TRUE(pumpUntil([&] { return overlay()->dialogs().size() == 1; }));
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus == dialog || dialog->isAncestorOf(focus))
        << "focus on " << (focus ? focus->metaObject()->className() : "nothing");
    QTest::keyClick(m_root->windowHandle(), Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return dialog.isNull(); }));
}

TEST_F(DetailsDialogTest, LongTitleAndVideoChips)
{
    auto w = seededWallpaper();
    w.title = QString(500, QLatin1Char('W'));
    w.type = services::WallpaperTypeEnum::video;
    w.tags.clear();
    w.category.reset();
    auto dialog = open(w);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->size(), QSize(848, 548));
    const QImage shot = test_support::saveWidgetShot(dialog, QStringLiteral("catalogue_details_long_title"));
    EXPECT_FALSE(shot.isNull());
    // The close button stays inside the box whatever the title.
    EXPECT_LT(dialog->closeButton()->mapTo(dialog, QPoint(dialog->closeButton()->width(), 0)).x(), 848 - 24);
}

// The title starts at the top of the right column (box edge + 40) and shows at most two whole lines, the second cut
// with an ellipsis when the title needs more: never a block of lines centred on the row and cut at its top.
TEST_F(DetailsDialogTest, TheTitleShowsAtMostTwoWholeLinesFromTheTop)
{
    const QString sentence = QStringLiteral("Northern Lights over the Frozen Lagoon at the End of a Long Winter Night");
    struct Case {
        QString title;
        int lines;
        bool cut;
    };
    for (const Case& c : {Case{QStringLiteral("Misty Animals 5"), 1, false}, Case{sentence, 2, true},
                          Case{QString(500, QLatin1Char('W')), 2, true}}) {
        SCOPED_TRACE(c.title.left(40).toStdString());
        auto w = seededWallpaper();
        w.title = c.title;
        auto dialog = open(w);
        ASSERT_TRUE(dialog);
        auto* title = dialog->findChild<QLabel*>(QStringLiteral("DetailsTitle"));
        ASSERT_NE(title, nullptr);
        const QStringList lines = title->text().split(QLatin1Char('\n'));
        EXPECT_EQ(lines.size(), c.lines) << title->text().toStdString();
        EXPECT_EQ(lines.last().endsWith(QStringLiteral("…")), c.cut);
        EXPECT_TRUE(c.title.startsWith(lines.first())) << lines.first().toStdString();
        const QFontMetrics metrics(title->font());
        for (const QString& line : lines) {
            EXPECT_LE(metrics.horizontalAdvance(line), title->width()) << line.toStdString();
        }
        const QRect needed =
            metrics.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, title->text());
        EXPECT_GE(title->height(), needed.height()) << "no line is cut";
        EXPECT_EQ(title->mapTo(dialog, QPoint(0, 0)).y(), 24 + 40);
        EXPECT_TRUE(title->alignment() & Qt::AlignTop);
        const auto* chips = dialog->findChild<QWidget*>(QStringLiteral("DetailsTypeChips"));
        ASSERT_NE(chips, nullptr);
        EXPECT_LT(title->mapTo(dialog, QPoint(0, title->height())).y(), chips->mapTo(dialog, QPoint(0, 0)).y());
        dialog->dismiss();
        ASSERT_TRUE(pumpUntil([&] { return dialog.isNull(); }));
    }
}

} // namespace
} // namespace app::testing
