#pragma once

#include "kit/core/liveness.h"
#include "workspace/monitor_model.h"
#include "workspace/wallpaper_mode_names.h"

#include <QImage>
#include <QWidget>

#include <functional>

namespace app::workspace {

// What a tile previews: the picture source and how it is placed.
struct TilePreview {
    QString mode = modeString(WallpaperMode::Fill);
    bool isVideo = false;
    QString source; // image path or video thumbnail; empty: no preview
    // The local video file of a video without a thumbnail: the tile shows a still of it made by the host.
    QString videoPath;
    double zoom = 1.0;
    int offsetX = 0;
    int offsetY = 0;

    // From the wallpaper service's state: the global state for a member of the merged group, else the monitor's
    // config.
    [[nodiscard]] static TilePreview forMonitor(int index, bool mergedMember);
};

// One monitor on the home page's map: its preview over a dark gradient, its name and size, and its badges.
class MonitorTile : public QWidget {
    Q_OBJECT
public:
    struct Options {
        int index = 0;
        MonitorModel monitor;
        double scale = 1.0;
        double layoutWidth = 0;
        double layoutHeight = 0;
        double tileX = 0;
        double tileY = 0;
        bool selected = false;
        bool mergedMember = false;
        bool tappable = false;
        std::function<void(int)> onTap;
    };

    explicit MonitorTile(Options options, QWidget* parent = nullptr);

    [[nodiscard]] const Options& options() const { return m_options; }
    [[nodiscard]] const TilePreview& preview() const { return m_preview; }
    [[nodiscard]] bool hasPreviewImage() const { return !m_image.isNull(); }
    [[nodiscard]] bool showsLiveBadge() const
    {
        return m_preview.isVideo && (!m_preview.source.isEmpty() || !m_stillSource.isEmpty());
    }
    // The still of the video the tile shows, made by the host (empty until it is written, or for images).
    [[nodiscard]] const QString& stillSource() const { return m_stillSource; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void loadPreview();
    void paintPreview(QPainter& painter) const;
    void paintBadges(QPainter& painter) const;

    Options m_options;
    TilePreview m_preview;
    QString m_stillSource;
    QImage m_image;
};

} // namespace app::workspace
