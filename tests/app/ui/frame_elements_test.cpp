/*
 * Checks the building blocks of a page (header, error banner, field label and scroll body) against
 * exact pixel measures, fonts and colours. Most tests build one element, show it so that its
 * layout runs, and then compare child rectangles mapped into the element's own coordinates.
 * Colours are read from the palette or from a grabbed image. The wheel test differs: it restores
 * full animation length and moves the test clock forward by hand, so each offset can be predicted
 * from the elapsed share of the glide.
 */
#include "frame_test_support.h"

#include "ui/error_banner.h"
#include "ui/field_label.h"
#include "ui/page_header.h"
#include "ui/page_scroll_body.h"
#include "kit/style/fonts.h"

#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace std::chrono_literals;

namespace app::testing {
namespace {

using FrameElementsTest = FrameKitTest;

// A fixed-size box standing in for a page's leading or trailing element.
QWidget* box(int width, int height)
{
    auto* widget = new QWidget();
    widget->setFixedSize(width, height);
    return widget;
}

// Maps the widget's origin up to the ancestor, because geometry() is relative to the direct parent
// only and would be wrong for nested children. The ancestor must really be a parent, near or far,
// of the widget, as mapTo() requires.
QRect geometryIn(const QWidget* widget, const QWidget* ancestor)
{
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

TEST_F(FrameElementsTest, PageHeaderWithTitleOnlyUsesTheDefaultPadding)
{
    auto* header = new frame::PageHeader(QStringLiteral("Settings"), m_root.get());
    header->setFixedWidth(900);
    // The width is fixed first, so adjustSize() settles only the height that the check below
    // reads.
    header->adjustSize();
    showRoot();
    const QRect title = geometryIn(header->titleLabel(), header);
    EXPECT_EQ(title.left(), 40);
    EXPECT_EQ(title.top(), 50);
    // The default padding is 40 px left and right, 50 px on top and 16 px below, so a lone title
    // gets 900 - 40 - 40 = 820 px.
    EXPECT_EQ(title.width(), 900 - 80);
    EXPECT_EQ(header->height(), 50 + title.height() + 16);
    EXPECT_EQ(header->subtitleLabel(), nullptr);

    const QFont font = header->titleLabel()->font();
    EXPECT_EQ(font.pixelSize(), 32);
    EXPECT_EQ(font.weight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(font.letterSpacing(), -0.5);

    // The title is drawn in white inside its box.
    const QImage image = test_support::saveWidgetShot(header, QStringLiteral("page_header_title_only"));
    // Looks for one nearly white pixel in the first 120 px of the title and stops there. Edge
    // pixels of the glyphs are blended with the background, so no fixed position could be relied
    // on.
    bool white = false;
    for (int y = title.top(); y < title.bottom() && !white; ++y) {
        for (int x = title.left(); x < title.left() + 120 && !white; ++x) {
            white = image.pixelColor(x, y).lightness() > 240;
        }
    }
    EXPECT_TRUE(white);
}

TEST_F(FrameElementsTest, PageHeaderRowCentresItemsWithoutSubtitleAndTopAlignsThemWithOne)
{
    for (const bool withSubtitle : {false, true}) {
        SCOPED_TRACE(withSubtitle);
        frame::PageHeader::Options options;
        options.title = QStringLiteral("Library");
        if (withSubtitle) {
            options.subtitle = QStringLiteral("Your downloaded wallpapers");
        }
        // The leading box is the tallest item and sets the row height to 120. The trailing one is
        // only 24 high, which makes centring (48 px lower) clearly different from top alignment.
        options.leading = box(40, 120);
        options.trailing = box(100, 24);
        frame::PageHeader header(options);
        header.setFixedWidth(1000);
        header.show();
        QCoreApplication::processEvents();

        const QRect leading = geometryIn(header.leading(), &header);
        const QRect trailing = geometryIn(header.trailing(), &header);
        const QRect title = geometryIn(header.titleLabel(), &header);
        EXPECT_EQ(leading.topLeft(), QPoint(40, 50));
        // Padding, leading box and gap: the title starts at x = 96.
        EXPECT_EQ(title.left(), 40 + 40 + 16);
        EXPECT_EQ(trailing.right() + 1, 1000 - 40);
        // The title takes all the room left over: the trailing box starts at 1000 - 40 - 100 =
        // 860, so the title ends 16 px before it, at 844.
        EXPECT_EQ(title.right() + 1 + 16, trailing.left());
        EXPECT_EQ(header.height(), 50 + 120 + 16);
        if (withSubtitle) {
            EXPECT_EQ(trailing.top(), 50);
            EXPECT_EQ(title.top(), 50);
            const QRect subtitle = geometryIn(header.subtitleLabel(), &header);
            // bottom() is the last row inside the title, so + 1 gives the first row below it; the
            // gap is 8 px.
            EXPECT_EQ(subtitle.top(), title.bottom() + 1 + 8);
            EXPECT_EQ(subtitle.left(), title.left());
            EXPECT_EQ(header.subtitleLabel()->font().pixelSize(), 16);
            EXPECT_EQ(header.subtitleLabel()->palette().color(QPalette::WindowText), QColor::fromRgb(0x737373));
        } else {
            EXPECT_EQ(trailing.center().y(), leading.center().y());
            // One pixel of tolerance, since a text height of the other parity cannot be centred
            // exactly.
            EXPECT_NEAR(title.center().y(), leading.center().y(), 1);
        }
    }
}

TEST_F(FrameElementsTest, PageHeaderTakesAGivenPadding)
{
    frame::PageHeader::Options options;
    options.title = QStringLiteral("Help");
    // A given padding replaces the default on every side. The bottom is 0, so the header's height
    // is just 10 px plus the title.
    options.padding = QMargins(24, 10, 24, 0);
    frame::PageHeader header(options);
    header.setFixedWidth(600);
    header.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(geometryIn(header.titleLabel(), &header).topLeft(), QPoint(24, 10));
    EXPECT_EQ(header.height(), 10 + header.titleLabel()->height());
}

TEST_F(FrameElementsTest, ErrorBannerBoxColoursPaddingAndWrapping)
{
    auto* layout = new QVBoxLayout(m_root.get());
    layout->setContentsMargins(20, 20, 20, 20);
    const QString longMessage = QStringLiteral("The server could not be reached. Check your connection and try again "
                                               "in a few moments; if the problem persists contact support.");
    auto* banner = new frame::ErrorBanner(longMessage, m_root.get());
    // Leaves 360 - 12 - 16 - 8 - 12 = 312 px for the text, too narrow for this message on one
    // line.
    banner->setFixedWidth(360);
    layout->addWidget(banner, 0, Qt::AlignTop | Qt::AlignLeft);
    layout->addStretch(1);
    showRoot();

    const QRect glyph = geometryIn(banner->glyphLabel(), banner);
    const QRect message = geometryIn(banner->messageLabel(), banner);
    EXPECT_EQ(glyph.left(), 12);
    EXPECT_EQ(glyph.size(), QSize(16, 16));
    EXPECT_EQ(message.left(), 12 + 16 + 8);
    EXPECT_EQ(message.right() + 1, 360 - 12);
    EXPECT_EQ(message.top(), 12);
    EXPECT_EQ(banner->height(), message.height() + 24);
    // At least two line heights; the - 1 lets a label of exactly two lines pass the strict
    // comparison.
    EXPECT_GT(message.height(), 2 * QFontMetrics(banner->messageLabel()->font()).height() - 1) << "it wraps";
    EXPECT_NEAR(glyph.center().y(), message.center().y(), 1);
    EXPECT_EQ(banner->messageLabel()->font().pixelSize(), 12);
    EXPECT_EQ(banner->messageLabel()->palette().color(QPalette::WindowText), QColor::fromRgb(0xF44336));
    EXPECT_EQ(banner->glyphLabel()->text(), kit::materialIcon(QStringLiteral("error_outline")));

    const QImage image = test_support::saveWidgetShot(m_root.get(), QStringLiteral("error_banner"));
    const QColor window = QColor::fromRgb(0x0A0A0A);
    const QPoint origin = banner->mapTo(m_root.get(), QPoint(0, 0));
    const int midY = origin.y() + banner->height() / 2;
    // Inside the padding: red at 10 % over the window; on the edge the border (30 %) over that.
    const QColor fill = over(QColor(244, 67, 54, 26), window);
    EXPECT_TRUE(colorNear(image.pixelColor(origin.x() + 6, midY), fill));
    EXPECT_TRUE(colorNear(image.pixelColor(origin.x(), midY), over(QColor(244, 67, 54, 77), fill), 4));
    EXPECT_TRUE(colorNear(image.pixelColor(origin.x() + 359, midY), over(QColor(244, 67, 54, 77), fill), 4));
    EXPECT_TRUE(colorNear(image.pixelColor(origin.x() + 180, origin.y()), over(QColor(244, 67, 54, 77), fill), 4));
    EXPECT_TRUE(colorNear(image.pixelColor(origin), window, 4)) << "8 px rounded corners";
}

TEST_F(FrameElementsTest, FieldLabelKeepsTheTextAndUsesTheLabelLook)
{
    // Upper, mixed and lower case with an accented letter: the label must change none of them,
    // neither in its text nor through the font's capitalisation.
    for (const QString& text :
         {QStringLiteral("E-MAIL"), QStringLiteral("Nome completo"), QStringLiteral("contraseña")}) {
        SCOPED_TRACE(text.toStdString());
        frame::FieldLabel label(text);
        EXPECT_EQ(label.text(), text);
        EXPECT_EQ(label.font().pixelSize(), 11);
        EXPECT_EQ(label.font().weight(), QFont::DemiBold);
        EXPECT_DOUBLE_EQ(label.font().letterSpacing(), 1.0);
        EXPECT_EQ(label.font().capitalization(), QFont::MixedCase);
        EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor::fromRgb(0x737373));
    }
    auto* layout = new QVBoxLayout(m_root.get());
    layout->addWidget(new frame::FieldLabel(QStringLiteral("EMAIL ADDRESS")));
    layout->addStretch(1);
    showRoot();
    test_support::saveWidgetShot(m_root.get(), QStringLiteral("field_label"));
}

TEST_F(FrameElementsTest, PageScrollBodyPadsASingleElementButNotAList)
{
    const QMargins padding(40, 24, 40, 32);
    // The builder may return one widget or a list. The same padding is passed in both cases, but
    // only the single widget is expected to be moved by it.
    frame::PageScrollBody single({kit::ScrollAxis::Vertical, kit::ScrollPhysics::Clamping, padding,
                                  [](QWidget*) -> frame::PageScrollBody::Content { return box(100, 50); }});
    QWidget* first = nullptr;
    // Captures by reference, so each run of the builder stores its new first item in `first`; the
    // rebuild() check below depends on that.
    frame::PageScrollBody list({kit::ScrollAxis::Vertical, kit::ScrollPhysics::Clamping, padding,
                                [&](QWidget*) -> frame::PageScrollBody::Content {
                                    first = new QWidget();
                                    first->setMinimumHeight(30);
                                    auto* second = new QWidget();
                                    second->setMinimumHeight(30);
                                    return QList<QWidget*>{first, second};
                                }});
    for (frame::PageScrollBody* body : {&single, &list}) {
        body->resize(600, 400);
        body->show();
    }
    QCoreApplication::processEvents();

    // Direct children only, so that a widget nested deeper in the content is not taken for the
    // element itself.
    QWidget* singleChild =
        single.contentHolder()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).value(0);
    ASSERT_NE(singleChild, nullptr);
    EXPECT_EQ(singleChild->mapTo(single.contentHolder(), QPoint(0, 0)), QPoint(40, 24));
    EXPECT_EQ(first->mapTo(list.contentHolder(), QPoint(0, 0)), QPoint(0, 0));
    EXPECT_EQ(first->width(), 600) << "list items span the body";
    EXPECT_EQ(single.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(single.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_FALSE(single.contentHolder()->autoFillBackground()) << "the page background shows through";

    // rebuild() calls the builder again and replaces the content.
    QWidget* before = first;
    // A QPointer becomes null when the holder is destroyed, which shows that the old content is
    // really gone. `before` is kept for its address alone and must not be dereferenced after the
    // rebuild.
    QPointer<QWidget> oldHolder = list.contentHolder();
    list.rebuild();
    QCoreApplication::processEvents();
    EXPECT_NE(first, before);
    EXPECT_TRUE(oldHolder.isNull());
}

// Sends a wheel event straight to the target, aimed at its centre. An angle of 120 is one notch of
// a usual mouse wheel, and negative values scroll down.
void sendWheel(QWidget* target, int angleY)
{
    const QPointF pos(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, angleY), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &event);
}

TEST_F(FrameElementsTest, PageScrollBodyWheelGlidesOverOnePointSixSecondsToItsTarget)
{
    // Full-length animations, so that the advance() steps below are known fractions of the 1.6 s
    // glide.
    kit::setAnimationDurationFactor(1.0);
    frame::PageScrollBody body(box(500, 3000), QMargins(0, 0, 0, 0));
    body.resize(500, 600);
    body.show();
    QCoreApplication::processEvents();
    // Content of 3000 px in a 600 px viewport leaves 2400 px to scroll.
    ASSERT_EQ(body.maxOffset(), 2400);

    sendWheel(body.viewport(), -120 * 3); // three notches down
    EXPECT_EQ(body.offset(), 0) << "no jump";
    // A notch is worth 100 px, so three give 300. The target changes at once while the offset
    // still stands at 0.
    EXPECT_EQ(body.targetOffset(), 300);
    advance(400ms); // t = 0.25 of the cubic (0.075, 0.82, 0.165, 1.0)
    // 400 of 1600 ms is a quarter of the time, yet the curve has covered 84.1 % of the way by
    // then: about 252 px.
    EXPECT_NEAR(body.offset(), 0.841 * 300, 2);
    sendWheel(body.viewport(), -120); // one more notch extends the target from where it was heading
    // Counted from the old target, 300 + 100, not from the current 252, so quick notches add up in
    // full.
    EXPECT_EQ(body.targetOffset(), 400);
    advance(400ms);
    EXPECT_GT(body.offset(), 300);
    EXPECT_LT(body.offset(), 400);
    advance(1200ms);
    // 400 + 1200 ms is a full 1.6 s since the last notch, so the new glide must have ended exactly
    // on its target.
    EXPECT_EQ(body.offset(), 400);

    // The target stays within the content.
    sendWheel(body.viewport(), 120 * 50);
    // Fifty notches up from 400 would lead to -4600; the target is clamped to 0.
    EXPECT_EQ(body.targetOffset(), 0);
    advance(1600ms);
    EXPECT_EQ(body.offset(), 0);

    body.setPhysics(kit::ScrollPhysics::NeverScrollable);
    sendWheel(body.viewport(), -120);
    // A full glide's time passes, so a scroll that merely started late would show as well.
    advance(1600ms);
    EXPECT_EQ(body.offset(), 0);
}

} // namespace
} // namespace app::testing
