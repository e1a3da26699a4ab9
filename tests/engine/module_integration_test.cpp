// The real data/app.so, loaded the way the program loads it.

#include "engine/api/method_channel.h"
#include "engine/api/plugins/url_opener.h"
#include "engine/detail/module_preload.h"
#include "engine/view_controller.h"

#include <QDir>

#include <algorithm>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using engine::MethodCall;
using engine::MethodReply;
using engine::MethodResult;
using engine::Value;
using engine::ValueList;
using engine::ValueMap;

namespace {

engine::EngineProject builtProject()
{
    return engine::EngineProject::fromProgramFolder(qEnvironmentVariable("DUSKLANE_BIN_DIR"), {"--first", "two words"});
}

Value monitor(bool primary, std::int32_t left, std::int32_t width, std::int32_t height)
{
    return ValueMap{{"name", "DISPLAY" + std::to_string(left)},
                    {"isPrimary", primary},
                    {"width", width},
                    {"height", height},
                    {"left", left},
                    {"top", std::int32_t{0}}};
}

} // namespace

TEST(ModuleIntegration, WallpaperChannelWorksBothWaysWithTheRealModule)
{
    // The module's services keep their files in a folder of this test.
    QTemporaryDir data;
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(name, QFile::encodeName(data.filePath(QString::fromLatin1(name))));
    engine::ViewController controller(1280, 720, builtProject());
    ASSERT_TRUE(controller.engine()) << controller.error().toStdString();
    ASSERT_TRUE(controller.view()) << controller.error().toStdString();
    EXPECT_EQ(controller.view()->size(), QSize(1280, 720));

    // As the host does: the channel handler is installed after the view exists.
    const Value monitors = ValueList{monitor(true, 0, 1920, 1080), monitor(false, 1920, 2560, 1440)};
    engine::MethodChannel channel(controller.engine()->messenger(), "wallpaper/channel");
    std::vector<std::string> hostCalls;
    channel.setHandler([&](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        hostCalls.push_back(call.method);
        if (call.method == "getMonitors")
            result->success(monitors);
        else
            result->notImplemented();
    });

    // The module mounts its root at once (no window-control facility here), and once its start-up has run, the
    // workspace answers the host's display changes.
    QWidget* view = controller.view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->findChild<QWidget*>(QStringLiteral("AppRoot")) != nullptr; }, 5000));
    std::optional<MethodReply> reply;
    bool pending = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (reply && reply->isSuccess())
                return true;
            if (!pending) {
                pending = true;
                channel.invoke("onDisplayChanged", true, [&](MethodReply r) {
                    reply = std::move(r);
                    pending = false;
                });
            }
            return false;
        },
        20000));
    // Its start-up took the monitors from the host.
    EXPECT_NE(std::find(hostCalls.begin(), hostCalls.end(), "getMonitors"), hostCalls.end());

    // The program shows its window after the first frame; the frame is drawn even while the view is hidden.
    bool framed = false;
    controller.engine()->onNextFrame([&] { framed = true; });
    EXPECT_FALSE(framed);
    EXPECT_TRUE(QTest::qWaitFor([&] { return framed; }, 5000));
}

namespace {

class FakeUrlOpener final : public engine::UrlOpener {
public:
    bool canOpen(const std::string&) const override { return true; }
    bool open(const std::string&) override { return true; }
};

} // namespace

TEST(ModuleIntegration, EachRegistrarPublishesOnlyItsOwnFacility)
{
    engine::ViewController controller(640, 480, builtProject());
    ASSERT_TRUE(controller.engine()) << controller.error().toStdString();
    engine::Engine& engine = *controller.engine();

    for (const auto name : engine::kNativePluginNames)
        EXPECT_EQ(engine.registrarForPlugin(name).name(), name);
    // Asking again gives the registrar made the first time.
    EXPECT_EQ(&engine.registrarForPlugin(engine::kUrlOpenerPlugin),
              &engine.registrarForPlugin(engine::kUrlOpenerPlugin));

    auto opener = std::make_shared<FakeUrlOpener>();
    EXPECT_FALSE(engine.registrarForPlugin(engine::kWebViewPlugin).publish<engine::UrlOpener>(opener));
    EXPECT_EQ(engine.plugins().find<engine::UrlOpener>(), nullptr);
    EXPECT_TRUE(engine.registrarForPlugin(engine::kUrlOpenerPlugin).publish<engine::UrlOpener>(opener));
    EXPECT_EQ(engine.plugins().find<engine::UrlOpener>(), opener.get());
    EXPECT_EQ(engine.plugins().names(), std::vector<std::string>{std::string(engine::kUrlOpenerPlugin)});
}

// A program whose own folder is unknown (or given relative) looks for no module at all: a data/app.so in the
// working folder is never loaded.
TEST(ModuleIntegration, NoModuleIsTakenFromTheWorkingFolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath("data"));
    ASSERT_TRUE(QFile::copy(builtProject().modulePath, folder.filePath("data/app.so")));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    for (const QString& programDir : {QString(), QStringLiteral("."), QStringLiteral("bin/..")}) {
        SCOPED_TRACE(programDir.toStdString());
        const auto project = engine::EngineProject::fromProgramFolder(programDir, {"a"});
        EXPECT_TRUE(project.modulePath.isEmpty()) << project.modulePath.toStdString();
        EXPECT_TRUE(project.dataDir.isEmpty());
        EXPECT_EQ(project.arguments, std::vector<std::string>{"a"});
        engine::ViewController controller(100, 100, project);
        EXPECT_EQ(controller.engine(), nullptr);
        EXPECT_EQ(controller.error(),
                  QStringLiteral("the UI module cannot be found: the program's own folder is unknown"));
    }
    QDir::setCurrent(before);
}

// The program opens the module's file on a worker while it sets up: the engine takes that load for its path,
// once, and opens any other path itself; a failed load gives the error the engine's own open gives.
TEST(ModuleIntegration, APreloadedModuleIsTakenOnceForItsPath)
{
    QTemporaryDir data;
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(name, QFile::encodeName(data.filePath(QString::fromLatin1(name))));
    const engine::EngineProject built = builtProject();
    {
        auto preload = std::make_shared<engine::detail::ModulePreload>(built.modulePath);
        std::unique_ptr<engine::detail::ModuleLibrary> library;
        QString error;
        EXPECT_FALSE(preload->take(built.modulePath + ".other", library, error));
        engine::EngineProject project = built;
        project.preload = preload;
        engine::ViewController controller(320, 200, project);
        ASSERT_TRUE(controller.engine()) << controller.error().toStdString();
        EXPECT_TRUE(controller.view());
        EXPECT_FALSE(preload->take(built.modulePath, library, error)) << "taken by the engine already";
    }
    QTemporaryDir folder;
    const QString missing = folder.filePath("data/app.so");
    engine::EngineProject project = engine::EngineProject::fromProgramFolder(folder.path());
    ASSERT_EQ(project.modulePath, missing);
    project.preload = std::make_shared<engine::detail::ModulePreload>(missing);
    engine::ViewController controller(320, 200, project);
    EXPECT_EQ(controller.engine(), nullptr);
    EXPECT_EQ(controller.error(), QStringLiteral("the UI module is missing: %1").arg(missing));
    // One that is never taken ends with its load.
    engine::detail::ModulePreload unused(built.modulePath);
}
