#pragma once

#include "kit/core/liveness.h"
#include "kit/style/styles.h"
#include "kit/widgets/animation.h"

#include <QColor>
#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <deque>
#include <optional>

namespace app::kit {

class TextLabel;

// One snack bar: a plain-text message on a background colour across the bottom of the window.
class SnackBar : public QWidget {
    Q_OBJECT
public:
    SnackBar(const QString& message, const QColor& background, const QColor& textColor, QWidget* parent = nullptr);

    [[nodiscard]] QString message() const;
    [[nodiscard]] QColor background() const { return m_background; }
    [[nodiscard]] TextLabel* label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SnackBarStyle m_style;
    QColor m_background;
    TextLabel* m_label = nullptr;
};

// The snack bars of one window: one shows at a time, for its duration on the kit's clock, then the next queued one.
// A bar slides up from the bottom edge (250 ms) and back down when its time is up.
class SnackBarMessenger : public QObject {
    Q_OBJECT
public:
    struct Request {
        QString message;
        QColor background;
        std::chrono::milliseconds duration = std::chrono::seconds(4);
        std::optional<QColor> textColor; // default: the theme's text on an inverse surface (#121212)
    };

    explicit SnackBarMessenger(QWidget* host);

    void show(Request request);
    void show(const QString& message, const QColor& background,
              std::chrono::milliseconds duration = std::chrono::seconds(4));
    // Hides the bar on screen at once (the next queued one follows) and, with `clearQueue`, drops the queue.
    void hideCurrent(bool clearQueue = false);

    // The bar on screen, or null.
    [[nodiscard]] SnackBar* current() const { return m_current; }
    [[nodiscard]] int queued() const { return static_cast<int>(m_queue.size()); }

    static constexpr std::chrono::milliseconds kSlideDuration{250};

signals:
    void shown(const QString& message);
    void hidden(const QString& message);

private:
    void showNext();
    QCoro::Task<> runCurrent(std::chrono::milliseconds duration);
    void place();
    void finishCurrent();

    QWidget* m_host;
    std::deque<Request> m_queue;
    QPointer<SnackBar> m_current;
    Animation m_slide{0.0};
    LivenessToken m_life;
    std::uint64_t m_serial = 0;
    bool m_leaving = false;

    friend class OverlayHost;
};

} // namespace app::kit
