#pragma once

#include "kit/style/theme.h"

#include <QWidget>

namespace app::kit {

// One line of text that shrinks its font (from the style's size down to `minPx`, 1 px at a time) until it fits the
// width, and is cut with an ellipsis only when it does not fit even at the minimum. Plain text; follows the theme.
class AutoSizeLabel : public QWidget {
    Q_OBJECT
public:
    AutoSizeLabel(const QString& text, const TextStyle& style, double minPx, QWidget* parent = nullptr);

    void setText(const QString& text);
    [[nodiscard]] QString text() const { return m_text; }
    // The pixel size and the text actually drawn at the current width.
    [[nodiscard]] int fittedPixelSize() const;
    [[nodiscard]] QString shownText() const;
    void setAlignment(Qt::Alignment alignment);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] QFont fontAt(int pixelSize) const;

    QString m_text;
    TextStyle m_style;
    double m_minPx;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

} // namespace app::kit
