#pragma once

#include "kit/core/liveness.h"
#include "kit/images/image_loader.h"

#include <QColor>
#include <QWidget>

namespace app::kit {

// A picture from the image loader painted into the widget's box: cover or contain fit, centred, with rounded
// corners; the placeholder colour shows until the picture is there (and when it failed). The loader is asked for
// the widget's size in device pixels; a new source replaces the old one (a late answer for an old source is
// dropped).
class NetworkImage : public QWidget {
    Q_OBJECT
public:
    explicit NetworkImage(QWidget* parent = nullptr);

    // An empty URL clears the picture.
    void setSource(const QUrl& url, const QList<QPair<QByteArray, QByteArray>>& headers = {});
    void setFit(ImageFit fit);
    void setCornerRadius(double radius);
    void setPlaceholderColor(const QColor& color);

    [[nodiscard]] QUrl source() const { return m_url; }
    [[nodiscard]] bool hasImage() const { return !m_image.isNull(); }
    [[nodiscard]] QImage image() const { return m_image; }

signals:
    // The picture arrived (true) or could not be loaded (false).
    void loaded(bool ok);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> startLoad();

    QUrl m_url;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    ImageFit m_fit = ImageFit::Cover;
    double m_radius = 0;
    QColor m_placeholder = Qt::transparent;
    QImage m_image;
    QSize m_loadedFor;
    LivenessToken m_request;
};

} // namespace app::kit
