#pragma once

#include "workspace/home/display_layout_geometry.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace app::workspace {

class MonitorTile;

// The home page's map of the monitors: one tile per monitor at its place on the virtual desktop, scaled into a
// rounded box with a dot grid; a glowing frame around the merged group. Rebuilds on every change of the wallpaper
// service and on resizes.
class DisplayLayoutMap : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxHeight = 400;

    // onSelect none: the tiles cannot be tapped.
    explicit DisplayLayoutMap(std::function<void(int)> onSelect, std::optional<int> selected,
                              QWidget* parent = nullptr);

    void setSelection(std::function<void(int)> onSelect, std::optional<int> selected);

    [[nodiscard]] const DisplayLayoutGeometry& geometry() const { return m_geometry; }
    // The content box's top left inside the map (the content is centred).
    [[nodiscard]] QPointF contentOrigin() const;
    [[nodiscard]] const std::vector<MonitorTile*>& tiles() const { return m_tiles; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();

    std::function<void(int)> m_onSelect;
    std::optional<int> m_selected;
    DisplayLayoutGeometry m_geometry;
    std::vector<MonitorTile*> m_tiles;
    QWidget* m_progress = nullptr;
};

} // namespace app::workspace
