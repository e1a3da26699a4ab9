#pragma once

#include "engine/api/plugins/window_control.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace host::platform::linux_desktop {

class FramelessResizeBorder;

// The window-control facility over Qt: it acts on the top-level window that holds the view, whichever that is at
// the time of the call. Closing goes through the window's close event, so the host's own close handling decides.
// A frameless window keeps a resize border of its own (FramelessResizeBorder).
class QtWindowControl final : public engine::WindowControl {
public:
    explicit QtWindowControl(QWidget* view);
    ~QtWindowControl() override;

    void waitUntilReadyToShow(std::function<void()> ready) override;
    bool setFrameless(bool frameless) override;
    bool setBackgroundColor(std::uint32_t argb) override;
    bool setSkipTaskbar(bool skip) override;
    bool show() override;
    bool focus() override;
    bool minimize() override;
    bool restore() override;
    bool maximize() override;
    bool unmaximize() override;
    bool setFullScreen(bool fullScreen) override;
    bool close() override;
    bool startDragging() override;
    bool center() override;
    [[nodiscard]] bool isVisible() const override;
    [[nodiscard]] bool isMinimized() const override;
    [[nodiscard]] bool isMaximized() const override;
    [[nodiscard]] bool isFullScreen() const override;
    [[nodiscard]] Rect bounds() const override;
    bool setSize(int width, int height) override;
    bool setPosition(int x, int y) override;
    bool setMinimumSize(int width, int height) override;
    bool setMaximumSize(int width, int height) override;
    bool setResizable(bool resizable) override;
    [[nodiscard]] bool isResizable() const override;
    bool setMaximizable(bool maximizable) override;
    bool setAlwaysOnTop(bool onTop) override;
    [[nodiscard]] bool isAlwaysOnTop() const override;

private:
    // The top-level window of the view; null when the view is gone or not inside another window yet.
    [[nodiscard]] QWidget* window() const;
    bool setWindowFlag(Qt::WindowType flag, bool on);
    void applySizeLimits(QWidget& window);
    void runWhenReady();

    QPointer<QWidget> m_view;
    bool m_resizable = true;
    bool m_limitsKnown = false; // the limits below were taken from the window or set through this facility
    QSize m_minimum;
    QSize m_maximum;
    std::vector<std::function<void()>> m_ready;
    std::unique_ptr<FramelessResizeBorder> m_border; // while the window is frameless
    QObject m_context;                               // owns the queued ready step
};

} // namespace host::platform::linux_desktop
