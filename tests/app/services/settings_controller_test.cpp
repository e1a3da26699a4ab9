/*
 * Tests how settings are loaded, changed and saved in two JSON files: a global one that works
 * before sign-in, and pref.dat, which belongs to the signed-in user. Tests write a file, load it
 * through SettingsController and compare a snapshot of the getters, or call setters, wait with
 * settle() and read the file back. Signal counts, captured log lines and the writer's count of
 * completed writes show what happened on the way. UserStorage has to be initialised before
 * prefPath() is used, which signIn() does.
 */
#include "kit/core/json.h"
#include "kit/core/log.h"
#include "kit/core/serial_file_writer.h"
#include "services/settings/launch_at_startup_port.h"
#include "services/settings/settings_controller.h"
#include "services/accounts/user_storage.h"
#include "services_test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSignalSpy>

#include <cmath>
#include <functional>
#include <limits>

using namespace app::services;
using app::testing::readFile;
using app::testing::runTask;
using app::testing::settle;
using app::testing::writeFile;

namespace {
// Stands in for the host's launch-at-startup call. The call is recorded before it can throw, so
// calls lists failed attempts too; the exception travels in the task to whoever awaits it.
class FakeLaunchPort : public LaunchAtStartupPort {
public:
    QCoro::Task<> setLaunchOnStartup(bool enable) override
    {
        calls.push_back(enable);
        if (fail) {
            throw app::kit::Failure("host said no");
        }
        co_return;
    }
    std::vector<bool> calls;
    bool fail = false;
};

class SettingsTest : public app::testing::ServicesTest {
protected:
    SettingsController& settings() { return SettingsController::instance(); }
    QString globalPath() const { return appSupport() + "/global_settings.json"; }

    void signIn() { runTask(UserStorage::instance().init("alice")); }

    // Searches every subfolder and hidden files as well, so a test can find or rule out a file
    // without knowing the user's folder. The name may hold wildcards.
    QStringList filesNamed(const QString& name) const
    {
        QStringList found;
        QDirIterator it(appSupport(), {name}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            found << it.next();
        }
        return found;
    }

    // The damaged file, kept aside as <name>.bad-<time>; removed then, so the next case finds only its own.
    void expectKeptAside(const QString& name, const QByteArray& content)
    {
        const QStringList bad = filesNamed(name + ".bad-*");
        ASSERT_EQ(bad.size(), 1);
        EXPECT_EQ(readFile(bad.first()), content);
        QFile::remove(bad.first());
    }

    // A snapshot of the global settings. The defaulted comparison covers each field, so one check
    // also catches a value that should not have changed.
    struct Global {
        QString language;
        bool rememberMe, launchOnStartup, automaticUpdates, anonymousUsageData;
        bool operator==(const Global&) const = default;
    };
    Global global() const
    {
        // Goes to the singleton directly because settings() is not const.
        auto& s = SettingsController::instance();
        return {s.languageCode(), s.rememberMe(), s.launchOnStartup(), s.automaticUpdates(), s.anonymousUsageData()};
    }

    // The same kind of snapshot for the user's settings; the accent is compared as a 32-bit ARGB
    // value.
    struct User {
        double backgroundMemoryLimit, uiScale;
        bool compactSidebar;
        QRgb accent;
        bool autoPlayPreview;
        bool operator==(const User&) const = default;
    };
    User user() const
    {
        auto& s = SettingsController::instance();
        return {s.backgroundMemoryLimit(), s.uiScale(), s.compactSidebar(), s.accentColor().rgba(),
                s.autoPlayPreview()};
    }
};
} // namespace

// With neither file present both loads succeed quietly: the defaults stay and changed is not
// emitted.
TEST_F(SettingsTest, DefaultsAndMissingFiles)
{
    QSignalSpy changed(&settings(), &SettingsController::changed);
    runTask(settings().loadGlobalSettings());
    signIn();
    runTask(settings().loadUserSettings());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(global(), (Global{"en", true, false, true, true}));
    EXPECT_EQ(user(), (User{2.0, 1.0, false, 0xFFB388FF, false}));
    // The default accent in decimal, the form the file stores: 0xFFB388FF is 4289956095.
    EXPECT_EQ(settings().accentColor().rgba(), 4289956095u);
}

// Keys are taken in a fixed order, and a value of the wrong type stops the load there while
// keeping what came before. In "wrong type mid-way", language and rememberMe change,
// launchOnStartup stays true from the baseline, and automaticUpdates stays false although the file
// says true. Text that does not parse, or is not an object, changes nothing.
TEST_F(SettingsTest, GlobalLoadTable)
{
    // A first file puts values other than the defaults in memory; each case then loads over them.
    const QByteArray baseline =
        R"({"language":"es","rememberMe":false,"launchOnStartup":true,"automaticUpdates":false,"anonymousUsageData":false})";
    // The baseline differs from the defaults in every field, so "kept from memory" and "reset to
    // default" cannot be confused.
    const Global before{"es", false, true, false, false};
    const struct {
        const char* name;
        QByteArray file;
        bool notifies;
        Global after;
    } cases[] = {
        {"every key",
         R"({"language":"pt","rememberMe":true,"launchOnStartup":false,"automaticUpdates":true,"anonymousUsageData":true})",
         true,
         {"pt", true, false, true, true}},
        {"absent keys give defaults", "{}", true, {"en", true, false, true, true}},
        {"null counts as absent", R"({"language":null,"rememberMe":null})", true, {"en", true, false, true, true}},
        {"unknown language is English",
         R"({"language":"fr","rememberMe":false})",
         true,
         {"en", false, false, true, true}},
        {"wrong type at the first key", R"({"language":5,"rememberMe":true})", false, before},
        {"wrong type mid-way",
         R"({"language":"pt","rememberMe":true,"launchOnStartup":"yes","automaticUpdates":true})",
         false,
         {"pt", true, true, false, false}},
        {"integer for a flag", R"({"language":"en","rememberMe":1})", false, {"en", false, true, false, false}},
        {"not an object", R"(["en"])", false, before},
        {"truncated", R"({"language":"pt")", false, before},
        {"empty", "", false, before},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case loads the baseline afresh, since the case before may have changed the values
        // or moved the file away.
        writeFile(globalPath(), baseline);
        runTask(settings().loadGlobalSettings());
        ASSERT_EQ(global(), before);

        writeFile(globalPath(), c.file);
        // The spy and the log start after the baseline load, so its own notification is not
        // counted.
        QSignalSpy changed(&settings(), &SettingsController::changed);
        app::kit::LogCapture log;
        runTask(settings().loadGlobalSettings());
        EXPECT_EQ(global(), c.after);
        EXPECT_EQ(changed.count(), c.notifies ? 1 : 0);
        EXPECT_EQ(log.contains("Error loading global settings: "), !c.notifies);
        // A file that failed to load is kept aside, so no save can destroy it; what was read from it before the
        // damage is written to a new file, so the next start keeps it.
        const bool rewritten = !c.notifies && c.after != before;
        // A good file stays where it is. A bad one is moved away, and a new file appears in its
        // place only if something was read from it: "truncated" leaves none, "integer for a flag"
        // leaves one because language became "en". There is no settle() before this check, so the
        // new file must be on disk when the load's task ends.
        EXPECT_EQ(QFileInfo::exists(globalPath()), c.notifies || rewritten);
        if (rewritten) {
            EXPECT_EQ(readFile(globalPath()), app::kit::toCompactJson(settings().globalSettingsJson()));
        }
        if (!c.notifies) {
            expectKeptAside("global_settings.json", c.file);
        }
    }
}

// The same pattern for pref.dat, with number rules added. uiScale is clamped to 0.5 to 1.5, so -2
// gives 0.5 and 1e6 gives 1.5. An integer is accepted for a real setting, but a real is a wrong
// type for the accent. The accent keeps its low 32 bits: 8589934591 is 0x1FFFFFFFF and becomes
// 0xFFFFFFFF, and -16777216 becomes 0xFF000000.
TEST_F(SettingsTest, UserLoadTable)
{
    // prefPath() belongs to the signed-in user, so this has to come first.
    signIn();
    const QString path = UserStorage::instance().prefPath();
    const QByteArray baseline =
        R"({"backgroundMemoryLimit":3.5,"uiScale":1.25,"compactSidebar":true,"accentColor":4278190335,"autoPlayPreview":true})";
    // 4278190335 in the baseline is 0xFF0000FF here.
    const User before{3.5, 1.25, true, 0xFF0000FF, true};
    const User defaults{2.0, 1.0, false, 0xFFB388FF, false};
    const struct {
        const char* name;
        QByteArray file;
        bool notifies;
        User after;
    } cases[] = {
        {"integer uiScale, the rest absent", R"({"uiScale":1})", true, defaults},
        {"missing accent resets it",
         R"({"backgroundMemoryLimit":4,"uiScale":0.75,"compactSidebar":true,"autoPlayPreview":true})",
         true,
         {4.0, 0.75, true, 0xFFB388FF, true}},
        {"negative uiScale", R"({"uiScale":-2})", true, {2.0, 0.5, false, 0xFFB388FF, false}},
        {"huge uiScale", R"({"uiScale":1e6})", true, {2.0, 1.5, false, 0xFFB388FF, false}},
        {"accent wider than 32 bits", R"({"accentColor":8589934591})", true, {2.0, 1.0, false, 0xFFFFFFFF, false}},
        {"negative accent", R"({"accentColor":-16777216})", true, {2.0, 1.0, false, 0xFF000000, false}},
        {"wrong type at the first key", R"({"backgroundMemoryLimit":"x","uiScale":1})", false, before},
        {"wrong type mid-way",
         R"({"backgroundMemoryLimit":1,"uiScale":1.1,"compactSidebar":"no","accentColor":1})",
         false,
         {1.0, 1.1, true, 0xFF0000FF, true}},
        {"real accent", R"({"accentColor":4278190335.0})", false, {2.0, 1.0, false, 0xFF0000FF, true}},
        {"truncated", R"({"uiScale":1.)", false, before},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path, baseline);
        runTask(settings().loadUserSettings());
        ASSERT_EQ(user(), before);

        writeFile(path, c.file);
        QSignalSpy changed(&settings(), &SettingsController::changed);
        app::kit::LogCapture log;
        runTask(settings().loadUserSettings());
        EXPECT_EQ(user(), c.after);
        EXPECT_EQ(changed.count(), c.notifies ? 1 : 0);
        EXPECT_EQ(log.contains("Error loading user settings: "), !c.notifies);
        // In "real accent" the three absent keys before it have already gone to their defaults, so
        // the values differ from the baseline and a new file is written. The accent and
        // autoPlayPreview keep their old values.
        const bool rewritten = !c.notifies && c.after != before;
        EXPECT_EQ(QFileInfo::exists(path), c.notifies || rewritten);
        if (rewritten) {
            EXPECT_EQ(readFile(path), app::kit::toCompactJson(settings().userSettingsJson()));
        }
        if (!c.notifies) {
            expectKeptAside("pref.dat", c.file);
        }
    }
}

// Follows a partly read file across a restart. The first load keeps "pt" and rememberMe false,
// stops at "yes", and writes the result to a new file, which the second run must load without an
// error.
TEST_F(SettingsTest, WhatADamagedFileGaveIsStillThereAtTheNextStart)
{
    writeFile(globalPath(), R"({"language":"pt","rememberMe":false,"launchOnStartup":"yes"})");
    runTask(settings().loadGlobalSettings());
    signIn();
    const QString prefPath = UserStorage::instance().prefPath();
    writeFile(prefPath, R"({"backgroundMemoryLimit":3,"uiScale":1.25,"compactSidebar":"no"})");
    runTask(settings().loadUserSettings());
    // Lets the writes finish before the reset takes the writer away.
    settle();

    // A new run of the program: everything is made anew and reads the same files.
    app::kit::resetSingletonsForTests();
    app::kit::StandardFolders::instance().setApplicationSupport(appSupport());
    app::kit::LogCapture log;
    runTask(settings().loadGlobalSettings());
    EXPECT_EQ(global(), (Global{"pt", false, false, true, true}));
    signIn();
    // The same user must get the same path again, or the load below would look at another file and
    // prove nothing.
    ASSERT_EQ(UserStorage::instance().prefPath(), prefPath);
    runTask(settings().loadUserSettings());
    // compactSidebar was the damaged key, so it and the settings after it have their defaults,
    // while 3.0 and 1.25 came through.
    EXPECT_EQ(user(), (User{3.0, 1.25, false, 0xFFB388FF, false}));
    EXPECT_FALSE(log.contains("Error loading"));
    // The damaged files are still there for the user to look at.
    EXPECT_EQ(filesNamed("global_settings.json.bad-*").size(), 1);
    EXPECT_EQ(filesNamed("pref.dat.bad-*").size(), 1);
}

// A pref.dat directly in the support folder is nobody's file, so its uiScale of 0.5 must not be
// picked up. The sidebar flag set before sign-in lives in memory and survives a load that finds no
// file; a file without that key would have reset it to the default.
TEST_F(SettingsTest, UserFileIsIgnoredUntilSignInAndMissingFileKeepsMemory)
{
    writeFile(appSupport() + "/pref.dat", R"({"uiScale":0.5})");
    runTask(settings().loadUserSettings()); // not ready
    settings().setCompactSidebar(true);
    settle();
    signIn();
    runTask(settings().loadUserSettings()); // no pref.dat for this user yet
    EXPECT_TRUE(settings().compactSidebar());
    EXPECT_EQ(settings().uiScale(), 1.0);
}

TEST_F(SettingsTest, LanguageBeforeSignInWritesOnlyTheGlobalFile)
{
    QSignalSpy changed(&settings(), &SettingsController::changed);
    settings().setLanguage("pt");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(settings().languageCode(), "pt");
    settle();
    // Compares the exact bytes, so key order and compact form are part of the check.
    EXPECT_EQ(
        readFile(globalPath()),
        R"({"language":"pt","rememberMe":true,"launchOnStartup":false,"automaticUpdates":true,"anonymousUsageData":true})");
    EXPECT_TRUE(filesNamed("pref.dat").isEmpty());
    // Counts every file under the support folder, so a leftover temporary file would fail this
    // too.
    EXPECT_EQ(filesNamed("*").size(), 1);
}

// Changing a user setting after sign-in writes pref.dat and the global file, while changing a
// global one need not touch pref.dat. Reals keep their decimal point in the file, as in 2.0, and
// the accent is stored as a plain integer.
TEST_F(SettingsTest, ChangesAfterSignInWriteBothFilesInKeyOrder)
{
    signIn();
    settings().setAccentColor(QColor::fromRgba(0xFF0000FF));
    settle();
    EXPECT_EQ(
        readFile(UserStorage::instance().prefPath()),
        R"({"backgroundMemoryLimit":2.0,"uiScale":1.0,"compactSidebar":false,"accentColor":4278190335,"autoPlayPreview":false})");
    EXPECT_TRUE(QFileInfo::exists(globalPath()));

    // Remember-me touches only the global file.
    QFile::remove(UserStorage::instance().prefPath());
    settings().setRememberMe(false);
    settle();
    EXPECT_FALSE(QFileInfo::exists(UserStorage::instance().prefPath()));
    EXPECT_TRUE(readFile(globalPath()).contains(R"("rememberMe":false)"));

    // Values an earlier run wrote for the carried flags survive a save.
    writeFile(globalPath(), R"({"automaticUpdates":false,"anonymousUsageData":false})");
    runTask(settings().loadGlobalSettings());
    settings().setLanguage("es");
    settle();
    EXPECT_EQ(
        readFile(globalPath()),
        R"({"language":"es","rememberMe":true,"launchOnStartup":false,"automaticUpdates":false,"anonymousUsageData":false})");
}

// The first round moves each setting away from its default and lets the writes finish; the second
// sets the same values again and must leave no trace in signals, writes or host calls.
TEST_F(SettingsTest, EqualValueSettersWriteAndNotifyNothing)
{
    signIn();
    settings().setUiScale(1.25);
    settings().setLaunchOnStartup(true);
    settings().setRememberMe(false);
    settings().setLanguage("es");
    settings().setAccentColor(QColor::fromRgba(0xFF112233));
    settings().setCompactSidebar(true);
    settings().setAutoPlayPreview(true);
    settle();
    // The port is set after the first setLaunchOnStartup(true), so that call is not in its list.
    auto port = std::make_shared<FakeLaunchPort>();
    settings().setLaunchAtStartupPort(port);

    QSignalSpy changed(&settings(), &SettingsController::changed);
    // Taken after settle(), so no write of the first round can still raise the count.
    const int writes = app::kit::SerialFileWriter::instance().completedWrites();
    settings().setUiScale(1.25);
    settings().setLaunchOnStartup(true);
    settings().setRememberMe(false);
    settings().setLanguage("es");
    settings().setLocale(QLocale(QLocale::Spanish));
    settings().setAccentColor(QColor::fromRgba(0xFF112233));
    // QColor's own comparison treats an HSV colour as different from the RGB one, so the setter
    // has to compare the resulting colour value.
    settings().setAccentColor(QColor::fromRgbF(0x11 / 255.0, 0x22 / 255.0, 0x33 / 255.0).toHsv()); // same colour
    settings().setCompactSidebar(true);
    settings().setAutoPlayPreview(true);
    // NaN is not equal even to itself, so an equality check alone would take it for a change; it
    // has to be refused.
    settings().setUiScale(std::numeric_limits<double>::quiet_NaN());
    settle();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(app::kit::SerialFileWriter::instance().completedWrites(), writes);
    EXPECT_TRUE(port->calls.empty());
}

TEST_F(SettingsTest, UiScaleAndLanguageStayInRange)
{
    settings().setUiScale(3.0);
    EXPECT_EQ(settings().uiScale(), 1.5);
    settings().setUiScale(-1.0);
    EXPECT_EQ(settings().uiScale(), 0.5);
    // NaN leaves the value as it was, here 0.5 from the line before, instead of being clamped to
    // an end of the range.
    settings().setUiScale(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(settings().uiScale(), 0.5);
    settings().setLanguage("pt");
    // An unknown code switches to "en" and does not keep the "pt" set just before.
    settings().setLanguage("klingon");
    EXPECT_EQ(settings().languageCode(), "en");
    settings().setLocale(QLocale(QLocale::German));
    EXPECT_EQ(settings().languageCode(), "en");
    settle();
    EXPECT_NO_THROW((void)app::kit::parseJson(readFile(globalPath())));
}

// Loading launchOnStartup as true must not reach the host; the setter does that. When the host
// call throws, the flag returns to false, the file is saved with false, and launchOnStartupFailed
// carries the message.
TEST_F(SettingsTest, LaunchOnStartupGoesToTheHostOnlyFromTheSetter)
{
    auto port = std::make_shared<FakeLaunchPort>();
    settings().setLaunchAtStartupPort(port);
    writeFile(globalPath(), R"({"launchOnStartup":true})");
    runTask(settings().loadGlobalSettings());
    EXPECT_TRUE(port->calls.empty());

    settings().setLaunchOnStartup(false);
    // Set between the two setter calls. One failure is expected below, so the first host call must
    // have run by now.
    port->fail = true;
    app::kit::LogCapture log;
    QSignalSpy failed(&settings(), &SettingsController::launchOnStartupFailed);
    settings().setLaunchOnStartup(true); // a failing host call is logged and the flag goes back
    settle();
    // Two entries: putting the flag back after the failure does not call the host a third time.
    EXPECT_EQ(port->calls, std::vector<bool>({false, true}));
    EXPECT_FALSE(settings().launchOnStartup());
    EXPECT_TRUE(readFile(globalPath()).contains(R"("launchOnStartup":false)"));
    EXPECT_TRUE(log.contains("host said no"));
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("host said no"));
}

// The loop makes 100 changes. The last round has i = 49, which leaves uiScale at about 0.99 and
// compactSidebar false.
TEST_F(SettingsTest, BurstOfChangesLeavesTheLastValue)
{
    signIn();
    for (int i = 0; i < 50; ++i) {
        settings().setUiScale(0.5 + i * 0.01);
        settings().setCompactSidebar(i % 2 == 0);
    }
    settle();
    const auto pref = app::kit::parseJson(readFile(UserStorage::instance().prefPath()));
    // The fallback values given to value() are wrong on purpose, so a missing key fails the check.
    EXPECT_DOUBLE_EQ(pref.value("uiScale", 0.0), 0.5 + 49 * 0.01);
    EXPECT_FALSE(pref.value("compactSidebar", true));
    // Each change concerns two files, yet at most four writes finish: changes made while a write
    // is waiting are merged into it, not queued one by one.
    EXPECT_LE(app::kit::SerialFileWriter::instance().completedWrites(), 4);
    runTask(settings().loadUserSettings());
    EXPECT_DOUBLE_EQ(settings().uiScale(), 0.5 + 49 * 0.01);
}

// A waiting write must not carry one user's values into another's file. The write of 0.6 has
// started and completes; 0.7 is still waiting when reset() ends the session and is dropped; 1.4 is
// set with nobody signed in. Alice's file must hold 0.6.
TEST_F(SettingsTest, AWriteStillWaitingWhenTheUserChangesIsDropped)
{
    signIn();
    // Kept now because the path is no longer available from UserStorage once it is reset.
    const QString alicePref = UserStorage::instance().prefPath();
    settings().setUiScale(0.6); // runs
    settings().setUiScale(0.7); // waits behind it
    UserStorage::instance().reset();
    settings().setUiScale(1.4); // the next user's value, before any write of alice's file ran
    settle();
    const auto pref = app::kit::parseJson(readFile(alicePref));
    EXPECT_DOUBLE_EQ(pref.value("uiScale", 0.0), 0.6);
}

// A folder at the file's path makes the write fail. The failure is logged, and the new value stays
// in memory although it was not saved.
TEST_F(SettingsTest, SaveFailuresAreLogged)
{
    QDir().mkpath(globalPath()); // a folder in the way of the file
    app::kit::LogCapture log;
    settings().setRememberMe(false);
    settle();
    EXPECT_TRUE(log.contains("Error saving global settings: "));
    EXPECT_FALSE(settings().rememberMe());

    signIn();
    // Comes after signIn(), which decides where the user's file lies.
    QDir().mkpath(UserStorage::instance().prefPath());
    settings().setCompactSidebar(true);
    settle();
    EXPECT_TRUE(log.contains("Error saving user settings: "));
}

// A folder or a link to nothing where a settings file belongs: logged, moved aside, and the next change writes
// the file again (it used to stay silently unwritable).
TEST_F(SettingsTest, SomethingOtherThanAFileIsLoggedAndMovedAside)
{
    // The table below stores prefPath(), so the user has to be signed in before it is built.
    signIn();
    const struct {
        const char* name;
        std::function<bool(const QString&)> plant;
        const char* kind;
    } kinds[] = {
        {"a folder", [](const QString& p) { return QDir().mkpath(p + "/inside"); }, "a folder"},
        {"a link to nothing", [](const QString& p) { return QFile::link(p + ".gone", p); }, "a link to no file"},
    };
    const struct {
        const char* name;
        QString path;
        std::function<QCoro::Task<>()> load;
        const char* logged;
        std::function<void()> change;
    } files[] = {
        {"global_settings.json", globalPath(), [this] { return settings().loadGlobalSettings(); },
         "Error loading global settings: ", [this] { settings().setRememberMe(!settings().rememberMe()); }},
        {"pref.dat", UserStorage::instance().prefPath(), [this] { return settings().loadUserSettings(); },
         "Error loading user settings: ", [this] { settings().setCompactSidebar(!settings().compactSidebar()); }},
    };
    for (const auto& file : files) {
        for (const auto& kind : kinds) {
            SCOPED_TRACE(std::string(file.name) + ", " + kind.name);
            // From the second kind on, the file written at the end of the round before is in the
            // way. In the first round there may be nothing to remove, and the result is ignored.
            QFile::remove(file.path);
            ASSERT_TRUE(kind.plant(file.path));
            app::kit::LogCapture log;
            runTask(file.load());
            EXPECT_TRUE(log.contains(QString::fromLatin1(file.logged) + file.path + " is " + kind.kind));
            EXPECT_TRUE(log.contains("Kept unreadable file as " + file.path + ".bad-"));
            const QFileInfo info(file.path);
            // exists() follows links and is false for one whose target is missing, so isSymLink()
            // is needed to see that the link itself has gone.
            EXPECT_FALSE(info.exists() || info.isSymLink());
            // Flips the current value, because setting an equal one would write nothing.
            file.change();
            settle();
            EXPECT_TRUE(QFileInfo(file.path).isFile());
        }
    }
}
