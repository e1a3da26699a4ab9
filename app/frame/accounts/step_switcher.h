#pragma once

#include "kit/widgets/animation.h"

#include <QList>
#include <QWidget>

namespace app::frame {

// Shows one of its pages and slides between them over 300 ms (cubic 0.645, 0.045, 0.355, 1.0): the incoming page
// fades in from one width to the right (forward) or left, the outgoing one fades out towards the other side. Its
// height is the shown page's.
class StepSwitcher : public QWidget {
    Q_OBJECT
public:
    explicit StepSwitcher(QWidget* parent = nullptr);

    void addPage(QWidget* page);
    void setCurrent(int index, bool forward, kit::Transition transition);
    [[nodiscard]] int current() const { return m_current; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QList<QWidget*> m_pages;
    int m_current = 0;
    int m_previous = -1;
    bool m_forward = true;
    kit::Animation m_progress{1.0};
};

} // namespace app::frame
