/*
 * Feeds literal JSON and file paths to the model classes and checks which inputs are accepted,
 * which fall back to defaults and which throw JsonTypeError. Most parsing tests are tables: a row
 * holds the input and what to expect from it, and SCOPED_TRACE names the row that failed. The
 * personal wallpaper tests also need a fixture, because the models take their added time from the
 * shared clock, which is replaced there by one that moves when told to. The enum names are checked
 * as exact text at the end.
 */
#include "kit/core/hex_hash.h"
#include "kit/core/fake_clock.h"
#include "kit/core/json.h"
#include "kit/core/json_read.h"
#include "kit/core/singleton.h"
#include "services/catalogue/collection_model.h"
#include "services/catalogue/model_enums.h"
#include "services/library/personal_wallpaper_model.h"
#include "services/accounts/user_model.h"
#include "services/catalogue/wallpaper_model.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>

using namespace app::services;

namespace {
app::kit::Json object(const char* json)
{
    return app::kit::parseJson(QByteArray(json));
}

// Tags compare equal by id alone, so comparing two tag vectors directly would let a wrong name
// through. Flattening them into pairs checks the name as well.
std::vector<std::pair<QString, QString>> tagPairs(const std::vector<TagModel>& tags)
{
    std::vector<std::pair<QString, QString>> pairs;
    for (const auto& tag : tags) {
        pairs.emplace_back(tag.id, tag.name);
    }
    return pairs;
}

using Pairs = std::vector<std::pair<QString, QString>>;
} // namespace

TEST(WallpaperModelParsing, FallbacksAndStrictTypes)
{
    // Rows with a check function must parse and satisfy it. Rows whose function is left empty must
    // be refused.
    const struct Case {
        const char* json;
        std::function<void(const WallpaperModel&)> check; // empty: the parse must fail
    } cases[] = {
        {R"({"titulo":"Mar","thumbnail_url":"u","id":"7","tipo":"VIDEO"})",
         [](const WallpaperModel& m) {
             // The keys titulo, thumbnail_url and tipo stand in for title, thumbnailUrl and type,
             // and the type text matches whatever its case.
             EXPECT_EQ(m.title, "Mar");
             EXPECT_EQ(m.thumbnailUrl, "u");
             EXPECT_EQ(m.type, WallpaperTypeEnum::video);
             EXPECT_TRUE(m.isValid());
         }},
        {R"({})",
         [](const WallpaperModel& m) {
             // Missing keys are not an error: an empty object gives a model full of defaults. The
             // caller learns from isValid() that it cannot be used.
             EXPECT_EQ(m.id, "");
             EXPECT_EQ(m.title, "");
             EXPECT_FALSE(m.category.has_value());
             EXPECT_TRUE(m.tags.empty());
             EXPECT_EQ(m.type, WallpaperTypeEnum::imagem);
             EXPECT_EQ(m.downloadCount, 0);
             EXPECT_FALSE(m.previewUrl.has_value());
             EXPECT_FALSE(m.isValid());
         }},
        {R"({"id":"a","thumbnailUrl":""})", [](const WallpaperModel& m) { EXPECT_FALSE(m.isValid()); }},
        {R"({"id":"a","thumbnailUrl":null,"thumbnail_url":"t","title":null,"titulo":"T"})",
         [](const WallpaperModel& m) {
             // A null value counts as absent, so the lookup moves on to the second key instead of
             // stopping at the first.
             EXPECT_EQ(m.thumbnailUrl, "t");
             EXPECT_EQ(m.title, "T");
         }},
        {R"({"title":12,"type":"audio"})",
         [](const WallpaperModel& m) {
             // A title is lenient where an id is strict: the number 12 becomes the text "12",
             // while a numeric id throws. An unknown type such as "audio" falls back to imagem.
             EXPECT_EQ(m.title, "12");
             EXPECT_EQ(m.type, WallpaperTypeEnum::imagem);
         }},
        {R"({"category":"null"})", [](const WallpaperModel& m) { EXPECT_FALSE(m.category.has_value()); }},
        {R"({"category":""})", [](const WallpaperModel& m) { EXPECT_FALSE(m.category.has_value()); }},
        {R"({"category":12})",
         [](const WallpaperModel& m) {
             // The ASSERT leaves the lambda before the dereferences below can touch an empty
             // optional. A bare value serves as both id and name of the category.
             ASSERT_TRUE(m.category.has_value());
             EXPECT_EQ(m.category->id, "12");
             EXPECT_EQ(m.category->name, "12");
         }},
        {R"({"category":null,"categoria":"Natureza"})",
         [](const WallpaperModel& m) { EXPECT_EQ(m.category->name, "Natureza"); }},
        {R"({"tags":["plain",{"name":"Sea","id":3},{"tag_id":9},{"tags":{"id":4,"name":"Sky"}},{"tag_id":null}]})",
         [](const WallpaperModel& m) {
             // Five entries give three tags. The plain string and the entry with a null tag_id are
             // dropped, tag_id 9 serves as its own name, and the nested "tags" object is
             // unwrapped.
             EXPECT_EQ(tagPairs(m.tags), (Pairs{{"3", "Sea"}, {"9", "9"}, {"4", "Sky"}}));
         }},
        {R"({"wallpaper_tags":[{"tags":null,"tag_id":"x"},{"name":null,"id":"5"}]})",
         [](const WallpaperModel& m) {
             // A null "tags" does not hide the tag_id beside it. An entry with an id but a null
             // name is kept, with an empty name.
             EXPECT_EQ(tagPairs(m.tags), (Pairs{{"x", "x"}, {"5", ""}}));
         }},
        {R"({"download_count":42,"preview_url":"p"})",
         [](const WallpaperModel& m) {
             // The count must be a JSON integer: 42 passes, while 5.0 and "5" are refused in the
             // rows below.
             EXPECT_EQ(m.downloadCount, 42);
             EXPECT_EQ(m.previewUrl, QString("p"));
         }},
        // Strict types.
        {R"({"id":7})", {}},
        {R"({"thumbnailUrl":5})", {}},
        {R"({"thumbnailUrl":null,"thumbnail_url":true})", {}},
        {R"({"tags":"a,b"})", {}},
        {R"({"tags":[{"tags":"not an object"}]})", {}},
        {R"({"download_count":5.0})", {}},
        {R"({"download_count":"5"})", {}},
        {R"({"preview_url":1})", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // An empty std::function tests as false, which sends the rows written with {} to the
        // EXPECT_THROW branch.
        if (c.check) {
            c.check(WallpaperModel::fromJson(object(c.json)));
        } else {
            EXPECT_THROW((void)WallpaperModel::fromJson(object(c.json)), app::kit::JsonTypeError);
        }
    }
}

TEST(TagModelParsing, TextFormsAndIdEquality)
{
    const TagModel tag = TagModel::fromJson(object(R"({"id":5,"name":"Sea"})"));
    EXPECT_EQ(tag.id, "5");
    EXPECT_EQ(tag.toString(), "TagModel(id: 5, name: Sea)");
    EXPECT_EQ(TagModel::fromJson(object("{}")).toString(), "TagModel(id: , name: )");
    // Equality looks at the id and ignores the name, so the same name under another id is a
    // different tag.
    EXPECT_EQ(tag, (TagModel{"5", "Other name"}));
    EXPECT_FALSE(tag == (TagModel{"6", "Sea"}));
}

TEST(CollectionModelParsing, FallbacksAndStrictTypes)
{
    // Here cover_wallpaper is a number, a type that throws in the list below. It does no harm as
    // long as cover_thumbnail_url supplies the cover.
    const CollectionModel full = CollectionModel::fromJson(object(
        R"({"id":"c1","slug":"s","title":"T","description":"d","cover_thumbnail_url":"direct","cover_wallpaper":5,"is_featured":true,"sort_order":3,"tag_slug":"ts"})"));
    EXPECT_EQ(full.coverThumbnailUrl, QString("direct")); // cover_wallpaper is not looked at
    EXPECT_TRUE(full.isFeatured);
    EXPECT_EQ(full.sortOrder, 3);
    EXPECT_EQ(full.tagSlug, QString("ts"));

    // Without a direct cover URL, the thumbnail of the nested cover_wallpaper object is used. The
    // remaining fields take their defaults.
    const CollectionModel fallback = CollectionModel::fromJson(object(R"({"cover_wallpaper":{"thumbnail_url":"c"}})"));
    EXPECT_EQ(fallback.coverThumbnailUrl, QString("c"));
    EXPECT_EQ(fallback.id, "");
    EXPECT_FALSE(fallback.description.has_value());
    EXPECT_FALSE(fallback.isFeatured);
    EXPECT_EQ(fallback.sortOrder, 0);

    // One wrongly typed value is enough to refuse the whole object. Nothing is converted: the text
    // "true" is not a boolean and 1.5 is not a sort order.
    for (const char* json :
         {R"({"id":1})", R"({"slug":false})", R"({"description":[]})", R"({"cover_thumbnail_url":1})",
          R"({"cover_wallpaper":"x"})", R"({"cover_wallpaper":{"thumbnail_url":1}})", R"({"is_featured":"true"})",
          R"({"sort_order":1.5})", R"({"tag_slug":{}})"}) {
        SCOPED_TRACE(json);
        EXPECT_THROW((void)CollectionModel::fromJson(object(json)), app::kit::JsonTypeError);
    }
}

TEST(UserModelParsing, AcceptanceTimeAndCopyWith)
{
    // The null under terms_accepted_at counts as absent, so the date is read from termsAcceptedAt.
    const UserModel user = UserModel::fromJson(
        object(R"({"name":"Ana","email":"a@b.c","terms_accepted_at":null,"termsAcceptedAt":"2025-01-02T03:04:05Z"})"));
    EXPECT_EQ(user.name, "Ana");
    ASSERT_TRUE(user.termsAcceptedAt.has_value());
    EXPECT_EQ(*user.termsAcceptedAt, QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5), QTimeZone::utc()));

    // The offset is applied and the milliseconds are kept: 04:04:05.250 at +01:00 equals
    // 03:04:05.250 UTC. The unreadable date under the second key is not consulted.
    const auto offset = UserModel::fromJson(
        object(R"({"terms_accepted_at":"2025-01-02T04:04:05.250+01:00","termsAcceptedAt":"soon"})"));
    ASSERT_TRUE(offset.termsAcceptedAt.has_value());
    EXPECT_EQ(*offset.termsAcceptedAt, QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5, 250), QTimeZone::utc()));

    // The snake_case key wins when present, even when it holds no date.
    EXPECT_FALSE(UserModel::fromJson(object(R"({"terms_accepted_at":"soon","termsAcceptedAt":"2025-01-02T03:04:05Z"})"))
                     .termsAcceptedAt.has_value());
    // A date of the wrong type is treated like unreadable text: the field stays empty and nothing
    // is thrown, unlike in the strict models above.
    EXPECT_FALSE(UserModel::fromJson(object(R"({"terms_accepted_at":20250102})")).termsAcceptedAt.has_value());
    const UserModel odd = UserModel::fromJson(object(R"({"name":null,"email":42})"));
    EXPECT_EQ(odd.name, "");
    EXPECT_EQ(odd.email, "42");

    // Arguments left out keep the current values, so a copy without arguments equals the original
    // in both fields checked here.
    EXPECT_EQ(user.copyWith().name, "Ana");
    EXPECT_EQ(user.copyWith().termsAcceptedAt, user.termsAcceptedAt);
    EXPECT_EQ(user.copyWith(QString("Bia")).name, "Bia");
    EXPECT_EQ(user.copyWith(QString("Bia")).termsAcceptedAt, user.termsAcceptedAt);
    // Passing an empty date clears the field, which differs from leaving the argument out. The
    // nullopt in first place means that the name is kept.
    EXPECT_FALSE(user.copyWith(std::nullopt, std::optional<QDateTime>()).termsAcceptedAt.has_value());
}

class PersonalWallpaperModelTest : public ::testing::Test {
protected:
    // The reset comes first so that the fake clock goes into fresh shared state. The addedAt
    // checks rely on this clock standing still between creating a model and comparing it.
    void SetUp() override
    {
        app::kit::resetSingletonsForTests();
        app::kit::setClock(m_clock);
    }
    void TearDown() override { app::kit::resetSingletonsForTests(); }

    // The fixture keeps its own handle to the installed clock so that a test can advance it.
    // GoogleTest builds a new fixture for each test, so an advance does not carry over.
    std::shared_ptr<app::kit::FakeClock> m_clock = std::make_shared<app::kit::FakeClock>();
};

TEST_F(PersonalWallpaperModelTest, FromPath)
{
    // Both kinds of slash separate folders, even mixed in one path, and the extension is matched
    // whatever its case. In "Sunset.Beach.MOV" the last full stop counts.
    const struct {
        const char* path;
        const char* fileName;
        bool isVideo;
    } cases[] = {
        {"/home/u/Pictures/Sunset.Beach.MOV", "Sunset.Beach.MOV", true},
        {"C:\\Users\\u\\clip.wmv", "clip.wmv", true},
        {"/home/u/mixed\\name.avi", "name.avi", true},
        {"/home/u/photo.jpg", "photo.jpg", false},
        {"/home/u/mp4", "mp4", true}, // no full stop: the whole name counts as the extension
        {"/home/u/README", "README", false},
        {"bare.mp4", "bare.mp4", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const PersonalWallpaperModel model = PersonalWallpaperModel::fromPath(c.path);
        EXPECT_EQ(model.fileName, c.fileName);
        EXPECT_EQ(model.isVideo, c.isVideo);
        EXPECT_EQ(model.filePath, c.path);
        // The id is derived from the full path, so adding the same path twice gives the same id.
        EXPECT_EQ(model.id, app::kit::md5Hex(c.path));
        EXPECT_EQ(model.addedAt, m_clock->now());
    }
    // A literal digest pins the algorithm itself. The loop above compares md5Hex with its own
    // output and would not notice a change in it.
    EXPECT_EQ(PersonalWallpaperModel::fromPath("abc").id, "900150983cd24fb0d6963f7d28e17f72");
}

TEST_F(PersonalWallpaperModelTest, JsonRoundTripAndFallbacks)
{
    PersonalWallpaperModel model = PersonalWallpaperModel::fromPath("/p/a.mp4");
    // The milliseconds are set on purpose: they must survive being written as text and read back.
    model.addedAt = QDateTime(QDate(2025, 3, 1), QTime(10, 20, 30, 123));
    // Comparing the whole text also fixes the order of the keys and the form of the date, which
    // carries no zone suffix.
    EXPECT_EQ(app::kit::toCompactJson(model.toJson()),
              QByteArray(R"({"id":")") + model.id.toUtf8() +
                  R"(","filePath":"/p/a.mp4","fileName":"a.mp4","isVideo":true,"addedAt":"2025-03-01T10:20:30.123"})");
    const PersonalWallpaperModel back = PersonalWallpaperModel::fromJson(model.toJson());
    EXPECT_EQ(back.id, model.id);
    EXPECT_EQ(back.addedAt, model.addedAt);
    EXPECT_TRUE(back.isVideo);

    // Moving the clock makes the fallback time differ from the clock's starting value, so a model
    // that used an old reading would fail.
    m_clock->advance(std::chrono::minutes(5));
    for (const char* added : {R"(,"addedAt":"")", R"(,"addedAt":"yesterday")", R"(,"addedAt":7)", ""}) {
        SCOPED_TRACE(added);
        // The fragments bring their own leading comma, so the empty one leaves valid JSON in which
        // addedAt is simply missing.
        const auto json = QByteArray(R"({"id":"i","filePath":"/f","fileName":"f")") + added + "}";
        const PersonalWallpaperModel loaded = PersonalWallpaperModel::fromJson(app::kit::parseJson(json));
        EXPECT_EQ(loaded.addedAt, m_clock->now());
        EXPECT_FALSE(loaded.isVideo);
    }

    // The id, filePath and fileName are required strings: leaving one out throws just like giving
    // it a wrong type or null. A missing isVideo is accepted, but text in its place is not.
    for (const char* json : {R"({"filePath":"/f","fileName":"f"})", R"({"id":1,"filePath":"/f","fileName":"f"})",
                             R"({"id":"i","filePath":null,"fileName":"f"})", R"({"id":"i","filePath":"/f"})",
                             R"({"id":"i","filePath":"/f","fileName":"f","isVideo":"yes"})"}) {
        SCOPED_TRACE(json);
        EXPECT_THROW((void)PersonalWallpaperModel::fromJson(object(json)), app::kit::JsonTypeError);
    }

    // Either a shared id or a shared path makes two entries the same. The steps change one at a
    // time: path equal, neither equal, then id equal.
    PersonalWallpaperModel other = model;
    other.id = "different";
    EXPECT_TRUE(model.isSameAs(other)); // same path
    other.filePath = "/elsewhere";
    EXPECT_FALSE(model.isSameAs(other));
    other.id = model.id;
    EXPECT_TRUE(model.isSameAs(other));
}

TEST(ModelEnums, NamesAndTextForms)
{
    EXPECT_EQ(name(ExploreSort::mostDownloaded), "mostDownloaded");
    EXPECT_EQ(textForm(ExploreSort::newest), "ExploreSort.newest");
    EXPECT_EQ(name(MediaTypeFilter::image), "image");
    EXPECT_EQ(textForm(MediaTypeFilter::all), "MediaTypeFilter.all");
    EXPECT_EQ(textForm(SortOrderEnum::oldest), "SortOrderEnum.oldest");
    EXPECT_EQ(textForm(WallpaperTypeEnum::imagem), "WallpaperTypeEnum.imagem");
    EXPECT_EQ(textForm(UploadItemStatus::uploading), "UploadItemStatus.uploading");
    EXPECT_EQ(textForm(FavoriteToggleError::network), "FavoriteToggleError.network");
    // The number is pinned as well as the name, so reordering the enumerators breaks this test.
    EXPECT_EQ(static_cast<int>(WallpaperTypeEnum::imagem), 0);
    // Case is ignored, and empty text gives imagem, the same default the wallpaper parser uses.
    EXPECT_EQ(wallpaperTypeFromText("Video"), WallpaperTypeEnum::video);
    EXPECT_EQ(wallpaperTypeFromText("IMAGEM"), WallpaperTypeEnum::imagem);
    EXPECT_EQ(wallpaperTypeFromText(""), WallpaperTypeEnum::imagem);
}
