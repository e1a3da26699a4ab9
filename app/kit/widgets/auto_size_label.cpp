/*
 * Works out the font size and the shown text afresh from the current width at each paint, so a
 * resize needs no stored result to be renewed. The size hint is measured at the style's full size,
 * so a layout is asked for the unshrunk width first and shrinking starts only when it grants less.
 */
#include "kit/widgets/auto_size_label.h"

#include <QFontMetricsF>
#include <QPainter>

namespace app::kit {

AutoSizeLabel::AutoSizeLabel(const QString& text, const TextStyle& style, double minPx, QWidget* parent)
    : QWidget(parent), m_text(text), m_style(style), m_minPx(minPx)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&theme(), &Theme::changed, this, [this] {
        updateGeometry();
        update();
    });
}

void AutoSizeLabel::setText(const QString& text)
{
    if (text != m_text) {
        m_text = text;
        updateGeometry();
        update();
    }
}

void AutoSizeLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QFont AutoSizeLabel::fontAt(int pixelSize) const
{
    QFont font = theme().font(m_style);
    font.setPixelSize(std::max(1, pixelSize));
    return font;
}

int AutoSizeLabel::fittedPixelSize() const
{
    const int largest = theme().textPx(m_style.px);
    // A minimum above the style's size collapses the range: with 14 and 18 both ends become 14,
    // the loop is skipped and 14 is returned.
    const int smallest = std::min(largest, theme().textPx(m_minPx));
    for (int px = largest; px > smallest; --px) {
        if (QFontMetricsF(fontAt(px)).horizontalAdvance(m_text) <= width()) {
            return px;
        }
    }
    // The smallest size is returned unmeasured; shownText() elides whatever still overflows.
    return smallest;
}

QString AutoSizeLabel::shownText() const
{
    const QFontMetricsF metrics(fontAt(fittedPixelSize()));
    return metrics.elidedText(m_text, Qt::ElideRight, width());
}

QSize AutoSizeLabel::sizeHint() const
{
    const QFontMetricsF metrics(fontAt(theme().textPx(m_style.px)));
    return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(m_text))),
                 static_cast<int>(std::ceil(metrics.height())));
}

QSize AutoSizeLabel::minimumSizeHint() const
{
    // Width 0 lets a layout squeeze the label, while the full-size height keeps the row from
    // jumping as the font shrinks.
    return QSize(0, sizeHint().height());
}

void AutoSizeLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(fontAt(fittedPixelSize()));
    painter.setPen(theme().color(m_style.color));
    painter.drawText(rect(), static_cast<int>(m_alignment) | Qt::TextSingleLine, shownText());
}

} // namespace app::kit
