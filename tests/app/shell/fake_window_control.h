/*
 * A window control without a window behind it: the commands that return bool write their name and
 * arguments to one shared log through record(), which also decides whether the call succeeds. The
 * size, position and always-on-top setters change the stored state only after that success, so
 * their getters report what was accepted. The other state getters give fixed answers whatever was
 * called before.
 */
#pragma once

#include "engine/api/plugins/window_control.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace app::testing {

// Records every window-control call as "name args" in order; bounds are kept as a real window would; the call
// numbered `failAt` (1-based) and every later one fail.
class FakeWindowControl : public engine::WindowControl {
public:
    // Failed calls are listed too, as the entry is added before the outcome is decided. Clearing
    // the list also restarts the count that `failAt` is compared with.
    QStringList calls;
    Rect rect{100, 50, 1280, 720};
    std::optional<int> failAt;
    bool alwaysOnTop = false;

    // Runs the callback before returning and logs nothing, so it does not count towards `failAt`.
    void waitUntilReadyToShow(std::function<void()> ready) override { ready(); }
    bool setFrameless(bool on) override { return record(QStringLiteral("setFrameless %1").arg(on)); }
    bool setBackgroundColor(std::uint32_t argb) override
    {
        // Eight hex digits padded with zeros: 0xff is logged as "000000ff".
        return record(QStringLiteral("setBackgroundColor %1").arg(argb, 8, 16, QLatin1Char('0')));
    }
    bool setSkipTaskbar(bool skip) override { return record(QStringLiteral("setSkipTaskbar %1").arg(skip)); }
    bool show() override { return record(QStringLiteral("show")); }
    bool focus() override { return record(QStringLiteral("focus")); }
    bool minimize() override { return record(QStringLiteral("minimize")); }
    bool restore() override { return record(QStringLiteral("restore")); }
    bool maximize() override { return record(QStringLiteral("maximize")); }
    bool unmaximize() override { return record(QStringLiteral("unmaximize")); }
    bool setFullScreen(bool on) override { return record(QStringLiteral("setFullScreen %1").arg(on)); }
    bool close() override { return record(QStringLiteral("close")); }
    bool startDragging() override { return record(QStringLiteral("startDragging")); }
    bool center() override { return record(QStringLiteral("center")); }
    [[nodiscard]] bool isVisible() const override { return true; }
    [[nodiscard]] bool isMinimized() const override { return false; }
    [[nodiscard]] bool isMaximized() const override { return false; }
    [[nodiscard]] bool isFullScreen() const override { return false; }
    [[nodiscard]] Rect bounds() const override { return rect; }
    bool setSize(int width, int height) override
    {
        // Logged first, so a refused resize still shows in `calls` while bounds() keeps the old
        // size.
        if (!record(QStringLiteral("setSize %1x%2").arg(width).arg(height))) {
            return false;
        }
        rect.width = width;
        rect.height = height;
        return true;
    }
    bool setPosition(int x, int y) override
    {
        if (!record(QStringLiteral("setPosition %1,%2").arg(x).arg(y))) {
            return false;
        }
        rect.x = x;
        rect.y = y;
        return true;
    }
    // The limits are only logged: a later setSize() is not clamped to them.
    bool setMinimumSize(int w, int h) override { return record(QStringLiteral("setMinimumSize %1x%2").arg(w).arg(h)); }
    bool setMaximumSize(int w, int h) override { return record(QStringLiteral("setMaximumSize %1x%2").arg(w).arg(h)); }
    bool setResizable(bool on) override { return record(QStringLiteral("setResizable %1").arg(on)); }
    [[nodiscard]] bool isResizable() const override { return true; }
    bool setMaximizable(bool on) override { return record(QStringLiteral("setMaximizable %1").arg(on)); }
    bool setAlwaysOnTop(bool on) override
    {
        if (!record(QStringLiteral("setAlwaysOnTop %1").arg(on))) {
            return false;
        }
        alwaysOnTop = on;
        return true;
    }
    [[nodiscard]] bool isAlwaysOnTop() const override { return alwaysOnTop; }

private:
    bool record(const QString& call)
    {
        calls << call;
        // With failAt = 3 the size after appending runs 1, 2, 3, giving true, true, false, and
        // false from then on.
        return !failAt || calls.size() < *failAt;
    }
};

} // namespace app::testing
