#pragma once

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

class QAbstractScrollArea;

namespace app::kit {

// The column rule of a grid of cells: as many columns as fit cells at most `maxCellWidth` wide with `columnGap`
// between them (at least one), the cells sharing the width; height = width / `aspectRatio`. The defaults are the
// wallpaper grids' geometry (280, 24, 16, 1.2).
struct GridGeometry {
    int maxCellWidth = 280;
    int columnGap = 24;
    int rowGap = 16;
    double aspectRatio = 1.2; // width / height
    QMargins padding;
    // Cell widgets reach this far above their row, as room for a hover lift (the padding's top gives the first row
    // its room); cellRect() is the row's own rectangle.
    int cellOverhangTop = 0;

    // max(1, ceil((innerWidth + columnGap) / (maxCellWidth + columnGap))).
    [[nodiscard]] int columns(int innerWidth) const;
    [[nodiscard]] double cellWidth(int innerWidth) const;
    [[nodiscard]] double cellHeight(int innerWidth) const;
    // The whole height for `count` cells in a grid `width` wide (padding included).
    [[nodiscard]] int height(int width, int count) const;
    // The rectangle of cell `index` in a grid `width` wide.
    [[nodiscard]] QRect cellRect(int width, int index) const;
};

// A grid of `count` cells that makes widgets only for the cells near the visible part of the enclosing scroll area
// (the rows on screen plus `overscan` pixels above and below) and reuses them: a cell that leaves that band goes
// back to a pool and is bound to another index when one comes in. The grid is as tall as all its rows, so it sits
// in a scrolling body like any other element (other content may come before and after it).
//
// `make` creates a cell widget (parented by the grid); `bind` fills a cell for an index (called whenever a cell
// takes a new index and for every shown cell on rebindAll()). Cells must not keep state that belongs to their index
// beyond what `bind` sets.
class VirtualGrid : public QWidget {
    Q_OBJECT
public:
    using CellFactory = std::function<QWidget*(QWidget* parent)>;
    using CellBinder = std::function<void(QWidget* cell, int index)>;

    VirtualGrid(GridGeometry geometry, CellFactory make, CellBinder bind, QWidget* parent = nullptr);

    // The number of cells changed (a new list): shown cells are bound again.
    void setCount(int count);
    [[nodiscard]] int count() const { return m_count; }
    // Binds every shown cell again (the items behind the same indexes changed).
    void rebindAll();
    void setOverscan(int pixels);

    [[nodiscard]] const GridGeometry& gridGeometry() const { return m_geometry; }
    [[nodiscard]] int columns() const;
    [[nodiscard]] QRect cellRect(int index) const;
    // The widget showing `index`, or null when that cell is not made (far from view).
    [[nodiscard]] QWidget* cellWidget(int index) const;
    // Indexes that have a widget now, ascending.
    [[nodiscard]] std::vector<int> shownIndexes() const;
    // The share of cell `index` inside the visible part of the scroll area (0 when not made).
    [[nodiscard]] double visibleFraction(int index) const;
    // How many cell widgets exist (shown and pooled); stays near the number of cells on screen.
    [[nodiscard]] int createdCells() const { return m_created; }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

signals:
    // A shown cell's visible fraction changed (also when it became shown or went back to the pool, with 0).
    void cellVisibilityChanged(QWidget* cell, int index, double fraction);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attachToScrollArea();
    // The grid's part in view, in its own coordinates (its whole rectangle without a scroll area).
    [[nodiscard]] QRect visibleRect() const;
    void relayout();
    void updateFractions();

    GridGeometry m_geometry;
    CellFactory m_make;
    CellBinder m_bind;
    int m_count = 0;
    int m_overscan = 400;
    int m_created = 0;
    std::map<int, QWidget*> m_shown;
    std::vector<QWidget*> m_pool;
    std::map<int, double> m_fractions;
    QPointer<QAbstractScrollArea> m_scrollArea;
};

} // namespace app::kit
