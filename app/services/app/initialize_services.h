#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>

namespace app::services {

// One step of the start-up sequence.
struct StartupStep {
    QString name;
    std::function<QCoro::Task<>()> run;
};

// The services in the one order in which each finds what it needs: global settings, the REST client (tokens),
// the session (and with it the user's folder and data), the update check, the wallpaper state. Each step is
// awaited before the next; a step that fails is logged and the sequence goes on, so it always completes.
QCoro::Task<> initializeServices();

// The five steps above (the wallpaper step runs ServiceHooks::initializeWallpaperState, when installed).
[[nodiscard]] QList<StartupStep> standardStartupSteps();
// Runs `steps` in their order under the rule above.
QCoro::Task<> runStartupSteps(QList<StartupStep> steps);

} // namespace app::services
