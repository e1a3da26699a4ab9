#pragma once

#include "kit/style/theme.h"
#include "kit/widgets/animation.h"

#include <QFont>
#include <QWidget>

#include <functional>

class QLabel;

namespace app::kit {
class TextLabel;
}

namespace app::workspace::panel {

// Small pieces shared by the monitor panel's sections.

constexpr double kDimmedOpacity = 0.35;
constexpr auto kDimDuration = std::chrono::milliseconds(200);

// A section's title line.
kit::TextLabel* sectionTitle(const QString& text, QWidget* parent);
// A Material glyph in a fixed box.
QLabel* glyph(const QString& name, int px, kit::ColorToken color, QWidget* parent);
// The monospace digits of the value labels.
QFont monoFont(double px);

// Fades a widget to 35 % while it is dimmed (200 ms); the widget keeps its input (the caller makes it inert).
class Dimmer : public QObject {
    Q_OBJECT
public:
    explicit Dimmer(QWidget* target);
    void setDimmed(bool dimmed);
    [[nodiscard]] bool isDimmed() const { return m_dimmed; }
    [[nodiscard]] double opacity() const { return m_opacity.value(); }

private:
    QWidget* m_target;
    kit::Animation m_opacity;
    bool m_dimmed = false;
};

// A box that runs its action when tapped (pointer cursor).
class TapBox : public QWidget {
    Q_OBJECT
public:
    explicit TapBox(std::function<void()> onTap, QWidget* parent = nullptr);
    void setTappable(bool tappable);
    [[nodiscard]] bool isTappable() const { return m_tappable; }
    void tap();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onTap;
    bool m_tappable = true;
};

// A glyph and a short text that run an action when tapped (Reset, Unmerge).
class GlyphButton : public TapBox {
    Q_OBJECT
public:
    GlyphButton(const QString& glyphName, const QString& text, kit::ColorToken color, std::function<void()> onTap,
                QWidget* parent = nullptr);
    void setText(const QString& text);
    [[nodiscard]] QString text() const;

private:
    kit::TextLabel* m_text = nullptr;
};

// The drawing of the mute switch: a 36 x 20 track, the knob at the left when off and at the right when on (200 ms).
class SwitchDrawing : public QWidget {
    Q_OBJECT
public:
    explicit SwitchDrawing(QWidget* parent = nullptr);
    void setOn(bool on);
    [[nodiscard]] bool isOn() const { return m_on; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    kit::Animation m_position;
    bool m_on = false;
};

} // namespace app::workspace::panel
