/*
 * Builds one registered screen in a window of its own, from reset application state to a widget
 * ready to grab. buildScreen sets the folders, language and scale before it calls the screen's
 * build function, then shows the window and runs the event loop. prepareScreen stands apart so
 * that a caller can run that step again on a screen already built.
 */
#include "screen_session.h"

#include "ui/theme_binding.h"
#include "kit/widgets/animation.h"
#include "kit/core/singleton.h"
#include "kit/core/standard_folders.h"
#include "kit/style/stock_style.h"
#include "services/settings/app_localizations.h"
#include "services/settings/settings_controller.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QVBoxLayout>

#include <exception>

namespace screenshots {

void runEventLoopFor(std::chrono::milliseconds time)
{
    // A layout settles in passes (a resized label asks its box again): on a busy machine one pass can take the
    // whole time, so some passes always run.
    constexpr int kLayoutPasses = 12;
    QElapsedTimer timer;
    timer.start();
    int passes = 0;
    do {
        // While time remains, || skips ++passes, so passes are counted only from the one that uses
        // the time up. A time of 0 therefore gives exactly 12 passes.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    } while (timer.elapsed() < time.count() || ++passes < kLayoutPasses);
}

std::unique_ptr<BuiltScreen> buildScreen(const Screen& screen, const QString& code, double uiScale, QSize size,
                                         const QString& scratch, bool prepare, QString* error)
{
    app::kit::resetSingletonsForTests();
    // "frame/page_header" in "pt" gives the folder frame_page_header_pt. The name is copied first
    // because replace changes the string in place.
    const QString folder = scratch + QLatin1Char('/') + QString(screen.name).replace('/', '_') + '_' + code;
    // mkpath leaves existing files alone, so those of an earlier run are removed first.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    app::kit::StandardFolders::instance().setApplicationSupport(folder + QStringLiteral("/support"));
    app::kit::StandardFolders::instance().setTemporary(folder + QStringLiteral("/tmp"));
    app::kit::StandardFolders::instance().setCache(folder + QStringLiteral("/cache"));
    app::kit::setAnimationDurationFactor(0.0);
    auto& settings = app::services::SettingsController::instance();
    settings.setLanguage(code);
    settings.setUiScale(uiScale);
    app::frame::bindThemeToSettings();

    auto result = std::make_unique<BuiltScreen>();
    result->window = std::make_unique<QWidget>();
    QWidget* window = result->window.get();
    window->setObjectName(QStringLiteral("ScreenshotWindow"));
    window->resize(size);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(0x0A0A0A));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    // The style the program's root sets on itself (dialogs get theirs from the window's overlay host).
    app::kit::applyStockStyle(window);
    const auto language = app::services::AppLocalizations::forLanguage(code);
    app::services::AppLocalizations::installScope(window, language);

    result->context = ScreenContext{window, language, code, folder + QStringLiteral("/data")};
    QDir().mkpath(result->context.dataFolder);
    try {
        result->built = screen.build(result->context);
    } catch (const std::exception& failure) {
        if (error) {
            *error = QString::fromUtf8(failure.what());
        }
        // The half-built window goes with result. Exceptions not derived from std::exception pass
        // on to the caller.
        return nullptr;
    }
    if (result->built) {
        // Adding the widget to the layout makes it a child of the window, so the window deletes it
        // and result->built must not be used after that.
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(result->built);
    }
    window->show();
    runEventLoopFor(screen.settle);
    if (prepare) {
        prepareScreen(screen, *result);
    }
    return result;
}

void prepareScreen(const Screen& screen, BuiltScreen& built)
{
    if (screen.prepare) {
        screen.prepare(built.context, built.built);
        runEventLoopFor(std::chrono::milliseconds(50));
    }
}

bool matchesFilters(const QString& name, const QStringList& filters)
{
    if (filters.isEmpty()) {
        return true;
    }
    for (const QString& filter : filters) {
        if (name.contains(filter)) {
            return true;
        }
    }
    return false;
}

} // namespace screenshots
