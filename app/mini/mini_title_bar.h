#pragma once

#include "kit/core/observable.h"

#include <QPoint>
#include <QWidget>

#include <functional>

namespace app::catalogue {

class HoverIconButton;

// The mini window's top bar (48 px high, 16 px from each side, transparent): the application icon, then the
// expand, settings (accent while the menu is open; a click flips the flag), minimise and close buttons. Pressing
// and moving on the bar outside its buttons moves the window.
class MiniTitleBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 48;

    MiniTitleBar(kit::Observable<bool>& menuOpen, std::function<void()> expand, QWidget* parent = nullptr);

    [[nodiscard]] HoverIconButton* expandButton() const { return m_expand; }
    [[nodiscard]] HoverIconButton* settingsButton() const { return m_settings; }
    [[nodiscard]] HoverIconButton* minimizeButton() const { return m_minimize; }
    [[nodiscard]] HoverIconButton* closeButton() const { return m_close; }

protected:
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void retranslate();

    kit::Observable<bool>& m_menuOpen;
    HoverIconButton* m_expand = nullptr;
    HoverIconButton* m_settings = nullptr;
    HoverIconButton* m_minimize = nullptr;
    HoverIconButton* m_close = nullptr;
    QPoint m_pressPosition;
    bool m_dragArmed = false;
};

} // namespace app::catalogue
