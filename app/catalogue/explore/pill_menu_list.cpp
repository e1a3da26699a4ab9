/*
 * Shows a scrollable column of choices as a child widget laid over the button's window. open()
 * closes the list already open there, then builds, places, shows and focuses the new one; a click
 * on a row runs through RowsView to choose(), which closes the list and then calls the callback.
 * An event filter on the whole application watches for presses outside the list and for changes to
 * the window. Closing has two paths: close() schedules deletion at once, while an outside press
 * hides the list but keeps it alive until the matching release has been swallowed. m_closing is
 * set on both paths, so a list on its way out is not taken for an open one.
 */
#include "catalogue/explore/pill_menu_list.h"

#include "kit/style/palette.h"
#include "kit/style/theme.h"
#include "kit/widgets/smooth_scroll_area.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace app::catalogue {

using kit::palette::withOpacity;

namespace {
constexpr int kVerticalPadding = 4;
constexpr int kHorizontalPadding = 20;
constexpr int kMinWidth = 160;
constexpr int kEdgeMargin = 8;
// Opened above its button: the gap between the list and the button's top.
constexpr int kAboveGap = 4;
// A list that shows fewer rows than this under its button opens above it when there is more room there.
constexpr int kMinRowsShown = 6;
constexpr int kRadius = 8;
constexpr int kTextPx = 12;

// The rows, painted; a click chooses one.
class RowsView : public QWidget {
public:
    // The view keeps a plain pointer to the list, which owns it through the scroll area and
    // supplies the entries, fonts and colours.
    explicit RowsView(PillMenuList* list) : QWidget(nullptr), m_list(list)
    {
        setMouseTracking(true);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }

    [[nodiscard]] int rowAt(QPoint point) const
    {
        const int row = (point.y() - kVerticalPadding) / PillMenuList::kRowHeight;
        // The top padding needs its own test because integer division rounds towards zero: y = 2
        // gives -2 / 36 = 0, which would name the first row. Past it, y = 39 is row 0 and y = 40
        // is row 1. The bottom padding gives an index past the end, so it is -1 too.
        return point.y() < kVerticalPadding || row >= m_list->entries().size() ? -1 : row;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (int i = 0; i < m_list->entries().size(); ++i) {
            const QRect row(0, kVerticalPadding + i * PillMenuList::kRowHeight, width(), PillMenuList::kRowHeight);
            if (i == m_hovered) {
                painter.fillRect(row, withOpacity(kit::palette::kWhite, 0.06));
            }
            painter.setFont(m_list->rowFont(i));
            painter.setPen(m_list->rowColor(i));
            painter.drawText(row.adjusted(kHorizontalPadding, 0, -kHorizontalPadding, 0),
                             Qt::AlignVCenter | Qt::AlignLeft, m_list->entries()[i]);
        }
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        const int row = rowAt(event->position().toPoint());
        if (row != m_hovered) {
            m_hovered = row;
            update();
        }
    }

    void leaveEvent(QEvent*) override
    {
        m_hovered = -1;
        update();
    }

    // Accepted so that the press does not travel on to the list and the window behind it; the
    // choice is made on release.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) {
            return;
        }
        // The row under the release counts, even when the press began on another one. The view
        // survives choose(), since the list is deleted later from the event loop.
        if (const int row = rowAt(event->position().toPoint()); row >= 0) {
            m_list->choose(row);
        }
    }

private:
    PillMenuList* m_list;
    int m_hovered = -1;
};

} // namespace

PillMenuList::PillMenuList(QWidget* window, QStringList entries, int current, std::function<void(int)> onChoose)
    : QWidget(window), m_entries(std::move(entries)), m_current(current), m_onChoose(std::move(onChoose)),
      m_window(window)
{
    setObjectName(QStringLiteral("PillMenuList"));
    setFocusPolicy(Qt::StrongFocus);
    m_scroll = new kit::SmoothScrollArea(kit::ScrollAxis::Vertical, this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setWidget(new RowsView(this));
    m_scroll->setWidgetResizable(false);
    // setWidget() turns the background filling on: the list's own box shows through.
    m_scroll->widget()->setAutoFillBackground(false);
    // Presses outside the list go to other widgets, so only a filter on the application sees them.
    qApp->installEventFilter(this);
}

PillMenuList* PillMenuList::open(QWidget* button, const QStringList& entries, int current,
                                 std::function<void(int)> onChoose)
{
    QWidget* window = button ? button->window() : nullptr;
    if (window == nullptr) {
        return nullptr;
    }
    // Keeps one open list per window.
    if (PillMenuList* open = openIn(window)) {
        open->close();
    }
    auto* list = new PillMenuList(window, entries, current, std::move(onChoose));
    list->placeUnder(button);
    list->show();
    list->raise();
    // Without the focus, Escape would not reach keyPressEvent().
    list->setFocus(Qt::PopupFocusReason);
    return list;
}

PillMenuList* PillMenuList::openIn(const QWidget* window)
{
    if (window == nullptr) {
        return nullptr;
    }
    for (auto* list : window->findChildren<PillMenuList*>(QString(), Qt::FindDirectChildrenOnly)) {
        // A closed list stays a child of the window until its deferred deletion runs, so it has to
        // be skipped here.
        if (!list->m_closing) {
            return list;
        }
    }
    return nullptr;
}

void PillMenuList::placeUnder(QWidget* button)
{
    // Each entry is measured in bold, the wider case, so the current row fits whichever entry it
    // is.
    const QFontMetrics bold(kit::theme().font(kTextPx, 700));
    int width = std::max(kMinWidth, button->width());
    for (const QString& entry : m_entries) {
        width = std::max(width, bold.horizontalAdvance(entry) + 2 * kHorizontalPadding);
    }
    const int content = static_cast<int>(m_entries.size()) * kRowHeight + 2 * kVerticalPadding;
    const int buttonTop = button->mapTo(m_window, QPoint(0, 0)).y();
    const int belowTop = buttonTop + kOffset;
    const int roomBelow = m_window->height() - kEdgeMargin - belowTop;
    const int roomAbove = buttonTop - kAboveGap - kEdgeMargin;
    // Under the button when the list (or a good part of a long one) fits there; otherwise on the side with more
    // room, so a button near the window's bottom edge never opens a list of one row.
    const int enough = std::min(content, kMinRowsShown * kRowHeight + 2 * kVerticalPadding);
    // With 10 rows (368 pixels) and a button at y = 500 in a window 600 high, there are 52 pixels
    // below and 488 above. 52 is less than both the 224 that count as enough and the 488, so the
    // list opens above, at 500 - 4 - 368 = 128.
    const bool below = roomBelow >= enough || roomBelow >= roomAbove;
    // Room for at least one row (44 pixels) is assumed even when neither side has it.
    const int room = std::max(kRowHeight + 2 * kVerticalPadding, below ? roomBelow : roomAbove);
    const int height = std::min(content, room);
    const int top = below ? belowTop : std::max(kEdgeMargin, buttonTop - kAboveGap - height);
    width = std::min(width, m_window->width() - 2 * kEdgeMargin);
    const int left = button->mapTo(m_window, QPoint(0, 0)).x();
    // The inner max keeps the upper bound from falling below the lower one in a narrow window,
    // which std::clamp does not allow. A 160-pixel list for a button at x = 300 in a window 400
    // wide moves left to 232.
    const int x = std::clamp(left, kEdgeMargin, std::max(kEdgeMargin, m_window->width() - kEdgeMargin - width));
    setGeometry(x, top, width, height);
    m_scroll->setGeometry(1, 1, width - 2, height - 2);
    // The rows lose the same 2 pixels as the scroll area, so a list shown at its full height has
    // nothing to scroll.
    m_scroll->widget()->resize(width - 2, content - 2);
    // The current entry starts in view.
    if (m_current >= 0) {
        // For row 7 in a list 224 high, the row ends at 292 and the scroll area is 222 high, so it
        // scrolls to 292 - 222 + 4 = 74. A row that already fits leaves the list at the top.
        const int bottom = kVerticalPadding + (m_current + 1) * kRowHeight;
        if (bottom > m_scroll->height()) {
            m_scroll->scrollTo(bottom - m_scroll->height() + kVerticalPadding);
        }
    }
}

QRect PillMenuList::rowRect(int index) const
{
    // Mapping from the scrolled widget includes the scroll offset, so a row scrolled out at the
    // top has a negative y.
    const QPoint origin = m_scroll->widget()->mapTo(this, QPoint(0, 0));
    return {origin.x(), origin.y() + kVerticalPadding + index * kRowHeight, m_scroll->widget()->width(), kRowHeight};
}

QFont PillMenuList::rowFont(int index) const
{
    return kit::theme().font(kTextPx, index == m_current ? 700 : 400);
}

QColor PillMenuList::rowColor(int index) const
{
    return index == m_current ? kit::theme().color(kit::ColorToken::TextPrimary)
                              : withOpacity(kit::palette::kWhite, 0.55);
}

void PillMenuList::choose(int index)
{
    // The copy keeps the callback alive even if running it destroys the list. Closing first lets
    // the callback open another list in the same window. An index out of range just closes the
    // list.
    auto onChoose = m_onChoose;
    close();
    if (onChoose && index >= 0 && index < m_entries.size()) {
        onChoose(index);
    }
}

void PillMenuList::close()
{
    if (m_closing) {
        return;
    }
    m_closing = true;
    qApp->removeEventFilter(this);
    hide();
    // Deletion is deferred because close() can run inside an event handler of the list or of its
    // rows. A second call returns early at the flag.
    deleteLater();
}

bool PillMenuList::eventFilter(QObject* watched, QEvent* event)
{
    if (m_swallowRelease) {
        // The press that closed the list was outside it: its release goes nowhere either.
        if (event->type() == QEvent::MouseButtonRelease) {
            m_swallowRelease = false;
            qApp->removeEventFilter(this);
            deleteLater();
            return true;
        }
        return false;
    }
    if (m_closing) {
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // The application filter also sees events sent to objects that are not widgets; those pass
        // through.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget != nullptr && widget->window() == m_window && widget != this && !isAncestorOf(widget)) {
            // A press outside only closes the list, like a stock pop-up.
            m_closing = true;
            // close() is not used here, as it would remove the filter before the release arrives.
            // Since the press is swallowed as well, pressing the button that opened the list
            // closes it without opening it again.
            m_swallowRelease = true;
            hide();
            return true;
        }
        break;
    }
    case QEvent::Resize:
    case QEvent::Hide:
        // The geometry is worked out once, in placeUnder(), so the list closes when its window is
        // resized or hidden instead of following it.
        if (watched == m_window) {
            close();
        }
        break;
    default:
        break;
    }
    return false;
}

void PillMenuList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PillMenuList::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kit::theme().color(kit::ColorToken::Border), 1));
    painter.setBrush(kit::theme().color(kit::ColorToken::Card));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

} // namespace app::catalogue
