/*
 * Checks how the workspace records turn host values and JSON into typed data and back, without a
 * host or a service. Reading falls back to a default for an absent field, while a value of the
 * wrong kind or range throws kit::Failure. Writing is pinned down to key order and number format,
 * and round trips must return an equal record. The saved state nests the two config records, so
 * their rules also decide which state files load.
 */
#include "workspace_test_support.h"

#include "kit/core/json.h"
#include "workspace/merged_display_config.h"
#include "workspace/monitor_config.h"
#include "workspace/monitor_model.h"
#include "workspace/saved_wallpaper_state.h"

#include <limits>

namespace app::testing {
namespace {

using workspace::MergedDisplayConfig;
using workspace::MonitorConfig;
using workspace::MonitorModel;
using workspace::SavedWallpaperState;

TEST(MonitorModelTest, EntryDefaultsAndKinds)
{
    // A null width counts as absent and becomes 1920, just like the height that is not there at
    // all; a null name is accepted too.
    const MonitorModel defaults = MonitorModel::fromEntry(ValueMap{{"name", Value()}, {"width", Value()}});
    EXPECT_EQ(defaults, (MonitorModel{false, 1920, 1080, 0, 0}));

    // Whole numbers are accepted in either integer width, and left may be negative for a monitor
    // placed to the left of the origin.
    const MonitorModel read = MonitorModel::fromEntry(
        ValueMap{{"isPrimary", true}, {"width", 2560}, {"height", std::int64_t{1440}}, {"left", -2560}, {"top", 10}});
    EXPECT_EQ(read, (MonitorModel{true, 2560, 1440, -2560, 10}));

    // Kinds are not converted here: 1920.0 is refused although it is whole, and 1 does not pass
    // for true. 1 << 40 is a valid 64-bit integer but does not fit a 32-bit coordinate.
    const std::vector<std::pair<const char*, Value>> bad = {
        {"real width", ValueMap{{"width", 1920.0}}},
        {"text height", ValueMap{{"height", "1080"}}},
        {"int primary", ValueMap{{"isPrimary", 1}}},
        {"name no text", ValueMap{{"name", 3}}},
        {"left past 32 bits", ValueMap{{"left", std::int64_t{1} << 40}}},
        {"no map", Value("DISPLAY1")},
    };
    for (const auto& [name, entry] : bad) {
        SCOPED_TRACE(name);
        EXPECT_THROW((void)MonitorModel::fromEntry(entry), kit::Failure);
    }
    // One bad entry fails the whole reply.
    EXPECT_THROW((void)MonitorModel::fromEntries(ValueList{monitorEntry(0, 0, 10, 10), ValueMap{{"top", 0.5}}}),
                 kit::Failure);
}

TEST(MonitorConfigTest, ReadsDefaultsAndConvertsNumbers)
{
    // Ties the reader's fallbacks to the member initializers: if one changes without the other,
    // this comparison fails.
    const MonitorConfig empty = MonitorConfig::fromJson(kit::parseJson("{}"));
    EXPECT_EQ(empty, MonitorConfig{});
    EXPECT_TRUE(empty.isMuted);
    EXPECT_EQ(empty.mode, "Fill");
    EXPECT_EQ(empty.type, "none");

    // Reals are cut toward zero for integer fields, so 2.9 gives 2 and -3.7 gives -3, where
    // rounding down would give -4. A null mode takes the default, but volume 0 is a real value and
    // must not turn into 1.0.
    const MonitorConfig read = MonitorConfig::fromJson(kit::parseJson(
        R"({"monitorIndex":2.9,"type":"video","path":"/v.mp4","mode":null,"zoom":2,"offsetX":-3.7,"offsetY":4,)"
        R"("playbackSpeed":1.5,"isMuted":false,"volume":0})"));
    EXPECT_EQ(read.monitorIndex, 2);
    EXPECT_EQ(read.type, "video");
    EXPECT_EQ(read.mode, "Fill");
    EXPECT_DOUBLE_EQ(read.zoom, 2.0);
    EXPECT_EQ(read.offsetX, -3);
    EXPECT_EQ(read.offsetY, 4);
    EXPECT_FALSE(read.isMuted);
    EXPECT_DOUBLE_EQ(read.volume, 0.0);
}

TEST(MonitorConfigTest, RefusesWrongKindsAndRanges)
{
    // Truncation has limits: 1e300 and 3e9 lie outside a 32-bit int, and an index may not be
    // negative although an offset may.
    const std::vector<const char*> bad = {
        R"({"type":5})",     R"({"path":true})",        R"({"isMuted":1})",
        R"({"zoom":"2"})",   R"({"offsetX":1e300})",    R"({"monitorIndex":-1})",
        R"({"volume":[1]})", R"({"monitorIndex":3e9})", R"([1,2])",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW((void)MonitorConfig::fromJson(kit::parseJson(text)), kit::Failure);
    }
}

TEST(MonitorConfigTest, MapsInFieldOrderForTheFileAndTheHost)
{
    MonitorConfig config;
    config.monitorIndex = 1;
    config.type = "image";
    config.path = "/p/a.jpg";
    config.thumbnailUrl = "http://t";
    config.zoom = 2.0;
    config.offsetX = -5;
    // The text is compared whole, so key order matters, and whole reals keep their ".0".
    EXPECT_EQ(kit::toCompactJson(config.toJson()),
              R"({"monitorIndex":1,"type":"image","path":"/p/a.jpg","mode":"Fill","thumbnailUrl":"http://t",)"
              R"("zoom":2.0,"offsetX":-5,"offsetY":0,"playbackSpeed":1.0,"isMuted":true,"volume":1.0})");
    // The channel form has the same fields in the same order, with zoom, speed and volume still
    // reals, not integers.
    EXPECT_EQ(engine::debugString(config.toChannelValue()),
              R"({"monitorIndex": 1, "type": "image", "path": "/p/a.jpg", "mode": "Fill", "thumbnailUrl": "http://t", )"
              R"("zoom": 2.0, "offsetX": -5, "offsetY": 0, "playbackSpeed": 1.0, "isMuted": true, "volume": 1.0})");
    EXPECT_EQ(MonitorConfig::fromJson(config.toJson()), config);
}

TEST(MonitorConfigTest, CopyWithKeepsIdentity)
{
    MonitorConfig config;
    config.monitorIndex = 3;
    config.type = "video";
    config.path = "/v.mp4";
    config.thumbnailUrl = "http://t";
    // Designated initializers must follow the declaration order of the struct, so reordering its
    // members stops this call from compiling.
    const MonitorConfig copy = config.copyWith({.zoom = 2.5,
                                                .playbackSpeed = 0.5,
                                                .mode = "Fit",
                                                .isMuted = false,
                                                .volume = 0.3,
                                                .offsetX = 7,
                                                .offsetY = -7});
    EXPECT_EQ(copy.monitorIndex, 3);
    EXPECT_EQ(copy.type, "video");
    EXPECT_EQ(copy.path, "/v.mp4");
    EXPECT_EQ(copy.thumbnailUrl, "http://t");
    EXPECT_EQ(copy.mode, "Fit");
    EXPECT_DOUBLE_EQ(copy.zoom, 2.5);
    EXPECT_DOUBLE_EQ(copy.playbackSpeed, 0.5);
    EXPECT_FALSE(copy.isMuted);
    EXPECT_DOUBLE_EQ(copy.volume, 0.3);
    EXPECT_EQ(copy.offsetX, 7);
    EXPECT_EQ(copy.offsetY, -7);
    // With no field given, nothing is overridden and the copy equals its source.
    EXPECT_EQ(config.copyWith({}), config);
}

TEST(MergedDisplayConfigTest, ReadsSetsAndMeasures)
{
    EXPECT_TRUE(MergedDisplayConfig::fromJson(kit::parseJson("{}")).monitorIndices.empty());
    EXPECT_TRUE(MergedDisplayConfig::fromJson(kit::parseJson(R"({"monitorIndices":null})")).monitorIndices.empty());
    // The second 2 is dropped and the rest keep their order, so smallestIndex() has to search: the
    // first entry is 2, the smallest 0.
    const auto read = MergedDisplayConfig::fromJson(kit::parseJson(R"({"monitorIndices":[2,0,2,1]})"));
    EXPECT_EQ(read.monitorIndices, (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(kit::toCompactJson(read.toJson()), R"({"monitorIndices":[2,0,1]})");
    EXPECT_EQ(read.smallestIndex(), 0);
    // Stricter than MonitorConfig, which cuts a real index down: here even 1.0 is refused.
    for (const char* bad : {R"({"monitorIndices":[1.0]})", R"({"monitorIndices":[-1]})", R"({"monitorIndices":["0"]})",
                            R"({"monitorIndices":7})", R"({"monitorIndices":[99999999999]})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW((void)MergedDisplayConfig::fromJson(kit::parseJson(bad)), kit::Failure);
    }

    // On the x axis monitor 2 covers -800 to 0, monitor 0 covers 0 to 1920 and monitor 1 covers
    // 1920 to 3200.
    const std::vector<MonitorModel> three = {
        {true, 1920, 1080, 0, 0}, {false, 1280, 1024, 1920, 0}, {false, 800, 600, -800, 200}};
    // Index 5 has no monitor and is skipped, leaving the 1920 of monitor 0.
    EXPECT_EQ(MergedDisplayConfig::fromIndices({0, 5}).mergedWidth(three), 1920);
    EXPECT_EQ(MergedDisplayConfig::fromIndices({0, 1}).mergedWidth(three), 3200);
    // The width is that of the bounding box: 3200 - (-800) = 4000, including the 1920 of monitor 0
    // between the two members. The height runs from 0 to 1024, since monitor 2 ends at 200 + 600 =
    // 800.
    EXPECT_EQ(MergedDisplayConfig::fromIndices({2, 1}).mergedWidth(three), 4000);
    EXPECT_EQ(MergedDisplayConfig::fromIndices({2, 1}).mergedHeight(three), 1024);
    // With no member present there is no box to measure, and the result is 0.
    EXPECT_EQ(MergedDisplayConfig::fromIndices({7}).mergedWidth(three), 0);
    EXPECT_EQ(MergedDisplayConfig{}.mergedHeight(three), 0);
}

TEST(SavedWallpaperStateTest, WritesKeysInOrderAndRoundTrips)
{
    // An unset path is written as null, but an unset merged group leaves its key out, because
    // parse() refuses a null mergedConfig.
    SavedWallpaperState empty;
    empty.mode = "Fill";
    EXPECT_EQ(empty.serialize(),
              R"({"path":null,"isVideo":false,"isMuted":true,"volume":1.0,"mode":"Fill","thumbnailUrl":null,)"
              R"("offsetX":0,"offsetY":0,"videoSpeed":1.0,"zoomLevel":1.0,"perMonitorConfigs":{}})");

    SavedWallpaperState full;
    full.path = QStringLiteral("/home/u/Vídeos/a.mp4");
    full.isVideo = true;
    full.isMuted = false;
    full.volume = 0.25;
    full.mode = "Fit";
    full.thumbnailUrl = QStringLiteral("https://cdn/x.jpg");
    full.offsetX = -12;
    full.offsetY = 30;
    full.videoSpeed = 1.5;
    full.zoomLevel = 2.25;
    MonitorConfig ten;
    ten.monitorIndex = 10;
    ten.type = "image";
    ten.path = "/p/b.png";
    // 10 goes in before 0 to show that the map keeps insertion order through writing and reading
    // instead of sorting its keys.
    full.perMonitorConfigs.put(10, ten);
    full.perMonitorConfigs.put(0, MonitorConfig{});
    full.mergedConfig = MergedDisplayConfig::fromIndices({1, 0});
    const QByteArray text = full.serialize();
    EXPECT_TRUE(text.contains(R"("perMonitorConfigs":{"10":{"monitorIndex":10,)")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(R"("mergedConfig":{"monitorIndices":[1,0]}})")) << text.toStdString();
    const SavedWallpaperState back = SavedWallpaperState::parse(text);
    EXPECT_EQ(back, full);
    ASSERT_EQ(back.perMonitorConfigs.size(), 2);
    EXPECT_EQ(back.perMonitorConfigs.begin()->first, 10); // file order
}

TEST(SavedWallpaperStateTest, MissingKeysTakeTheReadingDefaults)
{
    // A null or absent mode reads as "Stretch" here, whereas a MonitorConfig falls back to "Fill".
    const SavedWallpaperState read = SavedWallpaperState::parse(R"({"path":"/a.jpg","mode":null})");
    EXPECT_EQ(read.path, QStringLiteral("/a.jpg"));
    EXPECT_EQ(read.mode, "Stretch");
    EXPECT_TRUE(read.isMuted);
    EXPECT_DOUBLE_EQ(read.zoomLevel, 1.0);
    EXPECT_TRUE(read.perMonitorConfigs.empty());
    EXPECT_FALSE(read.mergedConfig);
    EXPECT_DOUBLE_EQ(SavedWallpaperState::parse(R"({"volume":0,"zoomLevel":2})").zoomLevel, 2.0);
}

TEST(SavedWallpaperStateTest, RefusesBadFiles)
{
    // Offsets of the state must be integers, unlike those of a MonitorConfig, and 4294967296 is
    // 2^32, too large for an int. 1e400 exceeds the range of a double. Keys of perMonitorConfigs
    // must be plain non-negative numbers, so even a leading space is refused. Null is tolerated
    // for mode but not for perMonitorConfigs or mergedConfig.
    const std::vector<std::pair<const char*, QByteArray>> bad = {
        {"not JSON", "path=/a.jpg"},
        {"truncated", R"({"path":"/a.jpg","isVideo":fa)"},
        {"a list", "[]"},
        {"a text", R"("state")"},
        {"real offset", R"({"offsetX":1.5})"},
        {"huge offset", R"({"offsetY":4294967296})"},
        {"text volume", R"({"volume":"loud"})"},
        {"number mode", R"({"mode":5})"},
        {"int flag", R"({"isVideo":1})"},
        {"overflowing number", R"({"zoomLevel":1e400})"},
        {"NaN", R"({"zoomLevel":NaN})"},
        {"Infinity", R"({"videoSpeed":Infinity})"},
        {"null configs", R"({"perMonitorConfigs":null})"},
        {"configs list", R"({"perMonitorConfigs":[]})"},
        {"negative key", R"({"perMonitorConfigs":{"-1":{}}})"},
        {"word key", R"({"perMonitorConfigs":{"first":{}}})"},
        {"huge key", R"({"perMonitorConfigs":{"99999999999":{}}})"},
        {"spaced key", R"({"perMonitorConfigs":{" 1":{}}})"},
        {"config not object", R"({"perMonitorConfigs":{"0":"image"}})"},
        {"config wrong kind", R"({"perMonitorConfigs":{"0":{"isMuted":"yes"}}})"},
        {"null merge", R"({"mergedConfig":null})"},
        {"merge of reals", R"({"mergedConfig":{"monitorIndices":[0.0,1.0]}})"},
        {"invalid UTF-8", QByteArray("{\"path\":\"\xff\"}")},
    };
    for (const auto& [name, text] : bad) {
        SCOPED_TRACE(name);
        EXPECT_THROW((void)SavedWallpaperState::parse(text), kit::Failure);
    }
}

TEST(SavedWallpaperStateTest, NumbersJsonCannotHoldAreNotWritten)
{
    // JSON has no notation for NaN, and parse() refuses the bare word, so serialize() throws
    // rather than produce text that could not be loaded again.
    SavedWallpaperState state;
    state.zoomLevel = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW((void)state.serialize(), kit::Failure);
}

} // namespace
} // namespace app::testing
