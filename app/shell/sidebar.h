#pragma once

#include "kit/widgets/animation.h"
#include "shell/sidebar_item.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace app::kit {
class SmoothScrollArea;
}

namespace app::frame {

class SidebarItemArea;

// The shell's left column: brand header and the page items (top group, free space, bottom group) with the
// selection bar. Its width follows the compact-sidebar setting (72 or 250 px, animated); the items follow the
// signed-in user's role and the update state. A tap on an item calls onSelect with its page index.
class Sidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideWidth = 250;
    static constexpr int kCompactWidth = 72;
    static constexpr int kItemHeight = 50;

    explicit Sidebar(std::function<void(int)> onSelect, QWidget* parent = nullptr);

    void setPageIndex(int index);
    [[nodiscard]] int pageIndex() const { return m_pageIndex; }

    // The items as shown, top group then bottom group.
    [[nodiscard]] const std::vector<SidebarItem>& topItems() const { return m_top; }
    [[nodiscard]] const std::vector<SidebarItem>& bottomItems() const { return m_bottom; }
    // 0 wide .. 1 compact (animated).
    [[nodiscard]] double compactness() const { return m_compact.value(); }
    // The item labels' opacity: 1 wide, 0 compact (200 ms, linear).
    [[nodiscard]] double labelOpacity() const { return m_labelOpacity.value(); }
    [[nodiscard]] kit::SmoothScrollArea* itemScroller() const { return m_scroller; }
    [[nodiscard]] SidebarItemArea* itemArea() const { return m_area; }

    // Rebuilds the items from the role, the language and the update state (the shell calls it on their changes).
    void rebuildItems();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applySettings(kit::Transition transition);
    void layoutChildren();

    std::function<void(int)> m_onSelect;
    int m_pageIndex = 0;
    std::vector<SidebarItem> m_top;
    std::vector<SidebarItem> m_bottom;
    kit::Animation m_width;
    kit::Animation m_compact;
    kit::Animation m_brandOpacity;
    kit::Animation m_labelOpacity;
    kit::SmoothScrollArea* m_scroller = nullptr;
    SidebarItemArea* m_area = nullptr;
};

// The scrolling part of the sidebar: item tiles of 50 px and the selection bar, painted. Its height is the larger
// of the visible height and the items' total height.
class SidebarItemArea : public QWidget {
    Q_OBJECT
public:
    explicit SidebarItemArea(Sidebar* sidebar);

    void setItems(const std::vector<SidebarItem>& top, const std::vector<SidebarItem>& bottom);
    void setPageIndex(int index, kit::Transition transition);
    // Glyph and label places between wide (0) and compact (1), and the labels' opacity.
    void setCompactness(double compactness, double labelOpacity);
    void setOnTap(std::function<void(int)> onTap) { m_onTap = std::move(onTap); }

    // Top edge of the row of a page index, or nullopt when no item has it.
    [[nodiscard]] std::optional<int> rowTop(int index) const;
    // The selection bar as it is drawn now (y within the area, opacity).
    [[nodiscard]] double selectionBarY() const { return m_barY.value(); }
    [[nodiscard]] double selectionBarOpacity() const { return m_barOpacity.value(); }
    [[nodiscard]] int itemAt(QPoint position) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Row {
        SidebarItem item;
        int top = 0;
    };
    [[nodiscard]] std::vector<Row> rows() const;
    void placeBar(kit::Transition transition);

    std::vector<SidebarItem> m_top;
    std::vector<SidebarItem> m_bottom;
    int m_pageIndex = 0;
    double m_compactness = 0.0;
    double m_labelOpacity = 1.0;
    std::function<void(int)> m_onTap;
    kit::Animation m_barY;
    kit::Animation m_barOpacity;
    // Selected-background fade per page index (0..1).
    std::vector<std::unique_ptr<kit::Animation>> m_selected;
};

} // namespace app::frame
