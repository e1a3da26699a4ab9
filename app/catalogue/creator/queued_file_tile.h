#pragma once

#include "catalogue/creator/upload_item.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

namespace app::catalogue {

class UploadThumbnail;

// The colour of an upload's status: none while pending, amber while uploading, green after success, red after an
// error (the strip's dots and the cards' borders share them).
[[nodiscard]] std::optional<QColor> uploadStatusColor(services::UploadItemStatus status);

// One file of the drop zone's strip, 120 x 68: its picture, an 8 x 8 status dot and a round 20 x 20 remove button
// that works at any status.
class QueuedFileTile : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kSize{120, 68};

    explicit QueuedFileTile(std::function<void()> onRemove, QWidget* parent = nullptr);

    void setItem(const UploadItem& item);
    [[nodiscard]] UploadThumbnail* thumbnail() const { return m_thumbnail; }
    [[nodiscard]] QWidget* removeButton() const { return m_remove; }
    // The dot's colour; nothing while pending.
    [[nodiscard]] std::optional<QColor> dotColor() const;

private:
    UploadThumbnail* m_thumbnail = nullptr;
    QWidget* m_dot = nullptr;
    QWidget* m_remove = nullptr;
};

// The strip's last tile while the queue has room: a plus over "Add"; a click opens the file dialog.
class AddFilesTile : public QWidget {
    Q_OBJECT
public:
    explicit AddFilesTile(std::function<void()> onTap, QWidget* parent = nullptr);

    [[nodiscard]] QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    std::function<void()> m_onTap;
    QString m_text;
};

} // namespace app::catalogue
