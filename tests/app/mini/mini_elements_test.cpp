/*
 * Checks the controls of the mini window: chip texts, title bar colours, options menu,
 * translations and the place of the apply button. Tests that need a window call install() first,
 * then makeMini(), and reach the parts through the returned object. Effects are read back from the
 * widgets' own values and from what the fixture records in window, host and expands. Some input
 * goes straight to one widget, which skips hit testing; the last two tests click through the
 * native window, so a widget lying on top would take the click.
 */
#include "mini_test_support.h"

#include "mini/mini_hover_controls.h"
#include "mini/mini_options_menu.h"
#include "mini/mini_title_bar.h"
#include "mini/mini_wallpaper_parts.h"
#include "ui/language_scope.h"
#include "kit/style/palette.h"
#include "kit/widgets/text_label.h"
#include "kit/style/theme.h"
#include "kit/widgets/toggle_switch.h"
#include "support/widget_shots.h"

#include <QEnterEvent>

namespace app::testing {
namespace {

using catalogue::HoverIconButton;
using catalogue::MiniMode;
using catalogue::MiniWallpaperView;
using catalogue::WallpaperChipRow;

class MiniElementsTest : public MiniTest {
protected:
    // Sends the enter or leave event directly, without moving a real pointer. sendEvent returns
    // after the widget has handled it, so a caller can check the colours on the next line.
    static void hover(QWidget* widget, bool on)
    {
        if (on) {
            QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
            QCoreApplication::sendEvent(widget, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(widget, &leave);
        }
    }

    // Puts the same text in both fields of the model, so expected chips and title lines can be
    // written from that one name.
    static services::TagModel tag(const char* name) { return {QString::fromUtf8(name), QString::fromUtf8(name)}; }
};

// Calls static functions on plain data, so no window is installed. The type gives the first chip,
// then come the tags in capitals; the category takes part only when there are no tags. In the
// first case "Nature" is set but appears nowhere, because "sunset" and "beach" win.
TEST_F(MiniElementsTest, ChipsAndTheTitleLineFollowTagsThenCategory)
{
    struct Case {
        const char* name;
        services::WallpaperTypeEnum type;
        std::vector<services::TagModel> tags;
        std::optional<services::TagModel> category;
        QStringList chips;
        // The title line keeps the original spelling, unlike the chips: the first tag, else the
        // category, else a dash.
        QString line;
    };
    const std::vector<Case> cases = {
        {"image with tags",
         services::WallpaperTypeEnum::imagem,
         {tag("sunset"), tag("beach")},
         tag("Nature"),
         {"IMAGEM", "SUNSET", "BEACH"},
         "sunset"},
        {"video with a tag",
         services::WallpaperTypeEnum::video,
         {tag("rain")},
         std::nullopt,
         {"VÍDEO", "RAIN"},
         "rain"},
        {"category only", services::WallpaperTypeEnum::imagem, {}, tag("Nature"), {"IMAGEM", "NATURE"}, "Nature"},
        {"neither", services::WallpaperTypeEnum::imagem, {}, std::nullopt, {"IMAGEM"}, "—"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = wallpaper(QStringLiteral("w"));
        // The three fields that the table varies are overwritten on a fresh wallpaper in each
        // round, so nothing carries over from the case before.
        w.type = c.type;
        w.tags = c.tags;
        w.category = c.category;
        EXPECT_EQ(WallpaperChipRow::chipTexts(w), c.chips);
        EXPECT_EQ(MiniWallpaperView::subtitleFor(w), c.line);
    }
}

// The expected colours come from the theme and the palette where these define them. Each check
// directly follows its event, so the buttons must already show their final colour by then.
TEST_F(MiniElementsTest, HoverColoursOfTheTitleBarButtons)
{
    install(1);
    MiniMode* mini = makeMini();
    HoverIconButton* close = mini->titleBar()->closeButton();
    HoverIconButton* minimize = mini->titleBar()->minimizeButton();
    const QColor grey = kit::theme().color(kit::ColorToken::TextSecondary);
    EXPECT_TRUE(colorNear(close->glyphColor(), grey));
    // At rest the button has no background at all: alpha 0 leaves the bar behind it untouched.
    EXPECT_EQ(close->backgroundColor().alpha(), 0);

    hover(close, true);
    EXPECT_TRUE(close->isHovered());
    EXPECT_TRUE(colorNear(close->glyphColor(), Qt::white));
    EXPECT_TRUE(colorNear(close->backgroundColor(), QColor::fromRgba(kit::palette::kRed)));
    // The tolerance leaves room for rounding of the alpha: 191 out of 255 is 0.749, which still
    // passes as 0.75.
    EXPECT_NEAR(close->backgroundColor().alphaF(), 0.75, 0.01);
    hover(close, false);
    EXPECT_EQ(close->backgroundColor().alpha(), 0);

    hover(minimize, true);
    // Unlike close, minimize keeps its grey glyph under the pointer; the hover shows only as a
    // white, not fully transparent background.
    EXPECT_TRUE(colorNear(minimize->glyphColor(), grey));
    EXPECT_GT(minimize->backgroundColor().alpha(), 0);
    EXPECT_TRUE(colorNear(minimize->backgroundColor(), Qt::white));

    // The settings button is accent-coloured exactly while the menu is open.
    HoverIconButton* settingsButton = mini->titleBar()->settingsButton();
    EXPECT_TRUE(colorNear(settingsButton->glyphColor(), grey));
    click(settingsButton);
    EXPECT_TRUE(mini->menuOpen().value());
    EXPECT_TRUE(mini->menuShown());
    EXPECT_TRUE(colorNear(settingsButton->glyphColor(), kit::theme().accent()));
    click(settingsButton);
    EXPECT_FALSE(mini->menuOpen().value());
    EXPECT_TRUE(colorNear(settingsButton->glyphColor(), grey));
    // The expand button is always active.
    EXPECT_TRUE(colorNear(mini->titleBar()->expandButton()->glyphColor(), kit::theme().accent()));
    EXPECT_EQ(mini->titleBar()->expandButton()->tooltipText(), "Expand app");
}

// Follows each flag from the switch to where it takes effect: always-on-top must reach the window,
// autoplay must reach the preview card's options.
TEST_F(MiniElementsTest, OnlyTheMenuSwitchesChangeTheFlagsAndTheWindowFollowsAlwaysOnTop)
{
    install(2);
    MiniMode* mini = makeMini();
    mini->menuOpen().set(true);
    catalogue::MiniOptionsMenu* menu = mini->optionsMenu();
    ASSERT_TRUE(menu->isVisible());
    // The box sits 36 below the top and 14 from the right.
    const QRect box(menu->mapTo(mini, menu->boxRect().topLeft()), menu->boxRect().size());
    EXPECT_EQ(box.top(), 36);
    // QRect::right() is left + width - 1, the last column inside the box, hence the extra 1. In a
    // window 340 wide, a box with right() at 325 leaves 340 - 325 - 1 = 14.
    EXPECT_EQ(mini->width() - box.right() - 1, 14);
    EXPECT_EQ(box.width(), 210);

    // A tap on a row that has a switch does nothing, and never closes the menu.
    QTest::mouseClick(menu->alwaysOnTopRow(), Qt::LeftButton, {}, QPoint(20, menu->alwaysOnTopRow()->height() / 2));
    EXPECT_FALSE(mini->alwaysOnTop().value());
    EXPECT_TRUE(mini->menuOpen().value());
    EXPECT_FALSE(menu->alwaysOnTopRow()->hasAction());

    click(menu->alwaysOnTopSwitch());
    EXPECT_TRUE(mini->alwaysOnTop().value());
    EXPECT_TRUE(window->alwaysOnTop);
    EXPECT_TRUE(window->calls.contains("setAlwaysOnTop true"));
    click(menu->autoplaySwitch());
    EXPECT_TRUE(mini->autoplay().value());
    // Compares with a filled optional, so an option that was left unset fails here just as false
    // would.
    EXPECT_EQ(mini->wallpaperView()->previewCard()->card()->options().autoPreview, std::optional<bool>(true));
    click(menu->alwaysOnTopSwitch());
    EXPECT_FALSE(window->alwaysOnTop);

    // A tap on the surface outside every control closes the menu.
    QTest::mouseClick(mini, Qt::LeftButton, {}, QPoint(mini->width() / 2, mini->height() - 2));
    EXPECT_FALSE(mini->menuOpen().value());

    // "Minimize window" closes the menu, then minimises; "Expand app" closes it, then expands.
    mini->menuOpen().set(true);
    click(menu->minimizeRow());
    EXPECT_FALSE(mini->menuOpen().value());
    EXPECT_TRUE(window->calls.contains("minimize"));
    mini->menuOpen().set(true);
    click(menu->expandRow());
    EXPECT_FALSE(mini->menuOpen().value());
    EXPECT_EQ(expands, 1);

    // The title bar: close asks the window, a press and move starts a drag.
    click(mini->titleBar()->closeButton());
    EXPECT_TRUE(window->calls.contains("close"));
    // The press goes to the bar itself, clear of hit testing, and the move covers 40 pixels across
    // and 6 down before the release.
    QTest::mousePress(mini->titleBar(), Qt::LeftButton, {}, QPoint(120, 24));
    QTest::mouseMove(mini->titleBar(), QPoint(160, 30));
    QTest::mouseRelease(mini->titleBar(), Qt::LeftButton, {}, QPoint(160, 30));
    EXPECT_TRUE(window->calls.contains("startDragging"));
}

// One mini window lives through the three languages, so its texts have to change while it is
// shown. No event loop pass follows setLanguage here: the new texts must be in place when it
// returns.
TEST_F(MiniElementsTest, TextsInThreeLanguages)
{
    install(2);
    frame::installLanguageScope(m_root.get());
    MiniMode* mini = makeMini();
    mini->menuOpen().set(true);
    struct Texts {
        const char* code;
        const char* onTop;
        const char* autoplay;
        const char* expand;
        const char* minimize;
        const char* apply;
        const char* previous;
        const char* next;
        const char* close;
    };
    // Some texts are the same in neighbouring rows, such as "Anterior" and "Expandir app" in pt
    // and es. Those cannot show a missed change between the two; the other fields of the row do.
    const Texts rows[] = {
        {"pt", "Sempre no topo", "Autoplay vídeo", "Expandir app", "Minimizar janela", "Definir como Fundo", "Anterior",
         "Próximo", "Fechar"},
        {"es", "Siempre encima", "Reproducción automática", "Expandir app", "Minimizar ventana",
         "Establecer como Fondo de Pantalla", "Anterior", "Siguiente", "Cerrar"},
        {"en", "Always on Top", "Autoplay video", "Expand app", "Minimize window", "Set as Wallpaper", "Previous",
         "Next", "Close"},
    };
    for (const Texts& t : rows) {
        SCOPED_TRACE(t.code);
        services::SettingsController::instance().setLanguage(QString::fromLatin1(t.code));
        auto* menu = mini->optionsMenu();
        EXPECT_EQ(menu->alwaysOnTopRow()->labelWidget()->text(), QString::fromUtf8(t.onTop));
        EXPECT_EQ(menu->autoplayRow()->labelWidget()->text(), QString::fromUtf8(t.autoplay));
        EXPECT_EQ(menu->expandRow()->labelWidget()->text(), QString::fromUtf8(t.expand));
        EXPECT_EQ(menu->minimizeRow()->labelWidget()->text(), QString::fromUtf8(t.minimize));
        EXPECT_EQ(mini->wallpaperView()->applyButton()->text(), QString::fromUtf8(t.apply));
        EXPECT_EQ(mini->wallpaperView()->prevNextBar()->previousButton()->label(), QString::fromUtf8(t.previous));
        EXPECT_EQ(mini->wallpaperView()->prevNextBar()->nextButton()->label(), QString::fromUtf8(t.next));
        EXPECT_EQ(mini->titleBar()->closeButton()->tooltipText(), QString::fromUtf8(t.close));
    }
}

// "Set as Wallpaper" lies wholly above the Previous / Next bar, also when the chips wrap to a second line (the
// seeded wallpapers' do): every point of it is the button, and a real click on its bottom row, through the window,
// applies. The preview card gives up the height that would push it under the bar and stays 16:9; in a tall window
// it keeps the column's full width.
TEST_F(MiniElementsTest, SetAsWallpaperIsWhollyVisibleAboveTheStepBar)
{
    install(2);
    frame::installLanguageScope(m_root.get());
    MiniMode* mini = makeMini();
    struct Case {
        const char* code;
        int windowHeight;
        bool fullWidthCard;
    };
    // English appears at two heights, so the trace and the screenshot name carry both the language
    // and the height.
    for (const Case& c : {Case{"en", 540, false}, Case{"pt", 540, false}, Case{"es", 540, false},
                          Case{"en", 480, false}, Case{"pt", 800, true}}) {
        SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.windowHeight));
        services::SettingsController::instance().setLanguage(QString::fromLatin1(c.code));
        m_root->resize(340, c.windowHeight);
        mini->setGeometry(m_root->rect());
        // Lets the work queued by the language change and the resize run before any geometry is
        // read.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        MiniWallpaperView* view = mini->wallpaperView();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->prevNextBar(), nullptr);
        // A precondition of the case: with a single line of chips the button would sit higher and
        // the checks below would prove little.
        ASSERT_GT(view->chipRow()->height(), 30); // two lines of chips
        catalogue::PrimaryActionButton* button = view->applyButton();
        // Both rectangles are mapped to the root widget, as they have different parents to measure
        // from and are compared with each other.
        const QRect buttonRect(button->mapTo(m_root.get(), QPoint(0, 0)), button->size());
        const QRect barRect(view->prevNextBar()->mapTo(m_root.get(), QPoint(0, 0)), view->prevNextBar()->size());
        EXPECT_EQ(buttonRect.size(), QSize(292, 44));
        // The bar takes the bottom 48 pixels: in a window 540 high it starts at 492.
        EXPECT_EQ(barRect.top(), c.windowHeight - 48);
        EXPECT_FALSE(buttonRect.intersects(barRect)) << buttonRect.bottom() << " " << barRect.top();
        int covered = 0;
        for (int y = buttonRect.top(); y <= buttonRect.bottom(); ++y) {
            for (int x = buttonRect.left(); x <= buttonRect.right(); ++x) {
                // childAt gives the topmost visible child at a point, so anything over the button
                // counts as covered. One sum over the 292 x 44 points gives a single result
                // instead of 12848 separate checks.
                covered += m_root->childAt(x, y) == button ? 0 : 1;
            }
        }
        EXPECT_EQ(covered, 0);
        const QRectF picture = view->previewCard()->card()->pictureRect();
        // The tolerance absorbs whole-pixel sizes: 292 x 164 gives 1.780 against 1.778.
        EXPECT_NEAR(picture.width() / picture.height(), 16.0 / 9.0, 0.02);
        // An equality of two booleans, so it works both ways: the low windows must have a narrower
        // card, and the tall one must have exactly 292.
        EXPECT_EQ(view->previewCard()->card()->width() == 292, c.fullWidthCard) << view->previewCard()->card()->width();
        test_support::saveWidgetShot(
            m_root.get(),
            QStringLiteral("mini_window_apply_%1_%2").arg(QString::fromLatin1(c.code)).arg(c.windowHeight));

        // Drops the calls of earlier rounds; otherwise an old one would satisfy the wait below
        // without this click doing anything.
        host->calls.clear();
        QTest::mouseClick(m_root->windowHandle(), Qt::LeftButton, {},
                          QPoint(buttonRect.center().x(), buttonRect.bottom()));
        EXPECT_TRUE(pumpUntil([&] { return !host->changingCalls().empty(); }, 10000))
            << ::testing::PrintToString(host->calls);
        // The apply must have ended before the next round resizes the window and clicks the same
        // button again.
        ASSERT_TRUE(pumpUntil([&] { return !workspace::WallpaperService::instance().applyingId(); }));
    }
}

// Each entry of the options menu chosen as a user does: the settings button, then the entry, each a press and a
// release at a window position, with the 180 ms fades running. The switches change their flag and the menu stays
// (a tap inside never closes it); "Expand app" and "Minimize window" close it, and afterwards nothing of the menu
// is drawn or takes the pointer.
TEST_F(MiniElementsTest, EveryMenuEntryChosenWithTheMouseThroughTheWindow)
{
    install(2);
    MiniMode* mini = makeMini();
    // Turns the animations on for this test, so that the menu is checked after real fades; the
    // last line sets the factor back to zero.
    kit::setAnimationDurationFactor(1.0);
    catalogue::MiniOptionsMenu* menu = mini->optionsMenu();
    const auto at = [&](QWidget* target, QPoint local) { return target->mapTo(m_root.get(), local); };
    const auto clickAt = [&](QPoint point) {
        QTest::mouseClick(m_root->windowHandle(), Qt::LeftButton, {}, point);
        QCoreApplication::processEvents();
    };
    // Hit test for the menu or anything inside it. childAt returns null where the root has no
    // child, which counts as not taken.
    const auto menuTakes = [&](QPoint point) {
        QWidget* under = m_root->childAt(point);
        return under != nullptr && (under == menu || menu->isAncestorOf(under));
    };
    struct Case {
        const char* name;
        // Point and effect are functions because they are evaluated late: the point once the menu
        // is open and laid out, the effect after the click.
        std::function<QPoint()> point;
        bool staysOpen;
        std::function<bool()> effect;
    };
    const QPoint rowLabel(40, 0);
    // The order matters, as state carries over from case to case. Each switch turns its flag on,
    // and the row case after it expects the flag still on, so a tap on the row must not toggle it
    // back.
    const std::vector<Case> cases = {
        {"always-on-top switch",
         [&] { return at(menu->alwaysOnTopSwitch(), menu->alwaysOnTopSwitch()->rect().center()); }, true,
         [&] { return mini->alwaysOnTop().value() && window->alwaysOnTop; }},
        {"always-on-top row",
         [&] { return at(menu->alwaysOnTopRow(), rowLabel + QPoint(0, menu->alwaysOnTopRow()->height() / 2)); }, true,
         [&] { return mini->alwaysOnTop().value(); }},
        {"autoplay switch", [&] { return at(menu->autoplaySwitch(), menu->autoplaySwitch()->rect().center()); }, true,
         [&] { return mini->autoplay().value(); }},
        {"autoplay row",
         [&] { return at(menu->autoplayRow(), rowLabel + QPoint(0, menu->autoplayRow()->height() / 2)); }, true,
         [&] { return mini->autoplay().value(); }},
        {"minimize row", [&] { return at(menu->minimizeRow(), menu->minimizeRow()->rect().center()); }, false,
         [&] { return window->calls.contains("minimize"); }},
        {"expand row", [&] { return at(menu->expandRow(), menu->expandRow()->rect().center()); }, false,
         [&] { return expands == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The menu is opened for the first case and again for the last, after the minimize row has
        // closed it; the cases between reuse the open menu.
        if (!mini->menuOpen().value()) {
            clickAt(at(mini->titleBar()->settingsButton(), mini->titleBar()->settingsButton()->rect().center()));
            step(200);
        }
        ASSERT_TRUE(mini->menuOpen().value());
        const QPoint point = c.point();
        // Shows that the menu takes this point before the click, which gives the same test after
        // closing its meaning.
        ASSERT_TRUE(menuTakes(point));
        clickAt(point);
        // Waits longer than the 180 ms fade, so a closing menu must be hidden by now, not merely
        // on its way out.
        step(200);
        EXPECT_TRUE(c.effect());
        EXPECT_EQ(mini->menuOpen().value(), c.staysOpen);
        EXPECT_EQ(menu->isVisible(), c.staysOpen);
        EXPECT_EQ(menuTakes(point), c.staysOpen);
    }
    kit::setAnimationDurationFactor(0.0);
}

} // namespace
} // namespace app::testing
