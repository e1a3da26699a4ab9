#pragma once

#include "kit/style/styles.h"

#include <QWidget>

namespace engine {
class WindowControl;
}

namespace app::frame {

class CaptionButton;

// The window's caption strip: 32 px high across the top of the window, transparent, drawn above the page (put it
// last in a stacked layout). The free area moves the window (a double click maximises or restores it); at the
// right, the minimise, maximise-or-restore and close buttons with light glyphs. Close asks the window to close;
// the host decides what that does. Everything goes through the host's window-control facility; without one the
// strip does nothing.
class WindowCaptionBar : public QWidget {
    Q_OBJECT
public:
    explicit WindowCaptionBar(QWidget* parent = nullptr);

    static constexpr int kHeight = 32;

    [[nodiscard]] CaptionButton* minimizeButton() const { return m_minimize; }
    [[nodiscard]] CaptionButton* maximizeButton() const { return m_maximize; }
    [[nodiscard]] CaptionButton* closeButton() const { return m_close; }
    // Whether the maximise button shows the restore glyph.
    [[nodiscard]] bool showsRestore() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    [[nodiscard]] static engine::WindowControl* windowControl();
    void toggleMaximized();
    void refreshState();

    kit::CaptionBarStyle m_style;
    CaptionButton* m_minimize = nullptr;
    CaptionButton* m_maximize = nullptr;
    CaptionButton* m_close = nullptr;
    QWidget* m_watchedWindow = nullptr;
    QPoint m_pressPosition;
    bool m_dragArmed = false;
};

// One caption button, painted: minimise, maximise, restore or close.
class CaptionButton : public QWidget {
    Q_OBJECT
public:
    enum class Glyph { Minimize, Maximize, Restore, Close };

    CaptionButton(Glyph glyph, const kit::CaptionBarStyle& style, QWidget* parent = nullptr);

    void setGlyph(Glyph glyph);
    [[nodiscard]] Glyph glyph() const { return m_glyph; }
    [[nodiscard]] bool isHovered() const { return m_hovered; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Glyph m_glyph;
    kit::CaptionBarStyle m_style;
    bool m_hovered = false;
    bool m_pressed = false;
};

} // namespace app::frame
