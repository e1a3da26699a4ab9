/*
 * Drives the settings page with mouse and drop-down input and checks that the shared settings
 * controller, the theme and the page's own widgets agree afterwards. Changes are also made
 * straight on the controller, to see that the page follows. The fixture binds the theme to the
 * settings and puts the language scope on the root widget before a test builds its page there.
 * Other tests measure the layout at chosen page widths and text scales, and a fake launch port
 * stands in for a host that refuses.
 */
#include "frame_test_support.h"

#include "ui/language_scope.h"
#include "ui/page_header.h"
#include "frame/settings/settings_page.h"
#include "frame/settings/settings_tiles.h"
#include "ui/theme_binding.h"
#include "kit/widgets/overlay_host.h"
#include "kit/widgets/snack_bar.h"
#include "kit/widgets/text_label.h"
#include "kit/style/theme.h"
#include "kit/widgets/toggle_switch.h"
#include "services/settings/launch_at_startup_port.h"
#include "services/settings/settings_controller.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>

namespace app::testing {
namespace {

using frame::SettingsPage;
using services::SettingsController;

// Notes the request, waits 1 ms on the kit's clock and then fails. The wait leaves a moment in
// which the switch is on and no answer has come, which the launch test looks at before it moves
// the clock.
class FailingLaunchPort : public services::LaunchAtStartupPort {
public:
    QCoro::Task<> setLaunchOnStartup(bool enable) override
    {
        calls.push_back(enable);
        co_await kit::clock().delay(std::chrono::milliseconds(1));
        throw kit::Failure("Failed to modify startup registry key");
    }
    std::vector<bool> calls;
};

class SettingsPageTest : public FrameKitTest {
protected:
    void SetUp() override
    {
        FrameKitTest::SetUp();
        frame::bindThemeToSettings();
        frame::installLanguageScope(m_root.get());
    }

    // The writer is a singleton that outlives the fixture, so its queue is emptied before the base
    // class tears down what the tests used.
    void TearDown() override
    {
        // Writes that ended just now still resume their callers through the event loop.
        auto idle = kit::SerialFileWriter::instance().waitIdle();
        runUntilDone(std::move(idle));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        FrameKitTest::TearDown();
    }

    // The root widget owns the page, so a test that builds several deletes each one itself before
    // the next. The default width of 1000 is above the 680 px from which tiles stand two in a row.
    SettingsPage* makePage(int width = 1000)
    {
        auto* page = new SettingsPage(m_root.get());
        page->setGeometry(0, 0, width, 800);
        page->show();
        showRoot();
        return page;
    }

    static SettingsController& settings() { return SettingsController::instance(); }

    static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

    // Every text the page shows that the language decides.
    static QStringList texts(SettingsPage* page)
    {
        return {page->header()->titleLabel()->text(),       page->header()->subtitleLabel()->text(),
                page->languageSection()->label()->text(),   page->languagePrompt()->text(),
                page->interfaceSection()->label()->text(),  page->rememberTile()->titleLabel()->text(),
                page->scaleTile()->titleLabel()->text(),    page->compactTile()->titleLabel()->text(),
                page->autoPlayTile()->titleLabel()->text(), page->accentTile()->titleLabel()->text(),
                page->generalSection()->label()->text(),    page->launchTile()->titleLabel()->text(),
                page->languageBox()->currentText()};
    }
};

TEST_F(SettingsPageTest, TheDropDownChangesTheLanguageOfEveryTextInPlace)
{
    SettingsPage* page = makePage();
    EXPECT_EQ(
        texts(page),
        (QStringList{"Settings", "Manage your application performance and visual preferences.", "Language / Idioma",
                     "Select App Language", "Interface", "Remember Session", "UI Scale", "Compact Sidebar",
                     "Auto-play Preview", "Accent Color", "General", "Launch on Startup", "English"}));
    QComboBox* box = page->languageBox();
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ((QStringList{box->itemText(0), box->itemText(1), box->itemText(2)}),
              (QStringList{"English", "Português", "Español"}));
    // Kept from before the change, so that the comparison further down can tell a retranslated
    // tile from a rebuilt one.
    auto* tile = page->compactTile();

    box->setCurrentIndex(2);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the test
    // sends it by hand after moving the index.
    emit box->activated(2);
    EXPECT_EQ(settings().languageCode(), "es");
    EXPECT_EQ(texts(page),
              (QStringList{"Configuración", "Administre el rendimiento de su aplicación y preferencias visuales.",
                           "Idioma", "Seleccionar Idioma de la App", "Interfaz", "Recordar Sesión",
                           "Escala de la Interfaz", "Barra Lateral Compacta", "Previsualización automática",
                           "Color de Acento", "General", "Iniciar con el Sistema", "Español"}));
    EXPECT_EQ(page->compactTile(), tile); // the same widgets, new texts

    // Chosen elsewhere (the login page's selector): the drop-down follows.
    settings().setLanguage("pt");
    // Nothing touched the drop-down this time, so its last text, "Português", shows that the box
    // itself followed the controller.
    EXPECT_EQ(texts(page),
              (QStringList{"Configurações", "Gerencie o desempenho do aplicativo e preferências visuais.",
                           "Idioma / Language", "Selecionar Idioma do Aplicativo", "Interface", "Lembrar Sessão",
                           "Escala da Interface", "Barra Lateral Compacta", "Preview Automático", "Cor de Destaque",
                           "Geral", "Iniciar com o Sistema", "Português"}));
    EXPECT_EQ(page->launchTile()->descriptionLabel()->text(), "Iniciar automaticamente quando o computador ligar.");
}

TEST_F(SettingsPageTest, DraggingTheScaleRescalesTextWhileTheLabelFollows)
{
    SettingsPage* page = makePage();
    auto* slider = page->scaleTile()->slider();
    auto* label = page->scaleTile()->valueLabel();
    EXPECT_EQ(label->text(), "100%");
    // Both sizes are read at 100 %, as the base for the comparisons after the drag.
    const int titlePx = page->header()->titleLabel()->font().pixelSize();
    const int tilePx = page->compactTile()->titleLabel()->font().pixelSize();
    EXPECT_EQ(tilePx, 14);

    const int y = slider->height() / 2;
    // The press lands where the slider puts 1.0, its present value, so the drag starts without a
    // jump.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(qRound(slider->xForValue(1.0)), y));
    QStringList seen;
    // Adding 0.1 over and over can end a hair above 1.5, so the bound is 1.5001; with 1.5 the
    // fifth and last step could be lost.
    for (double v = 1.1; v <= 1.5001; v += 0.1) {
        QTest::mouseMove(slider, QPoint(qRound(slider->xForValue(v)), y));
        seen << label->text();
        // Checked at each move while the button is still down: the theme must follow during the
        // drag, not only on release.
        EXPECT_NEAR(kit::theme().textScale(), settings().uiScale(), 1e-9);
    }
    QTest::mouseMove(slider, QPoint(slider->width() + 50, y)); // past the end
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() + 50, y));
    EXPECT_EQ(label->text(), "150%");
    // Exact equality holds because a pointer beyond the end is held to the slider's limit, whereas
    // the steps above depend on whole pixels.
    EXPECT_EQ(settings().uiScale(), 1.5);
    for (const QString& text : seen) {
        EXPECT_TRUE(text.endsWith('%')) << text.toStdString();
    }
    // The first move aims at 1.1, but rounding to a pixel may miss it slightly, so the number
    // before the percent sign only has to be above 100.
    EXPECT_GT(seen.first().chopped(1).toInt(), 100);
    // Text only: the fonts grow by half, the tiles keep their height.
    EXPECT_EQ(page->compactTile()->titleLabel()->font().pixelSize(), 21);
    EXPECT_EQ(page->header()->titleLabel()->font().pixelSize(), std::lround(titlePx * 1.5));
    EXPECT_EQ(page->compactTile()->height(), frame::SettingsTileBox::kHeight);

    // The other end.
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(0, y));
    EXPECT_EQ(settings().uiScale(), 0.5);
    EXPECT_EQ(label->text(), "50%");
    EXPECT_EQ(page->compactTile()->titleLabel()->font().pixelSize(), 7);

    // A stored value outside the range shows at the end of the slider.
    settings().setUiScale(std::numeric_limits<double>::infinity());
    // Only the slider's value is held to the range here; the check says nothing about what the
    // controller keeps for infinity.
    EXPECT_LE(slider->value(), 1.5);
}

TEST_F(SettingsPageTest, TheScaleLabelCutsTowardZero)
{
    const std::vector<std::pair<double, QString>> rows = {{0.5, "50%"},  {1.0, "100%"}, {1.234, "123%"},
                                                          {0.57, "56%"}, {1.5, "150%"}, {0.999, "99%"}};
    for (const auto& [value, text] : rows) {
        SCOPED_TRACE(value);
        EXPECT_EQ(SettingsPage::scaleLabel(value), text);
    }
}

TEST_F(SettingsPageTest, SwitchesAndSwatchesChangeTheSettingsAtOnce)
{
    SettingsPage* page = makePage();
    struct Row {
        const char* name;
        frame::SettingsSwitchTile* tile;
        std::function<bool()> value;
    };
    const std::vector<Row> rows = {
        {"remember", page->rememberTile(), [] { return settings().rememberMe(); }},
        {"compact", page->compactTile(), [] { return settings().compactSidebar(); }},
        {"auto-play", page->autoPlayTile(), [] { return settings().autoPlayPreview(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The starting value is read, not assumed, so each row holds whatever the setting's
        // default is: one click must turn it into its opposite.
        const bool before = row.value();
        EXPECT_EQ(row.tile->toggle()->isChecked(), before);
        click(row.tile->toggle());
        EXPECT_EQ(row.value(), !before);
        EXPECT_EQ(row.tile->toggle()->isChecked(), !before);
    }
    // Changed elsewhere: the switch follows.
    settings().setCompactSidebar(false);
    EXPECT_FALSE(page->compactTile()->toggle()->isChecked());

    const auto& swatches = page->accentTile()->swatches();
    ASSERT_EQ(swatches.size(), 3u);
    EXPECT_EQ(swatches[0]->color(), QColor(0x42, 0x86, 0xF4));
    EXPECT_EQ(swatches[1]->color(), QColor(0xB3, 0x88, 0xFF));
    EXPECT_EQ(swatches[2]->color(), QColor(0x00, 0xE6, 0x76));
    EXPECT_TRUE(swatches[1]->isSelected());
    click(swatches[2]);
    EXPECT_EQ(settings().accentColor(), QColor(0x00, 0xE6, 0x76));
    EXPECT_EQ(kit::theme().accent(), QColor(0x00, 0xE6, 0x76));
    EXPECT_TRUE(swatches[2]->isSelected());
    EXPECT_FALSE(swatches[1]->isSelected());
    // The value label paints in the accent.
    EXPECT_EQ(page->scaleTile()->valueLabel()->palette().color(QPalette::WindowText), QColor(0x00, 0xE6, 0x76));

    // The colour already chosen: nothing changes, nothing is written.
    auto idle = kit::SerialFileWriter::instance().waitIdle();
    // Writes caused by the clicks above must be finished before the count is taken, or they would
    // be added to those of the next click.
    runUntilDone(std::move(idle));
    QSignalSpy changed(&settings(), &SettingsController::changed);
    const int writes = kit::SerialFileWriter::instance().completedWrites();
    click(swatches[2]);
    // Drained a second time, so that a write started by this click would be in the count when it
    // is compared.
    auto idleAgain = kit::SerialFileWriter::instance().waitIdle();
    runUntilDone(std::move(idleAgain));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(kit::SerialFileWriter::instance().completedWrites(), writes);

    // A stored accent with alpha matches no swatch and is still the theme's accent.
    settings().setAccentColor(QColor::fromRgba(0x80B388FF));
    // The value is alpha 0x80 with red B3, green 88 and blue FF, the same colour as the second
    // swatch apart from alpha. A comparison that left alpha out would select that swatch.
    for (auto* swatch : swatches) {
        EXPECT_FALSE(swatch->isSelected());
    }
    EXPECT_EQ(kit::theme().accent().rgba(), 0x80B388FFu);
    EXPECT_FALSE(test_support::saveWidgetShot(page, "settings_page_alpha_accent").isNull());
}

// The sides take 80 px and the gap between tiles 16. At 680 px that leaves 600, and (600 - 16) / 2
// = 292 for each of two tiles; at 679 px the single tile gets all 599.
TEST_F(SettingsPageTest, TilesShareARowFromSixHundredPixelsOn)
{
    struct Row {
        int pageWidth;
        int tileWidth;
        bool twoPerRow;
    };
    for (const Row& row : {Row{680, 292, true}, Row{679, 599, false}}) {
        SCOPED_TRACE(row.pageWidth);
        SettingsPage* page = makePage(row.pageWidth);
        // Lets pending layout requests run, since the positions read below are only right after
        // them.
        QCoreApplication::processEvents();
        EXPECT_EQ(page->rememberTile()->width(), row.tileWidth);
        EXPECT_EQ(page->accentTile()->width(), row.tileWidth);
        EXPECT_EQ(page->rememberTile()->height(), 104);
        const bool shareRow = page->rememberTile()->y() == page->scaleTile()->y();
        EXPECT_EQ(shareRow, row.twoPerRow);
        if (row.twoPerRow) {
            EXPECT_EQ(page->scaleTile()->x() - page->rememberTile()->x(), row.tileWidth + 16);
            // Remember and scale fill the first row, so the compact tile opens the second, one
            // tile height and one gap lower.
            EXPECT_EQ(page->compactTile()->y() - page->rememberTile()->y(), 104 + 16);
        } else {
            EXPECT_EQ(page->scaleTile()->y() - page->rememberTile()->y(), 104 + 16);
        }
        // The launch tile spans the whole width.
        EXPECT_EQ(page->launchTile()->width(), row.pageWidth - 80);
        delete page;
    }
}

TEST_F(SettingsPageTest, ALaunchEntryTheHostCouldNotWriteLeavesTheSwitchOffWithTheHostsMessage)
{
    auto port = std::make_shared<FailingLaunchPort>();
    settings().setLaunchAtStartupPort(port);
    SettingsPage* page = makePage();
    auto* toggle = page->launchTile()->toggle();
    click(toggle);
    EXPECT_TRUE(settings().launchOnStartup()); // asked for; the host has not answered yet
    // Five milliseconds on the kit's clock take the fake port past its 1 ms wait, so its failure
    // reaches the controller.
    advance(std::chrono::milliseconds(5));
    QCoreApplication::processEvents();
    // Exactly one call: setting the switch back after the failure must not send the host a second
    // request, which would show here as a false after the true.
    EXPECT_EQ(port->calls, std::vector<bool>{true});
    EXPECT_FALSE(settings().launchOnStartup());
    EXPECT_FALSE(toggle->isChecked());
    kit::OverlayHost* host = kit::OverlayHost::find(page->window());
    ASSERT_NE(host, nullptr);
    ASSERT_NE(host->snackBars().current(), nullptr);
    EXPECT_EQ(host->snackBars().current()->message(), "Failed to modify startup registry key");
    // The controller is shared beyond this test, so the fake port is taken out of it again.
    settings().setLaunchAtStartupPort(nullptr);
}

// Only text follows the UI scale, and every text of the page still shows whole: each label is as tall as its lines
// need and lies inside the boxes that hold it (its tile or card, the header), with two tiles per row and with one, at
// 50, 100 and 150 %, in the language of the longest texts. Tiles keep their 104 px unless their texts need more.
TEST_F(SettingsPageTest, EveryTextShowsWholeAtEveryScale)
{
    settings().setLanguage("pt");
    struct Case {
        double scale;
        int pageWidth;
    };
    // 1030 px gives two wide tiles per row and 680 the narrowest pair, 292 px each. 560 puts one
    // tile in a row and is tried only with the largest text.
    for (const Case& c : {Case{0.5, 1030}, Case{1.0, 1030}, Case{1.5, 1030}, Case{0.5, 680}, Case{1.0, 680},
                          Case{1.5, 680}, Case{1.5, 560}}) {
        SCOPED_TRACE(::testing::Message() << c.scale * 100 << " %, page " << c.pageWidth << " px");
        // Set on the theme itself and not through the setting, and before the page exists, so the
        // page is built at this scale.
        kit::theme().setTextScale(c.scale);
        SettingsPage* page = makePage(c.pageWidth);
        settleLayouts(page);
        for (kit::TextLabel* label : page->findChildren<kit::TextLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            SCOPED_TRACE(label->text().toStdString());
            // A wrapping label needs more height the narrower it is, so its need is worked out for
            // the width it really got; other labels need their size hint.
            const int needed =
                label->hasHeightForWidth() ? label->heightForWidth(label->width()) : label->sizeHint().height();
            EXPECT_GE(label->height(), needed) << "lines cut off";
            // A wrapped label may be narrower than its hint because its text goes on in the next
            // line, so it only has to have some width.
            EXPECT_GE(label->width(), label->wordWrap() ? 1 : label->sizeHint().width()) << "a line cut short";
            // Inside every box around it, up to the page or the scrolling content.
            for (QWidget* box = label->parentWidget(); box && box != page->parentWidget(); box = box->parentWidget()) {
                EXPECT_TRUE(box->rect().contains(QRect(label->mapTo(box, QPoint(0, 0)), label->size())))
                    << "outside its " << box->metaObject()->className() << " " << box->objectName().toStdString();
                // The climb ends at the scrolling content, after checking it, because that content
                // may be larger than the view that shows part of it.
                if (box->objectName() == QLatin1String("PageScrollBodyContent"))
                    break;
            }
        }
        for (frame::SettingsTileBox* tile : page->findChildren<frame::SettingsTileBox*>()) {
            if (c.scale <= 1.0)
                EXPECT_EQ(tile->height(), 104);
            else
                EXPECT_GE(tile->height(), 104);
        }
        // The title's letters are drawn whole: capitals and descenders ("ç", "g") span most of the text size.
        const QImage shot = test_support::saveWidgetShot(
            page, QStringLiteral("settings_pt_scale_%1_page_%2").arg(qRound(c.scale * 100)).arg(c.pageWidth));
        const kit::TextLabel* title = page->header()->titleLabel();
        // The box is in page coordinates because the picture is of the page.
        const QRect titleBox(title->mapTo(page, QPoint(0, 0)), title->size());
        int inkRows = 0;
        for (int y = titleBox.top(); y <= titleBox.bottom(); ++y) {
            for (int x = titleBox.left(); x < titleBox.left() + 400; ++x) {
                // One pixel with red above 128 counts as a letter's ink and ends the row, so
                // inkRows is the number of rows with ink, not of pixels. Only the title's first
                // 400 px are searched.
                if (qRed(shot.pixel(x, y)) > 128) {
                    ++inkRows;
                    break;
                }
            }
        }
        EXPECT_GE(inkRows, static_cast<int>(0.8 * kit::theme().textPx(32)));
        delete page;
    }
    // The theme is shared, so the scale set in the loop is put back to 100 %.
    kit::theme().setTextScale(1.0);
}

} // namespace
} // namespace app::testing
