// The real program, its real module and the dev back end on the test display, driven from outside with real
// input events: what a user does from the first start to quitting.

#include "program_driver.h"

#include "devserver/dev_server.h"
#include "support/x11/x11_test_display.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

constexpr QRect kMonitor2(1920, 0, 1280, 1024); // DUMMY1 of the test display's layout
constexpr QRect kMonitor3(0, 1080, 1366, 768);   // DUMMY2

// How far (0..255, the mean over pixels and channels) the screen's rectangle is from the picture drawn into it
// by whichever fit comes closest: the exact fit mode is the host's business, the picture being there is ours.
double distanceToPicture(const QImage& screen, QRect rect, const QImage& picture)
{
    constexpr int kSide = 48;
    const QImage shown = screen.copy(rect).convertToFormat(QImage::Format_RGB32)
                             .scaled(kSide, kSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double best = 255.0;
    for (const Qt::AspectRatioMode mode : {Qt::KeepAspectRatioByExpanding, Qt::IgnoreAspectRatio, Qt::KeepAspectRatio}) {
        QImage canvas(rect.size(), QImage::Format_RGB32);
        canvas.fill(Qt::black);
        {
            QPainter painter(&canvas);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            const QImage scaled = picture.scaled(rect.size(), mode, Qt::SmoothTransformation);
            painter.drawImage(QPoint((rect.width() - scaled.width()) / 2, (rect.height() - scaled.height()) / 2), scaled);
        }
        const QImage expected = canvas.scaled(kSide, kSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        double sum = 0;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const QRgb a = shown.pixel(x, y), b = expected.pixel(x, y);
                sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            }
        }
        best = std::min(best, sum / (kSide * kSide * 3));
    }
    return best;
}
constexpr double kSamePicture = 14.0;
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
        ASSERT_FALSE(e2e::NotificationAreaRuns(display->name())) << "another notification area runs on the test display";
        ASSERT_TRUE(e2e::StartNotificationArea(tray, display->name())) << "trayer is missing or did not start";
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

    // Clicks into a text field and types; done when the field shows that many characters. Input that reached the
    // window before it could take it (focus still moving, the splash's fade) is typed again over what is there.
    ::testing::AssertionResult typeInto(const QString& field, const QString& text, bool masked)
    {
        const QString edit = field + QStringLiteral("/QLineEdit");
        const auto shows = [&] {
            const auto element = program->widget(edit);
            return element && (masked ? element->text.size() == text.size() : element->text == text);
        };
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (auto result = clickWidget(edit); !result)
                return result;
            if (!program->key(QStringLiteral("ctrl+a")) || !program->type(text))
                return ::testing::AssertionFailure() << program->error().toStdString();
            if (Eventually(shows, 10s))
                return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << field.toStdString() << " does not show what was typed";
    }

    // With DUSKLANE_SHOTS_DIR set, a grab of the screen at this step: the primary monitor at half size, or the
    // whole desktop of three monitors at a third.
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

    // A sidebar item: the items are drawn 50 px high in one area, the top group from its top edge.
    ::testing::AssertionResult clickTopSidebarItem(int position)
    {
        const auto area = program->waitForWidget(QStringLiteral("SidebarItemArea"), kStep);
        if (!area)
            return ::testing::AssertionFailure() << "no sidebar";
        if (!program->click(QPoint(area->rect.x() + area->rect.width() / 2, area->rect.y() + position * 50 + 25)))
            return ::testing::AssertionFailure() << program->error().toStdString();
        return ::testing::AssertionSuccess();
    }

    // The first wallpaper card (or the one of that name) wholly inside the page area; the page is scrolled down
    // with the wheel until one is.
    std::optional<UiElement> visibleCard(const QString& name = QStringLiteral("wallpaper-card-"))
    {
        const auto whole = [&]() -> std::optional<UiElement> {
            const auto page = program->widget(QStringLiteral("PageStack"));
            for (UiElement& element : program->elements()) {
                if (page && element.kind == QLatin1String("widget") &&
                    element.name.startsWith(name) && page->rect.contains(element.rect))
                    return std::move(element);
            }
            return std::nullopt;
        };
        std::optional<UiElement> found;
        for (int turn = 0; turn < 20 && !found; ++turn) {
            if (Eventually([&] { return (found = whole()).has_value(); }, 2s))
                break;
            const auto page = program->widget(QStringLiteral("PageStack"));
            if (!page || !program->click(page->centre(), 5))
                return std::nullopt;
        }
        if (!found)
            return std::nullopt;
        const auto settled = program->waitForWidget(found->name, kStep);
        const auto page = program->widget(QStringLiteral("PageStack"));
        return settled && page && page->rect.contains(settled->rect) ? settled : std::nullopt;
    }

    // The details dialog's cross; done when the dialog is gone.
    ::testing::AssertionResult closeDetails()
    {
        if (auto result = clickWidget(QStringLiteral("DetailsClose")); !result)
            return result;
        if (!Eventually([&] { return !program->widget(QStringLiteral("WallpaperDetailsDialog")); }, kStep))
            return ::testing::AssertionFailure() << "the details dialog stays open";
        return ::testing::AssertionSuccess();
    }

    double monitor2Distance(const QImage& picture) const
    {
        return distanceToPicture(display->screenshot(), kMonitor2, picture);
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

// Sign in as the demo user, accept the terms, download a wallpaper from Explore and set it on the second monitor;
// after a restart the session and the download are still there and the program draws the desktop's picture again
// (wiped meanwhile); "Sair" in the tray ends it each time.
TEST_F(EndToEnd, FromSignInToTheSecondMonitorAndBackAfterARestart)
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

    // Explore: a wallpaper's details, its download, then "Set as Wallpaper" on the second display.
    ASSERT_TRUE(clickTopSidebarItem(1)) << why();
    ASSERT_TRUE(program->waitForWidget(QStringLiteral("ExplorePage"), kStep)) << why();
    const auto card = visibleCard();
    ASSERT_TRUE(card) << why();
    shot(QStringLiteral("explore"));
    const QString id = card->name.mid(QStringLiteral("wallpaper-card-").size());
    const QImage picture(folder.path() + QStringLiteral("/devserver/media/") + id + QStringLiteral(".jpg"));
    ASSERT_FALSE(picture.isNull()) << id.toStdString();
    ASSERT_TRUE(program->click(*card)) << program->error().toStdString();
    ASSERT_TRUE(program->waitForWidget(QStringLiteral("WallpaperDetailsDialog"), kStep)) << why();
    const auto apply = program->waitForWidget(QStringLiteral("DetailsApplyButton"), kStep);
    ASSERT_TRUE(apply) << why();
    EXPECT_FALSE(apply->enabled) << "setting it needs the download first";
    shot(QStringLiteral("details"));
    ASSERT_TRUE(clickWidget(QStringLiteral("DetailsLibraryButton"))) << why();
    ASSERT_TRUE(Eventually([&] {
        const auto button = program->widget(QStringLiteral("DetailsApplyButton"));
        return button && button->enabled;
    }, kStep)) << "the download did not finish\n" << why();
    ASSERT_GT(monitor2Distance(picture), kSamePicture) << "the second monitor shows the picture already";
    ASSERT_TRUE(clickWidget(QStringLiteral("DetailsApplyButton"))) << why();
    ASSERT_TRUE(program->waitForWidget(QStringLiteral("SelectMonitorDialog"), kStep)) << why();
    shot(QStringLiteral("monitor_picker"));
    ASSERT_TRUE(clickWidget(QStringLiteral("SelectMonitorOption1"))) << why();
    double distance = 255;
    EXPECT_TRUE(Eventually([&] { return (distance = monitor2Distance(picture)) < kSamePicture; }, kStep))
        << "the second monitor does not show the picture (distance " << distance << ")\n" << why();
    EXPECT_GT(distanceToPicture(display->screenshot(), kMonitor3, picture), kSamePicture)
        << "only on the second monitor";
    shot(QStringLiteral("second_monitor"), true);
    ASSERT_TRUE(closeDetails()) << why();

    // Quit and start again: still signed in, the picture back on the second monitor, the download kept. The
    // root's picture outlives the program, so it is wiped first, as a new X session would: only the program
    // can put it back.
    ASSERT_TRUE(quitFromTray()) << why();
    ASSERT_TRUE(display->wipeRoot(qRgb(0x80, 0x20, 0x90)));
    ASSERT_GT(monitor2Distance(picture), kSamePicture) << "the wipe did not take";
    shot(QStringLiteral("wiped"), true);
    ASSERT_TRUE(program->start()) << program->error().toStdString();
    bool signInShown = false;
    ASSERT_TRUE(Eventually([&] {
        signInShown = signInShown || program->widget(QStringLiteral("LoginPage"));
        return program->widget(QStringLiteral("Sidebar")).has_value();
    }, kStart)) << why();
    EXPECT_FALSE(signInShown) << "the session was not restored";
    double elsewhere = 0;
    EXPECT_TRUE(Eventually([&] {
        const QImage screen = display->screenshot();
        distance = distanceToPicture(screen, kMonitor2, picture);
        elsewhere = distanceToPicture(screen, kMonitor3, picture);
        return distance < kSamePicture && elsewhere > kSamePicture;
    }, kStart)) << "the second monitor did not get the picture back (distance " << distance << ", third monitor "
                << elsewhere << ")\n" << why();
    shot(QStringLiteral("after_restart"), true);
    // The download is still there: its details offer to set it at once.
    ASSERT_TRUE(clickTopSidebarItem(1)) << why();
    ASSERT_TRUE(program->waitForWidget(QStringLiteral("ExplorePage"), kStep)) << why();
    const auto again = visibleCard(card->name);
    ASSERT_TRUE(again) << why();
    ASSERT_TRUE(program->click(*again)) << program->error().toStdString();
    ASSERT_TRUE(program->waitForWidget(QStringLiteral("WallpaperDetailsDialog"), kStep)) << why();
    EXPECT_TRUE(Eventually([&] {
        const auto button = program->widget(QStringLiteral("DetailsApplyButton"));
        return button && button->enabled;
    }, kStep)) << "the download was not kept\n" << why();
    ASSERT_TRUE(closeDetails()) << why();

    ASSERT_TRUE(quitFromTray()) << why();
}

} // namespace
