#pragma once

#include "kit/widgets/animation.h"

#include <QString>
#include <QWidget>

namespace app::catalogue {

// A category pill of the explore page: 36 pixels high, 13-pixel text; selected filled light with dark semi-bold
// text, else a faint fill and outline with 70 % white text (200 ms). Reports clicks and double clicks.
class CategoryChip : public QWidget {
    Q_OBJECT
public:
    explicit CategoryChip(const QString& label, bool selected = false, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setSelected(bool selected);
    // Ends a running selection change at once (a chip made for the current selection).
    void finishSelection();
    [[nodiscard]] const QString& label() const { return m_label; }
    [[nodiscard]] bool isSelected() const { return m_selected; }
    [[nodiscard]] QSize sizeHint() const override;

signals:
    void clicked();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QString m_label;
    bool m_selected = false;
    kit::Animation m_selection{0.0};
};

} // namespace app::catalogue
