/*
 * Lays out a scrolling grid while keeping widgets just for the rows near the view. GridGeometry
 * turns a width and an index into rectangles; VirtualGrid applies it in relayout(), which runs on
 * resizes, shows, scrolling and changes of count or overscan. That pass works out the index range
 * in the band, moves cells outside it to the pool, then takes cells from the pool or the factory
 * for the missing indexes and binds them. It ends in updateFractions(), which reports how much of
 * a cell is in view when that share changes.
 */
#include "kit/widgets/virtual_grid.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

namespace app::kit {

int GridGeometry::columns(int innerWidth) const
{
    // Rounding up adds a column as soon as cells would exceed maxCellWidth. With the defaults and
    // 1000 px, 1024 / 304 = 3.37 gives 4 columns, and the cells shrink to (1000 - 3 * 24) / 4 =
    // 232 px.
    const double n =
        std::ceil(static_cast<double>(innerWidth + columnGap) / static_cast<double>(maxCellWidth + columnGap));
    return std::max(1, static_cast<int>(n));
}

double GridGeometry::cellWidth(int innerWidth) const
{
    const int n = columns(innerWidth);
    return std::max(0.0, static_cast<double>(innerWidth - (n - 1) * columnGap) / n);
}

double GridGeometry::cellHeight(int innerWidth) const
{
    return cellWidth(innerWidth) / aspectRatio;
}

int GridGeometry::height(int width, int count) const
{
    const int inner = width - padding.left() - padding.right();
    const int n = columns(inner);
    // Integer division rounded up, so a partly filled last row counts in full: 9 cells in 4
    // columns make 12 / 4 = 3 rows.
    const int rows = count <= 0 ? 0 : (count + n - 1) / n;
    const double content = rows == 0 ? 0.0 : rows * cellHeight(inner) + (rows - 1) * rowGap;
    return padding.top() + static_cast<int>(std::ceil(content)) + padding.bottom();
}

QRect GridGeometry::cellRect(int width, int index) const
{
    const int inner = width - padding.left() - padding.right();
    const int n = columns(inner);
    const double w = cellWidth(inner);
    const double h = cellHeight(inner);
    const int row = index / n;
    const int column = index % n;
    const double x = padding.left() + column * (w + columnGap);
    const double y = padding.top() + row * (h + rowGap);
    const int left = static_cast<int>(std::lround(x));
    const int top = static_cast<int>(std::lround(y));
    // One width for every column: rounding each cell's right edge on its own would make some cells a pixel
    // narrower, and their pictures (16:9 of the width) a pixel shorter than their neighbours'.
    return QRect(left, top, static_cast<int>(std::lround(w)), static_cast<int>(std::lround(y + h)) - top);
}

VirtualGrid::VirtualGrid(GridGeometry geometry, CellFactory make, CellBinder bind, QWidget* parent)
    : QWidget(parent), m_geometry(geometry), m_make(std::move(make)), m_bind(std::move(bind))
{
    setObjectName(QStringLiteral("VirtualGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a parent layout would not ask heightForWidth(), and the grid's height
    // would not follow its column count.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void VirtualGrid::setCount(int count)
{
    count = std::max(0, count);
    if (count != m_count) {
        m_count = count;
        // The height depends on the count, so the parent layout has to ask for it again.
        updateGeometry();
    }
    rebindAll();
}

void VirtualGrid::rebindAll()
{
    // Cells past the new end go back to the pool; the rest are bound again.
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        if (it->first >= m_count) {
            it->second->hide();
            m_pool.push_back(it->second);
            // During this signal cellWidget() still returns the cell and visibleFraction() its old
            // share; both entries are erased just after.
            emit cellVisibilityChanged(it->second, it->first, 0.0);
            m_fractions.erase(it->first);
            it = m_shown.erase(it);
        } else {
            m_bind(it->second, it->first);
            ++it;
        }
    }
    // Binding above covers existing cells; this pass makes the cells that a larger count brings
    // into the band.
    relayout();
}

void VirtualGrid::setOverscan(int pixels)
{
    m_overscan = std::max(0, pixels);
    relayout();
}

int VirtualGrid::columns() const
{
    return m_geometry.columns(width() - m_geometry.padding.left() - m_geometry.padding.right());
}

QRect VirtualGrid::cellRect(int index) const
{
    return m_geometry.cellRect(width(), index);
}

QWidget* VirtualGrid::cellWidget(int index) const
{
    const auto it = m_shown.find(index);
    return it == m_shown.end() ? nullptr : it->second;
}

std::vector<int> VirtualGrid::shownIndexes() const
{
    std::vector<int> list;
    for (const auto& [index, cell] : m_shown) {
        list.push_back(index);
    }
    return list;
}

double VirtualGrid::visibleFraction(int index) const
{
    const auto it = m_fractions.find(index);
    return it == m_fractions.end() ? 0.0 : it->second;
}

int VirtualGrid::heightForWidth(int width) const
{
    return m_geometry.height(width, m_count);
}

QSize VirtualGrid::sizeHint() const
{
    // Before the grid has a width, the hint assumes four cells of the greatest width, 1120 px by
    // default.
    const int w = width() > 0 ? width() : 4 * m_geometry.maxCellWidth;
    return QSize(w, heightForWidth(w));
}

void VirtualGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void VirtualGrid::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    attachToScrollArea();
    relayout();
}

void VirtualGrid::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Once isVisible() is false the view counts as empty, so shown cells report 0. They stay bound
    // and are not pooled, ready for the next show.
    updateFractions();
}

bool VirtualGrid::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange) {
        // Qt sends ParentChange to the reparented widget alone. A move of some ancestor is picked
        // up by showEvent(), which searches again.
        attachToScrollArea();
    }
    return QWidget::event(event);
}

bool VirtualGrid::eventFilter(QObject* watched, QEvent* event)
{
    // A viewport can grow taller without the grid's own size changing, so resizeEvent() alone
    // would miss newly exposed rows.
    if (m_scrollArea && watched == m_scrollArea->viewport() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        relayout();
    }
    return QWidget::eventFilter(watched, event);
}

void VirtualGrid::attachToScrollArea()
{
    QAbstractScrollArea* found = nullptr;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            found = area;
            break;
        }
    }
    // Finding the same area again must end here, or a second set of connections would run
    // relayout() twice per scroll step.
    if (found == m_scrollArea) {
        return;
    }
    if (m_scrollArea) {
        m_scrollArea->viewport()->removeEventFilter(this);
        disconnect(m_scrollArea->verticalScrollBar(), nullptr, this, nullptr);
        disconnect(m_scrollArea->horizontalScrollBar(), nullptr, this, nullptr);
    }
    m_scrollArea = found;
    if (found) {
        found->viewport()->installEventFilter(this);
        connect(found->verticalScrollBar(), &QScrollBar::valueChanged, this, &VirtualGrid::relayout);
        connect(found->horizontalScrollBar(), &QScrollBar::valueChanged, this, &VirtualGrid::relayout);
    }
}

QRect VirtualGrid::visibleRect() const
{
    // mapFrom() needs the viewport to be an ancestor, and the remembered area may no longer be one
    // after the grid has moved elsewhere.
    if (m_scrollArea && m_scrollArea->viewport()->isAncestorOf(this)) {
        QWidget* viewport = m_scrollArea->viewport();
        return QRect(mapFrom(viewport, QPoint(0, 0)), viewport->size()).intersected(rect());
    }
    return rect();
}

void VirtualGrid::relayout()
{
    // Nothing is made before the grid is on screen: until then it cannot know its part in view.
    if (width() <= 0 || !isVisible()) {
        return;
    }
    if (!m_scrollArea) {
        attachToScrollArea();
    }
    const QRect visible = visibleRect();
    const QRect band = visible.adjusted(0, -m_overscan, 0, m_overscan);
    const int inner = width() - m_geometry.padding.left() - m_geometry.padding.right();
    const int n = m_geometry.columns(inner);
    const double rowPitch = m_geometry.cellHeight(inner) + m_geometry.rowGap;

    int firstIndex = 0;
    int lastIndex = -1;
    // When this fails, lastIndex stays -1: the loop below then pools every shown cell and no new
    // one is made.
    if (m_count > 0 && rowPitch > 0 && !band.isEmpty()) {
        // With the defaults, no padding and 1000 px of width, the row pitch is 193.33 + 16 =
        // 209.33. A view from y = 1000 to 1799 gives a band from 600 to 2199, thus rows 2 to 10
        // and indexes 8 to 43, cut to the last existing cell.
        const int firstRow =
            std::max(0, static_cast<int>(std::floor((band.top() - m_geometry.padding.top()) / rowPitch)));
        const int lastRow = static_cast<int>(std::floor((band.bottom() - m_geometry.padding.top()) / rowPitch));
        firstIndex = firstRow * n;
        lastIndex = std::min(m_count - 1, (lastRow + 1) * n - 1);
    }

    // Leaving cells are released before new ones are needed, so the same pass can reuse them.
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        if (it->first < firstIndex || it->first > lastIndex) {
            it->second->hide();
            m_pool.push_back(it->second);
            emit cellVisibilityChanged(it->second, it->first, 0.0);
            m_fractions.erase(it->first);
            it = m_shown.erase(it);
        } else {
            ++it;
        }
    }
    for (int index = firstIndex; index <= lastIndex; ++index) {
        QWidget* cell = cellWidget(index);
        if (!cell) {
            if (!m_pool.empty()) {
                cell = m_pool.back();
                m_pool.pop_back();
            } else {
                cell = m_make(this);
                // Makes the grid the parent even if the factory did not, so Qt deletes the cell
                // with the grid, pooled or shown.
                cell->setParent(this);
                ++m_created;
            }
            m_shown.emplace(index, cell);
            m_bind(cell, index);
        }
        // Kept cells are placed again too, because a new width moves and resizes them. The
        // overhang raises the top edge and leaves the bottom in place.
        cell->setGeometry(cellRect(index).adjusted(0, -m_geometry.cellOverhangTop, 0, 0));
        cell->show();
    }
    updateFractions();
}

void VirtualGrid::updateFractions()
{
    const QRect visible = isVisible() ? visibleRect() : QRect();
    for (const auto& [index, cell] : m_shown) {
        const QRect r = cell->geometry();
        const double area = static_cast<double>(r.width()) * r.height();
        const QRect cut = r.intersected(visible);
        const double fraction =
            area <= 0 || cut.isEmpty() ? 0.0 : cut.width() * static_cast<double>(cut.height()) / area;
        // A new entry starts at -1, which no real share equals, so a fresh cell is reported even
        // when its share is 0, as in the overscan rows.
        auto it = m_fractions.try_emplace(index, -1.0).first;
        if (it->second != fraction) {
            it->second = fraction;
            emit cellVisibilityChanged(cell, index, fraction);
        }
    }
}

} // namespace app::kit
