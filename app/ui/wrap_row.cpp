/*
 * Measures its non-hidden widgets by their size hints and sets their geometries by hand, without a
 * QLayout. The test in fitsOnOneLine feeds both heightForWidth, which tells the parent's layout
 * how tall the row must be, and place, which arranges the widgets, so the height asked for and the
 * arrangement agree at the same width. Adding a widget, a layout request and a resize all lead
 * back to place.
 */
#include "ui/wrap_row.h"

#include <QEvent>

#include <algorithm>

namespace app::frame {

WrapRow::WrapRow(Arrangement arrangement, int spacing, QWidget* parent)
    : QWidget(parent), m_arrangement(arrangement), m_spacing(spacing)
{
    // Not fixed in height: the height for the width given may be two lines, more than the one-line hint.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrapRow::addWidget(QWidget* widget)
{
    widget->setParent(this);
    m_items.append(widget);
    updateGeometry();
    place();
}

// The items are QPointers, so a widget destroyed elsewhere reads as null and is skipped. isHidden
// is asked rather than isVisible, which is also false while an ancestor is hidden.
QList<QWidget*> WrapRow::shown() const
{
    QList<QWidget*> widgets;
    for (const auto& item : m_items) {
        if (item && !item->isHidden()) {
            widgets.append(item);
        }
    }
    return widgets;
}

int WrapRow::lineWidth() const
{
    int width = 0;
    const QList<QWidget*> widgets = shown();
    for (QWidget* widget : widgets) {
        width += widget->sizeHint().width();
    }
    // One gap fewer than widgets: hints of 50, 60 and 70 with a spacing of 10 give 180 + 2 * 10 =
    // 200. The max keeps an empty row at 0 instead of minus one spacing.
    return width + m_spacing * std::max<int>(0, static_cast<int>(widgets.size()) - 1);
}

bool WrapRow::fitsOnOneLine(int width) const
{
    return lineWidth() <= width;
}

bool WrapRow::isStacked() const
{
    return !fitsOnOneLine(width());
}

QSize WrapRow::sizeHint() const
{
    int height = 0;
    for (QWidget* widget : shown()) {
        height = std::max(height, widget->sizeHint().height());
    }
    return {lineWidth(), height};
}

QSize WrapRow::minimumSizeHint() const
{
    int width = 0;
    for (QWidget* widget : shown()) {
        // Stacked, the row needs just its widest widget, so a parent may shrink it below
        // lineWidth() and make it stack.
        width = std::max(width, widget->sizeHint().width());
    }
    // One line high: the stacked height comes from heightForWidth at the width given, so a row that fits on one
    // line does not make the page taller than it is.
    return {width, sizeHint().height()};
}

int WrapRow::heightForWidth(int width) const
{
    if (fitsOnOneLine(width)) {
        return sizeHint().height();
    }
    int height = 0;
    const QList<QWidget*> widgets = shown();
    for (QWidget* widget : widgets) {
        height += widget->sizeHint().height();
    }
    return height + m_spacing * std::max<int>(0, static_cast<int>(widgets.size()) - 1);
}

bool WrapRow::event(QEvent* event)
{
    // A child's text changed size.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        // A changed hint may leave the row's own size as it was, and then no resizeEvent follows
        // to place the widgets anew.
        place();
    }
    return QWidget::event(event);
}

void WrapRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void WrapRow::place()
{
    const QList<QWidget*> widgets = shown();
    if (widgets.isEmpty()) {
        return;
    }
    if (fitsOnOneLine(width())) {
        const int lineHeight = sizeHint().height();
        if (m_arrangement == Arrangement::Centred) {
            int x = (width() - lineWidth()) / 2;
            for (QWidget* widget : widgets) {
                const QSize size = widget->sizeHint();
                widget->setGeometry(x, (lineHeight - size.height()) / 2, size.width(), size.height());
                x += size.width() + m_spacing;
            }
            return;
        }
        const QSize first = widgets.front()->sizeHint();
        widgets.front()->setGeometry(0, (lineHeight - first.height()) / 2, first.width(), first.height());
        int x = width();
        // Goes from the last widget leftwards, so the last one ends at the right edge and the
        // order is kept. In a row 300 wide with spacing 10, a last widget of 70 stands at 230 and
        // one of 60 before it at 160.
        for (qsizetype i = widgets.size() - 1; i >= 1; --i) {
            const QSize size = widgets[i]->sizeHint();
            x -= size.width();
            widgets[i]->setGeometry(x, (lineHeight - size.height()) / 2, size.width(), size.height());
            x -= m_spacing;
        }
        return;
    }
    int y = 0;
    for (qsizetype i = 0; i < widgets.size(); ++i) {
        const QSize size = widgets[i]->sizeHint();
        // A widget wider than the row is narrowed to it, which also keeps x from going negative.
        const int width = std::min(size.width(), this->width());
        int x = 0;
        if (m_arrangement == Arrangement::Centred) {
            x = (this->width() - width) / 2;
        } else if (i > 0) {
            x = this->width() - width;
        }
        widgets[i]->setGeometry(x, y, width, size.height());
        y += size.height() + m_spacing;
    }
}

} // namespace app::frame
