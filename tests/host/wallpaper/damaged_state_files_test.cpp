// The host's own per-user files on Linux (registry.json, desktop-wallpaper.json): one that does not parse is
// kept aside, logged, and not replaced by the next write.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

#include "host/platform/sim/sim_debug_output.h"
#include "host/platform/sim/sim_desktop.h"
#include "host/platform/x11/user_file_registry.h"
#include "host/platform/x11/x11_wallpapers.h"

namespace host {
namespace {

using platform::Registry;

// Damage made from the contents: apply gets the bytes of a sound file and returns what to write
// back, so a cut can depend on what the file holds.
struct Damage {
    const char* name;
    std::function<QByteArray(const QByteArray&)> apply;
};

// None of the results is a JSON object. The first keeps what stands before the last closing brace,
// so {"a": 1} becomes {"a": 1 and stays open; the last is valid JSON but an array, which a check
// of the syntax alone would let through.
const Damage kDamages[] = {
    {"its last brace cut", [](const QByteArray& whole) { return whole.left(whole.lastIndexOf('}')); }},
    {"emptied", [](const QByteArray&) { return QByteArray(); }},
    {"not an object", [](const QByteArray&) { return QByteArray("[\"Dusklane\"]\n"); }},
};

// A file that cannot be opened gives the same empty array as an empty file, so a caller that must
// tell them apart checks for the file itself.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole file. A short write counts as a failure, so a test does not go on with a file
// damaged in another way than it meant.
bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The files kept aside next to `path`.
QStringList KeptAside(const QString& path)
{
    const QFileInfo info(path);
    return info.dir().entryList({info.fileName() + ".bad-*"}, QDir::Files);
}

// Checks what a damaged file leaves: logged once, kept aside unchanged, and a next write beside it.
void ExpectKeptAside(const QString& path, const QByteArray& damaged, const platform::sim::SimDebugOutput& log,
                     const char* prefix)
{
    const QStringList kept = KeptAside(path);
    // A failed ASSERT returns from this helper alone and the calling test goes on. It is needed
    // here because kept.front() has no meaning on an empty list.
    ASSERT_EQ(kept.size(), 1);
    // The anchored pattern must cover the whole name: the file's own name, .bad-, eight digits, a
    // dash and six digits, as in registry.json.bad-12345678-123456.
    EXPECT_TRUE(
        QRegularExpression(QRegularExpression::anchoredPattern(QFileInfo(path).fileName() + R"(\.bad-\d{8}-\d{6})"))
            .match(kept.front())
            .hasMatch())
        << kept.front().toStdString();
    const QString aside = QFileInfo(path).dir().filePath(kept.front());
    EXPECT_EQ(ReadAll(aside), damaged);
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{std::string(prefix) + " Kept unreadable file as " + aside.toStdString() + "\n"});
    EXPECT_FALSE(QFile::exists(path));
}

TEST(DamagedStateFiles, ARegistryFileThatDoesNotParseIsKeptAsideNotReplaced)
{
    for (const auto& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath("registry.json");
        {
            // The block ends the first registry and its open key before the file is damaged, so
            // what is read later comes from the file and not from an object still in memory.
            platform::x11::UserFileRegistry registry(path);
            auto run = registry.openCurrentUser(u"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                                                Registry::Access::SetValue);
            ASSERT_TRUE(run->setString(u"Dusklane", u"/usr/bin/dusklane"));
        }
        const QByteArray damaged = damage.apply(ReadAll(path));
        ASSERT_TRUE(WriteAll(path, damaged));

        platform::sim::SimDebugOutput log;
        platform::x11::UserFileRegistry registry(path, &log);
        auto run =
            registry.openCurrentUser(u"Software\\Microsoft\\Windows\\CurrentVersion\\Run", Registry::Access::ReadWrite);
        EXPECT_FALSE(run->getString(u"Dusklane", 260).has_value());
        ExpectKeptAside(path, damaged, log, "[Registry]");

        // Writing after the damage starts a new, sound file at the old path. The count of one kept
        // file shows that this write neither removed the copy nor set a second one aside.
        ASSERT_TRUE(run->setString(u"Other", u"value"));
        EXPECT_TRUE(QJsonDocument::fromJson(ReadAll(path)).isObject());
        EXPECT_EQ(KeptAside(path).size(), 1);
    }
}

TEST(DamagedStateFiles, ADesktopPictureFileThatDoesNotParseIsKeptAsideNotReplaced)
{
    const QByteArray whole = R"({"desktop": "/pictures/a.png", "perMonitor": true,
                                 "monitors": {"DUMMY0": "/pictures/b.png"}, "position": 1})";
    for (const auto& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        platform::sim::SimDesktop sim;
        sim.displays().addMonitor({0, 0, 1920, 1080}, true);
        platform::x11::X11Wallpapers::Config config;
        config.hasX = false;
        config.stateFile = folder.filePath("desktop-wallpaper.json");
        ASSERT_TRUE(WriteAll(config.stateFile, whole));
        // A control: the undamaged text does yield the picture, so the empty answers further down
        // come from the damage and not from a mistake in the text.
        EXPECT_EQ(platform::x11::X11Wallpapers(sim.displays(), sim.registry(), config).pictures().desktop,
                  u"/pictures/a.png");

        const QByteArray damaged = damage.apply(whole);
        ASSERT_TRUE(WriteAll(config.stateFile, damaged));
        platform::sim::SimDebugOutput log;
        config.log = &log;
        platform::x11::X11Wallpapers wallpapers(sim.displays(), sim.registry(), config);
        EXPECT_EQ(wallpapers.pictures().desktop, u"");
        EXPECT_TRUE(wallpapers.pictures().monitors.empty());
        ExpectKeptAside(config.stateFile, damaged, log, "[WallpaperAPI]");

        wallpapers.setPosition(platform::WallpaperPosition::Center);
        EXPECT_TRUE(QJsonDocument::fromJson(ReadAll(config.stateFile)).isObject());
        EXPECT_EQ(KeptAside(config.stateFile).size(), 1);
    }
}

// Anything of ours that is not what we wrote: a kind of damage, how to make it, and whether the file's own
// types are at fault (the other kinds fit either file).
struct Planted {
    const char* name;
    // Takes the path and not bytes, unlike Damage, because a folder or a link has no contents to
    // write. False means the damage could not be set up, which the tests assert on before they go
    // further.
    std::function<bool(const QString& path)> plant;
};

std::vector<Planted> PlantedDamages(const QByteArray& wrongTypes)
{
    // The junk has its length given because its first byte is zero, where a plain C string would
    // end. The 5000 brackets are balanced, but deeper than Qt's JSON parser goes. The names ending
    // in .missing and .folder do not match .bad-*, so they are not counted as kept files.
    return {
        {"junk bytes", [](const QString& p) { return WriteAll(p, QByteArray("\x00\xff\xfe junk \x01", 10)); }},
        {"nested too deep",
         [](const QString& p) { return WriteAll(p, QByteArray(5000, '[') + QByteArray(5000, ']')); }},
        {"values of the wrong type", [wrongTypes](const QString& p) { return WriteAll(p, wrongTypes); }},
        {"a folder in its place", [](const QString& p) { return QDir().mkpath(p + "/inside"); }},
        {"a link to nothing", [](const QString& p) { return QFile::link(p + ".missing", p); }},
        {"a link to a folder",
         [](const QString& p) { return QDir().mkpath(p + ".folder") && QFile::link(p + ".folder", p); }},
    };
}

// Logged, moved aside (whatever it is) and no longer at its place.
void ExpectMovedAside(const QString& path, const platform::sim::SimDebugOutput& log, const char* prefix)
{
    const QFileInfo info(path);
    // exists() follows a link, so it is false for a link to nothing even while the link is there;
    // isSymLink() catches that case.
    EXPECT_FALSE(info.exists() || info.isSymLink());
    // AllEntries brings in folders, and System brings in links whose target is missing, which QDir
    // otherwise leaves out.
    const QStringList aside = info.dir().entryList({info.fileName() + ".bad-*"}, QDir::AllEntries | QDir::System);
    ASSERT_EQ(aside.size(), 1);
    bool told = false;
    for (const auto& line : log.lines())
        told = told ||
            line ==
                std::string(prefix) + " Kept unreadable file as " + info.dir().filePath(aside.front()).toStdString() +
                    "\n";
    EXPECT_TRUE(told);
}

TEST(DamagedStateFiles, EveryOtherDamageOfTheDesktopPictureFileIsKeptAsideAndToldAsForgotten)
{
    // Valid JSON and an object, so parsing alone finds no fault: desktop is a number, and monitors
    // is an array instead of an object.
    const QByteArray wrongTypes = R"({"desktop": 7, "perMonitor": true, "monitors": ["/pictures/b.png"]})";
    for (const auto& damage : PlantedDamages(wrongTypes)) {
        SCOPED_TRACE(damage.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        platform::sim::SimDesktop sim;
        sim.displays().addMonitor({0, 0, 1920, 1080}, true);
        platform::sim::SimDebugOutput log;
        platform::x11::X11Wallpapers::Config config;
        config.hasX = false;
        config.stateFile = folder.filePath("desktop-wallpaper.json");
        config.log = &log;
        ASSERT_TRUE(damage.plant(config.stateFile));
        platform::x11::X11Wallpapers wallpapers(sim.displays(), sim.registry(), config);
        EXPECT_TRUE(wallpapers.pictures().monitors.empty());
        ExpectMovedAside(config.stateFile, log, "[WallpaperAPI]");
        // The loss is remembered until the state is next written: after setPosition the file is
        // sound again and the flag is down.
        EXPECT_TRUE(wallpapers.lostSavedPictures());

        wallpapers.setPosition(platform::WallpaperPosition::Center);
        EXPECT_TRUE(QJsonDocument::fromJson(ReadAll(config.stateFile)).isObject());
        EXPECT_FALSE(wallpapers.lostSavedPictures());
    }
    // Neither a first run nor a sound file is a loss.
    QTemporaryDir folder;
    platform::sim::SimDesktop sim;
    sim.displays().addMonitor({0, 0, 1920, 1080}, true);
    platform::x11::X11Wallpapers::Config config;
    config.hasX = false;
    config.stateFile = folder.filePath("desktop-wallpaper.json");
    EXPECT_FALSE(platform::x11::X11Wallpapers(sim.displays(), sim.registry(), config).lostSavedPictures());
    ASSERT_TRUE(
        WriteAll(config.stateFile, R"({"desktop": "/a.png", "perMonitor": false, "monitors": {}, "position": 4})"));
    EXPECT_FALSE(platform::x11::X11Wallpapers(sim.displays(), sim.registry(), config).lostSavedPictures());
}

TEST(DamagedStateFiles, EveryOtherDamageOfTheRegistryFileIsKeptAside)
{
    // The raw string keeps both backslashes, which JSON reads as one. A boolean stands where a
    // string belongs, and an array where a key's values belong.
    const QByteArray wrongTypes = R"({"Software\\Run": {"Dusklane": true}, "Other": []})";
    for (const auto& damage : PlantedDamages(wrongTypes)) {
        SCOPED_TRACE(damage.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath("registry.json");
        ASSERT_TRUE(damage.plant(path));
        platform::sim::SimDebugOutput log;
        platform::x11::UserFileRegistry registry(path, &log);
        // Checked before a key is opened: constructing the registry is enough to read the file and
        // move it aside.
        ExpectMovedAside(path, log, "[Registry]");
        auto run =
            registry.openCurrentUser(u"Software\\Microsoft\\Windows\\CurrentVersion\\Run", Registry::Access::ReadWrite);
        ASSERT_TRUE(run->setString(u"Dusklane", u"/usr/bin/dusklane"));
        EXPECT_TRUE(QJsonDocument::fromJson(ReadAll(path)).isObject());
    }
}

} // namespace
} // namespace host
