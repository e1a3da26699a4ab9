// The real data/app.so in a real Qt main window of the host with the Linux program's facilities: the window is
// shown after the module's first frame, so that frame must come with the window styled and the root mounted.

#include "engine/api/plugins/plugin_names.h"
#include "host/platform/linux/native_plugins.h"
#include "host/shell/qt_engine_view.h"
#include "host_window_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

class FirstFrameTest : public HostWindowFixture { };

} // namespace

TEST_F(FirstFrameTest, TheModulesFirstFrameComesWithTheWindowStyledAndTheRootMounted)
{
    QTemporaryDir data;
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(name, QFile::encodeName(data.filePath(QString::fromLatin1(name))));
    // As the host window does on creation.
    host::QtEngineViewFactory views(m_windows, host::platform::linux_desktop::RegisterNativePlugin);
    const auto view =
        views.create(1280, 720, engine::EngineProject::fromProgramFolder(qEnvironmentVariable("DUSKLANE_BIN_DIR")));
    ASSERT_TRUE(view->hasEngine() && view->hasView());
    for (const auto name : engine::kNativePluginNames)
        view->registerPlugin(name);
    ASSERT_EQ(m_windows.setParent(view->viewWindow(), m_main), 1u);

    struct AtFirstFrame {
        bool frameless = false;
        bool rootMounted = false;
    };
    std::optional<AtFirstFrame> seen;
    view->onNextFrame([&] {
        seen = AtFirstFrame{mainWindow()->windowFlags().testFlag(Qt::FramelessWindowHint),
                            mainWindow()->findChild<QWidget*>(QStringLiteral("AppRoot")) != nullptr};
    });
    view->forceRedraw();
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.has_value(); }, 20000));
    EXPECT_TRUE(seen->frameless) << "the window options were applied before the first frame";
    EXPECT_TRUE(seen->rootMounted);
}
