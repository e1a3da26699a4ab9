/*
 * Checks that the callback-based file dialog and video still facilities can be awaited as
 * coroutines. Two fakes record each request and answer through the callback, either on a later
 * event loop turn or inside the call. Small coroutines store the awaited answers in locals, first
 * without a registry and then with the fakes registered.
 */
#include "frame_test_support.h"

#include "services/app/module_plugins.h"

#include <QTimer>

namespace app::testing {
namespace {

// The host's file dialog, answering on a later turn with the paths it was given.
class FakeFileDialog final : public engine::FileDialog {
public:
    std::vector<std::string> answer;
    std::vector<Options> asked;
    void openFiles(Options options, std::function<void(std::vector<std::string>)> done) override
    {
        asked.push_back(std::move(options));
        // The callback and a copy of the answer travel with the timer, so changing `answer`
        // afterwards does not affect a request already made.
        QTimer::singleShot(0, [done = std::move(done), paths = answer] { done(paths); });
    }
};

// The host's video stills, answering at once (a request it refuses).
class FakeVideoThumbnail final : public engine::VideoThumbnail {
public:
    std::vector<Request> asked;
    void createJpeg(Request request, std::function<void(std::optional<std::string>)> done) override
    {
        asked.push_back(request);
        if (request.videoPath.empty()) {
            // Answers before createJpeg() returns, so the awaiting side must cope with a result
            // that arrives before it has suspended.
            done(std::nullopt);
            return;
        }
        QTimer::singleShot(0, [done = std::move(done), out = request.outputPath] { done(out); });
    }
};

using FacilityCallsTest = FrameKitTest;

TEST_F(FacilityCallsTest, FileDialogAndVideoStillsAsAwaits)
{
    // Without a registry both answer "nothing" at once.
    std::vector<std::string> paths{"stale"};
    // Both results start with a stale value, so finding them empty proves that the awaits wrote to
    // them.
    std::optional<std::string> still = "stale";
    auto choose = [&](engine::FileDialog::Options options) -> QCoro::Task<> {
        paths = co_await services::chooseFiles(options);
    };
    auto make = [&](engine::VideoThumbnail::Request request) -> QCoro::Task<> {
        still = co_await services::makeVideoStill(request);
    };
    runUntilDone(choose({}));
    runUntilDone(make({"clip.mp4", "still.jpg", 300, 168, 75}));
    EXPECT_TRUE(paths.empty());
    EXPECT_FALSE(still.has_value());

    engine::PluginRegistry registry;
    auto dialog = std::make_shared<FakeFileDialog>();
    auto thumbnails = std::make_shared<FakeVideoThumbnail>();
    registry.add<engine::FileDialog>(dialog);
    registry.add<engine::VideoThumbnail>(thumbnails);
    services::setPluginRegistry(&registry);

    dialog->answer = {"/home/u/a.png", "/home/u/b.mp4"};
    engine::FileDialog::Options options;
    options.filters = {{"Images", {"png", "jpg"}}, {"Videos", {"mp4"}}};
    options.multiple = true;
    runUntilDone(choose(options));
    EXPECT_EQ(paths, dialog->answer);
    ASSERT_EQ(dialog->asked.size(), 1u);
    EXPECT_TRUE(dialog->asked.front().multiple);
    EXPECT_EQ(dialog->asked.front().filters.size(), 2u);

    runUntilDone(make({"clip.mp4", "/tmp/still.jpg", 300, 168, 75}));
    EXPECT_EQ(still, std::optional<std::string>("/tmp/still.jpg"));
    runUntilDone(make({"", "/tmp/x.jpg", 300, 168, 75}));
    EXPECT_FALSE(still.has_value()) << "an answer given inside the call is taken too";
    // The first recorded request is the one made after registration; the earlier call without a
    // registry never got here.
    EXPECT_EQ(thumbnails->asked.front().width, 300);
    // The registry is a local, so the global pointer is cleared before it goes out of scope.
    services::setPluginRegistry(nullptr);
}

} // namespace
} // namespace app::testing
