#pragma once

#include "kit/widgets/animation.h"

#include <QString>
#include <QWidget>

namespace app::catalogue {

// The pill that opens a pop-up list on the explore page (the category overflow and the media-type menu): 36 pixels
// high with round ends, holding an optional small bold dim caption, a label and a trailing Material glyph. At rest it
// has a faint fill and outline with white text; highlighted it is filled light with dark semi-bold text, the change
// animated over 200 ms like the category chips. Emits clicked(); the page opens the list.
class MenuPill : public QWidget {
    Q_OBJECT
public:
    explicit MenuPill(QWidget* parent = nullptr);

    // Any part may be empty; the glyph is a Material Icons name ("expand_more", "more_horiz").
    void setContent(const QString& caption, const QString& label, const QString& glyph);
    void setHighlighted(bool highlighted);
    // Ends a running highlight change at once.
    void finishSelection();
    [[nodiscard]] bool isHighlighted() const { return m_highlighted; }
    [[nodiscard]] const QString& caption() const { return m_caption; }
    [[nodiscard]] const QString& label() const { return m_label; }
    [[nodiscard]] const QString& glyph() const { return m_glyph; }
    // The text colour of the label as painted now (white at rest).
    [[nodiscard]] QColor labelColor() const;
    [[nodiscard]] QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_caption;
    QString m_label;
    QString m_glyph;
    bool m_highlighted = false;
    bool m_pressed = false;
    kit::Animation m_selection{0.0};
};

} // namespace app::catalogue
