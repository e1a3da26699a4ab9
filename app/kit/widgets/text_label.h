#pragma once

#include "kit/style/theme.h"

#include <QLabel>

class QTextLayout;

#include <optional>

namespace app::kit {

// A label of one text style: plain text only (never rich text or links, whatever the text holds), font and colour
// from the theme, re-applied when the accent or the text scale changes.
class TextLabel : public QLabel {
    Q_OBJECT
public:
    explicit TextLabel(const TextStyle& style, QWidget* parent = nullptr);
    TextLabel(const QString& text, const TextStyle& style, QWidget* parent = nullptr);

    void setTextStyle(const TextStyle& style);
    [[nodiscard]] const TextStyle& textStyle() const { return m_style; }
    // A colour with no token (a status colour); nothing returns to the style's token.
    void setColorOverride(std::optional<QColor> color);

    // With a line height in the style the label lays its lines out itself: each line box is that multiple of the
    // scaled text size, the line centred in it.
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override;
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyStyle();
    [[nodiscard]] bool ownLines() const { return m_style.lineHeight > 0.0; }
    // Lays the text out at `width` into `layout`; returns the height of its lines.
    double layOut(QTextLayout& layout, double width) const;

    TextStyle m_style;
    std::optional<QColor> m_colorOverride;
};

// Sets the text colour of any widget's palette (window and button texts too).
void setTextColor(QWidget* widget, const QColor& color);

} // namespace app::kit
