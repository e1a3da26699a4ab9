/*
 * Gives each test a display, a back end in the test process, a keyring, a tray and an installed
 * program, then offers the user's steps as methods that report success or a reason. SetUp() builds
 * these in the order they depend on each other: the server's port goes into the program's `.env`,
 * and the keyring's address into its environment. The test itself starts the program. Each step
 * reads the program's latest geometry, clicks or types by screen position, and waits for the
 * visible effect where the next step relies on it.
 */
#include "program_fixture.h"

#include <QDir>
#include <QImage>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace e2e {

// SetUp() asks for this, not the constructor, so a subclass's override takes effect.
std::string ProgramTest::manifestVersion() const
{
    return DUSKLANE_E2E_PROGRAM_VERSION;
}

void ProgramTest::SetUp()
{
    display = testing_support::X11TestDisplay::fromEnvironment();
    // Skipping leaves SetUp() here, yet GoogleTest still calls TearDown(), which is why that one
    // checks its pointers.
    if (!display)
        GTEST_SKIP() << "no live test display (scripts/test starts one)";
    ASSERT_TRUE(display->resetLayout());
    // The root's picture outlives the program: a test before this one on the same display may have left one.
    ASSERT_TRUE(display->wipeRoot(qRgb(0x20, 0x20, 0x20)));
    ASSERT_TRUE(folder.isValid());

    dusklane::devserver::DevServerOptions options;
    // Port 0 lets the system pick a free port. The real number is read from port() after start(),
    // when the address for the program is put together.
    options.port = 0;
    options.dataDir = (folder.path() + QStringLiteral("/devserver")).toStdString();
    options.userPassword = kUserPassword;
    options.creatorPassword = kCreatorPassword;
    options.adminPassword = kAdminPassword;
    options.manifestVersion = manifestVersion();
    options.passwordIterations = 1000;
    options.compactMedia = true;
    options.seedWallpapers = 20;
    options.seedVideos = 0;
    // The server's threads call this while the test thread may be reading the log in why(), so
    // both take the mutex.
    options.logSink = [this](const std::string& line) {
        std::lock_guard lock(serverLogMutex);
        serverLog.push_back(line);
    };
    server = std::make_unique<dusklane::devserver::DevServer>(options);
    ASSERT_NO_THROW(server->start());

    ASSERT_TRUE(keyring.start(folder.path() + QStringLiteral("/keyring"))) << keyring.error().toStdString();
    program = std::make_unique<ProgramDriver>(display->name(), folder.path(),
                                              QStringLiteral("http://127.0.0.1:%1").arg(server->port()));
    // Has to come before the test calls start(), which builds the program's environment.
    program->setSessionBus(keyring.address());
    ASSERT_TRUE(program->install()) << program->error().toStdString();
    // Stays last: a failed ASSERT inside it returns from startTray() alone, so anything after this
    // call would still run.
    startTray();
}

void ProgramTest::startTray()
{
    // An area left by something else would satisfy the wait below without ours being up, and could
    // take the program's icon to another place.
    ASSERT_FALSE(NotificationAreaRuns(display->name())) << "another notification area runs on the test display";
    ASSERT_TRUE(StartNotificationArea(tray, display->name())) << "trayer is missing or did not start";
    ASSERT_TRUE(Eventually([&] { return NotificationAreaRuns(display->name()); }, kStep))
        << "the notification area did not start";
}

void ProgramTest::TearDown()
{
    // The program ends first, while its back end is still there to answer it. Either pointer can
    // be null when SetUp() stopped early.
    if (program)
        program->stop();
    program.reset();
    server.reset();
    // The tray has to be gone before the next test, whose startTray() refuses a display that
    // already has one.
    if (tray.state() != QProcess::NotRunning) {
        tray.terminate();
        if (!tray.waitForFinished(5000)) {
            tray.kill();
            tray.waitForFinished(5000);
        }
    }
}

std::string ProgramTest::why()
{
    shot(QStringLiteral("failure"), true);
    std::string text = program ? program->diagnostics().toStdString() : std::string();
    std::lock_guard lock(serverLogMutex);
    text += "\n--- back end:\n";
    // The last 20 lines: with 50 in the log it begins at index 30. The size is compared first
    // because the unsigned subtraction would wrap around for a shorter log.
    for (std::size_t i = serverLog.size() > 20 ? serverLog.size() - 20 : 0; i < serverLog.size(); ++i)
        text += serverLog[i] + '\n';
    return text;
}

::testing::AssertionResult ProgramTest::clickWidget(const QString& name, std::chrono::milliseconds timeout)
{
    // The wait returns a rectangle that has stopped moving, so the click does not land where a
    // sliding widget used to be.
    const auto element = program->waitForWidget(name, timeout);
    if (!element)
        return ::testing::AssertionFailure() << name.toStdString() << " not shown";
    if (!program->click(*element))
        return ::testing::AssertionFailure() << program->error().toStdString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ProgramTest::typeInto(const QString& field, const QString& text, bool masked)
{
    // The text belongs to the line edit inside the named field, which the geometry file lists
    // under the field's name with this ending.
    const QString edit = field + QStringLiteral("/QLineEdit");
    const auto shows = [&] {
        const auto element = program->widget(edit);
        // A masked field does not show what was typed, so only the length is compared:
        // `user-secret-1` needs 13 characters. An unmasked one must match exactly.
        return element && (masked ? element->text.size() == text.size() : element->text == text);
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (auto result = clickWidget(edit); !result)
            return result;
        // Selecting everything first makes the new text replace what the field held, including the
        // remains of an earlier attempt.
        if (!program->key(QStringLiteral("ctrl+a")) || !program->type(text))
            return ::testing::AssertionFailure() << program->error().toStdString();
        if (Eventually(shows, 10s))
            return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << field.toStdString() << " does not show what was typed";
}

void ProgramTest::shot(const QString& name, bool wholeDesktop) const
{
    const QString dir = qEnvironmentVariable("DUSKLANE_SHOTS_DIR");
    // Without the folder variable no screenshot is taken, so calls can stay in the tests at no
    // cost.
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    const QImage screen = display->screenshot();
    // The primary monitor is the 1920 x 1080 area at the desktop's origin; at half size it is
    // saved as 960 x 540.
    const QImage part = wholeDesktop ? screen : screen.copy(0, 0, 1920, 1080);
    part.scaled(part.size() / (wholeDesktop ? 3 : 2), Qt::KeepAspectRatio, Qt::SmoothTransformation)
        .save(dir + QStringLiteral("/e2e_") + name + QStringLiteral(".png"));
}

::testing::AssertionResult ProgramTest::acceptTerms()
{
    if (auto result = clickWidget(QStringLiteral("TermsConfirmationRow")); !result)
        return result;
    // clickWidget() waits for a button to be shown, not enabled, and a click on a disabled one has
    // no effect. So the state is polled here with a fresh reading each time.
    const bool enabled = Eventually(
        [&] {
            const auto button = program->widget(QStringLiteral("TermsAcceptButton"));
            return button && button->enabled;
        },
        kStep);
    if (!enabled)
        return ::testing::AssertionFailure() << "the accept button stays disabled after the confirmation";
    return clickWidget(QStringLiteral("TermsAcceptButton"));
}

::testing::AssertionResult ProgramTest::clickTopSidebarItem(int position)
{
    const auto area = program->waitForWidget(QStringLiteral("SidebarItemArea"), kStep);
    if (!area)
        return ::testing::AssertionFailure() << "no sidebar";
    // Aims at the middle of a 50 px row, counted from 0: position 2 is 125 px below the top of the
    // area.
    if (!program->click(QPoint(area->rect.x() + area->rect.width() / 2, area->rect.y() + position * 50 + 25)))
        return ::testing::AssertionFailure() << program->error().toStdString();
    return ::testing::AssertionSuccess();
}

std::optional<UiElement> ProgramTest::visibleCard(const QString& name)
{
    // A card counts only when its whole rectangle lies within the page's. One cut off at the edge
    // is passed over, because its centre could be outside the visible part.
    const auto whole = [&]() -> std::optional<UiElement> {
        const auto page = program->widget(QStringLiteral("PageStack"));
        for (UiElement& element : program->elements()) {
            if (page && element.kind == QLatin1String("widget") && element.name.startsWith(name) &&
                page->rect.contains(element.rect))
                return std::move(element);
        }
        return std::nullopt;
    };
    std::optional<UiElement> found;
    // Up to 20 rounds, each giving the page 2 seconds to show a card before it is scrolled, so
    // cards that are still loading are not scrolled past at once.
    for (int turn = 0; turn < 20 && !found; ++turn) {
        if (Eventually([&] { return (found = whole()).has_value(); }, 2s))
            break;
        const auto page = program->widget(QStringLiteral("PageStack"));
        // Button 5 is one wheel step down, sent at the middle of the page so that the page
        // receives it.
        if (!page || !program->click(page->centre(), 5))
            return std::nullopt;
    }
    if (!found)
        return std::nullopt;
    // The card found may still be moving from the last scroll. It is awaited by its full name
    // until it rests, then checked against the page again; a card that has slid partly out gives
    // nothing.
    const auto settled = program->waitForWidget(found->name, kStep);
    const auto page = program->widget(QStringLiteral("PageStack"));
    return settled && page && page->rect.contains(settled->rect) ? settled : std::nullopt;
}

::testing::AssertionResult ProgramTest::closeDetails()
{
    if (auto result = clickWidget(QStringLiteral("DetailsClose")); !result)
        return result;
    if (!Eventually([&] { return !program->widget(QStringLiteral("WallpaperDetailsDialog")); }, kStep))
        return ::testing::AssertionFailure() << "the details dialog stays open";
    return ::testing::AssertionSuccess();
}

// Menu entries are matched by their visible text, not their name. Nothing is returned while the
// menu is closed, which quitFromTray() uses to tell whether its click worked.
std::optional<UiElement> ProgramTest::trayMenuEntry(const QString& text) const
{
    for (UiElement& element : program->elements()) {
        if (element.kind == QLatin1String("action") && element.text == text)
            return std::move(element);
    }
    return std::nullopt;
}

::testing::AssertionResult ProgramTest::quitFromTray()
{
    std::optional<UiElement> icon;
    // The result is not needed, since `icon` stays empty when the time runs out.
    Eventually(
        [&] {
            return (icon = program->find(QStringLiteral("window"), QStringLiteral("QSystemTrayIconSys"))).has_value();
        },
        kStep);
    if (!icon)
        return ::testing::AssertionFailure() << "no tray icon";
    std::optional<UiElement> quit;
    // A click that came before the icon could take it is repeated.
    for (int attempt = 0; attempt < 5 && !quit; ++attempt) {
        // A right click. The loop ends as soon as the entry is listed, so an open menu is not
        // clicked again.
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
    // A crash arrives here as -1 from waitForExit(), so it fails the step like any other nonzero
    // code.
    if (*exit != 0)
        return ::testing::AssertionFailure() << "the program ended with " << *exit;
    return ::testing::AssertionSuccess();
}

} // namespace e2e
