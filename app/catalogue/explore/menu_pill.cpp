/*
 * Draws a rounded button out of up to three parts and reports a left click on it. The setters
 * store the state and ask for a repaint, and for a new layout where the width may change. The
 * highlight has two halves: a flag that switches at once and picks the label's weight, and an
 * animated value from 0 to 1 that paintEvent() uses to blend the colours. sizeHint() and
 * paintEvent() walk the parts in the same order with the same gaps, so a change to one needs the
 * same change in the other.
 */
#include "catalogue/explore/menu_pill.h"

#include "kit/style/fonts.h"
#include "kit/style/palette.h"
#include "kit/style/theme.h"

#include <QMouseEvent>
#include <QPainter>

#include <utility>

namespace app::catalogue {

using kit::palette::withOpacity;

namespace {
constexpr int kHeight = 36;
constexpr int kPadding = 16;
constexpr int kCaptionPx = 11;
constexpr int kLabelPx = 13;
constexpr int kGlyphPx = 18;
constexpr int kCaptionGap = 8;
constexpr int kGlyphGap = 4;

QFont captionFont()
{
    return kit::theme().font(kCaptionPx, 700);
}

QFont labelFont(bool highlighted)
{
    return kit::theme().font(kLabelPx, highlighted ? 600 : 400);
}
} // namespace

MenuPill::MenuPill(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MenuPill"));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&m_selection, &kit::Animation::valueChanged, this, qOverload<>(&QWidget::update));
    // Fonts come from the theme, so a theme change can alter the text widths as well as the
    // colours.
    connect(&kit::theme(), &kit::Theme::changed, this, [this] {
        updateGeometry();
        update();
    });
}

void MenuPill::setContent(const QString& caption, const QString& label, const QString& glyph)
{
    if (caption == m_caption && label == m_label && glyph == m_glyph) {
        return;
    }
    m_caption = caption;
    m_label = label;
    m_glyph = glyph;
    updateGeometry();
    update();
}

void MenuPill::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted) {
        return;
    }
    // The flag changes before the animation starts, because finishSelection() reads it as the end
    // value to jump to.
    m_highlighted = highlighted;
    m_selection.animateTo(highlighted ? 1.0 : 0.0, kit::durations::kHover, kit::curves::standard());
    updateGeometry();
    update();
}

void MenuPill::finishSelection()
{
    m_selection.jumpTo(m_highlighted ? 1.0 : 0.0);
    update();
}

QColor MenuPill::labelColor() const
{
    return kit::mixColor(kit::theme().color(kit::ColorToken::TextPrimary),
                         kit::theme().color(kit::ColorToken::OnAccent), m_selection.value());
}

QSize MenuPill::sizeHint() const
{
    int width = 2 * kPadding;
    if (!m_caption.isEmpty()) {
        width += QFontMetrics(captionFont()).horizontalAdvance(m_caption) + kCaptionGap;
    }
    if (!m_label.isEmpty()) {
        // Measured in the highlighted weight whatever the state, so highlighting does not change
        // the pill's width. A 50-pixel label with a glyph and no caption gives 32 + 50 + 4 + 18 =
        // 104.
        width += QFontMetrics(labelFont(true)).horizontalAdvance(m_label);
    }
    if (!m_glyph.isEmpty()) {
        width += kGlyphPx + (m_label.isEmpty() && m_caption.isEmpty() ? 0 : kGlyphGap);
    }
    return {width, kHeight};
}

void MenuPill::paintEvent(QPaintEvent*)
{
    const double t = m_selection.value();
    const auto& theme = kit::theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1-pixel outline on whole pixels and keeps it inside the
    // widget. At 36 pixels high the box is 35 high and its corner radius 17.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(
        QPen(kit::mixColor(withOpacity(kit::palette::kWhite, 0.1), theme.color(kit::ColorToken::RaisedButton), t), 1));
    painter.setBrush(
        kit::mixColor(withOpacity(kit::palette::kWhite, 0.05), theme.color(kit::ColorToken::RaisedButton), t));
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);

    const QColor text = labelColor();
    int x = kPadding;
    if (!m_caption.isEmpty()) {
        painter.setFont(captionFont());
        painter.setPen(
            kit::mixColor(withOpacity(kit::palette::kWhite, 0.4), withOpacity(kit::palette::kBlack, 0.5), t));
        const int w = QFontMetrics(captionFont()).horizontalAdvance(m_caption);
        painter.drawText(QRect(x, 0, w, height()), Qt::AlignVCenter | Qt::AlignLeft, m_caption);
        x += w + kCaptionGap;
    }
    if (!m_label.isEmpty()) {
        const QFont font = labelFont(m_highlighted);
        painter.setFont(font);
        painter.setPen(text);
        const int w = QFontMetrics(font).horizontalAdvance(m_label);
        // The extra pixel widens only the drawing rectangle; x still moves on by the measured
        // width.
        painter.drawText(QRect(x, 0, w + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
        x += w + kGlyphGap;
    }
    if (!m_glyph.isEmpty()) {
        painter.setFont(kit::iconFont(kGlyphPx));
        // A glyph without a label is dimmed to 70 %.
        painter.setPen(m_label.isEmpty() ? withOpacity(text, 0.7) : text);
        painter.drawText(QRect(x, 0, kGlyphPx, height()), Qt::AlignCenter, kit::materialIcon(m_glyph));
    }
}

void MenuPill::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

// Only a press that reached the pill counts: the press that closes an open list is taken by the list.
void MenuPill::mouseReleaseEvent(QMouseEvent* event)
{
    // The flag is cleared before the checks, so a release outside the pill also ends the press and
    // cannot count towards a later click.
    const bool pressed = std::exchange(m_pressed, false);
    if (pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
}

} // namespace app::catalogue
