#pragma once

#include "kit/core/observable.h"

#include <QWidget>

#include <functional>

namespace app::kit {
class ToggleSwitch;
}

namespace app::catalogue {

class MenuRow;

// The options of the mini window (210 px wide; a dark box with a light 1 px border, 10 px corners and a soft
// shadow): "Always on Top" and "Autoplay video" with a switch each, then "Expand app" and "Minimize window",
// divided by 1 px lines. Only the switches change the flags; the menu takes every click inside it.
class MiniOptionsMenu : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 210;
    // Room around the box for its shadow.
    static constexpr int kShadow = 12;

    MiniOptionsMenu(kit::Observable<bool>& alwaysOnTop, kit::Observable<bool>& autoplay, std::function<void()> expand,
                    std::function<void()> minimize, QWidget* parent = nullptr);

    // The box within the widget (the widget is larger by the shadow's room).
    [[nodiscard]] QRect boxRect() const;
    [[nodiscard]] MenuRow* alwaysOnTopRow() const { return m_onTopRow; }
    [[nodiscard]] MenuRow* autoplayRow() const { return m_autoplayRow; }
    [[nodiscard]] MenuRow* expandRow() const { return m_expandRow; }
    [[nodiscard]] MenuRow* minimizeRow() const { return m_minimizeRow; }
    [[nodiscard]] kit::ToggleSwitch* alwaysOnTopSwitch() const { return m_onTopSwitch; }
    [[nodiscard]] kit::ToggleSwitch* autoplaySwitch() const { return m_autoplaySwitch; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void retranslate();

    MenuRow* m_onTopRow = nullptr;
    MenuRow* m_autoplayRow = nullptr;
    MenuRow* m_expandRow = nullptr;
    MenuRow* m_minimizeRow = nullptr;
    kit::ToggleSwitch* m_onTopSwitch = nullptr;
    kit::ToggleSwitch* m_autoplaySwitch = nullptr;
};

} // namespace app::catalogue
