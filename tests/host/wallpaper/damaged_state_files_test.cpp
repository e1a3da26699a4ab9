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

struct Damage {
    const char* name;
    std::function<QByteArray(const QByteArray&)> apply;
};

const Damage kDamages[] = {
    {"its last brace cut", [](const QByteArray& whole) { return whole.left(whole.lastIndexOf('}')); }},
    {"emptied", [](const QByteArray&) { return QByteArray(); }},
    {"not an object", [](const QByteArray&) { return QByteArray("[\"Dusklane\"]\n"); }},
};

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(QFileInfo(path).fileName() +
                                                                       R"(\.bad-\d{8}-\d{6})"))
                    .match(kept.front())
                    .hasMatch())
        << kept.front().toStdString();
    const QString aside = QFileInfo(path).dir().filePath(kept.front());
    EXPECT_EQ(ReadAll(aside), damaged);
    EXPECT_EQ(log.lines(), std::vector<std::string>{std::string(prefix) + " Kept unreadable file as " +
                                                    aside.toStdString() + "\n"});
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
            platform::x11::UserFileRegistry registry(path);
            auto run = registry.openCurrentUser(u"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                                                Registry::Access::SetValue);
            ASSERT_TRUE(run->setString(u"Dusklane", u"/usr/bin/dusklane"));
        }
        const QByteArray damaged = damage.apply(ReadAll(path));
        ASSERT_TRUE(WriteAll(path, damaged));

        platform::sim::SimDebugOutput log;
        platform::x11::UserFileRegistry registry(path, &log);
        auto run = registry.openCurrentUser(u"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                                            Registry::Access::ReadWrite);
        EXPECT_FALSE(run->getString(u"Dusklane", 260).has_value());
        ExpectKeptAside(path, damaged, log, "[Registry]");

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

} // namespace
} // namespace host
