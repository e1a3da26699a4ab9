/*
 * Keeps its pages as plain children without a layout and places them by hand. setCurrent() records
 * the outgoing and the incoming index and starts the animation; its ticks call place(), which
 * derives positions and opacities from the progress, and its end hides the outgoing page.
 * m_previous is -1 while no switch is running.
 */
#include "frame/accounts/step_switcher.h"

#include "kit/widgets/show_hide.h"

#include <QEvent>

namespace app::frame {

namespace {
constexpr std::chrono::milliseconds kSwitch{300};
} // namespace

StepSwitcher::StepSwitcher(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StepSwitcher"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&m_progress, &kit::Animation::valueChanged, this, &StepSwitcher::place);
    connect(&m_progress, &kit::Animation::finished, this, [this] {
        if (m_previous >= 0 && m_previous != m_current) {
            m_pages[m_previous]->hide();
        }
        m_previous = -1;
        place();
    });
}

void StepSwitcher::addPage(QWidget* page)
{
    page->setParent(this);
    page->installEventFilter(this);
    m_pages.append(page);
    page->setVisible(m_pages.size() - 1 == m_current);
    updateGeometry();
}

void StepSwitcher::setCurrent(int index, bool forward, kit::Transition transition)
{
    if (index == m_current || index < 0 || index >= m_pages.size()) {
        return;
    }
    // A new switch can arrive in mid-slide: going from 0 to 1 and then to 2 hides page 0 at once,
    // since there is room for one outgoing page. Going back to 0 keeps it shown, as it becomes the
    // incoming page.
    if (m_previous >= 0 && m_previous != index) {
        m_pages[m_previous]->hide();
    }
    m_previous = m_current;
    m_current = index;
    m_forward = forward;
    m_pages[m_current]->show();
    m_pages[m_current]->raise();
    updateGeometry();
    if (transition == kit::Transition::Instant) {
        m_progress.jumpTo(1.0);
        m_pages[m_previous]->hide();
        m_previous = -1;
        place();
        return;
    }
    m_progress.start(0.0, 1.0, kSwitch, kit::curves::cubic(0.645, 0.045, 0.355, 1.0));
    place();
}

QSize StepSwitcher::sizeHint() const
{
    if (m_pages.isEmpty()) {
        return {0, 0};
    }
    QWidget* page = m_pages[m_current];
    const int h = page->hasHeightForWidth() ? page->heightForWidth(width()) : page->sizeHint().height();
    return {page->sizeHint().width(), h};
}

QSize StepSwitcher::minimumSizeHint() const
{
    // Width 0 lets a parent make the switcher narrower than its pages.
    return {0, sizeHint().height()};
}

void StepSwitcher::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

bool StepSwitcher::eventFilter(QObject* watched, QEvent* event)
{
    // The shown page's own layout changed, for example because a text in it grew, so the height
    // fixed earlier has to be taken anew.
    if (event->type() == QEvent::LayoutRequest && !m_pages.isEmpty() && watched == m_pages[m_current]) {
        updateGeometry();
        setFixedHeight(sizeHint().height());
        place();
    }
    return QWidget::eventFilter(watched, event);
}

void StepSwitcher::place()
{
    const double t = m_progress.value();
    const int w = width();
    const double direction = m_forward ? 1.0 : -1.0;
    for (int i = 0; i < m_pages.size(); ++i) {
        QWidget* page = m_pages[i];
        const int h = page->hasHeightForWidth() ? page->heightForWidth(w) : page->sizeHint().height();
        if (i == m_current) {
            // With a width of 400 and t = 0.25, a forward switch puts the incoming page at x = 300
            // and the outgoing one at x = -100.
            page->setGeometry(static_cast<int>((1.0 - t) * w * direction), 0, w, std::max(h, height()));
            kit::setWidgetOpacity(page, t);
        } else if (i == m_previous) {
            page->setGeometry(static_cast<int>(-t * w * direction), 0, w, h);
            kit::setWidgetOpacity(page, 1.0 - t);
        }
    }
    const int wanted = sizeHint().height();
    // setFixedHeight() can lead back here through resizeEvent(); the comparison ends that
    // recursion once the height fits.
    if (height() != wanted) {
        setFixedHeight(wanted);
    }
}

} // namespace app::frame
