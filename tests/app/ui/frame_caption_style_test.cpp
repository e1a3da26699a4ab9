/*
 * Renders the caption bar and the stock-styled controls offscreen and compares geometry, single
 * pixels and fonts with fixed expectations. Layout and styling are checked by building widgets
 * under the shared root, showing it and sampling a grabbed image. Window behaviour is checked by
 * sending mouse events to the bar and reading the calls a fake window control recorded. That fake
 * reaches the bar through the global plugin registry, so the last fixture installs it before the
 * bar is built and clears it afterwards.
 */
#include "frame_test_support.h"

#include "ui/window_caption_bar.h"
#include "kit/style/stock_style.h"
#include "kit/style/theme.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QTest>

namespace app::testing {
namespace {

using CaptionBarTest = FrameKitTest;

TEST_F(CaptionBarTest, StripAcrossTheTopWithThreeButtonsAtTheRightOverAVisiblePage)
{
    // A page painted in the card colour, the caption strip placed last (above it) in a stacked layout.
    auto* stack = new QStackedLayout(m_root.get());
    // StackAll keeps both widgets visible at once. In the default mode only the current one shows,
    // and the page colour could not be seen behind the strip.
    stack->setStackingMode(QStackedLayout::StackAll);
    auto* page = new QWidget();
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, kit::theme().color(kit::ColorToken::Card));
    page->setPalette(palette);
    page->setAutoFillBackground(true);
    stack->addWidget(page);
    auto* strip = new QWidget();
    auto* column = new QVBoxLayout(strip);
    column->setContentsMargins(0, 0, 0, 0);
    auto* caption = new frame::WindowCaptionBar();
    column->addWidget(caption);
    column->addStretch(1);
    stack->addWidget(strip);
    // In StackAll mode the current widget is the raised one, so this puts the strip above the
    // page.
    stack->setCurrentWidget(strip);
    showRoot();

    EXPECT_EQ(caption->geometry(), QRect(0, 0, 1280, 32));
    const auto buttons = {caption->minimizeButton(), caption->maximizeButton(), caption->closeButton()};
    int expectedRight = 1280;
    // Walks from the close button leftwards. QRect::right() is left + width - 1, hence the + 1:
    // the close button must end at 1280, and each further button must end exactly where the one
    // before it began, so a gap or an overlap fails.
    for (auto it = std::rbegin(buttons); it != std::rend(buttons); ++it) {
        const QRect r((*it)->mapTo(caption, QPoint(0, 0)), (*it)->size());
        EXPECT_EQ(r.height(), 32);
        EXPECT_EQ(r.right() + 1, expectedRight);
        expectedRight = r.left();
    }
    EXPECT_FALSE(caption->showsRestore());

    const QImage image = test_support::saveWidgetShot(m_root.get(), QStringLiteral("caption_bar"));
    const QColor card = kit::theme().color(kit::ColorToken::Card);
    EXPECT_TRUE(colorNear(image.pixelColor(300, 16), card)) << "transparent: the page shows through";
    // Light glyphs: the close cross passes through the centre of its button.
    const QPoint closeCentre = caption->closeButton()->mapTo(m_root.get(), caption->closeButton()->rect().center());
    EXPECT_GT(image.pixelColor(closeCentre).lightness(), 120);

    // Hovering close turns it red.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(caption->closeButton(), &enter);
    const QImage hovered = test_support::grabImage(m_root.get());
    // Sampled 15 px left of and 10 px above the centre, off the light cross, so that only the
    // button's background is read.
    EXPECT_TRUE(colorNear(hovered.pixelColor(closeCentre + QPoint(-15, -10)), QColor::fromRgb(0xC42B1C)));
}

TEST_F(CaptionBarTest, WithoutAWindowFacilityTheButtonsDoNothing)
{
    // This test installs no registry, so the clicks find no window to act on. The bar must not
    // flip to the restore glyph on its own account either.
    frame::WindowCaptionBar caption;
    caption.resize(600, 32);
    caption.show();
    QTest::mouseClick(caption.closeButton(), Qt::LeftButton);
    QTest::mouseClick(caption.maximizeButton(), Qt::LeftButton);
    QTest::mouseDClick(&caption, Qt::LeftButton, {}, QPoint(20, 16));
    EXPECT_FALSE(caption.showsRestore());
}

using StockStyleTest = FrameKitTest;

TEST_F(StockStyleTest, FieldsAndButtonsPaintWithTheThemeTokens)
{
    // The style sheet goes on the root, where the last check reads it, and cascades to the
    // controls created below as its children.
    kit::applyStockStyle(m_root.get());
    auto* field = new QLineEdit(m_root.get());
    field->setGeometry(40, 40, 300, 52);
    auto* raised = kit::makeRaisedButton(QStringLiteral("SIGN IN"), m_root.get());
    raised->setGeometry(40, 120, 300, 48);
    auto* outlined = kit::makeOutlinedButton(QStringLiteral("Cancel"), m_root.get());
    outlined->setGeometry(40, 190, 300, 48);
    showRoot();

    QImage image = test_support::saveWidgetShot(m_root.get(), QStringLiteral("stock_controls"));
    // The field spans x 40 to 340 and y 40 to 92, so (190, 66) is its middle, while (190, 40)
    // further down is its top border.
    EXPECT_TRUE(colorNear(image.pixelColor(190, 66), QColor::fromRgb(0x141414)));
    ASSERT_TRUE(field->hasFocus());
    EXPECT_TRUE(colorNear(image.pixelColor(190, 40), kit::theme().color(kit::ColorToken::Accent), 6)) << "focused";
    field->clearFocus();
    // An image is a snapshot, so each change of state needs a new grab before its pixels are
    // compared.
    image = test_support::grabImage(m_root.get());
    EXPECT_TRUE(colorNear(image.pixelColor(190, 40), QColor::fromRgb(0x262626), 6));
    // Near the button's left end at mid-height (120 + 24), clear of the text in the middle.
    EXPECT_TRUE(colorNear(image.pixelColor(60, 144), QColor::fromRgb(0xE5E5E5)));
    EXPECT_TRUE(colorNear(image.pixelColor(190, 190), QColor::fromRgb(0x333333), 6));
    EXPECT_EQ(raised->font().pixelSize(), 13);
    EXPECT_DOUBLE_EQ(raised->font().letterSpacing(), 1.5);

    kit::setFieldError(field, true);
    image = test_support::grabImage(m_root.get());
    EXPECT_TRUE(colorNear(image.pixelColor(190, 40), QColor::fromRgb(0xF44336), 6));

    kit::theme().setTextScale(1.5);
    // 13 px x 1.5 = 19.5, expected as 20. The 21 px looked for in the style sheet is 14 px at the
    // same scale.
    EXPECT_EQ(raised->font().pixelSize(), 20) << "buttons follow the text scale";
    EXPECT_TRUE(m_root->styleSheet().contains(QStringLiteral("font-size: 21px"))) << "fields too";
}

} // namespace
} // namespace app::testing

#include "engine/api/plugin_registry.h"
#include "services/app/module_plugins.h"
#include "support/fake_window_control.h"

namespace app::testing {
namespace {

// Puts a recording window control behind the caption bar. The registry is handed over as a plain
// pointer to a member, so it has to stay installed no longer than the fixture lives.
class CaptionBarWindowTest : public FrameKitTest {
protected:
    void SetUp() override
    {
        FrameKitTest::SetUp();
        m_window = std::make_shared<test_support::FakeWindowControl>();
        m_registry.add<engine::WindowControl>(m_window);
        services::setPluginRegistry(&m_registry);
    }
    void TearDown() override
    {
        // Cleared before the members are destroyed, otherwise the global pointer would dangle into
        // the next test.
        services::setPluginRegistry(nullptr);
        FrameKitTest::TearDown();
    }
    std::shared_ptr<test_support::FakeWindowControl> m_window;
    engine::PluginRegistry m_registry;
};

TEST_F(CaptionBarWindowTest, ButtonsAndDragAreaDriveTheWindow)
{
    auto* caption = new frame::WindowCaptionBar(m_root.get());
    caption->setGeometry(0, 0, 1280, 32);
    showRoot();

    QTest::mouseClick(caption->minimizeButton(), Qt::LeftButton);
    QTest::mouseClick(caption->maximizeButton(), Qt::LeftButton);
    EXPECT_TRUE(caption->showsRestore()) << "maximised: the restore glyph";
    QTest::mouseClick(caption->maximizeButton(), Qt::LeftButton);
    EXPECT_FALSE(caption->showsRestore());
    // A click without moving does not start a move; pressing and moving does; a double click maximises.
    QTest::mouseClick(caption, Qt::LeftButton, {}, QPoint(300, 16));
    QTest::mousePress(caption, Qt::LeftButton, {}, QPoint(300, 16));
    // Built by hand to state that the left button is held during the move: the button argument is
    // NoButton, since no button caused the event, and the buttons argument carries the held one.
    // The pointer has gone 20 px right and 2 px down from the press.
    QMouseEvent move(QEvent::MouseMove, QPointF(320, 18), caption->mapToGlobal(QPointF(320, 18)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(caption, &move);
    // A second move within the same press must not start another drag; the list below holds
    // "startDragging" once.
    QCoreApplication::sendEvent(caption, &move);
    QTest::mouseRelease(caption, Qt::LeftButton, {}, QPoint(320, 18));
    QTest::mouseDClick(caption, Qt::LeftButton, {}, QPoint(300, 16));
    QTest::mouseClick(caption->closeButton(), Qt::LeftButton);
    // A press that leaves the button before the release does nothing.
    QTest::mousePress(caption->closeButton(), Qt::LeftButton);
    QTest::mouseRelease(caption->closeButton(), Qt::LeftButton, {}, QPoint(-20, 5));

    // The whole sequence is compared, so surplus calls fail as well: the plain click on the bar
    // and the abandoned press on close leave no entry, and the double click adds a single
    // "maximize".
    EXPECT_EQ(m_window->calls,
              (QStringList{QStringLiteral("minimize"), QStringLiteral("maximize"), QStringLiteral("unmaximize"),
                           QStringLiteral("startDragging"), QStringLiteral("maximize"), QStringLiteral("close")}));
    EXPECT_TRUE(caption->showsRestore());
}

} // namespace
} // namespace app::testing
