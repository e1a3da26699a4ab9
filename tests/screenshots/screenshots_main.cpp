// Renders every registered screen offscreen in English, Portuguese and Spanish into PNG files.
//   dusklane_screenshots --out <folder> [name filter ...]
#include "screen_registry.h"

#include "frame/elements/theme_binding.h"
#include "kit/animation.h"
#include "kit/serial_file_writer.h"
#include "kit/singleton.h"
#include "kit/standard_folders.h"
#include "kit/stock_style.h"
#include "services/app_localizations.h"
#include "services/settings_controller.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>

namespace {

void runEventLoopFor(std::chrono::milliseconds time)
{
    QElapsedTimer timer;
    timer.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    } while (timer.elapsed() < time.count());
}

bool matches(const QString& name, const QStringList& filters)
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

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("out"), QStringLiteral("Folder for the PNG files."), QStringLiteral("folder"),
                      QStringLiteral("build/screenshots")});
    parser.addOption({QStringLiteral("list"), QStringLiteral("Only list the screen names.")});
    parser.addPositionalArgument(QStringLiteral("filter"), QStringLiteral("Render only screens whose name has one of these."));
    parser.process(application);

    if (parser.isSet(QStringLiteral("list"))) {
        for (const auto& screen : screenshots::screens()) {
            std::printf("%s\n", qPrintable(screen.name));
        }
        return 0;
    }

    const QDir out(parser.value(QStringLiteral("out")));
    QDir().mkpath(out.absolutePath());
    QTemporaryDir scratch;
    int written = 0;
    int failed = 0;
    for (const auto& screen : screenshots::screens()) {
        if (!matches(screen.name, parser.positionalArguments())) {
            continue;
        }
        for (const QString& code : {QStringLiteral("en"), QStringLiteral("pt"), QStringLiteral("es")}) {
            app::kit::resetSingletonsForTests();
            const QString folder = scratch.filePath(QString(screen.name).replace('/', '_') + '_' + code);
            QDir().mkpath(folder);
            app::kit::StandardFolders::instance().setApplicationSupport(folder + QStringLiteral("/support"));
            app::kit::StandardFolders::instance().setTemporary(folder + QStringLiteral("/tmp"));
            app::kit::StandardFolders::instance().setCache(folder + QStringLiteral("/cache"));
            app::kit::setAnimationDurationFactor(0.0);
            app::services::SettingsController::instance().setLanguage(code);
            app::frame::bindThemeToSettings();

            auto window = std::make_unique<QWidget>();
            window->setObjectName(QStringLiteral("ScreenshotWindow"));
            window->resize(screen.size);
            QPalette palette = window->palette();
            palette.setColor(QPalette::Window, QColor::fromRgb(0x0A0A0A));
            window->setPalette(palette);
            window->setAutoFillBackground(true);
            // The style the program's root sets on itself (dialogs get theirs from the window's overlay host).
            app::kit::applyStockStyle(window.get());
            const auto language = app::services::AppLocalizations::forLanguage(code);
            app::services::AppLocalizations::installScope(window.get(), language);

            screenshots::ScreenContext context{window.get(), language, code, folder + QStringLiteral("/data")};
            QDir().mkpath(context.dataFolder);
            QWidget* built = nullptr;
            try {
                built = screen.build(context);
            } catch (const std::exception& error) {
                std::fprintf(stderr, "screenshots: %s (%s): %s\n", qPrintable(screen.name), qPrintable(code), error.what());
                ++failed;
                continue;
            }
            if (built) {
                auto* layout = new QVBoxLayout(window.get());
                layout->setContentsMargins(0, 0, 0, 0);
                layout->addWidget(built);
            }
            window->show();
            runEventLoopFor(screen.settle);
            if (screen.prepare) {
                screen.prepare(context, built);
                runEventLoopFor(std::chrono::milliseconds(50));
            }
            const QString file = out.filePath(QString(screen.name).replace('/', '_') + '_' + code + QStringLiteral(".png"));
            if (window->grab().save(file)) {
                ++written;
            } else {
                std::fprintf(stderr, "screenshots: could not write %s\n", qPrintable(file));
                ++failed;
            }
            window.reset();
            runEventLoopFor(std::chrono::milliseconds(10));
        }
    }
    std::printf("screenshots: %d written to %s\n", written, qPrintable(out.absolutePath()));
    return failed == 0 ? 0 : 1;
}
