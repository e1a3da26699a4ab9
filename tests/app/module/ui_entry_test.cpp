#include "ui/frame_test_support.h"
#include "module/ui_entry.h"
#include "support/fake_window_control.h"

#include "engine/api/first_frame.h"
#include "engine/api/plugin_registry.h"
#include "kit/core/log.h"
#include "services/rest/detail/http_exchange.h"
#include "services/app/module_plugins.h"

#include <QLabel>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTest>

#include <optional>

namespace app::testing {
namespace {

using test_support::FakeWindowControl;

// The entry over an in-memory window control; the root it mounts is a label that counts how often it was made.
class UiEntryTest : public FrameKitTest {
protected:
    void SetUp() override
    {
        FrameKitTest::SetUp();
        m_window = std::make_shared<FakeWindowControl>();
        m_registry.add<engine::WindowControl>(m_window);
        services::setPluginRegistry(&m_registry);
    }
    void TearDown() override
    {
        m_view.reset();
        services::setPluginRegistry(nullptr);
        FrameKitTest::TearDown();
    }

    UiEntryView& start(std::chrono::milliseconds readyTimeout = std::chrono::seconds(5))
    {
        m_view = std::make_unique<UiEntryView>(
            m_dir.path(),
            [this] {
                ++m_roots;
                return new QLabel(QStringLiteral("root"));
            },
            m_root.get(), readyTimeout);
        return *m_view;
    }

    // The `.env` asset loads off the UI thread: waits (in real time) until the entry got that far.
    [[nodiscard]] bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 5000); }
    [[nodiscard]] bool mounted() const { return m_view && m_view->root(); }

    std::shared_ptr<FakeWindowControl> m_window;
    engine::PluginRegistry m_registry;
    std::unique_ptr<UiEntryView> m_view;
    int m_roots = 0;
    kit::LogCapture m_log;
};

TEST_F(UiEntryTest, AWindowLeftFullScreenMaximisedAndMinimisedIsStyledInOrderThenShownAndTheRootMounted)
{
    m_window->fullScreen = true;
    m_window->maximized = true;
    m_window->minimized = true;
    UiEntryView& view = start();
    EXPECT_TRUE(engine::firstFrameDeferred(view)) << "nothing may be drawn before the window is styled";

    ASSERT_TRUE(waitFor([&] { return mounted(); }));
    EXPECT_EQ(m_window->calls,
              QStringList({
                  QStringLiteral("waitUntilReadyToShow"),
                  QStringLiteral("setFrameless true"),
                  QStringLiteral("setFullScreen false"),
                  QStringLiteral("unmaximize"),
                  QStringLiteral("restore"),
                  QStringLiteral("center"),
                  QStringLiteral("setMinimumSize 800 600"),
                  QStringLiteral("setBackgroundColor 00000000"),
                  QStringLiteral("setSkipTaskbar false"),
                  QStringLiteral("show"),
                  QStringLiteral("focus"),
              }));
    EXPECT_TRUE(m_window->visible);
    EXPECT_FALSE(m_window->maximized || m_window->minimized || m_window->fullScreen);
    EXPECT_FALSE(engine::firstFrameDeferred(view));
    EXPECT_EQ(m_roots, 1);
    // Not below 800 x 600.
    m_window->setSize(300, 200);
    EXPECT_EQ(m_window->rect.width, 800);
    EXPECT_EQ(m_window->rect.height, 600);
}

// Whichever call of the window control fails, the failure is logged and the window still ends up with the root
// mounted and its first frame let through (the host then shows it).
TEST_F(UiEntryTest, AnyFailingWindowCallIsLoggedAndTheRootStillMounts)
{
    const QStringList steps = {QStringLiteral("setFrameless true"),
                               QStringLiteral("setFullScreen false"),
                               QStringLiteral("unmaximize"),
                               QStringLiteral("restore"),
                               QStringLiteral("center"),
                               QStringLiteral("setMinimumSize 800 600"),
                               QStringLiteral("setBackgroundColor 00000000"),
                               QStringLiteral("setSkipTaskbar false"),
                               QStringLiteral("show"),
                               QStringLiteral("focus")};
    for (int k = 0; k < steps.size(); ++k) {
        SCOPED_TRACE(steps[k].toStdString());
        m_view.reset();
        m_log.clear();
        m_roots = 0;
        m_window = std::make_shared<FakeWindowControl>();
        engine::PluginRegistry registry;
        registry.add<engine::WindowControl>(m_window);
        services::setPluginRegistry(&registry);
        m_window->fullScreen = true;
        m_window->maximized = true;
        m_window->minimized = true;
        m_window->failAtCall = k + 2; // call 1 is waitUntilReadyToShow
        UiEntryView& view = start();
        ASSERT_TRUE(waitFor([&] { return mounted(); }));
        ASSERT_GT(m_window->calls.size(), k + 1);
        EXPECT_EQ(m_window->calls[k + 1], steps[k]);
        EXPECT_FALSE(engine::firstFrameDeferred(view));
        EXPECT_EQ(m_roots, 1);
        EXPECT_EQ(m_log.lines().filter(QStringLiteral("[UiEntry]")).size(), 1)
            << m_log.lines().join('\n').toStdString();
        // The steps after the failing one still ran.
        EXPECT_EQ(m_window->calls.last(), QStringLiteral("focus"));
        m_view.reset();
        services::setPluginRegistry(&m_registry);
    }
}

TEST_F(UiEntryTest, AWindowThatNeverGetsReadyIsShownAsTheHostMadeItAfterAWhile)
{
    m_window->holdReady = true;
    UiEntryView& view = start(std::chrono::milliseconds(300));
    ASSERT_TRUE(waitFor([&] { return m_window->calls.contains(QStringLiteral("waitUntilReadyToShow")); }));
    QTest::qWait(100);
    EXPECT_FALSE(mounted());
    EXPECT_TRUE(engine::firstFrameDeferred(view));

    ASSERT_TRUE(waitFor([&] { return mounted(); }));
    EXPECT_FALSE(engine::firstFrameDeferred(view));
    EXPECT_TRUE(m_log.contains(QStringLiteral("not ready to be styled")));
    EXPECT_EQ(m_window->calls, QStringList{QStringLiteral("waitUntilReadyToShow")});

    // Ready at last: styled and shown then, the root kept.
    m_window->runReady();
    EXPECT_TRUE(m_window->visible);
    EXPECT_TRUE(m_window->frameless);
    EXPECT_EQ(m_roots, 1);
}

TEST_F(UiEntryTest, WithoutWindowControlTheRootStillMounts)
{
    engine::PluginRegistry empty;
    services::setPluginRegistry(&empty);
    UiEntryView& view = start();
    ASSERT_TRUE(waitFor([&] { return mounted(); }));
    EXPECT_FALSE(engine::firstFrameDeferred(view));
    EXPECT_TRUE(m_log.contains(QStringLiteral("No window-control facility")));
    EXPECT_TRUE(m_window->calls.isEmpty());
}

// Awaits one exchange and keeps what it came back with.
QCoro::Task<> keepOutcome(QNetworkAccessManager& network, QUrl url, std::optional<services::detail::HttpOutcome>& kept)
{
    services::detail::HttpSend send;
    send.method = "GET";
    send.request = QNetworkRequest(url);
    kept = co_await services::detail::exchange(network, std::move(send));
}

// Closing the program ends its loop with a request still on its way (a server that took it and never answers):
// the coroutine waiting for it must finish, not stay suspended, its frame lost, past the end of the program.
TEST_F(UiEntryTest, ClosingTheViewEndsTheRequestsStillOnTheirWay)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    start();
    ASSERT_TRUE(waitFor([&] { return mounted(); }));
    QNetworkAccessManager network;
    std::optional<services::detail::HttpOutcome> outcome;
    keepOutcome(network, QUrl(QStringLiteral("http://127.0.0.1:%1/manifest").arg(silent.serverPort())), outcome);
    ASSERT_TRUE(waitFor([&] { return silent.hasPendingConnections(); }));
    QTest::qWait(50);
    ASSERT_FALSE(outcome.has_value());

    m_view.reset();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(outcome->answered);
    EXPECT_EQ(outcome->error, QStringLiteral("Cancelled"));
}

} // namespace
} // namespace app::testing
