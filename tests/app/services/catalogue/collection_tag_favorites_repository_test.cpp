/*
 * Runs the collection, tag and favourites repositories against the seeded dev back end and pins
 * down the queries they send, the lists they return and what they do on failure. Reads give an
 * empty list when the answer is refused or malformed, while creating a collection and changing a
 * favourite raise a kit::Failure with a message. Faults replace single answers and stay until
 * clearFaults(), so tests clear them between steps. The repositories are shared instances, and an
 * earlier answer may matter to a later call.
 */
#include "catalogue_test_support.h"

#include "kit/core/failure.h"
#include "services/catalogue/collection_repository.h"
#include "services/catalogue/favorites_repository.h"
#include "services/catalogue/tag_repository.h"
#include "services/catalogue/wallpaper_repository.h"

#include <QJsonArray>

using app::services::CollectionModel;
using app::services::CollectionRepository;
using app::services::FavoritesRepository;
using app::services::TagRepository;
using app::services::WallpaperRepository;

namespace app::testing {
namespace {

class SmallRepositoriesTest : public CatalogueTest {
protected:
    // Replaces the server's answer to one method and path. The body goes out as given, so broken
    // JSON or plain text can be played as well.
    void answerWith(const char* method, const QString& path, int status, const QString& body,
                    const QString& contentType = QStringLiteral("application/json"))
    {
        addFault(
            {{"method", method}, {"path", path}, {"status", status}, {"body", body}, {"content_type", contentType}});
    }

    // Takes a callable that starts the task rather than the task itself, so each call sends a new
    // request and a failure raised while starting is caught too. Exceptions other than
    // kit::Failure pass through and fail the test.
    template <class Start>
    QString failureOf(Start start)
    {
        try {
            runTask(start());
        } catch (const kit::Failure& failure) {
            return failure.message();
        }
        // A text no real message equals, so that EXPECT_NE against it means "it did fail".
        return QStringLiteral("<no failure>");
    }
};

TEST(CollectionSlug, LowerCaseLettersDigitsAndSingleHyphens)
{
    // Letters outside ASCII are dropped, not replaced: "Épicas" becomes "picas", and a title made
    // only of them gives an empty slug. A run of white space becomes one hyphen, but hyphens
    // already in the title stay, so " -- " turns into four.
    const std::pair<QString, QString> cases[] = {
        {"Noite Azul 2024!", "noite-azul-2024"},
        {"Paisagens Épicas", "paisagens-picas"},
        {"Já  vi\tisso -- duas vezes", "j-vi-isso----duas-vezes"},
        {"日本", ""},
    };
    for (const auto& [title, slug] : cases) {
        SCOPED_TRACE(title.toStdString());
        EXPECT_EQ(CollectionRepository::slugFor(title), slug);
    }
}

TEST_F(SmallRepositoriesTest, CollectionsInServerOrderAndOneMalformedEmptiesTheList)
{
    const auto collections = runTask(CollectionRepository::instance().getCollections());
    QStringList slugs;
    for (const auto& c : collections) {
        slugs.append(c.slug);
    }
    EXPECT_EQ(slugs,
              (QStringList{"most-downloaded", "editors-picks", "nature", "deep-space", "calm-blues", "in-motion"}));
    EXPECT_EQ(collections[2].tagSlug, std::optional<QString>("nature"));
    EXPECT_EQ(serverRequests("/collections")[0].query, "featured=false");

    // The second entry has no slug or title and a text where a flag belongs. The good first entry
    // is not kept either.
    answerWith("GET", "/collections", 200,
               R"({"data":[{"id":"c1","slug":"a","title":"A"},{"id":"c2","is_featured":"yes"}]})");
    kit::LogCapture log;
    // Refresh asks the server again; the list fetched above could otherwise be the answer.
    EXPECT_TRUE(
        runTask(CollectionRepository::instance().getCollections(CollectionRepository::CacheMode::Refresh)).empty());
    EXPECT_TRUE(log.contains("[CollectionRepository] Erro em getCollections: "));
}

TEST_F(SmallRepositoriesTest, CollectionWallpapersFillTheWallpaperCache)
{
    const auto wallpapers = runTask(CollectionRepository::instance().getCollectionWallpapers("col-2"));
    ASSERT_EQ(wallpapers.size(), 15u);
    for (const auto& w : wallpapers) {
        EXPECT_TRUE(WallpaperRepository::instance().cache().contains(w.id));
    }
    // One request brings all 15 wallpapers, which then sit in the wallpaper cache without being
    // asked for one by one.
    EXPECT_EQ(serverRequests("/collections/col-2/wallpapers").size(), 1);

    // An unknown collection is a 404: an empty list, nothing logged. An id cannot climb out of its segment.
    kit::LogCapture log;
    EXPECT_TRUE(runTask(CollectionRepository::instance().getCollectionWallpapers("../tags")).empty());
    EXPECT_FALSE(log.contains("[CollectionRepository]"));
    EXPECT_EQ(serverRequests("/tags").size(), 0);
}

TEST_F(SmallRepositoriesTest, CreatingACollectionSendsTheTrimmedTitleAndItsSlug)
{
    signIn(kCreatorEmail);
    const auto created = runTask(CollectionRepository::instance().createCollection("  Noite Azul 2024!  "));
    ASSERT_TRUE(created.has_value());
    EXPECT_EQ(created->title, "Noite Azul 2024!");
    EXPECT_EQ(created->slug, "noite-azul-2024");
    EXPECT_FALSE(created->id.isEmpty());

    // A title of white space is empty once trimmed. With the log cleared first, an empty one shows
    // that no request was sent.
    clearRequests();
    EXPECT_FALSE(runTask(CollectionRepository::instance().createCollection(" \t ")).has_value());
    EXPECT_TRUE(serverRequests("/collections").isEmpty());
}

TEST_F(SmallRepositoriesTest, ARefusedCollectionRaisesTheServersMessage)
{
    signIn(kCreatorEmail);
    // Wraps the title in a callable for failureOf(). Only the pointer is captured, which is enough
    // for string literals.
    auto create = [](const char* title) {
        return [title] { return CollectionRepository::instance().createCollection(title); };
    };
    kit::LogCapture log;
    // The seeded "Nature" collection holds the slug already.
    EXPECT_TRUE(failureOf(create("Nature")).startsWith("Exception: ")) << failureOf(create("Nature")).toStdString();
    // "Código HTTP: ..." is the fallback for an answer without a readable message; for a taken
    // slug the server's own words must arrive.
    EXPECT_NE(failureOf(create("Nature")), "Exception: Código HTTP: 409");
    EXPECT_TRUE(log.contains("[CollectionRepository] Erro em createCollection: Exception: "));

    answerWith("POST", "/collections", 422, R"({"message":"Title too long"})");
    EXPECT_EQ(failureOf(create("Sky")), "Exception: Title too long");
    clearFaults();
    answerWith("POST", "/collections", 500, "oops", "text/plain");
    EXPECT_EQ(failureOf(create("Sky")), "Exception: Código HTTP: 500");
    clearFaults();
    // When both are present, "error" wins over "message".
    answerWith("POST", "/collections", 400, R"({"error":"Bad slug","message":"ignored"})");
    EXPECT_EQ(failureOf(create("Sky")), "Exception: Bad slug");
}

TEST_F(SmallRepositoriesTest, TagsPageBySearchAndOffset)
{
    auto& tags = TagRepository::instance();
    // The 124 seeded tags split into a full page of 100 and a rest of 24.
    EXPECT_EQ(runTask(tags.getTags(100, 0)).size(), 100u);
    EXPECT_EQ(runTask(tags.getTags(100, 100)).size(), 24u);
    runTask(tags.getTags(20, 40, QStringLiteral("céu")));
    // An empty search leaves the parameter out altogether, as the fourth query shows.
    runTask(tags.getTags(20, 0, QString()));
    const auto requests = serverRequests("/tags");
    ASSERT_EQ(requests.size(), 4);
    EXPECT_EQ(requests[0].query, "offset=0&limit=100");
    // "é" is sent as its two UTF-8 bytes, C3 and A9, each percent-encoded.
    EXPECT_EQ(requests[2].query, "offset=40&limit=20&search=c%C3%A9u");
    EXPECT_EQ(requests[3].query, "offset=0&limit=20");

    // The server matches names case-insensitively.
    const auto found = runTask(tags.getTags(20, 0, QStringLiteral("Misty")));
    ASSERT_FALSE(found.empty());
    for (const auto& tag : found) {
        EXPECT_TRUE(tag.name.contains("Misty", Qt::CaseInsensitive)) << tag.name.toStdString();
    }

    kit::LogCapture log;
    // "x" is no tag object, and it costs the whole page, the good first tag included.
    answerWith("GET", "/tags", 200, R"({"data":[{"id":1,"name":"A"},"x"]})");
    EXPECT_TRUE(runTask(tags.getTags(20, 500)).empty());
    EXPECT_TRUE(log.contains("[TagRepository] Erro em getTags: "));
    clearFaults();
    // Another offset than before, so no answer to an earlier request can stand in for this one.
    answerWith("GET", "/tags", 503, "{}");
    EXPECT_TRUE(runTask(tags.getTags(20, 520)).empty());
}

TEST_F(SmallRepositoriesTest, FavouriteIdsFromEachElementShape)
{
    signIn(kUserEmail);
    const QStringList seeded = runTask(FavoritesRepository::instance().fetchFavoriteIds());
    EXPECT_EQ(seeded.size(), 5);

    // An object counts by its wallpaper_id, a text as it is and a number as text. An object with
    // only "id" and a null are passed over; order and duplicates are kept.
    answerWith("GET", "/me/favorites", 200,
               R"({"data":[{"wallpaper_id":"a"},"b",{"id":"c"},7,null,{"wallpaper_id":"a"}]})");
    EXPECT_EQ(runTask(FavoritesRepository::instance().fetchFavoriteIds()), (QStringList{"a", "b", "7", "a"}));
    clearFaults();

    kit::LogCapture log;
    // Without tokens the server answers 401, which ends in a log line and an empty list, not in an
    // exception.
    runTask(api().clearTokens());
    EXPECT_TRUE(runTask(FavoritesRepository::instance().fetchFavoriteIds()).isEmpty());
    EXPECT_TRUE(log.contains("[FavoritesRepository] fetchFavoriteIds falhou: 401"))
        << log.lines().join("\n").toStdString();
}

TEST_F(SmallRepositoriesTest, AddAndRemoveAFavouriteAndTheirRefusals)
{
    signIn(kUserEmail);
    auto& favorites = FavoritesRepository::instance();
    const QString id = seedId(40);
    runTask(favorites.addFavorite(id));
    EXPECT_TRUE(runTask(favorites.fetchFavoriteIds()).contains(id));
    runTask(favorites.removeFavorite(id));
    EXPECT_FALSE(runTask(favorites.fetchFavoriteIds()).contains(id));

    // The message carries the status and the body of the answer; the "{" is the start of the
    // server's JSON.
    const QString added = failureOf([&] { return favorites.addFavorite("gone-1"); });
    EXPECT_TRUE(
        added.startsWith(QString::fromUtf8("Exception: [FavoritesRepository] addFavorite falhou: 404 \u2014 {")))
        << added.toStdString();
    answerWith("DELETE", "/me/favorites/" + id, 500, "down", "text/plain");
    EXPECT_EQ(failureOf([&] { return favorites.removeFavorite(id); }),
              QString::fromUtf8("Exception: [FavoritesRepository] removeFavorite falhou: 500 \u2014 down"));
    clearFaults();
    // A dropped connection has no status to report, so the test asks only that the call fails.
    addFault({{"method", "POST"}, {"path", "/me/favorites/*"}, {"drop", true}});
    EXPECT_NE(failureOf([&] { return favorites.addFavorite(id); }), "<no failure>");

    // The id is one path segment: "../wallpapers" names no other endpoint, and the server refuses it.
    clearFaults();
    // Cleared so that the one request counted below is the one for the odd id.
    clearRequests();
    EXPECT_NE(failureOf([&] { return favorites.addFavorite("../wallpapers"); }), "<no failure>");
    const auto requests = serverRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_GE(requests[0].status, 400);
}

} // namespace
} // namespace app::testing
