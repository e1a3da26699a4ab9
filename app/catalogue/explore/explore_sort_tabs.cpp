/*
 * Draws a row of text tabs with a light fill that slides to the selected one, and reports clicks
 * through a callback. The tabs are not widgets: tabRect() computes each one's place, and painting,
 * sizing and hit testing all rely on it. A click does not move the selection; the owner must
 * answer the callback with setSelected(), which starts the animation that repaints the row.
 */
#include "catalogue/explore/explore_sort_tabs.h"

#include "kit/style/palette.h"
#include "kit/style/theme.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace app::catalogue {

using kit::palette::withOpacity;

namespace {
constexpr int kHeight = 38;
constexpr int kInset = 4;
constexpr int kTabPadding = 16;
} // namespace

ExploreSortTabs::ExploreSortTabs(services::ExploreSort selected, std::function<void(services::ExploreSort)> onChanged,
                                 std::vector<Item> items, QWidget* parent)
    : QWidget(parent), m_selected(selected), m_onChanged(std::move(onChanged)), m_items(std::move(items))
{
    setObjectName(QStringLiteral("ExploreSortTabs"));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Starts directly on the selected tab, without sliding there.
    m_position.jumpTo(positionOf(selected));
    connect(&m_position, &kit::Animation::valueChanged, this, qOverload<>(&QWidget::update));
    // Tab widths come from the theme's font, so a theme change can alter the size hint as well as
    // the colours.
    connect(&kit::theme(), &kit::Theme::changed, this, [this] {
        updateGeometry();
        update();
    });
}

int ExploreSortTabs::positionOf(services::ExploreSort value) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].second == value) {
            return static_cast<int>(i);
        }
    }
    // A value without a tab gives -1, for which paintEvent() draws no fill.
    return -1;
}

void ExploreSortTabs::setSelected(services::ExploreSort selected)
{
    // Does not call m_onChanged, so an owner that sets the selection from its own change signal
    // causes no loop.
    if (selected == m_selected) {
        return;
    }
    m_selected = selected;
    m_position.animateTo(positionOf(selected), kit::durations::kHover, kit::curves::standard());
}

void ExploreSortTabs::setItems(std::vector<Item> items)
{
    m_items = std::move(items);
    // New items may put the selected value at another index, so the fill jumps there instead of
    // sliding.
    m_position.jumpTo(positionOf(m_selected));
    updateGeometry();
    update();
}

QRect ExploreSortTabs::tabRect(int position) const
{
    // Measured in the bold weight for every tab, so the widths stay the same when a label changes
    // between 500 and 700.
    const QFontMetrics metrics(kit::theme().font(12, 700));
    int x = kInset;
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
        const int w = metrics.horizontalAdvance(m_items[static_cast<std::size_t>(i)].first) + 2 * kTabPadding;
        if (i == position) {
            return {x, kInset, w, kHeight - 2 * kInset};
        }
        x += w;
    }
    // A position outside the items gives a null rectangle, which sizeHint() tests for.
    return {};
}

QSize ExploreSortTabs::sizeHint() const
{
    const QRect last = tabRect(static_cast<int>(m_items.size()) - 1);
    // QRect::right() is left + width - 1, hence the + 1. Texts 40 and 60 wide give tabs of 72 and
    // 92, and a total of 4 + 72 + 92 + 4 = 172.
    return {last.isNull() ? 2 * kInset : last.right() + 1 + kInset, kHeight};
}

void ExploreSortTabs::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(withOpacity(kit::palette::kWhite, 0.08), 1));
    painter.setBrush(withOpacity(kit::palette::kWhite, 0.04));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    // The light fill slides between the tabs.
    const double at = m_position.value();
    if (at >= 0 && !m_items.empty()) {
        const int low = static_cast<int>(std::floor(at));
        // Held to the last tab: resting on tab 1 of two gives low 1, high 1 and t 0.
        const int high = std::min(low + 1, static_cast<int>(m_items.size()) - 1);
        const double t = at - low;
        const QRectF a = tabRect(low);
        const QRectF b = tabRect(high);
        const QRectF fill(kit::lerp(a.left(), b.left(), t), a.top(), kit::lerp(a.width(), b.width(), t), a.height());
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(kit::palette::kGreyE5));
        painter.drawRoundedRect(fill, 9, 9);
    }
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
        // Fades with distance from the fill: at 0.25, tab 0 gets 0.75 and is bold, while tab 1
        // gets 0.25 and is not.
        const double selected = std::max(0.0, 1.0 - std::abs(at - i));
        painter.setFont(kit::theme().font(12, selected > 0.5 ? 700 : 500));
        painter.setPen(
            kit::mixColor(withOpacity(kit::palette::kWhite, 0.7), QColor::fromRgba(kit::palette::kGrey0A), selected));
        painter.drawText(tabRect(i), Qt::AlignCenter, m_items[static_cast<std::size_t>(i)].first);
    }
}

void ExploreSortTabs::mousePressEvent(QMouseEvent* event)
{
    // QWidget ignores presses by default, which would pass them to the parent; accepting the press
    // brings the release here.
    event->accept();
}

void ExploreSortTabs::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // The tab under the release decides, whichever one was pressed. The selected tab reports too,
    // and a release on the inset does nothing.
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
        if (tabRect(i).contains(event->position().toPoint())) {
            if (m_onChanged) {
                m_onChanged(m_items[static_cast<std::size_t>(i)].second);
            }
            return;
        }
    }
}

} // namespace app::catalogue
