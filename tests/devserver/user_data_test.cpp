/*
 * Follows what users store on the server, namely favourites, uploaded wallpapers and collections,
 * and who may store it. The tests share one server and its seeded accounts, so what one test
 * stores stays visible to the next. The usual path is to sign in, post a form or JSON body with
 * the token, check the status, and then read the lists or files back instead of relying on the
 * answer alone. Checks on the newest wallpaper or the last collection therefore come after the
 * test's own requests.
 */
#include "devserver_fixture.h"
#include "upload_helpers.h"

namespace dusklane::devserver::test {
namespace {

class UserDataTest : public SharedServerTest { };

// Keeps the order the server sends, which the test below compares. A failed request gives an empty
// list, the same as having no favourites.
std::vector<std::string> favouriteIds(httplib::Client& c, const std::string& token)
{
    std::vector<std::string> out;
    for (const auto& v : dataList(c.Get("/me/favorites", bearer(token))))
        out.push_back(v.toObject().value("wallpaper_id").toString().toStdString());
    return out;
}

TEST_F(UserDataTest, FavouritesAddAndRemoveTwice)
{
    auto c = client();
    // A new account starts with no favourites, so the exact lists below hold whatever other tests
    // do.
    const Tokens t = registerConfirmed(c, "fan@example.com", "fan-password");
    EXPECT_TRUE(favouriteIds(c, t.access).empty());

    EXPECT_EQ(c.Post("/me/favorites/wp-010", bearer(t.access), "", "")->status, 201);
    EXPECT_EQ(c.Post("/me/favorites/wp-010", bearer(t.access), "", "")->status, 200) << "adding again is no failure";
    EXPECT_EQ(c.Post("/me/favorites/wp-020", bearer(t.access), "", "")->status, 201);
    EXPECT_EQ(favouriteIds(c, t.access), (std::vector<std::string>{"wp-020", "wp-010"})) << "newest first, once";

    EXPECT_EQ(c.Delete("/me/favorites/wp-010", bearer(t.access))->status, 204);
    EXPECT_EQ(c.Delete("/me/favorites/wp-010", bearer(t.access))->status, 204) << "removing again is no failure";
    EXPECT_EQ(favouriteIds(c, t.access), (std::vector<std::string>{"wp-020"}));

    // Re-adding puts it in front again.
    EXPECT_EQ(c.Post("/me/favorites/wp-010", bearer(t.access), "", "")->status, 201);
    EXPECT_EQ(favouriteIds(c, t.access), (std::vector<std::string>{"wp-010", "wp-020"}));

    // Another user's list is apart.
    const Tokens other = login(c, kUserEmail, kUserPassword);
    const auto theirs = favouriteIds(c, other.access);
    // The seeded user has five favourites of its own; a test in this suite that changed them would
    // break this count.
    EXPECT_EQ(theirs.size(), 5u);
    EXPECT_EQ(std::count(theirs.begin(), theirs.end(), "wp-020"), 0);
}

TEST_F(UserDataTest, UploadByRoleAndTheFileIsDownloadable)
{
    auto c = client();
    // The width of 200 is checked again on the thumbnail at the end.
    const std::string png = pngBytes(200, 120);
    const httplib::MultipartFormDataItems form = {field("title", "My Upload"), field("tag_ids", R"(["12","3"])"),
                                                  field("collection_ids", R"(["col-5"])"), filePart("sunset.png", png)};

    const Tokens user = login(c, kUserEmail, kUserPassword);
    // One form is sent three times, so the sender alone decides the outcome: 403 for a signed-in
    // user without the role, 401 without a token, 201 for the creator.
    const auto refused = c.Post("/wallpapers", bearer(user.access), form);
    EXPECT_EQ(refused->status, 403);
    EXPECT_TRUE(jsonObject(refused).value("error").isString());
    EXPECT_EQ(c.Post("/wallpapers", form)->status, 401);

    const Tokens creator = login(c, kCreatorEmail, kCreatorPassword);
    const auto r = c.Post("/wallpapers", bearer(creator.access), form);
    ASSERT_EQ(r->status, 201) << r->body;
    const auto w = jsonObject(r).value("data").toObject();
    const std::string id = w.value("id").toString().toStdString();
    EXPECT_EQ(w.value("title").toString(), "My Upload");
    // The wallpaper itself says imagem, while the download answer below says static for the same
    // file.
    EXPECT_EQ(w.value("type").toString(), "imagem");
    // tag_ids lists 12 before 3, so the name of tag 12 is expected here.
    EXPECT_EQ(w.value("category").toString(), "Amber Forest") << "the first tag names the category";

    // Newest in the list, in its collection and tag, and the stored file comes back byte for byte.
    EXPECT_EQ(dataList(c.Get("/wallpapers?limit=1&offset=0&sort=newest"))[0].toObject().value("id").toString(),
              QString::fromStdString(id));
    bool inCollection = false;
    for (const auto& v : dataList(c.Get("/collections/col-5/wallpapers")))
        inCollection = inCollection || v.toObject().value("id").toString().toStdString() == id;
    EXPECT_TRUE(inCollection);
    EXPECT_EQ(dataList(c.Get("/wallpapers?limit=1&offset=0&tag_id=12&sort=newest"))[0].toObject().value("id"),
              QString::fromStdString(id));

    // No token goes with the download request or with the two media links.
    const auto dl = jsonObject(c.Get("/wallpapers/" + id + "/download"));
    EXPECT_EQ(dl.value("type").toString(), "static");
    const auto file = c.Get(pathOf(dl.value("url").toString()));
    ASSERT_EQ(file->status, 200);
    EXPECT_EQ(file->body, png);
    const auto thumb = c.Get(pathOf(w.value("thumbnail_url").toString()));
    ASSERT_EQ(thumb->status, 200);
    // A source 200 pixels wide gives a thumbnail of the same width, not an enlarged one.
    EXPECT_EQ(QImage::fromData(QByteArray::fromStdString(thumb->body)).width(), 200);
}

// A collection is filled by its owner; the team's own (no owner) only by an admin.
TEST_F(UserDataTest, OnlyTheOwnerOrAnAdminAddsToACollection)
{
    auto c = client();
    const Tokens creator = login(c, kCreatorEmail, kCreatorPassword);
    const Tokens admin = login(c, kAdminEmail, kAdminPassword);
    // This collection has an owner, unlike the editors' picks, so the table covers both ways in
    // which a creator can be refused.
    const auto other =
        postJson(c, "/collections", {{"title", "Admin Shelf"}, {"slug", "admin-shelf"}}, bearer(admin.access));
    ASSERT_EQ(other->status, 201) << other->body;
    const std::string adminsOwn = jsonObject(other).value("data").toObject().value("id").toString().toStdString();
    const struct {
        const char* what;
        std::string token;
        std::string collection;
        int status;
    } cases[] = {
        {"creator into the editors' picks", creator.access, "col-2", 403},
        {"creator into an admin's collection", creator.access, adminsOwn, 403},
        {"creator into its own", creator.access, "col-5", 201},
        {"admin into the editors' picks", admin.access, "col-2", 201},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // The title differs in each case, so the two searches below find this upload and no other.
        const std::string title = std::string("Into ") + k.what;
        const auto r = c.Post("/wallpapers", bearer(k.token),
                              httplib::MultipartFormDataItems{field("title", title),
                                                              field("collection_ids", "[\"" + k.collection + "\"]"),
                                                              filePart("a.png", pngBytes())});
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, k.status) << r->body;
        // A 403 must leave no trace, so both the collection and the full list are searched
        // whatever the status.
        bool listed = false;
        for (const auto& v : dataList(c.Get("/collections/" + k.collection + "/wallpapers?limit=100")))
            listed = listed || v.toObject().value("title").toString().toStdString() == title;
        EXPECT_EQ(listed, k.status == 201);
        bool stored = false;
        // Newest first, so an upload just stored is well within the 40 entries asked for.
        for (const auto& v : dataList(c.Get("/wallpapers?limit=40&offset=0&sort=newest")))
            stored = stored || v.toObject().value("title").toString().toStdString() == title;
        EXPECT_EQ(stored, k.status == 201) << "a refused upload stores nothing";
    }
}

TEST_F(UserDataTest, AnUploadFormHasFewFieldsOfBoundedSize)
{
    auto c = client();
    const Tokens creator = login(c, kCreatorEmail, kCreatorPassword);
    // Title, forty extras and the file make 42 parts, with one byte in each extra, so it is the
    // number of fields that is refused.
    httplib::MultipartFormDataItems manyFields{field("title", "Many fields")};
    for (int i = 0; i < 40; ++i)
        manyFields.push_back(field("extra" + std::to_string(i), "x"));
    manyFields.push_back(filePart("a.png", pngBytes()));
    // Five times 61440 bytes is 307200, below the 524288 that quickOptions allows for an upload,
    // so it is the size of a single field that is refused and not the whole body.
    httplib::MultipartFormDataItems largeFields{field("title", "Large fields")};
    for (int i = 0; i < 5; ++i)
        largeFields.push_back(field("extra" + std::to_string(i), std::string(60 * 1024, 'x')));
    largeFields.push_back(filePart("a.png", pngBytes()));
    const struct {
        const char* what;
        // A reference, so the two forms must outlive the table.
        const httplib::MultipartFormDataItems& form;
        const char* error;
    } cases[] = {
        {"forty small fields", manyFields, "The form has too many fields."},
        {"five fields of 60 KB", largeFields, "A form field is too large."},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const auto r = c.Post("/wallpapers", bearer(creator.access), k.form);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 413) << r->body;
        // Both refusals answer 413, so only the text shows which limit was met.
        EXPECT_EQ(jsonObject(r).value("error").toString(), k.error);
    }
    const auto newest = dataList(c.Get("/wallpapers?limit=1&offset=0&sort=newest"))[0].toObject();
    EXPECT_NE(newest.value("title").toString(), "Many fields");
    EXPECT_NE(newest.value("title").toString(), "Large fields");
}

TEST_F(UserDataTest, VideoUploadGetsAStillAsThumbnail)
{
    auto c = client();
    // A clip the server already offers serves as the upload, so no video file has to be kept with
    // the tests.
    const auto clipUrl = jsonObject(c.Get("/wallpapers/wp-005/download")).value("url").toString();
    const std::string clip = c.Get(pathOf(clipUrl))->body;
    // An MP4 file starts with a 4-byte box size, followed by the type ftyp. ASSERT stops the test
    // here if the clip is something else, before it is uploaded.
    ASSERT_EQ(clip.substr(4, 4), "ftyp");

    const Tokens admin = login(c, kAdminEmail, kAdminPassword);
    // The form has neither tags nor collections, and the file's extension is in capitals; both
    // must be accepted.
    const auto r =
        c.Post("/wallpapers", bearer(admin.access),
               httplib::MultipartFormDataItems{field("title", "Loop"), filePart("loop.MP4", clip, "video/mp4")});
    ASSERT_EQ(r->status, 201) << r->body;
    const auto w = jsonObject(r).value("data").toObject();
    EXPECT_EQ(w.value("type").toString(), "video");
    const auto thumb = c.Get(pathOf(w.value("thumbnail_url").toString()));
    ASSERT_EQ(thumb->status, 200);
    // Decoding it as an image shows that the thumbnail is a picture and not the clip.
    EXPECT_FALSE(QImage::fromData(QByteArray::fromStdString(thumb->body)).isNull());
    EXPECT_EQ(jsonObject(c.Get("/wallpapers/" + w.value("id").toString().toStdString() + "/download"))
                  .value("type")
                  .toString(),
              "video");
}

TEST_F(UserDataTest, CreateCollectionByRole)
{
    auto c = client();
    const Tokens creator = login(c, kCreatorEmail, kCreatorPassword);
    const QJsonObject body{{"title", "Noite Azul 2024!"}, {"slug", "noite-azul-2024"}, {"description", ""}};
    const auto r = postJson(c, "/collections", body, bearer(creator.access));
    ASSERT_EQ(r->status, 201) << r->body;
    const auto col = jsonObject(r).value("data").toObject();
    EXPECT_TRUE(col.value("id").isString());
    EXPECT_EQ(col.value("slug").toString(), "noite-azul-2024");
    EXPECT_FALSE(col.value("is_featured").toBool());

    // The same body a second time is a conflict, 409, and not a second collection; the check for
    // the last place below would notice one, since its id would differ.
    const auto dup = postJson(c, "/collections", body, bearer(creator.access));
    EXPECT_EQ(dup->status, 409);
    EXPECT_TRUE(jsonObject(dup).value("error").isString());
    const Tokens user = login(c, kUserEmail, kUserPassword);
    EXPECT_EQ(postJson(c, "/collections", {{"title", "Mine"}, {"slug", "mine"}}, bearer(user.access))->status, 403);

    // The new collection is listed last, and its owner can upload into it; a wallpaper lands there.
    const auto all = dataList(c.Get("/collections?featured=false"));
    EXPECT_EQ(all.last().toObject().value("id"), col.value("id"));
    const std::string colId = col.value("id").toString().toStdString();
    const auto up = c.Post("/wallpapers", bearer(creator.access),
                           httplib::MultipartFormDataItems{field("title", "Into mine"),
                                                           field("collection_ids", "[\"" + colId + "\"]"),
                                                           filePart("a.png", pngBytes())});
    ASSERT_EQ(up->status, 201) << up->body;
    // Exactly one: the collection was new and got a single upload.
    EXPECT_EQ(dataList(c.Get("/collections/" + colId + "/wallpapers")).size(), 1);
}

// The slugs the collection picker derives from a title: blanks become hyphens one for one run, other characters
// go, so hyphens can repeat or stand at the ends. Only a slug without any letter or digit is refused.
TEST_F(UserDataTest, CollectionSlugsAsThePickerDerivesThem)
{
    auto c = client();
    const Tokens creator = login(c, kCreatorEmail, kCreatorPassword);
    struct Case {
        const char* title;
        const char* slug;
        int status;
    };
    // In "Sun - Moon" the blank, the hyphen and the next blank give three hyphens. In "Épicas" the
    // accented letter is dropped, not replaced by a plain E. "- -" also gives three hyphens but
    // has no letter or digit, hence 422. The slugs are listed here and not computed, and an
    // accepted one must not be in use already on the shared server.
    const Case cases[] = {
        {"Sun - Moon", "sun---moon", 201},
        {"-Edge-", "-edge-", 201},
        {"Paisagens Épicas", "paisagens-picas", 201},
        {"2024", "2024", 201},
        {"!!!", "", 422},
        {"- -", "---", 422},
    };
    for (const auto& k : cases) {
        const auto r = postJson(c, "/collections", {{"title", k.title}, {"slug", k.slug}, {"description", ""}},
                                bearer(creator.access));
        ASSERT_EQ(r->status, k.status) << k.title << ": " << r->body;
        if (k.status == 201) {
            // An accepted slug comes back unchanged: repeated hyphens and those at the ends are
            // not folded away.
            EXPECT_EQ(jsonObject(r).value("data").toObject().value("slug").toString(), k.slug);
        } else {
            EXPECT_FALSE(jsonObject(r).value("error").toString().isEmpty()) << "the picker shows this text";
        }
    }
}

} // namespace
} // namespace dusklane::devserver::test
