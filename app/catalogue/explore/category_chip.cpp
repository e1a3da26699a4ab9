/*
 * Draws a text pill whose colours follow one animated value, 0 for unselected and 1 for selected.
 * setSelected() flips the flag at once and lets the value run after it, finishSelection() jumps it
 * to its end, and paintEvent() mixes fill, outline and text colour by it. Left-button events are
 * turned into signals; the chip does not change its own selection on a click.
 */
#include "catalogue/explore/category_chip.h"

#include "kit/style/palette.h"
#include "kit/style/theme.h"

#include <QMouseEvent>
#include <QPainter>

namespace app::catalogue {

using kit::palette::withOpacity;

namespace {
constexpr int kHeight = 36;
constexpr int kPadding = 18;
constexpr int kTextPx = 13;
} // namespace

CategoryChip::CategoryChip(const QString& label, bool selected, QWidget* parent)
    : QWidget(parent), m_label(label), m_selected(selected)
{
    setObjectName(QStringLiteral("CategoryChip"));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A new chip starts at its final look, without an animation.
    m_selection.jumpTo(selected ? 1.0 : 0.0);
    connect(&m_selection, &kit::Animation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&kit::theme(), &kit::Theme::changed, this, [this] {
        updateGeometry();
        update();
    });
}

void CategoryChip::setLabel(const QString& label)
{
    m_label = label;
    updateGeometry();
    update();
}

void CategoryChip::setSelected(bool selected)
{
    if (selected == m_selected) {
        return;
    }
    m_selected = selected;
    m_selection.animateTo(selected ? 1.0 : 0.0, kit::durations::kHover, kit::curves::standard());
    update();
}

void CategoryChip::finishSelection()
{
    m_selection.jumpTo(m_selected ? 1.0 : 0.0);
    update();
}

QSize CategoryChip::sizeHint() const
{
    // Measured at weight 600 even while the text is painted at 400, so the chip keeps its width
    // when the selection changes. A label 50 pixels wide gives 50 + 2 * 18 = 86.
    const QFontMetrics metrics(kit::theme().font(kTextPx, 600));
    return {metrics.horizontalAdvance(m_label) + 2 * kPadding, kHeight};
}

void CategoryChip::paintEvent(QPaintEvent*)
{
    const double t = m_selection.value();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1-pixel outline inside the widget: 36 pixels of height leave
    // a box of 35 and a corner radius of 17.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor fill =
        kit::mixColor(withOpacity(kit::palette::kWhite, 0.05), kit::theme().color(kit::ColorToken::RaisedButton), t);
    const QColor outline =
        kit::mixColor(withOpacity(kit::palette::kWhite, 0.1), kit::theme().color(kit::ColorToken::RaisedButton), t);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setPen(
        kit::mixColor(withOpacity(kit::palette::kWhite, 0.7), kit::theme().color(kit::ColorToken::OnAccent), t));
    // The weight switches at once with the flag, while the colours blend.
    painter.setFont(kit::theme().font(kTextPx, m_selected ? 600 : 400));
    painter.drawText(rect(), Qt::AlignCenter, m_label);
}

void CategoryChip::mouseReleaseEvent(QMouseEvent* event)
{
    // Letting go outside the chip is no click. Qt also sends a release after a double click, so
    // that gives clicked(), doubleClicked(), clicked().
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
}

void CategoryChip::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        emit doubleClicked();
    }
}

} // namespace app::catalogue
