/*
 * Shows one picture from the image loader in a widget. A new source, a first showing or a growing
 * box leads to startLoad(), which notes the size asked for and makes earlier loads stale. When the
 * answer comes and is still wanted, the picture is kept and a repaint follows; painting itself
 * never starts a load. A hidden widget waits until it is shown.
 */
#include "kit/images/network_image.h"

#include <QPainter>
#include <QPainterPath>

namespace app::kit {

NetworkImage::NetworkImage(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void NetworkImage::setSource(const QUrl& url, const QList<QPair<QByteArray, QByteArray>>& headers)
{
    if (url == m_url && headers == m_headers) {
        return;
    }
    m_url = url;
    m_headers = headers;
    m_image = QImage();
    // An empty size means that nothing was asked for yet; showEvent() relies on it to start the
    // load of a source set while hidden.
    m_loadedFor = QSize();
    m_request.reset();
    update();
    if (isVisible()) {
        startLoad();
    }
}

void NetworkImage::setFit(ImageFit fit)
{
    m_fit = fit;
    update();
}

void NetworkImage::setCornerRadius(double radius)
{
    m_radius = radius;
    update();
}

void NetworkImage::setPlaceholderColor(const QColor& color)
{
    m_placeholder = color;
    update();
}

void NetworkImage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A bigger box needs a sharper picture; a smaller one reuses the one we have.
    const QSize wanted = size() * devicePixelRatioF();
    // After a load for 400x300, a box of 300x200 keeps the picture, while 420x200 loads again
    // because one side grew.
    if (!m_url.isEmpty() && isVisible() &&
        (m_loadedFor.isEmpty() || wanted.width() > m_loadedFor.width() || wanted.height() > m_loadedFor.height())) {
        startLoad();
    }
}

void NetworkImage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_url.isEmpty() && m_loadedFor.isEmpty()) {
        startLoad();
    }
}

QCoro::Task<> NetworkImage::startLoad()
{
    if (m_url.isEmpty() || size().isEmpty()) {
        co_return;
    }
    m_request.reset();
    const LivenessGuard guard = m_request.guard();
    const LivenessGuard alive(this);
    const QSize target = size() * devicePixelRatioF();
    // Noted before the wait, so that showing the widget again meanwhile does not start a second
    // load.
    m_loadedFor = target;
    auto loading = ImageLoader::instance().load(ImageRequest{m_url, m_headers, target, m_fit});
    QImage image = co_await std::move(loading);
    // After the wait the widget may be gone or a newer load may have begun; no member may be
    // touched before this check.
    if (!alive || !guard) {
        co_return;
    }
    m_image = image;
    update();
    emit loaded(!image.isNull());
}

void NetworkImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.setClipPath(clip);
    if (m_image.isNull()) {
        if (m_placeholder.alpha() > 0) {
            painter.fillRect(rect(), m_placeholder);
        }
        return;
    }
    const QSizeF box = size();
    QSizeF drawn = QSizeF(m_image.size())
                       .scaled(box, m_fit == ImageFit::Contain ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
    if (m_fit == ImageFit::None) {
        // Picture pixels map to device pixels: 200 pixels at a ratio of 2 take 100 units of the
        // widget.
        drawn = QSizeF(m_image.size()) / devicePixelRatioF();
    }
    // The offset turns negative when the picture overflows: 200 wide in a box of 100 starts at
    // -50, and the clip cuts 50 from each side.
    const QRectF target(QPointF((box.width() - drawn.width()) / 2.0, (box.height() - drawn.height()) / 2.0), drawn);
    if (m_placeholder.alpha() > 0 && m_fit != ImageFit::Cover) {
        painter.fillRect(rect(), m_placeholder);
    }
    painter.drawImage(target, m_image);
}

} // namespace app::kit
