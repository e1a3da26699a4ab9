/*
 * Drives the wallpaper repository against a test server and checks both ends of a call: the query
 * or form fields the server recorded, and the page, cache entries, exception or log line that came
 * back. Tasks are run to completion with runTask, so the recorded requests can be read right after
 * the call. Faults are set before the call they should affect and replace the server's ordinary
 * answer for a method and path. Recorded requests build up within a test, so exact counts depend
 * on when they are read or cleared. The repository is one shared instance, and tests that count
 * cache entries or requests rely on starting with none.
 */
#include "catalogue_test_support.h"

#include "kit/core/failure.h"
#include "kit/core/json_read.h"
#include "services/catalogue/wallpaper_repository.h"

#include <QImage>
#include <QJsonArray>

using app::services::ExploreSort;
using app::services::MediaTypeFilter;
using app::services::TagModel;
using app::services::WallpaperPage;
using app::services::WallpaperRepository;

namespace app::testing {
namespace {

class WallpaperRepositoryTest : public CatalogueTest {
protected:
    // Returns the shared instance by reference, so repeated calls within a test see the same
    // cache.
    WallpaperRepository& repo() { return WallpaperRepository::instance(); }

    // The next GETs of /wallpapers are answered with this list instead of the catalogue.
    void answerWallpapersWith(const QJsonArray& list, int times = -1)
    {
        // The list is wrapped as {"data": [...]} with status 200, so the repository handles it as
        // an ordinary successful answer rather than a failure.
        addFault(
            {{"method", "GET"},
             {"path", "/wallpapers"},
             {"status", 200},
             {"times", times},
             {"body", QString::fromUtf8(QJsonDocument(QJsonObject{{"data", list}}).toJson(QJsonDocument::Compact))}});
    }

    // Builds a small record that the repository accepts. Passing an empty thumbnail makes it one
    // that is dropped from the page, as the raw count test uses it.
    static QJsonObject record(const QString& id, const QString& thumbnail = QStringLiteral("http://x/t.jpg"))
    {
        return {{"id", id}, {"title", "T " + id}, {"thumbnail_url", thumbnail}};
    }
};

// Needs no fixture, because wallpapersQuery is static and sends nothing. The parts come in a fixed
// order: limit, offset, tag_id, search, type, sort. An absent or empty search and a type of all or
// nullopt leave their part out, while the sort is written even when it is newest. Spaces around
// the search text are kept: " céu " becomes %20c%C3%A9u%20.
TEST(WallpaperQuery, PartsInOrderWithIdsAndSearchEncoded)
{
    struct Case {
        int limit;
        int offset;
        std::optional<TagModel> tag;
        std::optional<QString> search;
        std::optional<MediaTypeFilter> type;
        ExploreSort sort;
        QString query;
    };
    const Case cases[] = {
        {40, 80, TagModel{"12", "x"}, std::nullopt, MediaTypeFilter::image, ExploreSort::mostDownloaded,
         "limit=40&offset=80&tag_id=12&type=image&sort=mostDownloaded"},
        {40, 0, std::nullopt, QString("blue sky"), MediaTypeFilter::all, ExploreSort::newest,
         "limit=40&offset=0&search=blue%20sky&sort=newest"},
        {40, 0, std::nullopt, QString(" céu "), MediaTypeFilter::video, ExploreSort::newest,
         "limit=40&offset=0&search=%20c%C3%A9u%20&type=video&sort=newest"},
        {1, 0, std::nullopt, QString(), std::nullopt, ExploreSort::mostDownloaded,
         "limit=1&offset=0&sort=mostDownloaded"},
        // A tag id from the server cannot add a query part of its own.
        {40, 0, TagModel{"a&type=video/..", "x"}, std::nullopt, std::nullopt, ExploreSort::newest,
         "limit=40&offset=0&tag_id=a%26type%3Dvideo%2F..&sort=newest"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        EXPECT_EQ(WallpaperRepository::wallpapersQuery(c.limit, c.offset, c.tag, c.search, c.type, c.sort), c.query);
    }
}

// Walks the catalogue at offsets 0, 40 and 80. The raw counts 40, 40 and 10 add up to 90, and the
// short last page marks the end.
TEST_F(WallpaperRepositoryTest, CategoryPagesOfFortyUntilTheCatalogueEnds)
{
    QStringList seen;
    std::vector<int> rawCounts;
    for (int offset = 0; offset < 120; offset += 40) {
        const WallpaperPage page = runTask(repo().fetchWallpapersPage(std::nullopt, offset));
        rawCounts.push_back(page.rawCount);
        seen += idsOf(page.wallpapers);
    }
    EXPECT_EQ(rawCounts, (std::vector<int>{40, 40, 10}));
    EXPECT_EQ(seen.size(), kSeededWallpapers);
    // The set drops duplicates, so an equal size shows that no wallpaper appeared on two pages.
    EXPECT_EQ(QSet<QString>(seen.begin(), seen.end()).size(), kSeededWallpapers);
    // Pages add to the cache rather than replace it, so it holds the whole catalogue after the
    // third fetch.
    EXPECT_EQ(repo().cache().size(), kSeededWallpapers);

    const auto requests = serverRequests("/wallpapers");
    // Asserted rather than expected, because the next line indexes the third request.
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[2].query, "limit=40&offset=80&sort=newest");
}

// Only the tag's id goes into the query; its name "Nature" is not sent. The order and type of the
// returned wallpapers are checked as well, so a correct query that had no effect would still fail.
TEST_F(WallpaperRepositoryTest, FilteredSortedTagPageReachesTheServerAsThePartWritesIt)
{
    const WallpaperPage page = runTask(
        repo().fetchWallpapersPage(TagModel{"3", "Nature"}, 0, MediaTypeFilter::image, ExploreSort::mostDownloaded));
    // Without this, an empty page would pass both loops below without checking anything.
    ASSERT_FALSE(page.wallpapers.empty());
    for (std::size_t i = 1; i < page.wallpapers.size(); ++i) {
        EXPECT_GE(page.wallpapers[i - 1].downloadCount, page.wallpapers[i].downloadCount);
    }
    for (const auto& w : page.wallpapers) {
        EXPECT_EQ(w.type, services::WallpaperTypeEnum::imagem);
    }
    const auto requests = serverRequests("/wallpapers");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].query, "limit=40&offset=0&tag_id=3&type=image&sort=mostDownloaded");
}

// An empty search text returns an empty page without contacting the server, so the request list is
// still empty when the real search follows and must then hold exactly one entry.
TEST_F(WallpaperRepositoryTest, SearchSendsTheTextEncodedAndNothingForAnEmptyQuery)
{
    const WallpaperPage empty = runTask(repo().searchWallpapers(QString(), MediaTypeFilter::all, 0));
    EXPECT_TRUE(empty.wallpapers.empty());
    EXPECT_EQ(empty.rawCount, 0);
    EXPECT_TRUE(serverRequests("/wallpapers").isEmpty());

    const WallpaperPage page =
        runTask(repo().searchWallpapers(QStringLiteral("misty forest"), MediaTypeFilter::all, 0));
    const auto requests = serverRequests("/wallpapers");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].query, "limit=40&offset=0&search=misty%20forest&sort=newest");
    EXPECT_EQ(page.rawCount, static_cast<int>(page.wallpapers.size()));
}

TEST_F(WallpaperRepositoryTest, InvalidRecordsAreDroppedButCountedInTheRawCount)
{
    QJsonArray list;
    for (int i = 0; i < 40; ++i) {
        // i % 13 == 5 holds for 5, 18 and 31, so three of the 40 records get an empty thumbnail
        // and 37 remain. The raw count stays 40, which keeps a page with dropped records
        // distinguishable from a short one.
        list.append(record(QString::number(i), i % 13 == 5 ? QString() : QStringLiteral("http://x/t.jpg")));
    }
    answerWallpapersWith(list);
    const WallpaperPage page = runTask(repo().fetchWallpapersPage(std::nullopt, 0));
    EXPECT_EQ(page.rawCount, 40);
    EXPECT_EQ(page.wallpapers.size(), 37u);
    // Record 5 is the first of the dropped ones; a dropped record must not enter the cache either.
    EXPECT_FALSE(repo().cache().contains("5"));
}

// An error status, a lost connection, a "data" value that is no list and a 201 with a well-formed
// body all end the same way: an empty page, a raw count of 0 and a log line, with no exception for
// the caller. Only status 200 counts as success here.
TEST_F(WallpaperRepositoryTest, FailedQueriesGiveEmptyAnswersAndALogLine)
{
    struct Case {
        const char* name;
        QJsonObject fault;
    };
    const Case cases[] = {
        {"500", {{"method", "GET"}, {"path", "/wallpapers"}, {"status", 500}}},
        {"dropped", {{"method", "GET"}, {"path", "/wallpapers"}, {"drop", true}}},
        {"not a list", {{"method", "GET"}, {"path", "/wallpapers"}, {"status", 200}, {"body", "{\"data\": {}}"}}},
        {"201", {{"method", "GET"}, {"path", "/wallpapers"}, {"status", 201}, {"body", "{\"data\": []}"}}},
    };
    // The row's index, &c - cases, gives the offsets 1000 to 1003, one for each row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearFaults();
        addFault(c.fault);
        // Created anew for each row, so a line logged by an earlier row cannot satisfy the check.
        kit::LogCapture log;
        // An offset never asked for before, so no stored answer stands in.
        const WallpaperPage page =
            runTask(repo().fetchWallpapersPage(std::nullopt, 1000 + static_cast<int>(&c - cases)));
        EXPECT_TRUE(page.wallpapers.empty());
        EXPECT_EQ(page.rawCount, 0);
        EXPECT_TRUE(log.contains("[WallpaperRepository] Erro ao buscar wallpapers: "))
            << log.lines().join("\n").toStdString();
    }
}

// The first fetch must succeed to leave a stored answer for this exact query.
TEST_F(WallpaperRepositoryTest, TheStoredAnswerStandsInWhenTheServerFails)
{
    const WallpaperPage first = runTask(repo().fetchWallpapersPage(std::nullopt, 40));
    ASSERT_EQ(first.rawCount, 40);
    addFault({{"method", "GET"}, {"path", "/wallpapers"}, {"status", 500}});
    // Empties the wallpaper cache but not the stored answers. The second fetch can therefore still
    // be answered, and it fills the cache again with the same 40 wallpapers.
    repo().invalidateCache();
    const WallpaperPage again = runTask(repo().fetchWallpapersPage(std::nullopt, 40));
    EXPECT_EQ(idsOf(again.wallpapers), idsOf(first.wallpapers));
    EXPECT_EQ(repo().cache().size(), 40);
}

// Unlike a failed request or a record without a thumbnail, a wrong type is not swallowed: a
// numeric id or a list entry that is no object throws through to the caller. The valid record "a"
// comes first in both lists, yet the cache stays empty, so nothing may be cached before the whole
// list has been read.
TEST_F(WallpaperRepositoryTest, AWronglyTypedRecordReachesTheCallerAndCachesNothing)
{
    answerWallpapersWith({record("a"), QJsonObject{{"id", 7}, {"thumbnail_url", "http://x/t.jpg"}}});
    EXPECT_THROW(runTask(repo().fetchWallpapersPage(std::nullopt, 0)), kit::JsonTypeError);
    clearFaults();
    answerWallpapersWith({record("a"), QJsonValue(QStringLiteral("not an object"))});
    EXPECT_THROW(runTask(repo().fetchMostDownloaded(5)), kit::JsonTypeError);
    EXPECT_TRUE(repo().cache().isEmpty());
}

TEST_F(WallpaperRepositoryTest, ByIdsAsksOnlyForTheMissingOnesAndKeepsTheInputOrder)
{
    const QString a = seedId(1), b = seedId(2), c = seedId(3);
    // Fills the cache with a and c only, leaving b out for the mixed lookup further down.
    runTask(repo().getWallpapersByIds({a, c}));
    ASSERT_EQ(serverRequests("/wallpapers").size(), 1);
    EXPECT_EQ(serverRequests("/wallpapers")[0].query, "ids=" + a + "," + c);
    clearRequests();

    // Both ids are cached, so the answer needs no request and follows the input order c, a rather
    // than the order in which they were fetched.
    EXPECT_EQ(idsOf(runTask(repo().getWallpapersByIds({c, a}))), (QStringList{c, a}));
    EXPECT_TRUE(serverRequests("/wallpapers").isEmpty());

    // Mixes cached and uncached ids: a and c come from the cache, and only b and gone-1 are
    // requested. The result is put back into input order, and the id unknown to the server is left
    // out without an error.
    const auto found = runTask(repo().getWallpapersByIds({a, b, "gone-1", c}));
    EXPECT_EQ(idsOf(found), (QStringList{a, b, c}));
    const auto requests = serverRequests("/wallpapers");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].query, "ids=" + b + ",gone-1");

    EXPECT_TRUE(runTask(repo().getWallpapersByIds({})).empty());
    EXPECT_TRUE(runTask(repo().fetchWallpapersByIds({})).empty());
}

// Both lookups return no wallpapers, so requestFailed is the only thing that tells "the server
// does not know these ids" from "the server could not be asked".
TEST_F(WallpaperRepositoryTest, ByIdsEncodesEachIdAndTellsAFailedRequestFromAnAnswerWithoutThem)
{
    const auto unknown = runTask(repo().lookupWallpapersByIds({"gone-1", "gone-2"}));
    EXPECT_TRUE(unknown.wallpapers.empty());
    EXPECT_FALSE(unknown.requestFailed);

    addFault({{"method", "GET"}, {"path", "/wallpapers"}, {"status", 500}});
    kit::LogCapture log;
    // The comma inside "a,b" becomes %2C while the separator stays a plain comma, so two ids
    // cannot be read as three.
    const auto failed = runTask(repo().lookupWallpapersByIds({"a,b", "c&d"}));
    EXPECT_TRUE(failed.wallpapers.empty());
    EXPECT_TRUE(failed.requestFailed);
    // A non-200 answer gives nothing without a log line.
    EXPECT_FALSE(log.contains("[WallpaperRepository]"));
    const auto requests = serverRequests("/wallpapers");
    ASSERT_FALSE(requests.isEmpty());
    // The last request is taken because the lookup of the gone ids is recorded before it.
    EXPECT_EQ(requests.back().query, "ids=a%2Cb,c%26d");

    clearFaults();
    // A dropped connection also gives an empty result, but this time with a log line, unlike the
    // 500 above.
    addFault({{"method", "GET"}, {"path", "/wallpapers"}, {"drop", true}});
    EXPECT_TRUE(runTask(repo().fetchWallpapersByIds({"x-1"})).empty());
    EXPECT_TRUE(log.contains("[WallpaperRepository] Erro ao buscar wallpapers por ID: "));
}

TEST_F(WallpaperRepositoryTest, MediaTypesFromEachAnswerShape)
{
    using Set = std::set<MediaTypeFilter>;
    // Besides checking the ordinary answer, this call leaves the stored answer that the first row
    // below falls back on.
    EXPECT_EQ(runTask(repo().getAvailableMediaTypes()), (Set{MediaTypeFilter::image, MediaTypeFilter::video}));
    struct Case {
        const char* name;
        int status;
        QString body;
        Set expected;
    };
    // The list may sit under "items", under "data" or be the whole body. Names match in any case,
    // STATIC counts as image, and unknown names such as gif are skipped. A list with no known name
    // gives an empty set, whereas an answer without a list gives both types.
    const Case cases[] = {
        // (A failed request is answered from the stored answer, which is both types here.)
        {"500", 500, R"({"error":"x"})", {MediaTypeFilter::image, MediaTypeFilter::video}},
        {"items", 200, R"({"items":["Video","STATIC","gif"]})", {MediaTypeFilter::video, MediaTypeFilter::image}},
        {"data", 200, R"({"data":["image"]})", {MediaTypeFilter::image}},
        {"bare list", 200, R"(["video"])", {MediaTypeFilter::video}},
        {"none offered", 200, R"({"items":["gif"]})", {}},
        {"no list", 200, R"({"items":"video"})", {MediaTypeFilter::image, MediaTypeFilter::video}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearFaults();
        addFault({{"method", "GET"}, {"path", "/media-types"}, {"status", c.status}, {"body", c.body}});
        // Refresh is needed because the types were already fetched above, and each row must be
        // judged by its own answer.
        EXPECT_EQ(runTask(repo().getAvailableMediaTypes(WallpaperRepository::CacheMode::Refresh)), c.expected);
    }
}

// The requested count becomes the limit, and the order is checked between neighbours with GE, so
// equal download counts are allowed.
TEST_F(WallpaperRepositoryTest, MostDownloadedComesFirstInTheAnswersOrder)
{
    const auto top = runTask(repo().fetchMostDownloaded(10));
    ASSERT_EQ(top.size(), 10u);
    for (std::size_t i = 1; i < top.size(); ++i) {
        EXPECT_GE(top[i - 1].downloadCount, top[i].downloadCount);
    }
    EXPECT_EQ(serverRequests("/wallpapers")[0].query, "limit=10&offset=0&sort=mostDownloaded");
    kit::LogCapture log;
    repo().invalidateCache();
    EXPECT_TRUE(repo().cache().isEmpty());
    EXPECT_TRUE(log.contains("[WallpaperRepository] Cache invalidado."));
}

// Adds what the upload tests need: a real image file on disk and a way to turn a failed upload
// into its message.
class WallpaperUploadTest : public WallpaperRepositoryTest {
protected:
    QString writeImage(const QString& name)
    {
        const QString path = m_dir.filePath(name);
        // A small real picture; QImage::save picks the format from the file name's suffix, so the
        // name must carry one such as .png.
        QImage image(64, 36, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // Returns the failure's message, or an empty string when the upload went through. Exceptions
    // other than kit::Failure pass on and fail the test.
    QString uploadFailure(const QString& path, const QString& title)
    {
        try {
            runTask(repo().uploadWallpaper(path, {}, {}, title));
        } catch (const kit::Failure& failure) {
            return failure.message();
        }
        return {};
    }
};

TEST_F(WallpaperUploadTest, FieldsInTheirOrderAndTheUploadShowsInTheCatalogue)
{
    signIn(kCreatorEmail);
    const QString path = writeImage(QStringLiteral("harbour.png"));
    kit::LogCapture log;
    runTask(repo().uploadWallpaper(path, {}, {}, QStringLiteral("Quiet Harbour Upload")));
    runTask(repo().uploadWallpaper(path, {"col-5"}, {"3", "12"}, QStringLiteral("Quiet Harbour Tagged")));
    EXPECT_TRUE(log.contains("[WallpaperRepository] Upload concluído com sucesso."));

    // Read before the search below, which uses the same path and would add its GET to the two
    // uploads.
    const auto uploads = serverRequests("/wallpapers");
    ASSERT_EQ(uploads.size(), 2);
    // Empty id lists send no field at all, so the first upload carries only title and file. The
    // file comes last in both.
    EXPECT_EQ(uploads[0].formFields, (QStringList{"title", "file"}));
    EXPECT_EQ(uploads[1].formFields, (QStringList{"title", "tag_ids", "collection_ids", "file"}));

    const WallpaperPage found =
        runTask(repo().searchWallpapers(QStringLiteral("Quiet Harbour"), MediaTypeFilter::all, 0));
    QStringList titles;
    for (const auto& w : found.wallpapers) {
        titles.append(w.title);
    }
    // Sorted because the order in which the server returns the two uploads is not what is tested.
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"Quiet Harbour Tagged", "Quiet Harbour Upload"}));
    for (const auto& w : found.wallpapers) {
        if (w.title == QLatin1String("Quiet Harbour Tagged")) {
            ASSERT_TRUE(w.category.has_value());
            EXPECT_EQ(w.category->id, QStringLiteral("Space"));
        }
    }
}

TEST_F(WallpaperUploadTest, RefusalsRaiseTheStatusAndTheBody)
{
    const QString path = writeImage(QStringLiteral("x.png"));
    // No creator role.
    signIn(kUserEmail);
    kit::LogCapture log;
    // Only the start is compared, since this body is the server's own; the faults below set the
    // body and can compare the whole message.
    EXPECT_TRUE(uploadFailure(path, "A").startsWith("Exception: Erro no servidor: 403 - {"))
        << uploadFailure(path, "A").toStdString();
    EXPECT_TRUE(log.contains("[WallpaperRepository] Erro ao enviar wallpaper: Exception: Erro no servidor: 403"));

    signIn(kCreatorEmail);
    addFault({{"method", "POST"}, {"path", "/wallpapers"}, {"status", 413}, {"body", "{\"error\":\"too large\"}"}});
    EXPECT_EQ(uploadFailure(path, "B"), "Exception: Erro no servidor: 413 - {\"error\":\"too large\"}");
    clearFaults();
    // A plain text body is passed on unchanged, so the message does not depend on the answer being
    // JSON.
    addFault({{"method", "POST"},
              {"path", "/wallpapers"},
              {"status", 502},
              {"body", "bad gateway"},
              {"content_type", "text/plain"}});
    EXPECT_EQ(uploadFailure(path, "C"), "Exception: Erro no servidor: 502 - bad gateway");
    clearFaults();
    addFault({{"method", "POST"}, {"path", "/wallpapers"}, {"drop", true}});
    // A dropped connection has no status or body to quote, so the test only requires that some
    // failure was raised.
    EXPECT_FALSE(uploadFailure(path, "D").isEmpty());
}

} // namespace
} // namespace app::testing
