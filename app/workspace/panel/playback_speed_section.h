#pragma once

#include "workspace/panel/panel_target.h"

#include <QWidget>

namespace app::kit {
class TextLabel;
}

namespace app::workspace {

class PanelSlider;

// "Playback Speed", for a video only: 0.25x to 2.0x in steps of 0.25, stored and sent at every step.
class PlaybackSpeedSection : public QWidget {
    Q_OBJECT
public:
    explicit PlaybackSpeedSection(QWidget* parent = nullptr);

    void refresh(const PanelTarget& target);

    [[nodiscard]] PanelSlider* slider() const { return m_slider; }
    [[nodiscard]] QString valueText() const;

    // "0.25x", "1.0x": the shortest decimal with at least one fractional digit.
    [[nodiscard]] static QString sliderLabel(double speed);
    // "1.00x".
    [[nodiscard]] static QString valueLabel(double speed);

protected:
    void changeEvent(QEvent* event) override;

private:
    PanelTarget m_target;
    kit::TextLabel* m_title = nullptr;
    PanelSlider* m_slider = nullptr;
    kit::TextLabel* m_value = nullptr;
};

} // namespace app::workspace
