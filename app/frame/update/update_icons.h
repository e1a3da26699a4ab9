#pragma once

#include "kit/widgets/animation.h"

#include <QWidget>

namespace app::frame {

// The state icon of the update page when a newer version exists: a 96 px accent circle with a download glyph that
// breathes (scale 0.85 to 1.0 and back, 2 s each way) from when it is first shown until it is removed.
class UpdatePulseIcon : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDiameter = 96;
    static constexpr std::chrono::milliseconds kPeriod{2000};
    static constexpr double kMinScale = 0.85;

    explicit UpdatePulseIcon(QWidget* parent = nullptr);

    // The current scale s of the circle.
    [[nodiscard]] double scale() const { return m_pulse.value(); }
    [[nodiscard]] bool isPulsing() const { return m_started; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void runLeg();

    kit::Animation m_pulse;
    bool m_started = false;
    bool m_rising = true;
};

// The state icon of the update page when the running version is the newest: a quiet 96 px circle with a check
// glyph.
class UpToDateIcon : public QWidget {
    Q_OBJECT
public:
    explicit UpToDateIcon(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace app::frame
