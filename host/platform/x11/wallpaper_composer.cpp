#include "host/platform/x11/wallpaper_composer.h"

#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <map>

#include "host/platform/qt/picture_check.h"
#include "host/platform/qt/regular_file.h"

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

} // namespace

FitMode FitFromStyle(const QString& style, const QString& tile)
{
    const QString s = style.isEmpty() ? QStringLiteral("22") : style;
    if (s == "10")
        return FitMode::Fill;
    if (s == "6")
        return FitMode::Fit;
    if (s == "2")
        return FitMode::Stretch;
    if (s == "0")
        return tile == "1" ? FitMode::Tile : FitMode::Center;
    return FitMode::Span;
}

QImage ComposeDesktop(Size root, const std::vector<MonitorPicture>& monitors)
{
    QImage canvas(std::max(1, root.width), std::max(1, root.height), QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QRect box;
    for (const auto& m : monitors)
        box = box.united(ToQRect(m.rect));

    std::map<QString, QImage> pictures;
    const auto picture = [&](const QString& file) -> const QImage& {
        auto found = pictures.find(file);
        if (found == pictures.end()) {
            QImage image;
            // Checked when it was set, but it may have been replaced since by something that blocks.
            if (const auto device = OpenRegularFile(file)) {
                QImageReader reader(device.get());
                reader.setAutoTransform(true);
                const QSize declared = reader.size();
                if (!declared.isValid() || WithinPictureLimit(declared))
                    image = reader.read().convertToFormat(QImage::Format_RGB32);
            }
            found = pictures.emplace(file, std::move(image)).first;
        }
        return found->second;
    };

    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const auto& m : monitors) {
        if (m.file.isEmpty())
            continue;
        const QImage& image = picture(m.file);
        if (image.isNull())
            continue;
        const QRect target = ToQRect(m.rect);
        painter.save();
        painter.setClipRect(target);
        if (m.fit == FitMode::Tile) {
            for (int y = box.top(); y < target.bottom() + 1; y += image.height()) {
                for (int x = box.left(); x < target.right() + 1; x += image.width()) {
                    if (QRect(x, y, image.width(), image.height()).intersects(target))
                        painter.drawImage(QPoint(x, y), image);
                }
            }
        } else {
            const QRect area = m.fit == FitMode::Span ? box : target;
            painter.drawImage(Placed(image.size(), area, m.fit), image);
        }
        painter.restore();
    }
    painter.end();
    return canvas;
}

} // namespace host::platform::x11
