// GNOME, MATE and Cinnamon: the still pictures land in their background settings, read back with the
// settings tool from the private session's dconf.
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "desktops_fixture.h"

namespace host::testing {
namespace {

using engine::Value;
using engine::ValueMap;

struct SettingsDesktop {
    const char* name;
    const char* session; // its XDG_CURRENT_DESKTOP name
    const char* schema;
    const char* pictureKey;
    bool uri; // the picture as a file: URI, else as a path
};

const SettingsDesktop kDesktops[] = {
    {"Gnome", "GNOME", "org.gnome.desktop.background", "picture-uri", true},
    {"Mate", "MATE", "org.mate.background", "picture-filename", false},
    {"Cinnamon", "X-Cinnamon", "org.cinnamon.desktop.background", "picture-uri", true},
};

void PrintTo(const SettingsDesktop& desktop, std::ostream* out)
{
    *out << desktop.name;
}

class GSettingsDesktops : public DesktopBackgroundTest, public ::testing::WithParamInterface<SettingsDesktop> {
protected:
    void SetUp() override
    {
        DesktopBackgroundTest::SetUp();
        if (IsSkipped())
            return;
        if (!RunTool("gsettings", {"list-keys", GetParam().schema}))
            GTEST_SKIP() << GetParam().schema << " is not installed";
    }

    std::optional<QString> read(const char* key) const
    {
        auto value = RunTool("gsettings", {"get", GetParam().schema, key});
        if (value && value->size() >= 2 && value->startsWith('\'') && value->endsWith('\''))
            return value->mid(1, value->size() - 2);
        return value;
    }
    [[nodiscard]] QString expectedPicture(const QString& file) const
    {
        return GetParam().uri ? QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) : file;
    }
};

// Each mode the module sends is the matching placement, with the picture itself; one monitor's own picture
// makes one composed picture of the whole desktop, spanned, that shows each monitor's picture in its place.
TEST_P(GSettingsDesktops, PicturesAndModesLandInTheDesktopsSettings)
{
    const QImage first = Quadrants({800, 400}, Qt::red, Qt::green, Qt::blue, Qt::yellow);
    const QImage second = Quadrants({600, 600}, Qt::cyan, Qt::magenta, Qt::white, Qt::darkGreen);
    const QString firstFile = folder.path() + "/first.png", secondFile = folder.path() + "/second.png";
    ASSERT_TRUE(first.save(firstFile) && second.save(secondFile));

    auto& live = start(GetParam().session);
    const std::pair<const char*, const char*> modes[] = {
        {"Fill", "zoom"}, {"Stretch", "spanned"}, {"Tile", "wallpaper"}};
    for (const auto& [mode, option] : modes) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(live.module.call("setWallpaperMode", ValueMap{{"mode", mode}}), Ok());
        ASSERT_EQ(live.module.call("setWallpaper", ValueMap{{"path", firstFile.toStdString()}, {"mode", mode}}), Ok());
        EXPECT_EQ(read(GetParam().pictureKey), expectedPicture(firstFile));
        EXPECT_EQ(read("picture-options"), QString(option));
    }
    // They went through dconf, into the private session's folder.
    EXPECT_TRUE(QFileInfo::exists(qEnvironmentVariable("XDG_CONFIG_HOME") + "/dconf/user"));

    ASSERT_EQ(
        live.module.call("setWallpaperForMonitor", ValueMap{{"path", secondFile.toStdString()}, {"monitorIndex", 1}}),
        Ok());
    EXPECT_EQ(read("picture-options"), QString("spanned"));
    const auto picture = read(GetParam().pictureKey);
    ASSERT_TRUE(picture.has_value());
    const QString composedFile = GetParam().uri ? QUrl(*picture).toLocalFile() : *picture;
    EXPECT_TRUE(composedFile.startsWith(folder.path() + "/state/")) << composedFile.toStdString();
    const QImage composed(composedFile);
    const auto monitors = Monitors(3);
    const QRect box = Box(monitors);
    ASSERT_EQ(composed.size(), box.size());
    // Monitor 1 shows the second picture, the others keep the first; each filled, as one monitor's pictures are.
    ExpectPicture(composed, second, {monitors[1]}, Fit::Fill, box);
    ExpectPicture(composed, first, {monitors[0], monitors[2]}, Fit::Fill, box);

    // The picture of another monitor after that is a new file, so that the desktop loads it.
    ASSERT_EQ(
        live.module.call("setWallpaperForMonitor", ValueMap{{"path", firstFile.toStdString()}, {"monitorIndex", 2}}),
        Ok());
    EXPECT_NE(read(GetParam().pictureKey), picture);
}

// Settings that cannot be written (here: no schemas at all) fail the call instead of answering true, though
// the root window took the picture.
TEST_P(GSettingsDesktops, SettingsThatCannotBeWrittenFailTheCall)
{
    const QString file = folder.path() + "/picture.png";
    ASSERT_TRUE(Quadrants({64, 64}, Qt::red, Qt::green, Qt::blue, Qt::yellow).save(file));
    auto& live = start(GetParam().session);
    const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_DIRS", folder.path().toLocal8Bit());
    const auto reply = live.module.call("setWallpaper", ValueMap{{"path", file.toStdString()}, {"mode", "Fill"}});
    const auto perMonitor =
        live.module.call("setWallpaperForMonitor", ValueMap{{"path", file.toStdString()}, {"monitorIndex", 0}});
    dataDirs.isNull() ? qunsetenv("XDG_DATA_DIRS") : qputenv("XDG_DATA_DIRS", dataDirs);
    EXPECT_FALSE(reply.isSuccess());
    EXPECT_FALSE(perMonitor.isSuccess());
}

INSTANTIATE_TEST_SUITE_P(Desktops, GSettingsDesktops, ::testing::ValuesIn(kDesktops),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace host::testing
