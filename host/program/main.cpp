// The program: starts the engine on the module in "data" beside the executable and shows its view as the whole
// client area of the main window. Exit code 1 (with one line on stderr) when the engine or the view cannot be
// made, 0 after a normal quit.

#include "engine/engine_project.h"
#include "engine/view_controller.h"

#include <QApplication>
#include <QMainWindow>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const char* kWindowTitle = "dusklane";
constexpr QPoint kWindowOrigin(10, 10);
constexpr QSize kWindowSize(1280, 720);
constexpr QSize kMinimumWindowSize(900, 600);

// Taken before QApplication removes the options it knows: every argument goes to the module unchanged.
std::vector<std::string> collectArguments(int argc, char** argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char** argv)
{
    auto arguments = collectArguments(argc, argv);
    QApplication application(argc, argv);

    QMainWindow window;
    window.setWindowTitle(QString::fromLatin1(kWindowTitle));
    window.setMinimumSize(kMinimumWindowSize);
    window.move(kWindowOrigin);
    window.resize(kWindowSize);

    const auto project =
        engine::EngineProject::fromProgramFolder(QCoreApplication::applicationDirPath(), std::move(arguments));
    engine::ViewController controller(kWindowSize.width(), kWindowSize.height(), project);
    if (!controller.engine() || !controller.view()) {
        std::fprintf(stderr, "dusklane: cannot start: %s\n", qPrintable(controller.error()));
        return 1;
    }

    window.setCentralWidget(controller.view());
    // Shown once the view has drawn its first frame, so the window never appears empty.
    controller.engine()->onNextFrame([&window]() { window.show(); });
    controller.forceRedraw();
    return application.exec();
}
