#pragma once

#include "kit/core/liveness.h"
#include "kit/widgets/animation.h"

#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace app::kit {
class AutoSizeLabel;
}

namespace app::catalogue {

// A collection or category with its cover: a box with 12-pixel corners filling its cell whose cover zooms to 1.02
// while hovered (300 ms), the cover under a gradient to black, and at the bottom left the badge (upper case), the title
// (bold, shrinking to 12 px before it is cut) and the subtitle. Large tiles have the bigger texts and margins. The
// page wraps it in its own click handler. Covers are web addresses only; anything else shows the placeholder.
class CollectionTile : public QWidget {
    Q_OBJECT
public:
    CollectionTile(const QString& title, std::optional<QString> subtitle = std::nullopt,
                   std::optional<QString> badge = std::nullopt, std::optional<QString> coverUrl = std::nullopt,
                   bool isLarge = false, QWidget* parent = nullptr);
    ~CollectionTile() override;

    void setTitle(const QString& title);
    void setSubtitle(std::optional<QString> subtitle);
    void setBadge(std::optional<QString> badge);
    [[nodiscard]] const std::optional<QString>& badge() const { return m_badge; }
    // The rounded box in the tile's coordinates: the whole cell at rest, grown around its centre by the hover scale.
    // The part beyond the cell and the hover shadow are drawn by a layer just under the tile (a widget cannot paint
    // outside its own rectangle).
    [[nodiscard]] QRectF boxRect() const;
    // The layer under the tile while it is hovered (null before the first hover).
    [[nodiscard]] QWidget* hoverLayer() const { return m_halo; }
    void setCoverUrl(std::optional<QString> coverUrl);

    [[nodiscard]] bool isHovered() const { return m_hovered; }
    [[nodiscard]] double scale() const;
    [[nodiscard]] bool hasCover() const { return !m_cover.isNull(); }
    [[nodiscard]] bool isLoadingCover() const { return m_loading; }
    [[nodiscard]] kit::AutoSizeLabel* titleLabel() const { return m_title; }
    [[nodiscard]] kit::AutoSizeLabel* subtitleLabel() const { return m_subtitle; }

signals:
    void hoveredChanged(bool hovered);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    friend class CollectionTileHalo;
    void place();
    void placeHalo();
    // Cover, shade and badge inside `box` (clipped by the caller).
    void paintBox(QPainter& painter, const QRectF& box) const;
    QCoro::Task<> loadCover();

    QString m_titleText;
    std::optional<QString> m_subtitleText;
    std::optional<QString> m_badge;
    std::optional<QString> m_coverUrl;
    bool m_isLarge = false;
    bool m_hovered = false;
    bool m_loading = false;
    QImage m_cover;
    kit::Animation m_hover{0.0};
    kit::Animation m_fade{1.0};
    kit::LivenessToken m_load;
    kit::AutoSizeLabel* m_title = nullptr;
    kit::AutoSizeLabel* m_subtitle = nullptr;
    QPointer<QWidget> m_halo;
};

} // namespace app::catalogue
