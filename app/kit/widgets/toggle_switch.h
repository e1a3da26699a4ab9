#pragma once

#include "kit/widgets/animation.h"

#include <QAbstractButton>

namespace app::kit {

// An on/off switch in the theme's colours: the thumb is the accent colour in both positions; the track is the
// accent at 50 % when on and white at alpha 0x1F when off. A click (or Space) flips it and emits toggled(); the
// owner may set the value back with setChecked when the change did not take. The thumb glides over 200 ms.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kWidth = 40;
    static constexpr int kHeight = 24;

    explicit ToggleSwitch(QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override { return {kWidth, kHeight}; }
    // 0 = off, 1 = on (mid-way while it glides).
    [[nodiscard]] double position() const { return m_position.value(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void checkStateSet() override;

private:
    void follow(Transition transition);

    Animation m_position{0.0};
};

} // namespace app::kit
