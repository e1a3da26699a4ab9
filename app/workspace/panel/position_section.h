#pragma once

#include "workspace/panel/panel_target.h"

#include <QWidget>

class QLabel;

namespace app::kit {
class TextLabel;
}

namespace app::workspace {

class PanelSlider;
namespace panel {
class Dimmer;
class GlyphButton;
} // namespace panel

// "Position": the X and Y offsets (-500 to 500 px) and Reset. Disabled (35 %, inert sliders) while the target shows
// no wallpaper. A drag stores at every step and sends at its end.
class PositionSection : public QWidget {
    Q_OBJECT
public:
    explicit PositionSection(QWidget* parent = nullptr);

    void refresh(const PanelTarget& target);

    [[nodiscard]] bool isActive() const { return m_active; }
    [[nodiscard]] PanelSlider* sliderX() const { return m_sliderX; }
    [[nodiscard]] PanelSlider* sliderY() const { return m_sliderY; }
    [[nodiscard]] panel::GlyphButton* resetButton() const { return m_reset; }
    [[nodiscard]] QString valueTextX() const;
    [[nodiscard]] QString valueTextY() const;
    [[nodiscard]] double opacity() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildRow(const QString& glyphName, PanelSlider*& slider, kit::TextLabel*& value);
    void retranslate();

    PanelTarget m_target;
    int m_x = 0;
    int m_y = 0;
    bool m_active = false;
    kit::TextLabel* m_title = nullptr;
    panel::GlyphButton* m_reset = nullptr;
    PanelSlider* m_sliderX = nullptr;
    PanelSlider* m_sliderY = nullptr;
    kit::TextLabel* m_valueX = nullptr;
    kit::TextLabel* m_valueY = nullptr;
    QWidget* m_body = nullptr;
    panel::Dimmer* m_dimmer = nullptr;
};

} // namespace app::workspace
