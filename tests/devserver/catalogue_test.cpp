/*
 * Drives a running dev server over HTTP and checks the answers of its catalogue, media and web
 * page routes against the seeded data. A test takes a client from the shared fixture, sends GET
 * requests, unpacks the JSON and compares ids, fields or headers. Many expected values are
 * properties of the seed, such as 90 wallpapers, 124 tags and ids like wp-005, so a change to the
 * seed has to be carried over here. The download test also changes server state, since it raises a
 * wallpaper's download count, and so it compares before with after instead of expecting a fixed
 * number.
 */
#include "devserver_fixture.h"

#include "kit/core/json.h"
#include "kit/core/json_read.h"
#include "services/catalogue/collection_model.h"
#include "services/catalogue/tag_model.h"
#include "services/catalogue/wallpaper_model.h"

#include <QBuffer>
#include <QImage>

#include <algorithm>
#include <set>

namespace dusklane::devserver::test {
namespace {

class CatalogueTest : public SharedServerTest {
protected:
    // The whole seeded catalogue (90 wallpapers) in newest order, in two pages of the largest size.
    static QJsonArray everything(httplib::Client& c)
    {
        // With 90 wallpapers this first page already holds everything and the one at offset 100
        // comes back empty. The second request keeps the result complete if the seed grows, up to
        // 200 entries.
        QJsonArray all = dataList(c.Get("/wallpapers?limit=100&offset=0&sort=newest"));
        for (const auto& v : dataList(c.Get("/wallpapers?limit=100&offset=100&sort=newest")))
            all.append(v);
        return all;
    }
};

// Keeps the order of the list, so comparing two results checks the sequence as well as the
// membership. An entry without a string id becomes an empty string instead of being dropped, so
// the lengths still match.
std::vector<std::string> idsOf(const QJsonArray& list)
{
    std::vector<std::string> out;
    for (const auto& v : list)
        out.push_back(v.toObject().value("id").toString().toStdString());
    return out;
}

// Only the tag's name is lowercased, so the argument must already be in lower case: "space" finds
// a tag named "Space", but "Space" would find nothing. Ids are compared as JSON strings, and a
// wallpaper without a tags array gives false.
bool hasTag(const QJsonObject& w, const QString& idOrSlugName)
{
    for (const auto& t : w.value("tags").toArray()) {
        const auto o = t.toObject();
        if (o.value("id").toString() == idOrSlugName || o.value("name").toString().toLower() == idOrSlugName)
            return true;
    }
    return false;
}

TEST_F(CatalogueTest, WallpaperObjectsHaveTheTypesTheClientIsStrictAbout)
{
    auto c = client();
    const auto all = everything(c);
    // Stops the test here if the count is off; with an empty list the loop below would pass
    // without having checked anything.
    ASSERT_EQ(all.size(), 90);
    for (const auto& v : all) {
        const auto w = v.toObject();
        SCOPED_TRACE(w.value("id").toString().toStdString());
        EXPECT_TRUE(w.value("id").isString());
        // Qt's toString() gives an empty string for a missing or non-text value, so this also
        // fails when the field is absent or has the wrong type.
        EXPECT_TRUE(w.value("thumbnail_url").toString().startsWith("http://127.0.0.1:"));
        EXPECT_TRUE(w.value("preview_url").isString());
        EXPECT_TRUE(w.value("category").isString());
        EXPECT_TRUE(w.value("type") == "imagem" || w.value("type") == "video");
        // A missing tags field reads as an empty array, so this demands both that the field is
        // there and that it holds at least one tag.
        EXPECT_FALSE(w.value("tags").toArray().isEmpty());
    }
    // The client's own readers: an integer token for download_count (5.0 is no count), texts where texts belong.
    for (const char* page : {"/wallpapers?limit=100&offset=0&sort=newest", "/wallpapers?limit=100&offset=100"}) {
        const auto r = c.Get(page);
        ASSERT_TRUE(r);
        // Parsed again from the raw body with the kit's parser, because QJsonObject, used above,
        // is not what the client's model readers work on.
        const app::kit::Json body = app::kit::parseJson(QByteArray::fromStdString(r->body));
        const auto list = app::kit::optionalArray(body, "data");
        ASSERT_TRUE(list);
        for (const auto& w : *list) {
            SCOPED_TRACE(app::kit::toCompactJson(w).toStdString());
            EXPECT_NO_THROW((void)app::services::WallpaperModel::fromJson(w));
            EXPECT_TRUE(app::kit::optionalInteger(w, "download_count").has_value());
        }
    }
    const auto collections = c.Get("/collections");
    ASSERT_TRUE(collections);
    const auto collectionList =
        app::kit::optionalArray(app::kit::parseJson(QByteArray::fromStdString(collections->body)), "data");
    ASSERT_TRUE(collectionList);
    for (const auto& o : *collectionList)
        EXPECT_NO_THROW((void)app::services::CollectionModel::fromJson(o)) << app::kit::toCompactJson(o).toStdString();
}

// Every combination of tag (none, by id, by slug), search, type and sort, against a reference worked out here
// from the whole catalogue.
TEST_F(CatalogueTest, EveryQueryCombinationOfTheWallpaperList)
{
    auto c = client();
    const QJsonArray all = everything(c);
    // The first of each pair goes into the query, the second is what hasTag looks for. The empty
    // pair means no tag filter.
    const std::vector<std::pair<std::string, QString>> tags = {{"", ""}, {"3", "3"}, {"space", "space"}};
    const std::vector<std::string> searches = {"", "misty", "Céu"};
    const std::vector<std::string> types = {"", "image", "video"};
    const std::vector<std::string> sorts = {"newest", "mostDownloaded"};
    // Counts the combinations that expect at least one wallpaper, out of 3 x 3 x 3 x 2 = 54.
    // Without it, filters that match nothing would agree with an empty answer and prove little.
    int nonEmpty = 0;
    for (const auto& [tag, tagMatch] : tags)
        for (const auto& search : searches)
            for (const auto& type : types)
                for (const auto& sort : sorts) {
                    // The limit is above the 90 seeded wallpapers, so a full result fits in one
                    // page. With more than 100 matches the reference list would be longer than the
                    // answer.
                    std::string query = "limit=100&offset=0";
                    if (!tag.empty())
                        query += "&tag_id=" + tag;
                    // "Céu" holds a non-ASCII letter, which has to be percent-encoded to stand in
                    // a URL.
                    if (!search.empty())
                        query += "&search=" + httplib::detail::encode_query_param(search);
                    if (!type.empty())
                        query += "&type=" + type;
                    query += "&sort=" + sort;
                    SCOPED_TRACE(query);

                    std::vector<QJsonObject> expected;
                    for (const auto& v : all) {
                        const auto w = v.toObject();
                        // The slug "space" also accepts wallpapers carrying tag id 3, so asking by
                        // slug is expected to find at least what asking by id finds.
                        if (!tag.empty() && !hasTag(w, tagMatch) && !(tag == "space" && hasTag(w, "3")))
                            continue;
                        // A search hits when the text is part of the title or of any one tag name,
                        // ignoring case.
                        if (!search.empty()) {
                            const QString s = QString::fromStdString(search).toLower();
                            bool hit = w.value("title").toString().toLower().contains(s);
                            for (const auto& t : w.value("tags").toArray())
                                hit = hit || t.toObject().value("name").toString().toLower().contains(s);
                            if (!hit)
                                continue;
                        }
                        if (type == "video" && w.value("type") != "video")
                            continue;
                        // The filter says "image" while the objects say "imagem", so anything that
                        // isn't a video counts as an image here instead of the two words being
                        // compared.
                        if (type == "image" && w.value("type") == "video")
                            continue;
                        expected.push_back(w);
                    }
                    // The reference is already in newest order, so only this sort needs work. It
                    // must be stable: wallpapers with equal download counts stay newest first, and
                    // the server is expected to break ties the same way.
                    if (sort == "mostDownloaded")
                        std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
                            return a.value("download_count").toInteger() > b.value("download_count").toInteger();
                        });
                    std::vector<std::string> want;
                    for (const auto& w : expected)
                        want.push_back(w.value("id").toString().toStdString());

                    const auto r = c.Get("/wallpapers?" + query);
                    ASSERT_EQ(r->status, 200);
                    EXPECT_EQ(idsOf(dataList(r)), want);
                    nonEmpty += want.empty() ? 0 : 1;
                }
    EXPECT_GT(nonEmpty, 20) << "the seeded data exercises the filters";
}

// Walks the catalogue in pages of 40: offsets 0, 40 and 80 give 40 + 40 + 10 = 90. Inserting the
// ids into one set shows that no wallpaper turns up on two pages.
TEST_F(CatalogueTest, PagesOfFortyAndAnExactRequestString)
{
    auto c = client();
    std::set<std::string> seen;
    std::vector<int> sizes;
    for (int offset : {0, 40, 80}) {
        const auto page = dataList(c.Get("/wallpapers?limit=40&offset=" + std::to_string(offset) + "&sort=newest"));
        sizes.push_back(page.size());
        for (const auto& id : idsOf(page))
            EXPECT_TRUE(seen.insert(id).second) << id;
    }
    EXPECT_EQ(sizes, (std::vector<int>{40, 40, 10}));

    const auto r = c.Get("/wallpapers?limit=40&offset=0&tag_id=12&type=image&sort=mostDownloaded");
    ASSERT_EQ(r->status, 200);
    const auto list = dataList(r);
    EXPECT_FALSE(list.isEmpty());
    for (const auto& v : list)
        EXPECT_TRUE(hasTag(v.toObject(), "12"));
}

// Five ids go in and three come out: wp-999 is unknown and skipped, and the second wp-003 adds
// nothing, as the first one has already fixed its place.
TEST_F(CatalogueTest, IdsLookupKeepsInputOrderAndLeavesOutUnknownIds)
{
    auto c = client();
    const auto r = c.Get("/wallpapers?ids=wp-010,wp-003,wp-999,wp-050,wp-003");
    ASSERT_EQ(r->status, 200);
    EXPECT_EQ(idsOf(dataList(r)), (std::vector<std::string>{"wp-010", "wp-003", "wp-050"}));
}

// The array is compared whole, so the order counts too. "static" is also the word the download
// answer uses for a still picture, unlike the "imagem" of the wallpaper objects.
TEST_F(CatalogueTest, MediaTypes)
{
    auto c = client();
    const auto items = jsonObject(c.Get("/media-types")).value("items").toArray();
    EXPECT_EQ(items, (QJsonArray{"static", "video"}));
}

// The 124 seeded tags split into pages of 100 and 24, and one id set across both pages catches a
// tag listed twice.
TEST_F(CatalogueTest, TagsPageAndSearch)
{
    auto c = client();
    const auto first = dataList(c.Get("/tags?offset=0&limit=100"));
    const auto second = dataList(c.Get("/tags?offset=100&limit=100"));
    EXPECT_EQ(first.size(), 100);
    EXPECT_EQ(second.size(), 24);
    std::set<QString> ids;
    for (const auto& list : {first, second})
        for (const auto& t : list) {
            EXPECT_TRUE(t.toObject().value("name").isString());
            EXPECT_TRUE(ids.insert(t.toObject().value("id").toString()).second);
        }
    EXPECT_EQ(first[0].toObject().value("name").toString(), "Abstract") << "categories come first";

    // The creator picker: 20 at a time with a search, case- and accent-insensitive.
    const auto azure1 = dataList(c.Get("/tags?offset=0&limit=6&search=AZURE"));
    // The offset counts within the search result, not the whole tag list: ten tags match, so after
    // the first six there are four left.
    const auto azure2 = dataList(c.Get("/tags?offset=6&limit=6&search=AZURE"));
    EXPECT_EQ(azure1.size(), 6);
    EXPECT_EQ(azure2.size(), 4);
    for (const auto& t : azure1)
        EXPECT_TRUE(t.toObject().value("name").toString().startsWith("Azure"));
    // c%C3%A9u is "céu" in percent-encoded UTF-8. The plain "ceu" below has to find one tag as
    // well.
    const auto ceu = dataList(c.Get("/tags?offset=0&limit=20&search=c%C3%A9u"));
    ASSERT_EQ(ceu.size(), 1);
    EXPECT_EQ(ceu[0].toObject().value("name").toString(), "Céu");
    EXPECT_EQ(dataList(c.Get("/tags?offset=0&limit=20&search=ceu")).size(), 1);
}

TEST_F(CatalogueTest, CollectionsWithMostDownloadedAndTagSlug)
{
    auto c = client();
    const auto all = dataList(c.Get("/collections?featured=false"));
    ASSERT_GE(all.size(), 4);
    // Starts below zero so that a first sort_order of 0 passes. The comparison is strict, so two
    // collections sharing a sort_order fail.
    qint64 lastOrder = -1;
    QJsonObject mostDownloaded, tagged;
    for (const auto& v : all) {
        const auto col = v.toObject();
        EXPECT_TRUE(col.value("id").isString());
        EXPECT_TRUE(col.value("is_featured").isBool());
        EXPECT_GT(col.value("sort_order").toInteger(), lastOrder);
        lastOrder = col.value("sort_order").toInteger();
        if (col.value("slug") == "most-downloaded")
            mostDownloaded = col;
        // Keeps the first collection that has a tag slug; the isEmpty() check stops later ones
        // from replacing it.
        if (col.contains("tag_slug") && tagged.isEmpty())
            tagged = col;
    }
    ASSERT_FALSE(mostDownloaded.isEmpty());
    ASSERT_FALSE(tagged.isEmpty());
    const auto featured = dataList(c.Get("/collections?featured=true"));
    EXPECT_LT(featured.size(), all.size());
    for (const auto& v : featured)
        EXPECT_TRUE(v.toObject().value("is_featured").toBool());

    // "most-downloaded" lists the same top 10 as the list sorted by downloads.
    const auto top = c.Get("/collections/" + mostDownloaded.value("id").toString().toStdString() + "/wallpapers");
    EXPECT_EQ(idsOf(dataList(top)), idsOf(dataList(c.Get("/wallpapers?limit=10&offset=0&sort=mostDownloaded"))));
    EXPECT_EQ(mostDownloaded.value("cover_thumbnail_url"),
              dataList(c.Get("/wallpapers?limit=1&offset=0&sort=mostDownloaded"))[0].toObject().value("thumbnail_url"));

    // A collection with a tag slug opens as the list with tag_id=<slug>.
    const std::string slug = tagged.value("tag_slug").toString().toStdString();
    const auto bySlug = dataList(c.Get("/wallpapers?limit=40&offset=0&tag_id=" + slug + "&sort=newest"));
    EXPECT_FALSE(bySlug.isEmpty());
    EXPECT_EQ(idsOf(bySlug),
              idsOf(dataList(c.Get("/collections/" + tagged.value("id").toString().toStdString() + "/wallpapers"))));

    // A hand-made collection lists its own wallpapers.
    const auto picks = dataList(c.Get("/collections/col-2/wallpapers"));
    EXPECT_EQ(picks.size(), 15);
}

// Follows a download through: ask for the media URL, fetch the file, then read the count again.
// The count must rise by exactly one, so fetching the file itself may not be counted as a further
// download.
TEST_F(CatalogueTest, DownloadGivesMediaUrlAndType)
{
    auto c = client();
    const auto before = jsonObject(c.Get("/wallpapers?ids=wp-005")).value("data")[0].toObject();
    ASSERT_EQ(before.value("type").toString(), "video");

    const auto r = c.Get("/wallpapers/wp-005/download");
    ASSERT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("Cache-Control"), "no-store");
    const auto body = jsonObject(r);
    EXPECT_EQ(body.value("type").toString(), "video");
    EXPECT_FALSE(body.contains("data")) << "the body itself is the answer";
    const std::string url = body.value("url").toString().toStdString();
    ASSERT_NE(url.find(".mp4"), std::string::npos);
    const auto media = c.Get(pathOf(QString::fromStdString(url)));
    ASSERT_EQ(media->status, 200);
    EXPECT_EQ(media->get_header_value("Content-Type"), "video/mp4");
    // An MP4 file opens with a four-byte box size followed by the box type "ftyp", hence the
    // offset of 4.
    EXPECT_EQ(media->body.substr(4, 4), "ftyp");

    const auto after = jsonObject(c.Get("/wallpapers?ids=wp-005")).value("data")[0].toObject();
    EXPECT_EQ(after.value("download_count").toInteger(), before.value("download_count").toInteger() + 1);

    const auto still = jsonObject(c.Get("/wallpapers/wp-001/download"));
    EXPECT_EQ(still.value("type").toString(), "static");
    const auto image = c.Get(pathOf(still.value("url").toString()));
    ASSERT_EQ(image->status, 200);
    // QImage gives a null image for data it can't decode, so this checks the content of the file
    // and not just the status.
    EXPECT_FALSE(QImage::fromData(QByteArray::fromStdString(image->body)).isNull());
}

// "no-cache" lets a client store the answer but makes it ask again before each reuse. A matching
// If-None-Match then costs only an empty 304, while a different tag brings the full 200.
TEST_F(CatalogueTest, ETagRevalidationGives304)
{
    auto c = client();
    const auto first = c.Get("/collections?featured=false");
    const std::string etag = first->get_header_value("ETag");
    ASSERT_FALSE(etag.empty());
    EXPECT_EQ(first->get_header_value("Cache-Control"), "private, no-cache");
    const auto again = c.Get("/collections?featured=false", {{"If-None-Match", etag}});
    EXPECT_EQ(again->status, 304);
    EXPECT_TRUE(again->body.empty());
    EXPECT_EQ(c.Get("/collections?featured=false", {{"If-None-Match", "\"other\""}})->status, 200);
}

TEST_F(CatalogueTest, SignedThumbnailsNeedTheContentHeader)
{
    auto c = client();
    const auto w = dataList(c.Get("/wallpapers?ids=wp-009"))[0].toObject();
    const QString url = w.value("thumbnail_url").toString();
    // Without a signed URL the 403 and 200 below would say nothing about the header, so the test
    // stops here if wp-009 no longer has one.
    ASSERT_TRUE(url.contains("X-Amz-SignedHeaders="));
    EXPECT_EQ(c.Get(pathOf(url))->status, 403);
    EXPECT_EQ(c.Get(pathOf(url), {{"x-amz-content-sha256", "UNSIGNED-PAYLOAD"}})->status, 200);
}

// Starts from the manifest and follows its own download link to the page. Both must name version
// 2.3.0, so the manifest, the page and this test change together.
TEST_F(CatalogueTest, WebSiteResources)
{
    auto c = client();
    const auto m = c.Get("/_app_manifest.json");
    ASSERT_EQ(m->status, 200);
    const auto manifest = jsonObject(m);
    EXPECT_EQ(manifest.value("latest_version").toString(), "2.3.0");
    const QString download = manifest.value("downloadUrl").toString();
    EXPECT_TRUE(download.endsWith("/pages/download.html"));
    const auto pt = manifest.value("changelog").toObject().value("pt").toArray();
    ASSERT_EQ(pt.size(), 2);
    EXPECT_EQ(pt[0].toObject().value("text").toString(), "Faster start");

    const auto page = c.Get(pathOf(download));
    ASSERT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(page->body.find("2.3.0"), std::string::npos);
    const auto terms = c.Get("/legal/app-terms-of-use/terms.html");
    ASSERT_EQ(terms->status, 200);
    EXPECT_NE(terms->body.find("Terms of Use"), std::string::npos);
}

} // namespace
} // namespace dusklane::devserver::test
