#pragma once

#include "screen_registry.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <memory>

// One registered screen built the way the program shows it: fresh singletons and folders, the language and the UI
// text scale set first, the program's style sheet on an offscreen window painted #0A0A0A. Shared by the screenshot
// renderer and the layout sweep.
namespace screenshots {

void runEventLoopFor(std::chrono::milliseconds time);
// Whether a screen name has one of the filters in it (no filters: every name).
bool matchesFilters(const QString& name, const QStringList& filters);

struct BuiltScreen {
    std::unique_ptr<QWidget> window;
    QWidget* built = nullptr; // null when the screen placed its widgets itself
    ScreenContext context;
};

// Builds `screen` in the language `code` ("en", "pt", "es") at `uiScale` in a window of `size`, shows it and lets it
// settle; its prepare step runs when `prepare` is set. Demo files go below `scratch`. Null (with `error` set) when
// the build threw.
[[nodiscard]] std::unique_ptr<BuiltScreen> buildScreen(const Screen& screen, const QString& code, double uiScale,
                                                       QSize size, const QString& scratch, bool prepare,
                                                       QString* error);

// Runs the screen's prepare step (if any) and the short settle after it.
void prepareScreen(const Screen& screen, BuiltScreen& built);

} // namespace screenshots
