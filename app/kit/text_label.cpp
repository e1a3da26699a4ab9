/*
 * Shows plain text in a theme text style and reapplies font and colour whenever the theme changes.
 * The setters only store their value and leave the work to applyStyle().
 */
#include "kit/text_label.h"

namespace app::kit {

TextLabel::TextLabel(const TextStyle& style, QWidget* parent) : TextLabel(QString(), style, parent) {}

TextLabel::TextLabel(const QString& text, const TextStyle& style, QWidget* parent)
    : QLabel(parent), m_style(style)
{
    // Plain text keeps markup in the string from being interpreted.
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
    // An override outlives style and theme changes until it is set to nullopt.
    setTextColor(this, m_colorOverride ? *m_colorOverride : theme().color(m_style.color));
}

void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    // Covers the disabled group too, so a disabled widget keeps this colour instead of a dimmed
    // one.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Active, role, color);
        palette.setColor(QPalette::Inactive, role, color);
        palette.setColor(QPalette::Disabled, role, color);
    }
    widget->setPalette(palette);
}

} // namespace app::kit
