// The Linux program's facilities as the module finds them: published under the nine plugin names, in the
// registry the module reads.

#include "engine/api/plugins/display_enumeration.h"
#include "engine/api/plugins/file_dialog.h"
#include "engine/api/plugins/file_drop.h"
#include "engine/api/plugins/secure_storage.h"
#include "engine/api/plugins/url_opener.h"
#include "engine/api/plugins/video_output.h"
#include "engine/api/plugins/video_playback_libraries.h"
#include "engine/api/plugins/video_thumbnail.h"
#include "engine/api/plugins/web_view.h"
#include "engine/api/plugins/window_control.h"
#include "host/platform/linux/native_plugins.h"
#include "engine/view_controller.h"

#include <QGuiApplication>
#include <QScreen>

#include <gmock/gmock.h>

namespace {

// Loads the built module in a ViewController, publishes facilities through the engine's registrars
// and reads them back from engine.plugins(). One test registers the Linux program's own set, the
// other offers a stub under several names to see which registrar takes it. The controller comes
// first in both, because the registrars and the registry belong to its engine. The module is found
// through DUSKLANE_BIN_DIR; without that variable there is no engine, and the tests stop at their
// first assertion with the controller's error.
engine::EngineProject builtProject()
{
    return engine::EngineProject::fromProgramFolder(qEnvironmentVariable("DUSKLANE_BIN_DIR"), {});
}

} // namespace

TEST(NativePlugins, EveryNameGetsItsFacilityAndTheUnusedOnesSaySoWhenAsked)
{
    engine::ViewController controller(640, 480, builtProject());
    ASSERT_TRUE(controller.engine()) << controller.error().toStdString();
    ASSERT_TRUE(controller.view());
    engine::Engine& engine = *controller.engine();
    for (const auto name : engine::kNativePluginNames)
        host::platform::linux_desktop::RegisterNativePlugin(name, engine.registrarForPlugin(name));
    // An unknown name must publish nothing; an extra entry would break the comparison of names
    // below.
    host::platform::linux_desktop::RegisterNativePlugin("no_such_plugin", engine.registrarForPlugin("no_such_plugin"));

    const engine::PluginRegistry& plugins = engine.plugins();
    std::vector<std::string> expected(engine::kNativePluginNames.begin(), engine::kNativePluginNames.end());
    // The file dialog is missing from kNativePluginNames but has its own registry entry, second in
    // the list, so nine plugin names give ten entries.
    expected.insert(expected.begin() + 1, std::string(engine::kFileDialogFacility));
    EXPECT_EQ(plugins.names(), expected) << "nine plugins in their order, the file dialog with file drop";

    // The common base type lets one loop check facilities of different types. Each lookup gives
    // null if nothing was published, hence the assertion before available() is called.
    for (auto* offered : std::initializer_list<engine::PluginFacility*>{
             plugins.find<engine::FileDrop>(), plugins.find<engine::FileDialog>(),
             plugins.find<engine::VideoThumbnail>(), plugins.find<engine::SecureStorage>(),
             plugins.find<engine::DisplayEnumeration>(), plugins.find<engine::UrlOpener>(),
             plugins.find<engine::WindowControl>()}) {
        ASSERT_NE(offered, nullptr);
        EXPECT_TRUE(offered->available());
    }

    // These three are published but not available, so finding a facility is not enough to use it:
    // available() has to be asked too.
    auto* libraries = plugins.find<engine::VideoPlaybackLibraries>();
    auto* output = plugins.find<engine::VideoOutput>();
    auto* web = plugins.find<engine::WebView>();
    ASSERT_NE(libraries, nullptr);
    ASSERT_NE(output, nullptr);
    ASSERT_NE(web, nullptr);
    EXPECT_FALSE(libraries->available());
    EXPECT_TRUE(libraries->version().empty());
    EXPECT_FALSE(output->available());
    // Calls on an unavailable facility still return, with null in place of a player or a view.
    EXPECT_EQ(output->createPlayer(controller.view()), nullptr);
    EXPECT_FALSE(web->available());
    EXPECT_EQ(web->createView("https://example.com", controller.view()), nullptr);

    // The displays are the screens.
    const auto displays = plugins.find<engine::DisplayEnumeration>()->displays();
    ASSERT_EQ(displays.size(), static_cast<std::size_t>(QGuiApplication::screens().size()));
    // Exactly one display is marked primary, and the lookup below relies on finding it.
    EXPECT_EQ(std::count_if(displays.begin(), displays.end(), [](const auto& d) { return d.primary; }), 1);
    const QScreen* primary = QGuiApplication::primaryScreen();
    const auto first = std::find_if(displays.begin(), displays.end(), [](const auto& d) { return d.primary; });
    EXPECT_EQ(first->name, primary->name().toStdString());
    // Qt gives the geometry in device-independent pixels, while the facility reports physical
    // ones: a screen 1280 wide at a ratio of 1.5 counts as 1920.
    EXPECT_EQ(first->width, qRound(primary->geometry().width() * primary->devicePixelRatio()));
}

TEST(NativePlugins, TheFileDialogIsPublishedOnlyByTheFileDropPlugin)
{
    engine::ViewController controller(640, 480, builtProject());
    ASSERT_TRUE(controller.engine()) << controller.error().toStdString();
    engine::Engine& engine = *controller.engine();
    // Answers at once with no files. It is never opened here; only its address matters.
    struct NoDialog final : engine::FileDialog {
        void openFiles(Options, std::function<void(std::vector<std::string>)> done) override { done({}); }
    };
    auto dialog = std::make_shared<NoDialog>();
    // The facility's own name does not entitle a registrar to publish it, and neither does another
    // plugin's name.
    EXPECT_FALSE(engine.registrarForPlugin(engine::kFileDialogFacility).publish<engine::FileDialog>(dialog));
    EXPECT_FALSE(engine.registrarForPlugin(engine::kWindowControlPlugin).publish<engine::FileDialog>(dialog));
    // Checked before the accepted publish, to show that the refused ones left nothing in the
    // registry.
    EXPECT_EQ(engine.plugins().find<engine::FileDialog>(), nullptr);
    EXPECT_TRUE(engine.registrarForPlugin(engine::kFileDropPlugin).publish<engine::FileDialog>(dialog));
    // The registry hands out the very object that was published, not a copy.
    EXPECT_EQ(engine.plugins().find<engine::FileDialog>(), dialog.get());
}
