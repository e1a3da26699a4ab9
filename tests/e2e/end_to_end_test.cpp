// The real program, its real module and the dev back end on the test display, driven from outside with real
// input events: what a user does from the first start to quitting.

#include "program_driver.h"

#include "devserver/dev_server.h"
#include "support/x11/x11_test_display.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace {

using namespace std::chrono_literals;
using e2e::Eventually;
using e2e::ProgramDriver;
using e2e::UiElement;
using testing_support::X11TestDisplay;

constexpr char kUserEmail[] = "user@dusklane.test";
constexpr char kUserPassword[] = "user-secret-1";
// Generous: a sanitizer build on a loaded machine.
constexpr auto kStart = 60s;
constexpr auto kStep = 30s;

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = X11TestDisplay::fromEnvironment();
        if (!display)
            GTEST_SKIP() << "no live test display (scripts/test starts one)";
        ASSERT_TRUE(display->resetLayout());
        ASSERT_TRUE(folder.isValid());

        dusklane::devserver::DevServerOptions options;
        options.port = 0;
        options.dataDir = (folder.path() + QStringLiteral("/devserver")).toStdString();
        options.userPassword = kUserPassword;
        options.creatorPassword = "creator-secret-1";
        options.adminPassword = "admin-secret-1";
        options.manifestVersion = DUSKLANE_E2E_PROGRAM_VERSION; // no update gate
        options.passwordIterations = 1000;
        options.compactMedia = true;
        options.seedWallpapers = 20;
        options.seedVideos = 0;
        options.logSink = [this](const std::string& line) {
            std::lock_guard lock(serverLogMutex);
            serverLog.push_back(line);
        };
        server = std::make_unique<dusklane::devserver::DevServer>(options);
        ASSERT_NO_THROW(server->start());

        program = std::make_unique<ProgramDriver>(display->name(), folder.path(),
                                                  QStringLiteral("http://127.0.0.1:%1").arg(server->port()));
        ASSERT_TRUE(program->install()) << program->error().toStdString();
        startTray();
    }

    // Openbox has no notification area of its own: a small panel with one, at the primary monitor's bottom left,
    // so that the program's tray icon and its menu are real.
    void startTray()
    {
        const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
        ASSERT_FALSE(trayer.isEmpty()) << "trayer is missing (scripts/setup installs it)";
        ASSERT_FALSE(e2e::NotificationAreaRuns(display->name())) << "another notification area runs on the test display";
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display->name());
        tray.setProcessEnvironment(env);
        tray.setStandardOutputFile(QProcess::nullDevice());
        tray.setStandardErrorFile(QProcess::nullDevice());
        tray.start(trayer, {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
                            QStringLiteral("left"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                            QStringLiteral("--width"), QStringLiteral("64"), QStringLiteral("--heighttype"),
                            QStringLiteral("pixel"), QStringLiteral("--height"), QStringLiteral("32"),
                            QStringLiteral("--SetDockType"), QStringLiteral("true"), QStringLiteral("--transparent"),
                            QStringLiteral("false")});
        ASSERT_TRUE(tray.waitForStarted(10000));
        ASSERT_TRUE(Eventually([&] { return e2e::NotificationAreaRuns(display->name()); }, kStep)) << "the notification area did not start";
    }

    void TearDown() override
    {
        if (program)
            program->stop();
        program.reset();
        server.reset();
        if (tray.state() != QProcess::NotRunning) {
            tray.terminate();
            if (!tray.waitForFinished(5000)) {
                tray.kill();
                tray.waitForFinished(5000);
            }
        }
    }

    // What a failure message shows: the program's screen, output and log, the back end's last lines; with
    // DUSKLANE_SHOTS_DIR set, the screen at the failure too.
    [[nodiscard]] std::string why()
    {
        shot(QStringLiteral("failure"), true);
        std::string text = program ? program->diagnostics().toStdString() : std::string();
        std::lock_guard lock(serverLogMutex);
        text += "\n--- back end:\n";
        for (std::size_t i = serverLog.size() > 20 ? serverLog.size() - 20 : 0; i < serverLog.size(); ++i)
            text += serverLog[i] + '\n';
        return text;
    }

    // Waits for the named widget and clicks its centre.
    ::testing::AssertionResult clickWidget(const QString& name, std::chrono::milliseconds timeout = kStep)
    {
        const auto element = program->waitForWidget(name, timeout);
        if (!element)
            return ::testing::AssertionFailure() << name.toStdString() << " not shown";
        if (!program->click(*element))
            return ::testing::AssertionFailure() << program->error().toStdString();
        return ::testing::AssertionSuccess();
    }

    // Clicks into a text field and types; done when the field shows that many characters.
    ::testing::AssertionResult typeInto(const QString& field, const QString& text, bool masked)
    {
        const QString edit = field + QStringLiteral("/QLineEdit");
        if (auto result = clickWidget(edit); !result)
            return result;
        if (!program->type(text))
            return ::testing::AssertionFailure() << program->error().toStdString();
        const bool shown = Eventually(
            [&] {
                const auto element = program->widget(edit);
                return element && (masked ? element->text.size() == text.size() : element->text == text);
            },
            kStep);
        if (!shown)
            return ::testing::AssertionFailure() << field.toStdString() << " does not show what was typed";
        return ::testing::AssertionSuccess();
    }

    // With DUSKLANE_SHOTS_DIR set (scripts/screenshots), a grab of the screen at this step: the primary monitor
    // at half size, or the whole desktop of three monitors at a third.
    void shot(const QString& name, bool wholeDesktop = false) const
    {
        const QString dir = qEnvironmentVariable("DUSKLANE_SHOTS_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        const QImage screen = display->screenshot();
        const QImage part = wholeDesktop ? screen : screen.copy(0, 0, 1920, 1080);
        part.scaled(part.size() / (wholeDesktop ? 3 : 2), Qt::KeepAspectRatio, Qt::SmoothTransformation)
            .save(dir + QStringLiteral("/e2e_") + name + QStringLiteral(".png"));
    }

    [[nodiscard]] std::optional<UiElement> trayMenuEntry(const QString& text) const
    {
        for (UiElement& element : program->elements()) {
            if (element.kind == QLatin1String("action") && element.text == text)
                return std::move(element);
        }
        return std::nullopt;
    }

    // Right click on the program's icon in the notification area, then "Sair" in its menu; the program ends with 0.
    ::testing::AssertionResult quitFromTray()
    {
        std::optional<UiElement> icon;
        Eventually([&] { return (icon = program->find(QStringLiteral("window"), QStringLiteral("QSystemTrayIconSys"))).has_value(); },
                   kStep);
        if (!icon)
            return ::testing::AssertionFailure() << "no tray icon";
        std::optional<UiElement> quit;
        // A click that came before the icon could take it is repeated.
        for (int attempt = 0; attempt < 5 && !quit; ++attempt) {
            if (!program->click(icon->centre(), 3))
                return ::testing::AssertionFailure() << program->error().toStdString();
            Eventually([&] { return (quit = trayMenuEntry(QStringLiteral("Sair"))).has_value(); }, 5s);
        }
        if (!quit)
            return ::testing::AssertionFailure() << "the tray menu did not open";
        if (!program->click(*quit))
            return ::testing::AssertionFailure() << program->error().toStdString();
        const auto exit = program->waitForExit(kStep);
        if (!exit)
            return ::testing::AssertionFailure() << "the program did not end after \"Sair\"";
        if (*exit != 0)
            return ::testing::AssertionFailure() << "the program ended with " << *exit;
        return ::testing::AssertionSuccess();
    }

    std::optional<X11TestDisplay> display;
    QTemporaryDir folder;
    QProcess tray;
    std::mutex serverLogMutex; // before the server, whose threads write the log
    std::vector<std::string> serverLog;
    std::unique_ptr<dusklane::devserver::DevServer> server;
    std::unique_ptr<ProgramDriver> program;
};

TEST_F(EndToEnd, ADemoUserSignsInAcceptsTheTermsAndReachesTheShell)
{
    ASSERT_TRUE(program->start()) << program->error().toStdString();

    // The splash gives way to the sign-in page in the styled window.
    const auto email = program->waitForWidget(QStringLiteral("LoginEmailField/QLineEdit"), kStart);
    ASSERT_TRUE(email) << why();
    ASSERT_TRUE(Eventually([&] { return !program->widget(QStringLiteral("SplashScreen")); }, kStep)) << why();
    if (!program->activate(email->window))
        std::cerr << program->error().toStdString() << '\n'; // a click gives the focus too
    ASSERT_TRUE(typeInto(QStringLiteral("LoginEmailField"), QString::fromLatin1(kUserEmail), false)) << why();
    ASSERT_TRUE(typeInto(QStringLiteral("LoginPasswordField"), QString::fromLatin1(kUserPassword), true)) << why();
    shot(QStringLiteral("sign_in"));
    ASSERT_TRUE(clickWidget(QStringLiteral("SignInButton"))) << why();

    // The demo user has not accepted the terms yet: the gate asks first.
    ASSERT_TRUE(program->waitForWidget(QStringLiteral("TermsGatePage"), kStep)) << why();
    const auto accept = program->waitForWidget(QStringLiteral("TermsAcceptButton"), kStep);
    ASSERT_TRUE(accept) << why();
    shot(QStringLiteral("terms"));
    EXPECT_FALSE(accept->enabled) << "accepting needs the confirmation first";
    ASSERT_TRUE(clickWidget(QStringLiteral("TermsConfirmationRow"))) << why();
    ASSERT_TRUE(Eventually([&] {
        const auto button = program->widget(QStringLiteral("TermsAcceptButton"));
        return button && button->enabled;
    }, kStep)) << why();
    ASSERT_TRUE(clickWidget(QStringLiteral("TermsAcceptButton"))) << why();

    // The shell with its sidebar.
    ASSERT_TRUE(program->waitForWidget(QStringLiteral("Sidebar"), kStep)) << why();
    EXPECT_TRUE(program->widget(QStringLiteral("MainShell")));
    EXPECT_FALSE(program->widget(QStringLiteral("LoginPage")));
    shot(QStringLiteral("shell"));

    ASSERT_TRUE(quitFromTray()) << why();
}

} // namespace
