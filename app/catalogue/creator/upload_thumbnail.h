#pragma once

#include "catalogue/creator/upload_item.h"
#include "kit/core/liveness.h"

#include <QCoroTask>
#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>

namespace app::catalogue {

// The picture of a queued file: the image file itself, or a video's still, decoded at `decodeSize` and painted
// with cover fit inside rounded corners. A video without a still shows a dark box with a video glyph, a picture
// that cannot be read or decoded a dark box with an image glyph. The strip tiles and the detail cards use it at
// their own sizes.
class UploadThumbnail : public QWidget {
    Q_OBJECT
public:
    enum class State { Loading, Picture, VideoPlaceholder, ImagePlaceholder };

    UploadThumbnail(QSize size, QSize decodeSize, double cornerRadius, QWidget* parent = nullptr);

    // Loads again only when the file to show changed.
    void setItem(const UploadItem& item);
    [[nodiscard]] State state() const { return m_state; }
    // The file being shown (the still for a video), empty without one.
    [[nodiscard]] QString source() const { return m_source; }

signals:
    // The picture arrived or its placeholder is final.
    void settled();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<> load(QString source);
    void settle(State state);

    QSize m_decodeSize;
    double m_radius;
    bool m_set = false;
    bool m_video = false;
    QString m_source;
    QImage m_image;
    State m_state = State::Loading;
    kit::LivenessToken m_request;
};

} // namespace app::catalogue
