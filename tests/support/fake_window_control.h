#pragma once

#include "engine/api/plugins/window_control.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace test_support {

// The host's window control as the module sees it, in memory: every call is recorded in order as a line ("minimize",
// "setSize 340 540", "setAlwaysOnTop true", ...), the state follows the calls (maximised, minimised, bounds, on top,
// ...), and a call can be made to fail: `failAtCall = k` makes the k-th recorded call (1-based) answer false and
// change nothing. waitUntilReadyToShow runs its action at once unless `holdReady` is set (then runReady()).
class FakeWindowControl final : public engine::WindowControl {
public:
    QStringList calls;
    std::optional<int> failAtCall;
    bool holdReady = false;

    bool visible = false;
    bool minimized = false;
    bool maximized = false;
    bool fullScreen = false;
    bool frameless = false;
    bool resizable = true;
    bool maximizable = true;
    bool alwaysOnTop = false;
    Rect rect{100, 50, 1280, 720};
    int minWidth = 0;
    int minHeight = 0;

    void runReady()
    {
        if (m_ready) {
            auto ready = std::move(m_ready);
            m_ready = nullptr;
            ready();
        }
    }

    void waitUntilReadyToShow(std::function<void()> ready) override
    {
        record(QStringLiteral("waitUntilReadyToShow"));
        if (holdReady) {
            m_ready = std::move(ready);
        } else {
            ready();
        }
    }
    bool setFrameless(bool value) override
    {
        return act(QStringLiteral("setFrameless %1").arg(b(value)), [&] { frameless = value; });
    }
    bool setBackgroundColor(std::uint32_t argb) override
    {
        return act(QStringLiteral("setBackgroundColor %1").arg(argb, 8, 16, QLatin1Char('0')), [] {});
    }
    bool setSkipTaskbar(bool skip) override
    {
        return act(QStringLiteral("setSkipTaskbar %1").arg(b(skip)), [] {});
    }
    bool show() override
    {
        return act(QStringLiteral("show"), [&] { visible = true; });
    }
    bool focus() override
    {
        return act(QStringLiteral("focus"), [] {});
    }
    bool minimize() override
    {
        return act(QStringLiteral("minimize"), [&] { minimized = true; });
    }
    bool restore() override
    {
        return act(QStringLiteral("restore"), [&] { minimized = false; });
    }
    bool maximize() override
    {
        return act(QStringLiteral("maximize"), [&] { maximized = true; });
    }
    bool unmaximize() override
    {
        return act(QStringLiteral("unmaximize"), [&] { maximized = false; });
    }
    bool setFullScreen(bool value) override
    {
        return act(QStringLiteral("setFullScreen %1").arg(b(value)), [&] { fullScreen = value; });
    }
    bool close() override
    {
        return act(QStringLiteral("close"), [&] { visible = false; });
    }
    bool startDragging() override
    {
        return act(QStringLiteral("startDragging"), [] {});
    }
    bool center() override
    {
        return act(QStringLiteral("center"), [] {});
    }
    [[nodiscard]] bool isVisible() const override { return visible; }
    [[nodiscard]] bool isMinimized() const override { return minimized; }
    [[nodiscard]] bool isMaximized() const override { return maximized; }
    [[nodiscard]] bool isFullScreen() const override { return fullScreen; }
    [[nodiscard]] Rect bounds() const override { return rect; }
    bool setSize(int width, int height) override
    {
        return act(QStringLiteral("setSize %1 %2").arg(width).arg(height), [&] {
            rect.width = std::max(width, minWidth);
            rect.height = std::max(height, minHeight);
        });
    }
    bool setPosition(int x, int y) override
    {
        return act(QStringLiteral("setPosition %1 %2").arg(x).arg(y), [&] {
            rect.x = x;
            rect.y = y;
        });
    }
    bool setMinimumSize(int width, int height) override
    {
        return act(QStringLiteral("setMinimumSize %1 %2").arg(width).arg(height), [&] {
            minWidth = width;
            minHeight = height;
        });
    }
    bool setMaximumSize(int width, int height) override
    {
        return act(QStringLiteral("setMaximumSize %1 %2").arg(width).arg(height), [] {});
    }
    bool setResizable(bool value) override
    {
        return act(QStringLiteral("setResizable %1").arg(b(value)), [&] { resizable = value; });
    }
    [[nodiscard]] bool isResizable() const override { return resizable; }
    bool setMaximizable(bool value) override
    {
        return act(QStringLiteral("setMaximizable %1").arg(b(value)), [&] { maximizable = value; });
    }
    bool setAlwaysOnTop(bool value) override
    {
        return act(QStringLiteral("setAlwaysOnTop %1").arg(b(value)), [&] { alwaysOnTop = value; });
    }
    [[nodiscard]] bool isAlwaysOnTop() const override { return alwaysOnTop; }

private:
    static QString b(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
    bool record(const QString& line)
    {
        calls.append(line);
        return !(failAtCall && *failAtCall == calls.size());
    }
    template <class Change>
    bool act(const QString& line, Change change)
    {
        if (!record(line)) {
            return false;
        }
        change();
        return true;
    }

    std::function<void()> m_ready;
};

} // namespace test_support
