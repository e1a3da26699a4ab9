#include "host/platform/x11/wallpaper_composer.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace host::platform::x11 {

namespace {

QRect ToQRect(Rect r)
{
    return {r.left, r.top, r.width(), r.height()};
}

QRectF Placed(QSize picture, QRect target, FitMode fit)
{
    const double w = picture.width(), h = picture.height();
    const double W = target.width(), H = target.height();
    double s = 1.0;
    switch (fit) {
    case FitMode::Stretch:
        return QRectF(target);
    case FitMode::Fit:
        s = std::min(W / w, H / h);
        break;
    case FitMode::Center:
        s = 1.0;
        break;
    case FitMode::Fill:
    case FitMode::Span:
    case FitMode::Tile:
        s = std::max(W / w, H / h);
        break;
    }
    const double dw = w * s, dh = h * s;
    return {target.left() + (W - dw) / 2.0, target.top() + (H - dh) / 2.0, dw, dh};
}

QRect BoxOf(const std::vector<MonitorPicture>& monitors)
{
    QRect box;
    for (const auto& m : monitors) {
        box = box.united(ToQRect(m.rect));
    }
    return box;
}

} // namespace

const DecodedPicture& DecodedPictures::get(const QString& file, const std::vector<MonitorPicture>& monitors)
{
    const QRect box = BoxOf(monitors);
    // The largest size the picture is drawn at on this layout; tiled or centred it is drawn at its own.
    const auto drawnAtMost = [&](QSize picture) {
        QSize drawn(1, 1);
        for (const auto& m : monitors) {
            if (m.file != file) {
                continue;
            }
            if (m.fit == FitMode::Tile || m.fit == FitMode::Center) {
                return picture;
            }
            const QRectF placed = Placed(picture, m.fit == FitMode::Span ? box : ToQRect(m.rect), m.fit);
            drawn = drawn.expandedTo(QSize(int(std::ceil(placed.width())), int(std::ceil(placed.height()))));
        }
        return drawn;
    };
    const QFileInfo info(file);
    const qint64 bytes = info.size(), modified = info.lastModified().toMSecsSinceEpoch();
    auto found = m_pictures.find(file);
    if (found != m_pictures.end()) {
        const Kept& kept = found->second;
        const QImage& image = kept.picture.image;
        // Kept at a smaller scale than this layout draws it at: decoded again, larger.
        const QSize wanted =
            image.isNull() || image.size() == kept.picture.size ? QSize() : drawnAtMost(kept.picture.size);
        if (kept.bytes == bytes && kept.modified == modified && wanted.width() <= image.width() &&
            wanted.height() <= image.height()) {
            return kept.picture;
        }
        m_pictures.erase(found);
    }
    ++m_decodes;
    return m_pictures.emplace(file, Kept{DecodePicture(file, drawnAtMost), bytes, modified}).first->second.picture;
}

FitMode FitFromStyle(const QString& style, const QString& tile)
{
    const QString s = style.isEmpty() ? QStringLiteral("22") : style;
    if (s == "10") {
        return FitMode::Fill;
    }
    if (s == "6") {
        return FitMode::Fit;
    }
    if (s == "2") {
        return FitMode::Stretch;
    }
    if (s == "0") {
        return tile == "1" ? FitMode::Tile : FitMode::Center;
    }
    return FitMode::Span;
}

QImage ComposeDesktop(Size root, const std::vector<MonitorPicture>& monitors)
{
    DecodedPictures pictures;
    return ComposeDesktop(root, monitors, pictures);
}

QImage ComposeDesktop(Size root, const std::vector<MonitorPicture>& monitors, DecodedPictures& pictures)
{
    QImage canvas(std::max(1, root.width), std::max(1, root.height), QImage::Format_RGB32);
    canvas.fill(Qt::black);
    const QRect box = BoxOf(monitors);

    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const auto& m : monitors) {
        if (m.file.isEmpty()) {
            continue;
        }
        const DecodedPicture& decoded = pictures.get(m.file, monitors);
        const QImage& image = decoded.image;
        if (image.isNull()) {
            continue;
        }
        const QRect target = ToQRect(m.rect);
        painter.save();
        painter.setClipRect(target);
        if (m.fit == FitMode::Tile) {
            for (int y = box.top(); y < target.bottom() + 1; y += image.height()) {
                for (int x = box.left(); x < target.right() + 1; x += image.width()) {
                    if (QRect(x, y, image.width(), image.height()).intersects(target)) {
                        painter.drawImage(QPoint(x, y), image);
                    }
                }
            }
        } else {
            const QRect area = m.fit == FitMode::Span ? box : target;
            // Placed by its own size: a JPEG decoded at a smaller scale lands where the whole one would.
            painter.drawImage(Placed(decoded.size, area, m.fit), image);
        }
        painter.restore();
    }
    painter.end();
    return canvas;
}

} // namespace host::platform::x11
