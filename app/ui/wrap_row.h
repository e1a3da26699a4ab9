#pragma once

#include <QPointer>
#include <QWidget>

namespace app::frame {

// A few widgets on one line while they fit (at their size hints); in a row too narrow for that, each on a line of
// its own, so no text is cut. Centred: the line, or each line, is centred. Apart: on one line the first widget
// stands at the left and the others at the right; stacked, the first line is at the left and the others at the right.
class WrapRow : public QWidget {
    Q_OBJECT
public:
    enum class Arrangement { Centred, Apart };

    WrapRow(Arrangement arrangement, int spacing, QWidget* parent = nullptr);

    // Places `widget` (made a child) after the earlier ones.
    void addWidget(QWidget* widget);
    [[nodiscard]] bool isStacked() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    [[nodiscard]] QList<QWidget*> shown() const;
    [[nodiscard]] int lineWidth() const;
    [[nodiscard]] bool fitsOnOneLine(int width) const;
    void place();

    Arrangement m_arrangement;
    int m_spacing;
    QList<QPointer<QWidget>> m_items;
};

} // namespace app::frame
