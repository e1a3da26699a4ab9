/*
 * Draws one monitor as a tile: a gradient, the wallpaper preview, the name and size, the badges
 * and a border. TilePreview first gathers what to show from the wallpaper service; loadPreview()
 * then turns its source into an image, at once for bundled assets and asynchronously for other
 * sources. Until an image is there, the tile paints without a preview. Members of a merged group
 * each show their own part of one shared picture.
 */
#include "workspace/home/monitor_tile.h"

#include "kit/core/video_file_name.h"
#include "kit/images/image_loader.h"
#include "kit/style/fonts.h"
#include "kit/style/palette.h"
#include "kit/style/theme.h"
#include "workspace/detail/video_still_cache.h"
#include "workspace/wallpaper_service.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

namespace app::workspace {

namespace {

constexpr double kRadius = 8;
constexpr int kDecodeWidth = 800;

QColor accent()
{
    return kit::theme().color(kit::ColorToken::Accent);
}

// The image's rectangle inside a tile of the given size for a fit mode.
QRectF fittedRect(QSizeF image, QSizeF tile, const QString& mode)
{
    // An empty image has no aspect ratio to scale by.
    if (image.isEmpty()) {
        return {};
    }
    const WallpaperMode placement = modeOf(mode);
    if (placement == WallpaperMode::Stretch) {
        return {QPointF(0, 0), tile};
    }
    // For a 1600 x 900 image in a 200 x 200 tile, Fit gives 200 x 112.5 with 43.75 free above and
    // below. Center leaves the size as it is. The remaining modes cover the tile: about 355.6 x
    // 200, starting at x -77.8, and the clip in paintEvent() cuts off the rest.
    QSizeF size = image;
    if (placement == WallpaperMode::Fit) {
        size.scale(tile, Qt::KeepAspectRatio);
    } else if (placement != WallpaperMode::Center) {
        size.scale(tile, Qt::KeepAspectRatioByExpanding);
    }
    return {QPointF((tile.width() - size.width()) / 2, (tile.height() - size.height()) / 2), size};
}

// Scales around the centre: a 200 x 100 rectangle at the origin with zoom 1.5 becomes 300 x 150 at
// (-50, -25).
QRectF zoomed(const QRectF& rect, double zoom)
{
    const QPointF c = rect.center();
    const QSizeF s = rect.size() * zoom;
    return {QPointF(c.x() - s.width() / 2, c.y() - s.height() / 2), s};
}

} // namespace

// A merged member takes everything from the service's shared state, so all members agree. Another
// monitor uses its own config and falls back on the shared wallpaper where that has no path or
// thumbnail.
TilePreview TilePreview::forMonitor(int index, bool mergedMember)
{
    const auto& ws = WallpaperService::instance();
    TilePreview p;
    if (mergedMember) {
        p.mode = modeString(WallpaperMode::Stretch);
        p.isVideo = ws.isVideo();
        p.zoom = ws.zoomLevel();
        p.offsetX = ws.offsetX();
        p.offsetY = ws.offsetY();
        p.isVideo = p.isVideo || kit::isVideoFileName(ws.currentPath().value_or(QString()));
        p.source = p.isVideo ? ws.thumbnailUrl().value_or(QString()) : ws.currentPath().value_or(QString());
        p.videoPath = p.isVideo ? ws.currentPath().value_or(QString()) : QString();
        return p;
    }
    const MonitorConfig c = ws.configFor(index);
    const QString path = !c.path.isEmpty() ? c.path : ws.currentPath().value_or(QString());
    // The config's video type decides first. A config with its own path and another type counts as
    // an image, and one without a path follows the service. The next line still turns it into a
    // video if the file name says so.
    p.isVideo = c.type == MonitorConfig::kTypeVideo ? true : (!c.path.isEmpty() ? false : ws.isVideo());
    p.isVideo = p.isVideo || kit::isVideoFileName(path);
    p.videoPath = p.isVideo ? path : QString();
    p.zoom = c.zoom;
    p.offsetX = c.offsetX;
    p.offsetY = c.offsetY;
    p.mode = modeOf(c.mode) == WallpaperMode::Duplicate ? modeString(WallpaperMode::Fill) : c.mode;
    // A video is shown by its thumbnail, the monitor's own before the shared one; an image is its
    // own source.
    p.source = p.isVideo ? (!c.thumbnailUrl.isEmpty() ? c.thumbnailUrl : ws.thumbnailUrl().value_or(QString())) : path;
    return p;
}

// The preview is built from m_options, since options has been moved from. Members are initialised
// in the order of their declaration, so m_options must be declared before m_preview.
MonitorTile::MonitorTile(Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)),
      m_preview(TilePreview::forMonitor(m_options.index, m_options.mergedMember))
{
    if (m_options.tappable) {
        setCursor(Qt::PointingHandCursor);
    }
    loadPreview();
}

// May run a second time, once the still of a local video is ready. It works on a copy of the
// source, so the second run starts from the same preview data.
void MonitorTile::loadPreview()
{
    QString source = m_preview.source;
    if (!source.startsWith(QLatin1String("http")) && kit::isVideoFileName(source)) {
        // One of the user's own videos names itself as its thumbnail: its still is made below.
        source.clear();
    }
    if (source.isEmpty() && m_preview.isVideo && !m_preview.videoPath.isEmpty() &&
        !m_preview.videoPath.startsWith(QLatin1String("http"))) {
        auto& stills = detail::VideoStillCache::instance();
        source = stills.stillFor(m_preview.videoPath);
        if (source.isEmpty()) {
            // The signal reports any video, hence the comparison with this tile's path. With the
            // tile as context, Qt drops the connection when the tile is destroyed.
            connect(&stills, &detail::VideoStillCache::ready, this, [this](const QString& video, const QString&) {
                if (video == m_preview.videoPath) {
                    loadPreview();
                }
            });
            return;
        }
        m_stillSource = source;
    }
    if (source.isEmpty()) {
        return;
    }
    // Bundled images come from the Qt resources: "assets/a.png" is read as ":/assets/a.png".
    if (source.startsWith(QLatin1String("assets/"))) {
        m_image = QImage(QStringLiteral(":/") + source);
        return;
    }
    const QUrl url = source.startsWith(QLatin1String("http")) ? QUrl(source) : QUrl::fromLocalFile(source);
    // The lambda captures nothing and takes its data as parameters. Parameters are kept in the
    // coroutine's frame, while captures would die with the lambda when loadPreview() returns. The
    // QPointer turns null if the tile is deleted during the load.
    auto load = [](QPointer<MonitorTile> self, kit::ImageRequest request) -> QCoro::Task<> {
        QImage image = co_await kit::ImageLoader::instance().load(std::move(request));
        if (!self) {
            co_return;
        }
        self->m_image = std::move(image);
        self->update();
    };
    load(QPointer<MonitorTile>(this),
         kit::ImageRequest{url, {}, QSize(kDecodeWidth, kDecodeWidth), kit::ImageFit::Contain});
}

void MonitorTile::paintPreview(QPainter& painter) const
{
    if (m_image.isNull()) {
        return;
    }
    QRectF target;
    if (m_options.mergedMember) {
        // The picture covers the whole layout and is shifted by the tile's position. In a layout
        // 600 wide, at zoom 1 without offset, a tile at x 300 draws it from -300 to 300 and so
        // shows the right half.
        const QRectF layout(0, 0, m_options.layoutWidth, m_options.layoutHeight);
        target = zoomed(layout, m_preview.zoom)
                     .translated(m_preview.offsetX * m_options.scale - m_options.tileX,
                                 m_preview.offsetY * m_options.scale - m_options.tileY);
    } else {
        // The offset shrinks with the map: 100 at scale 0.2 moves the picture by 20.
        target = zoomed(fittedRect(m_image.size(), size(), m_preview.mode), m_preview.zoom)
                     .translated(m_preview.offsetX * m_options.scale, m_preview.offsetY * m_options.scale);
    }
    painter.save();
    // The gradient shows through a little; restore() brings the text and badges back to full
    // opacity.
    painter.setOpacity(0.7);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_image);
    painter.restore();
}

// Each badge has its own corner (top left, top right, bottom right), so all three can show
// together.
void MonitorTile::paintBadges(QPainter& painter) const
{
    const QFont badgeFont = kit::theme().font(9, 700, 1.0);
    painter.setFont(badgeFont);
    const QFontMetricsF fm(badgeFont);
    if (m_options.monitor.isPrimary) {
        const QString text = QStringLiteral("PRIMARY");
        const QRectF chip(8, 8, fm.horizontalAdvance(text) + 12, fm.height() + 4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kit::theme().color(kit::ColorToken::TextPrimary));
        painter.drawRoundedRect(chip, 4, 4);
        painter.setPen(kit::theme().color(kit::ColorToken::OnAccent));
        painter.drawText(chip, Qt::AlignCenter, text);
    }
    if (showsLiveBadge()) {
        const QString text = QStringLiteral("LIVE");
        const double iconPx = 10;
        // The 16 extra pixels are padding and the gap after the icon. With text 24 wide the chip
        // is 50 wide, and on a 200 pixel tile it starts at 142, which leaves 8 at the right.
        const QRectF chip(width() - 8 - (fm.horizontalAdvance(text) + iconPx + 16), 8,
                          fm.horizontalAdvance(text) + iconPx + 16, fm.height() + 4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kit::palette::withOpacity(kit::theme().color(kit::ColorToken::Window), 0.7));
        painter.drawRoundedRect(chip, 4, 4);
        painter.setPen(accent());
        painter.setFont(kit::iconFont(static_cast<int>(iconPx)));
        painter.drawText(QRectF(chip.left() + 5, chip.top(), iconPx, chip.height()), Qt::AlignCenter,
                         kit::materialIcon(QStringLiteral("videocam")));
        // The icon font was set for the glyph, so the text font must be set again.
        painter.setFont(badgeFont);
        painter.setPen(kit::theme().color(kit::ColorToken::TextPrimary));
        painter.drawText(chip.adjusted(iconPx + 8, 0, -5, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
    }
    if (m_options.selected) {
        const double d = 20;
        const QRectF circle(width() - 8 - d, height() - 8 - d, d, d);
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent());
        painter.drawEllipse(circle);
        painter.setPen(kit::theme().color(kit::ColorToken::OnAccent));
        painter.setFont(kit::iconFont(14));
        painter.drawText(circle, Qt::AlignCenter, kit::materialIcon(QStringLiteral("check")));
    }
}

void MonitorTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(box, kRadius, kRadius);

    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, kit::theme().color(kit::ColorToken::Card));
    gradient.setColorAt(1, kit::theme().color(kit::ColorToken::Frame));
    painter.fillPath(clip, gradient);

    painter.save();
    // A zoomed or covering picture can be larger than the tile. The clip keeps it inside the
    // rounded corners and ends with restore(), before the text and border are drawn.
    painter.setClipPath(clip);
    paintPreview(painter);
    painter.restore();

    // Centre text: name over size.
    const QFont nameFont = kit::theme().font(11, 700, 3.0);
    const QFont sizeFont = kit::theme().font(10, 400, 0);
    const QFontMetricsF nameMetrics(nameFont);
    const QFontMetricsF sizeMetrics(sizeFont);
    // Both lines and the gap of 2 are centred as one block: heights 14 and 12 make 28, which
    // starts at 36 in a tile 100 high.
    const double total = nameMetrics.height() + 2 + sizeMetrics.height();
    const double top = (height() - total) / 2;
    painter.setPen(kit::theme().color(kit::ColorToken::TextPrimary));
    painter.setFont(nameFont);
    painter.drawText(QRectF(0, top, width(), nameMetrics.height()), Qt::AlignCenter,
                     QStringLiteral("DISPLAY %1").arg(m_options.index + 1));
    painter.setPen(kit::theme().color(kit::ColorToken::TextSecondary));
    painter.setFont(sizeFont);
    painter.drawText(QRectF(0, top + nameMetrics.height() + 2, width(), sizeMetrics.height()), Qt::AlignCenter,
                     QStringLiteral("%1 × %2").arg(m_options.monitor.width).arg(m_options.monitor.height));

    paintBadges(painter);

    QColor borderColor = kit::theme().color(kit::ColorToken::Transparent);
    double borderWidth = 1;
    // Selection wins over group membership, so a selected member gets the full accent border.
    if (m_options.selected) {
        borderColor = accent();
        borderWidth = 2;
    } else if (m_options.mergedMember) {
        borderColor = kit::palette::withOpacity(accent(), 0.3);
    }
    QPen pen(borderColor);
    pen.setWidthF(borderWidth);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A pen is drawn half on each side of its path. Moving the path in by half the width keeps the
    // whole stroke inside the widget: 1 pixel for a width of 2.
    const double inset = borderWidth / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kRadius, kRadius);
}

// A tap counts on release and only inside the tile, so dragging off before letting go cancels it.
void MonitorTile::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_options.tappable && m_options.onTap && event->button() == Qt::LeftButton && rect().contains(event->pos())) {
        // The tap may rebuild the map and with it this tile's options: call a copy.
        const auto onTap = m_options.onTap;
        onTap(m_options.index);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace app::workspace
