/*
 * Shows plain text in a theme style, either through QLabel's own layout or, when the style has a
 * line height, through layOut. The size hints, heightForWidth and paintEvent all go through that
 * one function, so the space asked for matches what is painted. Colour travels through the
 * palette: applyStyle writes it there and paintEvent reads it back.
 */
#include "kit/widgets/text_label.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace app::kit {

TextLabel::TextLabel(const TextStyle& style, QWidget* parent) : TextLabel(QString(), style, parent)
{ }

TextLabel::TextLabel(const QString& text, const TextStyle& style, QWidget* parent) : QLabel(parent), m_style(style)
{
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setOpenExternalLinks(false);
    setText(text);
    applyStyle();
    connect(&theme(), &Theme::changed, this, &TextLabel::applyStyle);
}

void TextLabel::setTextStyle(const TextStyle& style)
{
    m_style = style;
    applyStyle();
}

void TextLabel::setColorOverride(std::optional<QColor> color)
{
    m_colorOverride = std::move(color);
    applyStyle();
}

void TextLabel::applyStyle()
{
    setFont(theme().font(m_style));
    setTextColor(this, m_colorOverride ? *m_colorOverride : theme().color(m_style.color));
    // The size hints depend on the font, so the parent layout has to ask for them again.
    updateGeometry();
}

double TextLabel::layOut(QTextLayout& layout, double width) const
{
    QString text = this->text();
    // QTextLayout does not break lines at a newline character, only at the Unicode line separator.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout.setText(text);
    layout.setFont(font());
    QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
    option.setWrapMode(wordWrap() ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    const double box = m_style.lineHeight * theme().textPx(m_style.px);
    double y = 0.0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A wrapped line gets at least one pixel, even while the label has no width yet; an
        // unwrapped one gets practically unlimited room.
        line.setLineWidth(wordWrap() ? std::max(1.0, width) : 1e6);
        line.setPosition(QPointF(0.0, y + (box - line.height()) / 2.0));
        y += box;
    }
    layout.endLayout();
    return y;
}

QSize TextLabel::sizeHint() const
{
    if (!ownLines()) {
        return QLabel::sizeHint();
    }
    QTextLayout layout;
    const double height = layOut(layout, 1e6);
    // Rounded up, since a fraction of a pixel lost here could wrap or clip the text.
    return {static_cast<int>(std::ceil(layout.maximumWidth())), static_cast<int>(std::ceil(height))};
}

QSize TextLabel::minimumSizeHint() const
{
    if (!ownLines()) {
        return QLabel::minimumSizeHint();
    }
    // A wrapping label may become as narrow as its layout likes, but asks for the height its text
    // needs at the present width.
    return wordWrap() ? QSize(0, heightForWidth(width())) : sizeHint();
}

bool TextLabel::hasHeightForWidth() const
{
    return ownLines() ? wordWrap() : QLabel::hasHeightForWidth();
}

int TextLabel::heightForWidth(int width) const
{
    if (!ownLines()) {
        return QLabel::heightForWidth(width);
    }
    QTextLayout layout;
    return static_cast<int>(std::ceil(layOut(layout, width)));
}

void TextLabel::paintEvent(QPaintEvent* event)
{
    if (!ownLines()) {
        QLabel::paintEvent(event);
        return;
    }
    QTextLayout layout;
    const double height = layOut(layout, width());
    double top = 0.0;
    if (alignment() & Qt::AlignVCenter) {
        // A label 40 high with 24 of text starts at 8; text taller than the label gives a negative
        // top and overflows equally on both sides.
        top = (this->height() - height) / 2.0;
    } else if (alignment() & Qt::AlignBottom) {
        top = this->height() - height;
    }
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    layout.draw(&painter, QPointF(0.0, top));
}

void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    // The disabled group is set as well, so a disabled widget keeps this colour instead of turning
    // grey.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Active, role, color);
        palette.setColor(QPalette::Inactive, role, color);
        palette.setColor(QPalette::Disabled, role, color);
    }
    widget->setPalette(palette);
}

} // namespace app::kit
