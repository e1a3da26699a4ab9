/*
 * Describes the start-up as a list of named steps and runs them one after another.
 * initializeServices passes the list to runStartupSteps, which awaits each step and turns an
 * exception into a log line. The lambdas call their service only when their step runs, so building
 * the list starts nothing.
 */
#include "services/app/initialize_services.h"

#include "kit/core/failure.h"
#include "kit/core/log.h"
#include "services/accounts/auth_service.h"
#include "services/app/service_hooks.h"
#include "services/app/update_service.h"
#include "services/rest/api_client.h"
#include "services/settings/settings_controller.h"

namespace app::services {

QList<StartupStep> standardStartupSteps()
{
    return {
        {QStringLiteral("SettingsController.loadGlobalSettings"),
         [] { return SettingsController::instance().loadGlobalSettings(); }},
        {QStringLiteral("ApiClient.init"), [] { return ApiClient::instance().init(); }},
        {QStringLiteral("AuthService.restoreSession"), [] { return AuthService::instance().restoreSession(); }},
        {QStringLiteral("UpdateService.init"), [] { return UpdateService::instance().init(); }},
        {QStringLiteral("WallpaperService.initialize"),
         []() -> QCoro::Task<> {
             // Copied: the hook may be replaced while it runs.
             const ServiceHooks::Step step = ServiceHooks::instance().initializeWallpaperState;
             if (step) {
                 auto running = step();
                 co_await std::move(running);
             }
         }},
    };
}

// Taken by value, so the list lives in the coroutine frame and the loop's reference stays valid
// across each await.
QCoro::Task<> runStartupSteps(QList<StartupStep> steps)
{
    for (const StartupStep& step : steps) {
        QString error;
        try {
            // The call is inside the try as well, since a callable may throw before it returns a
            // task.
            auto running = step.run();
            co_await std::move(running);
            // A step that succeeded skips the log line, which only a caught failure reaches.
            continue;
        } catch (const std::exception& failure) {
            error = kit::errorText(failure);
        } catch (...) {
            error = QStringLiteral("unknown error");
        }
        // The splash waits for the whole sequence: a failed step must not hold it up.
        kit::logLine(QStringLiteral("[initializeServices] ") + step.name + QStringLiteral(" failed: ") + error);
    }
}

QCoro::Task<> initializeServices()
{
    auto running = runStartupSteps(standardStartupSteps());
    co_await std::move(running);
}

} // namespace app::services
