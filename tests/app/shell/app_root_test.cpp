#include "ui/frame_test_support.h"
#include "ui/route_stack.h"
#include "shell/app_root.h"
#include "shell/splash_screen.h"
#include "kit/images/image_loader.h"

#include "ui/account_controls.h"
#include "frame/accounts/forgot_password_dialog.h"
#include "frame/accounts/login_page.h"
#include "kit/widgets/overlay_host.h"
#include "kit/style/theme.h"
#include "services/accounts/auth_service.h"
#include "services/settings/settings_controller.h"
#include "services/app/update_service.h"
#include "support/widget_shots.h"

#include <QLineEdit>

#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QTest>

#include <stdexcept>

namespace app::testing {
namespace {

using frame::AppRoot;
using Screen = frame::AppRoot::Screen;

// Screens as labels that say what they are; the start-up sequence waits until the test lets it end.
struct FakeScreens {
    int shells = 0;
    int logins = 0;
    std::function<void()> continueUpdate;
    bool startupEnded = false;
    bool startupThrows = false;
    QObject gate;

    frame::RootScreens make()
    {
        frame::RootScreens screens;
        screens.update = [this](std::function<void()> onContinue) {
            continueUpdate = std::move(onContinue);
            return new QLabel(QStringLiteral("update"));
        };
        screens.login = [this] {
            ++logins;
            return new QLabel(QStringLiteral("login"));
        };
        screens.terms = [] { return new QLabel(QStringLiteral("terms")); };
        screens.shell = [this] {
            ++shells;
            return new QLabel(QStringLiteral("shell"));
        };
        screens.startServices = [this]() -> QCoro::Task<> {
            while (!startupEnded) {
                co_await kit::clock().delay(std::chrono::milliseconds(10));
            }
            if (startupThrows) {
                throw std::runtime_error("restore failed");
            }
        };
        return screens;
    }
};

class AppRootTest : public FrameKitTest {
protected:
    void TearDown() override
    {
        m_root.reset();
        FrameKitTest::TearDown();
    }

    AppRoot& root()
    {
        if (!m_appRoot) {
            m_appRoot = new AppRoot(m_screens.make(), m_root.get());
            m_appRoot->setGeometry(0, 0, 1280, 800);
            showRoot();
        }
        return *m_appRoot;
    }

    void finishStartup()
    {
        m_screens.startupEnded = true;
        for (int i = 0; i < 5; ++i) {
            advance(std::chrono::milliseconds(20));
        }
    }

    static void signIn(bool termsAccepted, const QString& name = QStringLiteral("Ana"))
    {
        services::UserModel user;
        user.name = name;
        if (termsAccepted) {
            user.termsAcceptedAt = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
        }
        services::AuthService::instance().setSessionForTests(user, QStringLiteral("user"));
    }

    FakeScreens m_screens;
    AppRoot* m_appRoot = nullptr;
};

TEST_F(AppRootTest, ScreenDecisionTable)
{
    struct Row {
        const char* name;
        bool update;
        bool dismissed;
        int user; // 0 none, 1 terms pending, 2 accepted
        Screen expected;
    };
    const std::vector<Row> rows = {
        {"no user", false, false, 0, Screen::Login},        {"update first", true, false, 2, Screen::Update},
        {"update dismissed", true, true, 0, Screen::Login}, {"terms pending", false, false, 1, Screen::Terms},
        {"signed in", false, false, 2, Screen::Shell},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        kit::resetSingletonsForTests();
        services::UpdateService::instance().setUpdateAvailableForTests(row.update);
        if (row.user > 0) {
            signIn(row.user == 2);
        }
        AppRoot probe(m_screens.make());
        EXPECT_EQ(probe.decideScreen(), Screen::Splash);
        probe.state().setSplashDone();
        if (row.dismissed) {
            probe.state().setUpdateDismissed();
        }
        EXPECT_EQ(probe.decideScreen(), row.expected);
        EXPECT_EQ(probe.screen(), row.expected);
    }
}

// The start-up sequence's first steps (the settings file, the keyring's client library) must not hold up the
// window's first frame: in a shown window they start once the splash is painted; in a hidden one, at once.
TEST_F(AppRootTest, TheStartWaitsForTheSplashToBeOnTheScreen)
{
    enum class Window { Hidden, Shown, NeverExposed };
    struct Row {
        const char* name;
        Window window;
        bool paintedFirst;
        int earliestMs; // the start comes no sooner than this after the root exists
    };
    const std::vector<Row> rows = {
        {"hidden", Window::Hidden, false, 0},
        {"shown", Window::Shown, true, 0},
        {"shown but never exposed", Window::NeverExposed, false, 400},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget window;
        window.resize(1280, 800);
        if (row.window == Window::NeverExposed) {
            window.setUpdatesEnabled(false); // shown, but nothing of it is ever painted
        }
        std::optional<bool> paintedAtStart;
        frame::RootScreens screens = m_screens.make();
        QElapsedTimer sinceRoot;
        qint64 startedAfterMs = -1;
        QPointer<AppRoot> made;
        screens.startServices = [&]() -> QCoro::Task<> {
            startedAfterMs = sinceRoot.elapsed();
            auto* splash = made ? made->findChild<frame::SplashScreen*>() : nullptr;
            paintedAtStart = splash && splash->painted();
            co_return;
        };
        sinceRoot.start();
        made = new AppRoot(std::move(screens), &window);
        made->setGeometry(window.rect());
        if (row.window != Window::Hidden) {
            window.show();
        }
        QElapsedTimer waited;
        waited.start();
        while (!paintedAtStart && waited.elapsed() < 3000) {
            QTest::qWait(5);
        }
        ASSERT_TRUE(paintedAtStart.has_value());
        EXPECT_EQ(*paintedAtStart, row.paintedFirst);
        EXPECT_GE(startedAfterMs, row.earliestMs);
        EXPECT_TRUE(QTest::qWaitFor([&] { return made->state().splashDone(); }, 1000));
    }
}

TEST_F(AppRootTest, SplashStaysWhileStartingAndLeavesEvenWhenTheStartFails)
{
    m_screens.startupThrows = true;
    AppRoot& r = root();
    advance(std::chrono::milliseconds(100));
    EXPECT_EQ(r.screen(), Screen::Splash);
    EXPECT_EQ(r.screenWidget(), nullptr);
    finishStartup();
    EXPECT_TRUE(r.state().splashDone());
    EXPECT_EQ(r.screen(), Screen::Login);
}

TEST_F(AppRootTest, ContinueWithCurrentVersionLeadsToSignInAndTheGateNeverReturns)
{
    services::UpdateService::instance().setUpdateAvailableForTests(true);
    AppRoot& r = root();
    finishStartup();
    ASSERT_EQ(r.screen(), Screen::Update);
    m_screens.continueUpdate();
    EXPECT_EQ(r.screen(), Screen::Login);
    signIn(true);
    EXPECT_EQ(r.screen(), Screen::Shell);
}

TEST_F(AppRootTest, SameBranchKeepsTheShellAndAnUpdateFoundLaterReplacesIt)
{
    signIn(true);
    AppRoot& r = root();
    finishStartup();
    ASSERT_EQ(r.screen(), Screen::Shell);
    QWidget* shell = r.screenWidget();
    signIn(true, QStringLiteral("Ana Maria"));
    EXPECT_EQ(r.screenWidget(), shell);
    EXPECT_EQ(m_screens.shells, 1);

    services::UpdateService::instance().setUpdateAvailableForTests(true);
    EXPECT_EQ(r.screen(), Screen::Update);
    m_screens.continueUpdate();
    EXPECT_EQ(r.screen(), Screen::Shell);
    EXPECT_EQ(m_screens.shells, 2);
}

TEST_F(AppRootTest, ABranchChangeClosesRoutesAboveTheGate)
{
    AppRoot& r = root();
    finishStartup();
    ASSERT_EQ(r.screen(), Screen::Login);
    r.routes()->push(new QLabel(QStringLiteral("register")));
    EXPECT_EQ(r.routes()->depth(), 2);
    signIn(false);
    EXPECT_EQ(r.screen(), Screen::Terms);
    EXPECT_EQ(r.routes()->depth(), 1);
}

// A renewal that fails (or a sign-out) ends the session while a page is up: the gate shows sign-in, the shell and
// what was pushed over it go; signing in again makes a new shell.
TEST_F(AppRootTest, ASessionEndingOnAPageShowsSignInAndDropsTheShell)
{
    signIn(true);
    AppRoot& r = root();
    finishStartup();
    ASSERT_EQ(r.screen(), Screen::Shell);
    QPointer<QWidget> shell = r.screenWidget();
    r.routes()->push(new QLabel(QStringLiteral("collection")));

    runUntilDone(services::AuthService::instance().clearSession());
    EXPECT_EQ(r.screen(), Screen::Login);
    EXPECT_EQ(r.routes()->depth(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shell.isNull());

    signIn(true);
    EXPECT_EQ(r.screen(), Screen::Shell);
    EXPECT_EQ(m_screens.shells, 2);
}

// Dialogs live in the window's overlay, beside the root: they get the root's stock style and text scale all the
// same (a field filled #141414 with its text at the scale's size, not a default white box).
TEST_F(AppRootTest, DialogFieldsTakeTheStockStyleAndTheTextScale)
{
    AppRoot& r = root();
    finishStartup();
    ASSERT_EQ(r.screen(), Screen::Login);
    for (const double scale : {0.5, 1.0, 1.5}) {
        SCOPED_TRACE(scale);
        services::SettingsController::instance().setUiScale(scale);
        auto* dialog = new frame::ForgotPasswordDialog(QString());
        bool ended = false;
        auto show = [](QWidget* context, kit::OverlayDialog* shown, bool& done) -> QCoro::Task<> {
            co_await kit::OverlayHost::of(context).showDialog(shown);
            done = true;
        };
        auto showing = show(r.screenWidget(), dialog, ended);
        QCoreApplication::processEvents();
        QLineEdit* edit = dialog->findChild<frame::AccountField*>(QStringLiteral("ForgotEmailField"))->edit();
        edit->ensurePolished();
        const QImage shot = test_support::saveWidgetShot(
            m_root.get(), QStringLiteral("forgot_password_dialog_scale_%1").arg(static_cast<int>(scale * 100)));
        const QPoint inside = edit->mapTo(m_root.get(), QPoint(edit->width() - 6, edit->height() / 2));
        EXPECT_TRUE(colorNear(shot.pixelColor(inside), kit::theme().color(kit::ColorToken::FieldFill)));
        EXPECT_EQ(edit->font().pixelSize(), kit::theme().textPx(14));
        // The leading icon in the field's icon grey.
        int brightest = 0;
        for (int y = 4; y < edit->height() - 4; ++y) {
            for (int x = 2; x < 36; ++x) {
                brightest = std::max(brightest, qRed(shot.pixel(edit->mapTo(m_root.get(), QPoint(x, y)))));
            }
        }
        EXPECT_NEAR(brightest, kit::theme().color(kit::ColorToken::FieldIcon).red(), 8);
        dialog->dismiss();
        for (int i = 0; i < 10 && !ended; ++i) {
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(ended);
    }
}

// The gated tree fades in over the splash as one picture: the sign-in page's ticked "Remember me" box comes in
// with the rest of the page (its filled Sign In button), never ahead of it. Read back from what the window shows,
// step by step through the cross-fade.
TEST_F(AppRootTest, TheSignInPageFadesInWholeOverTheSplash)
{
    services::SettingsController::instance().setRememberMe(true);
    frame::RootScreens screens = m_screens.make();
    screens.login = [] { return new frame::LoginPage(); };
    m_appRoot = new AppRoot(std::move(screens), m_root.get());
    m_appRoot->setGeometry(0, 0, 1280, 800);
    showRoot();
    kit::setAnimationDurationFactor(1.0);
    m_screens.startupEnded = true;
    for (int i = 0; i < 10 && m_appRoot->screen() != Screen::Login; ++i) {
        advance(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(m_appRoot->screen(), Screen::Login);
    auto* page = m_appRoot->findChild<frame::LoginPage*>();
    ASSERT_NE(page, nullptr);
    auto* box = page->findChild<frame::CheckMark*>();
    auto* signIn = page->findChild<QWidget*>(QStringLiteral("SignInButton"));
    ASSERT_TRUE(box && signIn);
    ASSERT_TRUE(box->isChecked());
    const QColor ground = QColor::fromRgba(0xFF0A0A0A);
    const QColor accent = services::SettingsController::instance().accentColor();
    // How far a pixel has gone from the ground towards the accent (0 ground, 1 accent); inside the box's fill and
    // the button's, clear of its label.
    const auto strength = [&](const QImage& shot, QWidget* widget) {
        const QPoint at = widget == box ? QPoint(3, widget->height() / 2) : QPoint(12, widget->height() / 2);
        const QColor pixel = shot.pixelColor(widget->mapTo(m_root.get(), at));
        return (pixel.greenF() - ground.greenF()) / (accent.greenF() - ground.greenF());
    };
    double boxSeen = 0.0;
    bool halfway = false;
    for (int step = 0; step < 14; ++step) {
        advance(std::chrono::milliseconds(50));
        // Only what the event loop paints: no forced repaint of the whole window.
        for (int i = 0; i < 3; ++i) {
            QTest::qWait(5);
        }
        const QImage shot = m_root->screen()->grabWindow(m_root->winId()).toImage();
        SCOPED_TRACE(step);
        const double boxStrength = strength(shot, box);
        EXPECT_NEAR(boxStrength, strength(shot, signIn), 0.15);
        boxSeen = std::max(boxSeen, boxStrength);
        halfway = halfway || (strength(shot, signIn) > 0.2 && strength(shot, signIn) < 0.8);
    }
    EXPECT_TRUE(halfway);    // the page comes in gradually
    EXPECT_GT(boxSeen, 0.8); // and the fade does reach it
}

// The window closed to the tray gives back the pictures decoded for its pages; a screen hidden inside a window
// that stays shown keeps them.
TEST_F(AppRootTest, HidingTheWindowEmptiesTheDecodedPictureCache)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage picture(320, 180, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString file = dir.filePath(QStringLiteral("picture.png"));
    ASSERT_TRUE(picture.save(file));
    auto& loader = kit::ImageLoader::instance();
    const auto loadOne = [&] {
        auto body = [&]() -> QCoro::Task<> { co_await loader.load({QUrl::fromLocalFile(file), {}, QSize(160, 90)}); };
        runUntilDone(body());
    };

    AppRoot& r = root();
    finishStartup();
    loadOne();
    ASSERT_EQ(loader.cachedCount(), 1);
    r.hide();
    EXPECT_EQ(loader.cachedCount(), 1) << "only the window's hiding counts";
    r.show();

    m_root->hide();
    EXPECT_EQ(loader.cachedCount(), 0);
    showRoot();
    loadOne();
    EXPECT_EQ(loader.cachedCount(), 1) << "loaded again when needed";
}

} // namespace
} // namespace app::testing
