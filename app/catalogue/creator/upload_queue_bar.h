#pragma once

#include <QColor>
#include <QWidget>

class QPushButton;
class QStackedLayout;
class QHBoxLayout;

namespace app::frame {
class CheckMark;
}

namespace app::kit {
class ProgressRing;
class TextLabel;
} // namespace app::kit

namespace app::catalogue {

class CreatorPageController;

// A pill of the queue bar: the colour at 10 % as fill and 30 % as border, radius 20, 11 px text in the colour.
class UploadStatusChip : public QWidget {
    Q_OBJECT
public:
    UploadStatusChip(const QColor& color, QWidget* parent = nullptr);

    void setText(const QString& text);
    [[nodiscard]] QString text() const { return m_text; }
    [[nodiscard]] QColor color() const { return m_color; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    QString m_text;
};

// The bar under the cards (hidden while the queue is empty): the status on the left ("n files ready",
// "Sending x of y...", or the sent and failure chips), then "Remove after upload", "Clear" once something was
// sent or failed, and "Send All".
class UploadQueueBar : public QWidget {
    Q_OBJECT
public:
    explicit UploadQueueBar(CreatorPageController& controller, QWidget* parent = nullptr);

    // The status line, or empty while the chips show.
    [[nodiscard]] QString statusText() const;
    [[nodiscard]] UploadStatusChip* sentChip() const { return m_sent; }
    [[nodiscard]] UploadStatusChip* failureChip() const { return m_failures; }
    [[nodiscard]] frame::CheckMark* removeAfterUploadBox() const { return m_check; }
    [[nodiscard]] kit::TextLabel* removeAfterUploadLabel() const { return m_checkLabel; }
    [[nodiscard]] QPushButton* clearButton() const { return m_clear; }
    [[nodiscard]] QPushButton* sendButton() const { return m_send; }
    [[nodiscard]] QString sendText() const;
    [[nodiscard]] bool sendShowsRing() const;

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    CreatorPageController& m_controller;
    QStackedLayout* m_statusStack = nullptr;
    kit::TextLabel* m_status = nullptr;
    QWidget* m_chips = nullptr;
    UploadStatusChip* m_sent = nullptr;
    UploadStatusChip* m_failures = nullptr;
    frame::CheckMark* m_check = nullptr;
    kit::TextLabel* m_checkLabel = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_send = nullptr;
    kit::TextLabel* m_sendGlyph = nullptr;
    kit::ProgressRing* m_sendRing = nullptr;
    kit::TextLabel* m_sendLabel = nullptr;
};

} // namespace app::catalogue
