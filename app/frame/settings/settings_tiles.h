#pragma once

#include "kit/widgets/animation.h"

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace app::kit {
class TextLabel;
class ToggleSwitch;
} // namespace app::kit

namespace app::frame {

// A section's heading on the settings page: the text (#737373, 11 px, weight 900, spacing 1.5), an 8 px gap, a
// 1 px #1F1F1F line across the width and a 16 px gap.
class SettingsSectionLabel : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSectionLabel(const QString& text = {}, QWidget* parent = nullptr);

    void setText(const QString& text);
    [[nodiscard]] kit::TextLabel* label() const { return m_label; }

private:
    kit::TextLabel* m_label = nullptr;
};

// The box every settings tile sits in: 104 px high, #121212, 12 px corners, 20 px horizontal padding. Only text
// follows the UI scale; when a large scale gives the texts more lines than fit, the box grows to show them whole,
// keeping kVerticalPadding above and below them (its content is centred in the 104 px otherwise).
class SettingsTileBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 104;
    static constexpr int kPadding = 20;
    static constexpr int kVerticalPadding = 8;

    explicit SettingsTileBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Title (white, 14 px bold), the optional description under it (#737373, 12 px) and an on/off switch at the right.
class SettingsSwitchTile : public SettingsTileBox {
    Q_OBJECT
public:
    SettingsSwitchTile(const QString& title, std::optional<QString> description, bool value,
                       std::function<void(bool)> onChange, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setDescription(const QString& description);
    // Shows the value; does not call the change action.
    void setValue(bool value);

    [[nodiscard]] kit::TextLabel* titleLabel() const { return m_title; }
    [[nodiscard]] kit::TextLabel* descriptionLabel() const { return m_description; }
    [[nodiscard]] kit::ToggleSwitch* toggle() const { return m_switch; }

private:
    kit::TextLabel* m_title = nullptr;
    kit::TextLabel* m_description = nullptr;
    kit::ToggleSwitch* m_switch = nullptr;
    std::function<void(bool)> m_onChange;
};

// A continuous slider (no steps) in the theme's colours: the active track and the thumb in the accent, the rest of
// the track the accent at 24 %, an accent overlay at 15 % around the thumb while it is held. Every movement of the
// thumb (press, drag, arrow keys) emits moved() with the new value.
class SettingsSlider : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 32;

    SettingsSlider(double minimum, double maximum, QWidget* parent = nullptr);

    [[nodiscard]] double value() const { return m_value; }
    [[nodiscard]] double minimum() const { return m_minimum; }
    [[nodiscard]] double maximum() const { return m_maximum; }
    // Kept within the range (a NaN shows the minimum); emits nothing.
    void setValue(double value);
    // The horizontal position of a value on the track (widget coordinates); and back.
    [[nodiscard]] double xForValue(double value) const;
    [[nodiscard]] double valueForX(double x) const;
    [[nodiscard]] bool isHeld() const { return m_held; }
    [[nodiscard]] QSize sizeHint() const override { return {200, kHeight}; }

signals:
    void moved(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void moveTo(double value);

    double m_minimum;
    double m_maximum;
    double m_value;
    bool m_held = false;
};

// Title at the left and the value label (the accent colour, 12 px bold) at the right, an 8 px gap, then the slider.
class SettingsSliderTile : public SettingsTileBox {
    Q_OBJECT
public:
    using LabelFor = std::function<QString(double)>;

    SettingsSliderTile(const QString& title, double value, std::function<void(double)> onChange, double minimum,
                       double maximum, LabelFor valueLabel, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    // Shows the value and its label; does not call the change action.
    void setValue(double value);

    [[nodiscard]] kit::TextLabel* titleLabel() const { return m_title; }
    [[nodiscard]] kit::TextLabel* valueLabel() const { return m_valueLabel; }
    [[nodiscard]] SettingsSlider* slider() const { return m_slider; }

private:
    kit::TextLabel* m_title = nullptr;
    kit::TextLabel* m_valueLabel = nullptr;
    SettingsSlider* m_slider = nullptr;
    std::function<void(double)> m_onChange;
    LabelFor m_labelFor;
};

// One round colour of the accent tile (20 px); the selected one has a 2 px white ring.
class ColorSwatch : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kDiameter = 20;

    explicit ColorSwatch(const QColor& color, QWidget* parent = nullptr);

    [[nodiscard]] QColor color() const { return m_color; }
    void setSelected(bool selected);
    [[nodiscard]] bool isSelected() const { return m_selected; }
    [[nodiscard]] QSize sizeHint() const override { return {kDiameter, kDiameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    bool m_selected = false;
};

// Title at the left and one swatch per colour at the right, 8 px apart; a tap on a swatch calls the change action
// with its colour.
class AccentColorTile : public SettingsTileBox {
    Q_OBJECT
public:
    AccentColorTile(const QString& title, const QColor& selected, std::function<void(QColor)> onChange,
                    const std::vector<QColor>& colors, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    // The swatch whose colour equals this one (alpha included) gets the ring.
    void setSelected(const QColor& selected);

    [[nodiscard]] kit::TextLabel* titleLabel() const { return m_title; }
    [[nodiscard]] const std::vector<ColorSwatch*>& swatches() const { return m_swatches; }

private:
    kit::TextLabel* m_title = nullptr;
    std::vector<ColorSwatch*> m_swatches;
    std::function<void(QColor)> m_onChange;
};

} // namespace app::frame
