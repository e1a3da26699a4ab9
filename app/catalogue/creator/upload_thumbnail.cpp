/*
 * Shows the picture of a queued upload. setItem() picks the file, drops the previous image and
 * request, and either settles at once on the video placeholder or starts load(), which takes a
 * cached image or waits for the loader. Both ways end in settle(), which stores the state, asks
 * for a repaint and emits settled(). paintEvent() works only from the state and image left there.
 */
#include "catalogue/creator/upload_thumbnail.h"

#include "kit/images/image_loader.h"
#include "kit/style/fonts.h"
#include "kit/style/palette.h"
#include "kit/style/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QUrl>

namespace app::catalogue {

UploadThumbnail::UploadThumbnail(QSize size, QSize decodeSize, double cornerRadius, QWidget* parent)
    : QWidget(parent), m_decodeSize(decodeSize), m_radius(cornerRadius)
{
    setFixedSize(size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void UploadThumbnail::setItem(const UploadItem& item)
{
    const bool video = item.isVideo();
    const QString source = video ? item.thumbnailPath.value_or(QString()) : item.filePath;
    // m_set lets the first call through even when the item matches the members' initial values.
    if (m_set && source == m_source && video == m_video) {
        return;
    }
    m_set = true;
    m_video = video;
    m_source = source;
    m_image = QImage();
    // Must come before load() takes its guard: an answer still on its way for the previous file
    // then fails the guard check instead of replacing the newer picture.
    m_request.reset();
    if (source.isEmpty()) {
        settle(State::VideoPlaceholder);
        return;
    }
    m_state = State::Loading;
    update();
    [[maybe_unused]] auto loading = load(source);
}

QCoro::Task<> UploadThumbnail::load(QString source)
{
    auto guard = m_request.guard();
    kit::ImageRequest request{QUrl::fromLocalFile(source), {}, m_decodeSize, kit::ImageFit::Cover};
    // A cache hit never suspends, so settled() is emitted before setItem() returns.
    QImage image = kit::ImageLoader::instance().cached(request);
    if (image.isNull()) {
        auto loading = kit::ImageLoader::instance().load(request);
        image = co_await std::move(loading);
        if (!guard) {
            co_return;
        }
    }
    m_image = image;
    settle(image.isNull() ? State::ImagePlaceholder : State::Picture);
}

void UploadThumbnail::settle(State state)
{
    m_state = state;
    update();
    emit settled();
}

void UploadThumbnail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(rect());
    QPainterPath clip;
    clip.addRoundedRect(box, m_radius, m_radius);
    painter.setClipPath(clip);
    painter.fillRect(box, QColor::fromRgba(kit::palette::kGrey1A));
    if (m_state == State::Picture && !m_image.isNull()) {
        // Cover: scale to fill, cut the overflow evenly.
        const QSizeF picture = m_image.size();
        // The larger ratio wins. A 400x400 picture in a 200x100 box gives max(0.5, 0.25) = 0.5, is
        // drawn at 200x200, and loses 50 pixels at the top and the bottom to the clip.
        const double scale = std::max(box.width() / picture.width(), box.height() / picture.height());
        const QSizeF shown(picture.width() * scale, picture.height() * scale);
        const QRectF target(box.center().x() - shown.width() / 2, box.center().y() - shown.height() / 2, shown.width(),
                            shown.height());
        painter.drawImage(target, m_image);
        return;
    }
    if (m_state == State::VideoPlaceholder || m_state == State::ImagePlaceholder) {
        // The glyph takes 40 % of the shorter side but at least 14 pixels: a 100x60 box gives 24,
        // a 30x30 box would give 12 and gets 14.
        const int px = std::max(14, static_cast<int>(std::min(box.width(), box.height()) * 0.4));
        painter.setFont(kit::iconFont(px));
        painter.setPen(kit::theme().color(kit::ColorToken::TextTertiary));
        painter.drawText(box, Qt::AlignCenter,
                         kit::materialIcon(m_state == State::VideoPlaceholder ? QStringLiteral("videocam")
                                                                              : QStringLiteral("image")));
    }
}

} // namespace app::catalogue
