// Renders every registered screen offscreen in English, Portuguese and Spanish into PNG files.
//   dusklane_screenshots --out <folder> [name filter ...]
#include "screen_registry.h"
#include "screen_session.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("out"), QStringLiteral("Folder for the PNG files."), QStringLiteral("folder"),
                      QStringLiteral("build/screenshots")});
    parser.addOption({QStringLiteral("list"), QStringLiteral("Only list the screen names.")});
    parser.addPositionalArgument(QStringLiteral("filter"),
                                 QStringLiteral("Render only screens whose name has one of these."));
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
        if (!screenshots::matchesFilters(screen.name, parser.positionalArguments())) {
            continue;
        }
        for (const QString& code : {QStringLiteral("en"), QStringLiteral("pt"), QStringLiteral("es")}) {
            QString error;
            auto built = screenshots::buildScreen(screen, code, 1.0, screen.size, scratch.path(), true, &error);
            if (!built) {
                std::fprintf(stderr, "screenshots: %s (%s): %s\n", qPrintable(screen.name), qPrintable(code),
                             qPrintable(error));
                ++failed;
                continue;
            }
            const QString file =
                out.filePath(QString(screen.name).replace('/', '_') + '_' + code + QStringLiteral(".png"));
            if (built->window->grab().save(file)) {
                ++written;
            } else {
                std::fprintf(stderr, "screenshots: could not write %s\n", qPrintable(file));
                ++failed;
            }
            built.reset();
            screenshots::runEventLoopFor(std::chrono::milliseconds(10));
        }
    }
    std::printf("screenshots: %d written to %s\n", written, qPrintable(out.absolutePath()));
    return failed == 0 ? 0 : 1;
}
