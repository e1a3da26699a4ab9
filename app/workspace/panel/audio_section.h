#pragma once

#include "workspace/panel/panel_target.h"

#include <QWidget>

class QLabel;

namespace app::kit {
class SizeWrapper;
class TextLabel;
} // namespace app::kit

namespace app::workspace {

class PanelSlider;
namespace panel {
class SwitchDrawing;
class TapBox;
} // namespace panel

// "ÁUDIO", for a video only: the mute row (a tap toggles the sound) and, while the sound is on, the volume row
// (0 to 100 %), stored at every step and sent at the end of a drag.
class AudioSection : public QWidget {
    Q_OBJECT
public:
    explicit AudioSection(QWidget* parent = nullptr);

    void refresh(const PanelTarget& target);

    [[nodiscard]] panel::TapBox* muteRow() const { return m_muteRow; }
    [[nodiscard]] QString muteText() const;
    [[nodiscard]] bool switchOn() const;
    [[nodiscard]] bool volumeRowShown() const;
    [[nodiscard]] PanelSlider* slider() const { return m_slider; }
    [[nodiscard]] QString volumeText() const;
    // The volume row's glyph: "volume_off", "volume_down" or "volume_up".
    [[nodiscard]] QString levelGlyph() const { return m_levelGlyphName; }

private:
    PanelTarget m_target;
    panel::TapBox* m_muteRow = nullptr;
    QLabel* m_speaker = nullptr;
    kit::TextLabel* m_muteText = nullptr;
    panel::SwitchDrawing* m_switch = nullptr;
    kit::SizeWrapper* m_volumeWrapper = nullptr;
    QLabel* m_levelGlyph = nullptr;
    QString m_levelGlyphName;
    PanelSlider* m_slider = nullptr;
    kit::TextLabel* m_volume = nullptr;
};

} // namespace app::workspace
