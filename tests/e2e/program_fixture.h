#pragma once

#include "private_keyring.h"
#include "program_driver.h"

#include "devserver/dev_server.h"
#include "support/x11/x11_test_display.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;

inline constexpr char kUserEmail[] = "user@dusklane.test";
inline constexpr char kUserPassword[] = "user-secret-1";
inline constexpr char kCreatorEmail[] = "creator@dusklane.test";
inline constexpr char kCreatorPassword[] = "creator-secret-1";
inline constexpr char kAdminEmail[] = "admin@dusklane.test";
inline constexpr char kAdminPassword[] = "admin-secret-1";
// Generous: a sanitizer build on a loaded machine.
inline constexpr auto kStart = 60s;
inline constexpr auto kStep = 30s;

// The test display (three monitors), the dev back end in-process with a small demo catalogue, a notification
// area, and the program installed (not started) in a folder of its own. Subclasses choose what the back end's
// update manifest publishes.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The "latest_version" of the back end's update manifest: the program's own (no update gate) unless overridden.
    [[nodiscard]] virtual std::string manifestVersion() const;

    // What a failure message shows: the program's screen, output and log, the back end's last lines; with
    // DUSKLANE_SHOTS_DIR set, the screen at the failure too.
    [[nodiscard]] std::string why();

    // Waits for the named widget and clicks its centre.
    ::testing::AssertionResult clickWidget(const QString& name, std::chrono::milliseconds timeout = kStep);
    // Clicks into a text field and types; done when the field shows that many characters.
    ::testing::AssertionResult typeInto(const QString& field, const QString& text, bool masked);
    // With DUSKLANE_SHOTS_DIR set, a grab of the screen at this step: the primary monitor at half size, or the
    // whole desktop of three monitors at a third.
    void shot(const QString& name, bool wholeDesktop = false) const;
    // On the terms page: the confirmation ticked, then "I Have Read and Accept" once it can be pressed.
    ::testing::AssertionResult acceptTerms();
    // A sidebar item: the items are drawn 50 px high in one area, the top group from its top edge.
    ::testing::AssertionResult clickTopSidebarItem(int position);
    // The first wallpaper card (or the one of that name) wholly inside the page area; the page is scrolled down
    // with the wheel until one is.
    std::optional<UiElement> visibleCard(const QString& name = QStringLiteral("wallpaper-card-"));
    // The details dialog's cross; done when the dialog is gone.
    ::testing::AssertionResult closeDetails();
    [[nodiscard]] std::optional<UiElement> trayMenuEntry(const QString& text) const;
    // Right click on the program's icon in the notification area, then "Sair" in its menu; the program ends with 0.
    ::testing::AssertionResult quitFromTray();

    std::optional<testing_support::X11TestDisplay> display;
    QTemporaryDir folder;
    QProcess tray;
    // The program's own session bus and keyring, for this test only.
    PrivateKeyring keyring;
    std::mutex serverLogMutex; // before the server, whose threads write the log
    std::vector<std::string> serverLog;
    std::unique_ptr<dusklane::devserver::DevServer> server;
    std::unique_ptr<ProgramDriver> program;

private:
    // Openbox has no notification area of its own: a small panel with one, at the primary monitor's bottom left,
    // so that the program's tray icon and its menu are real.
    void startTray();
};

} // namespace e2e
