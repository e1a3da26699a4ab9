/*
 * Shows the monitors as a scaled map of child tiles over a dotted background. rebuild() is the
 * single path for change: wallpaper, monitors, selection and size all lead to it, and it computes
 * the geometry anew and replaces the tiles. paintEvent then draws from that same geometry what
 * lies beneath the tiles, namely the background, the merged group's frame and the glow of the
 * selected tile.
 */
#include "workspace/home/display_layout_map.h"

#include "kit/style/palette.h"
#include "kit/style/theme.h"
#include "kit/widgets/progress_ring.h"
#include "workspace/home/backdrop_painters.h"
#include "workspace/home/monitor_tile.h"
#include "workspace/monitor_controller.h"
#include "workspace/wallpaper_service.h"

#include <QPainter>
#include <QPainterPath>

namespace app::workspace {

namespace {
constexpr double kRadius = 12;
constexpr double kTileRadius = 8;
constexpr int kProgressDiameter = 32;
} // namespace

DisplayLayoutMap::DisplayLayoutMap(std::function<void(int)> onSelect, std::optional<int> selected, QWidget* parent)
    : QWidget(parent), m_onSelect(std::move(onSelect)), m_selected(selected)
{
    setObjectName(QStringLiteral("DisplayLayoutMap"));
    setFixedHeight(kMaxHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&WallpaperService::instance(), &WallpaperService::changed, this, &DisplayLayoutMap::rebuild);
    connect(&MonitorController::instance(), &MonitorController::changed, this, &DisplayLayoutMap::rebuild);
    // Fills the map at the size it has so far; resizeEvent repeats this once the layout gives it
    // another.
    rebuild();
}

// Both values are copied into the tiles when these are made, so new ones take effect only through
// a rebuild.
void DisplayLayoutMap::setSelection(std::function<void(int)> onSelect, std::optional<int> selected)
{
    m_onSelect = std::move(onSelect);
    m_selected = selected;
    rebuild();
}

// The content box's corner, centred in the widget. Tiles and group frame both use it, which keeps
// them aligned.
QPointF DisplayLayoutMap::contentOrigin() const
{
    return {(width() - m_geometry.contentSize.width()) / 2, (height() - m_geometry.contentSize.height()) / 2};
}

void DisplayLayoutMap::rebuild()
{
    // A tile's own tap can be what rebuilds the map: the old tiles go once the event is done.
    for (MonitorTile* tile : m_tiles) {
        // Deferred deletion leaves the old tiles alive for a while, so they are hidden to keep
        // them from showing among the new ones.
        tile->hide();
        tile->deleteLater();
    }
    m_tiles.clear();
    const auto& controller = MonitorController::instance();
    const auto& monitors = controller.monitors();
    const bool merged = controller.hasMergedGroup();
    const std::optional<MergedDisplayConfig> group = merged ? controller.mergedGroup() : std::nullopt;
    m_geometry = DisplayLayoutGeometry::compute(monitors, QSizeF(width(), height()), group);

    if (monitors.empty()) {
        // Made the first time there are no monitors, then kept and only hidden or shown.
        if (!m_progress) {
            m_progress = new kit::ProgressRing(kProgressDiameter, 3, kit::theme().color(kit::ColorToken::Accent), this);
        }
        m_progress->move((width() - m_progress->width()) / 2, (height() - m_progress->height()) / 2);
        m_progress->show();
        update();
        return;
    }
    if (m_progress) {
        m_progress->hide();
    }
    const QPointF origin = contentOrigin();
    for (size_t i = 0; i < monitors.size(); ++i) {
        const int index = static_cast<int>(i);
        // compute() returns one tile per monitor in the same order, so one index serves both
        // lists.
        const QRectF r = m_geometry.tiles[i];
        MonitorTile::Options options;
        options.index = index;
        options.monitor = monitors[i];
        options.scale = m_geometry.scale;
        options.layoutWidth = m_geometry.contentSize.width();
        options.layoutHeight = m_geometry.contentSize.height();
        options.tileX = r.x();
        options.tileY = r.y();
        // An empty m_selected equals no index, so without a selection no tile is marked.
        options.selected = m_selected == index;
        options.mergedMember = merged && group->contains(index);
        // Members of the merged group cannot be tapped one by one, nor can any tile when there is
        // no callback.
        options.tappable = m_onSelect && !options.mergedMember;
        // Copied, not moved, as each tile of the loop needs it.
        options.onTap = m_onSelect;
        auto* tile = new MonitorTile(std::move(options), this);
        tile->setObjectName(QStringLiteral("MonitorTile%1").arg(index));
        tile->setGeometry(r.translated(origin).toRect());
        // A child created after its parent became visible stays hidden until it is shown
        // explicitly.
        tile->show();
        m_tiles.push_back(tile);
    }
    // The tiles repaint themselves, but the frame and the glow belong to the map and need this.
    update();
}

void DisplayLayoutMap::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    rebuild();
}

void DisplayLayoutMap::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(box, kRadius, kRadius);
    painter.fillPath(clip, kit::theme().color(kit::ColorToken::Frame));
    painter.save();
    // Keeps the dots inside the rounded corners. restore() lifts the clip again, so the border and
    // glows are not cut by it.
    painter.setClipPath(clip);
    DotGridBackdropPainter::paint(painter, size());
    painter.restore();
    painter.setPen(QPen(kit::theme().color(kit::ColorToken::Border), 1));
    painter.drawRoundedRect(box, kRadius, kRadius);

    if (m_geometry.frame) {
        const QColor accent = kit::theme().color(kit::ColorToken::Accent);
        const QRectF frame = m_geometry.frame->translated(contentOrigin());
        // A soft glow: widening strokes fading out.
        for (int i = 4; i >= 1; --i) {
            // The strokes are 14, 11, 8 and 5 wide on one path. All four overlap near the line and
            // only the widest reaches the rim, so the faint colour adds up towards the middle.
            QPen glow(kit::palette::withOpacity(accent, 0.05));
            glow.setWidthF(2 + i * 3);
            painter.setPen(glow);
            painter.drawRoundedRect(frame, kRadius, kRadius);
        }
        QPen pen(kit::palette::withOpacity(accent, 0.5));
        pen.setWidthF(2);
        painter.setPen(pen);
        painter.drawRoundedRect(frame, kRadius, kRadius);
    }
    // The selected tile's accent glow, beneath it (a tile cannot paint beyond its own rectangle).
    for (const MonitorTile* tile : m_tiles) {
        if (!tile->options().selected) {
            continue;
        }
        const QColor accent = kit::theme().color(kit::ColorToken::Accent);
        const QRectF around = QRectF(tile->geometry());
        // Widths run from 17 down to 5. Children paint after their parent, so the tile covers the
        // inner half and the outer half, up to 8.5 px, remains as the glow.
        for (int i = 5; i >= 1; --i) {
            QPen glow(kit::palette::withOpacity(accent, 0.07));
            glow.setWidthF(2 + i * 3);
            painter.setPen(glow);
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(around, kTileRadius, kTileRadius);
        }
    }
}

} // namespace app::workspace
