/*
 * Sends the server a long table of faulty requests and checks that each is refused with the
 * expected status and an explanation, and that none of them changes the stored counts. The
 * accounts' tokens and one collection owned by the admin are set up first, then the counts are
 * taken, the table is run, and the counts are compared. A row holds the request, who sends it and
 * the status it must get, so a new case is normally just a new row. Searches made of SQL and
 * wildcard characters follow separately, because they are valid requests that must succeed and
 * find nothing.
 */
#include "devserver_fixture.h"
#include "upload_helpers.h"

namespace dusklane::devserver::test {
namespace {

// Selects the Authorization header for a case: none, a token of the right length that was not
// issued, or a real token of the plain user or the creator.
enum class Who { Nobody, BadToken, User, Creator };

// One row of the table. The members are filled in order by brace initialization, so adding or
// moving one means changing the rows as well.
struct BadCase {
    const char* what;
    const char* method;
    // Sent with its percent escapes, so a row can hold characters that have a meaning in a URL:
    // "wp%25" stands for the id "wp%" and "%2E%2E" for "..".
    std::string path;
    std::string body; // JSON text (or raw) for POST/PATCH
    Who who;
    int status;
    // Empty by default, so rows without an upload leave it out. If it has parts, they are sent and
    // the body is ignored.
    httplib::MultipartFormDataItems form = {}; // multipart upload instead of the body
};

class BadInputTest : public SharedServerTest { };

// Counts of everything a write could leave behind half-way.
QJsonObject storedState(httplib::Client& c)
{
    // The reply is compared as a whole, so a counter added to it later is covered without a change
    // here. Sessions and tokens are taken out because their numbers may move through signing in or
    // expiry, which says nothing about a refused write.
    auto stats = jsonObject(c.Get("/__test/stats"));
    for (const char* volatileKey : {"sessions", "access_tokens", "refresh_tokens"})
        stats.remove(volatileKey);
    return stats;
}

// The setup, the snapshot, the requests and the second snapshot must stay in this order; anything
// stored on purpose after the first snapshot would look like the trace of a refused request.
TEST_F(BadInputTest, EveryBadRequestGetsAClear4xxAndStoresNothing)
{
    auto c = client();
    const Tokens user = login(c, kUserEmail, kUserPassword);
    const Tokens creator = login(c, kCreatorEmail, kCreatorPassword);
    const Tokens admin = login(c, kAdminEmail, kAdminPassword);
    // Made by the admin so that the creator has an existing collection to be refused on. With an
    // unknown id, the upload row could not show that ownership is what leads to the 403.
    const auto adminsOwn =
        postJson(c, "/collections", {{"title", "Admin only"}, {"slug", "admin-only"}}, bearer(admin.access));
    ASSERT_EQ(adminsOwn->status, 201);
    const std::string adminCollection =
        jsonObject(adminsOwn).value("data").toObject().value("id").toString().toStdString();
    // A valid image shared by the upload rows whose fault lies elsewhere, such as in the title, a
    // tag or the role, so that the image itself is not the reason for the refusal.
    const std::string png = pngBytes();
    // 70 * 1024 is 71,680 characters; with the JSON around it the login body comes to 71,692
    // bytes. It is well-formed, so its size must be what gets it refused, with 413 and not 400.
    const std::string big(70 * 1024, 'x');
    // Starts with the eight bytes of the PNG signature, so the content matches the .png name and
    // the refusal is about size: 8 + 524,288 = 524,296 bytes. The broken image row uses the same
    // start with a short, useless rest and expects 422.
    const std::string tooLargeFile = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(512 * 1024, '\0');

    // Each row is meant to have one fault, so that its status points to one check. Text that
    // cannot be parsed, bad query values and malformed ids give 400, while well-formed JSON or
    // form fields with unacceptable values give 422. A missing or unknown token gives 401, a role
    // or owner that does not fit 403, and an unknown id 404. Uploads add 413 for size and 415 for
    // a type that is not accepted or does not match the file name.
    const std::vector<BadCase> cases = {
        // Malformed bodies and wrong types.
        {"malformed JSON", "POST", "/auth/login", "{\"email\": ", Who::Nobody, 400},
        {"JSON list instead of object", "POST", "/auth/login", "[1,2]", Who::Nobody, 400},
        {"empty body", "POST", "/auth/register", "", Who::Nobody, 400},
        {"login with wrong types", "POST", "/auth/login", R"({"email":1,"password":true})", Who::Nobody, 422},
        {"login with SQL in both fields", "POST", "/auth/login", R"({"email":"' OR 1=1 --","password":"' OR '1'='1"})",
         Who::Nobody, 401},
        {"register with a numeric name", "POST", "/auth/register",
         R"({"name":5,"email":"a@example.com","password":"longenough","accepts_terms":true})", Who::Nobody, 422},
        {"register without the terms", "POST", "/auth/register",
         R"({"name":"A","email":"a@example.com","password":"longenough"})", Who::Nobody, 422},
        {"register with a short password", "POST", "/auth/register",
         R"({"name":"A","email":"a@example.com","password":"short","accepts_terms":true})", Who::Nobody, 422},
        {"register with SQL in the e-mail", "POST", "/auth/register",
         R"({"name":"A","email":"x'); DROP TABLE users;--@a.com","password":"longenough","accepts_terms":true})",
         Who::Nobody, 422},
        {"register with a control character in the name", "POST", "/auth/register",
         R"({"name":"A\u0000B","email":"a@example.com","password":"longenough","accepts_terms":true})", Who::Nobody,
         422},
        {"oversized JSON body", "POST", "/auth/login", "{\"email\":\"" + big + "\"}", Who::Nobody, 413},
        {"resend with a malformed e-mail", "POST", "/auth/resend-confirmation", R"({"email":"not-an-address"})",
         Who::Nobody, 422},
        {"reset request with a number", "POST", "/auth/reset-password-request", R"({"email":42})", Who::Nobody, 422},
        {"reset with a forged token", "POST", "/auth/reset-password",
         R"({"token":"' OR 1=1 --","password":"longenough"})", Who::Nobody, 400},
        {"refresh with a number", "POST", "/auth/refresh", R"({"refresh_token":7})", Who::Nobody, 422},
        {"refresh with an unknown token", "POST", "/auth/refresh", R"({"refresh_token":"abc"})", Who::Nobody, 401},
        {"confirm link with a forged token", "GET", "/auth/confirm?token=%27%20OR%201%3D1", "", Who::Nobody, 400},
        // Missing, invalid or expired tokens.
        {"me without a token", "GET", "/auth/me", "", Who::Nobody, 401},
        {"me with a made-up token", "GET", "/auth/me", "", Who::BadToken, 401},
        {"profile without a token", "PATCH", "/auth/profile", R"({"name":"X"})", Who::Nobody, 401},
        {"profile with a blank name", "PATCH", "/auth/profile", R"({"name":"   "})", Who::User, 422},
        {"profile with a list as name", "PATCH", "/auth/profile", R"({"name":["X"]})", Who::User, 422},
        {"terms with a numeric version", "POST", "/auth/accept-terms", R"({"version":1})", Who::User, 422},
        {"logout without a token", "POST", "/auth/logout", "", Who::Nobody, 401},
        {"favourites without a token", "GET", "/me/favorites", "", Who::Nobody, 401},
        {"favourite with a made-up token", "POST", "/me/favorites/wp-001", "", Who::BadToken, 401},
        // Query values.
        {"limit not a number", "GET", "/wallpapers?limit=abc&offset=0&sort=newest", "", Who::Nobody, 400},
        {"limit zero", "GET", "/wallpapers?limit=0&offset=0&sort=newest", "", Who::Nobody, 400},
        {"limit too large", "GET", "/wallpapers?limit=101&offset=0&sort=newest", "", Who::Nobody, 400},
        {"negative offset", "GET", "/wallpapers?limit=40&offset=-1&sort=newest", "", Who::Nobody, 400},
        {"unknown type", "GET", "/wallpapers?limit=40&offset=0&type=gif&sort=newest", "", Who::Nobody, 400},
        {"unknown sort", "GET", "/wallpapers?limit=40&offset=0&sort=random", "", Who::Nobody, 400},
        {"tag id with a slash and dots", "GET", "/wallpapers?limit=40&offset=0&tag_id=..%2F12&sort=newest", "",
         Who::Nobody, 400},
        {"tag id with SQL", "GET", "/wallpapers?limit=40&offset=0&tag_id=1%27%20OR%20%271%27%3D%271&sort=newest", "",
         Who::Nobody, 400},
        {"ids with a dot-dot", "GET", "/wallpapers?ids=wp-001,..", "", Who::Nobody, 400},
        {"ids with a percent", "GET", "/wallpapers?ids=wp-001,wp%25", "", Who::Nobody, 400},
        {"ids with a quote", "GET", "/wallpapers?ids=wp-001%22", "", Who::Nobody, 400},
        {"ids empty", "GET", "/wallpapers?ids=", "", Who::Nobody, 400},
        {"featured neither true nor false", "GET", "/collections?featured=maybe", "", Who::Nobody, 400},
        {"tags limit too large", "GET", "/tags?offset=0&limit=1000", "", Who::Nobody, 400},
        // Ids in paths.
        {"download of an unknown id", "GET", "/wallpapers/wp-999/download", "", Who::Nobody, 404},
        {"download id with a quote", "GET", "/wallpapers/wp-001'/download", "", Who::Nobody, 400},
        {"download id with a percent", "GET", "/wallpapers/wp%25/download", "", Who::Nobody, 400},
        {"download id with an encoded slash", "GET", "/wallpapers/..%2F..%2Fetc/download", "", Who::Nobody, 404},
        {"collection id dot-dot", "GET", "/collections/../wallpapers", "", Who::Nobody, 400},
        {"collection id with a double quote", "GET", "/collections/col%22x/wallpapers", "", Who::Nobody, 400},
        {"unknown collection", "GET", "/collections/col-404/wallpapers", "", Who::Nobody, 404},
        {"favourite of an unknown wallpaper", "POST", "/me/favorites/wp-999", "", Who::User, 404},
        {"favourite id with a quote", "POST", "/me/favorites/wp'1", "", Who::User, 400},
        {"favourite id dot-dot", "DELETE", "/me/favorites/%2E%2E", "", Who::User, 400},
        {"media outside the media folder", "GET", "/media/..%2Fdevserver.sqlite", "", Who::Nobody, 404},
        {"media with an odd name", "GET", "/media/wp'1.jpg", "", Who::Nobody, 404},
        // Roles and other people's data.
        {"collection by a plain user", "POST", "/collections", R"({"title":"T","slug":"t"})", Who::User, 403},
        {"collection with malformed JSON", "POST", "/collections", "{", Who::Creator, 400},
        {"collection with a bad slug", "POST", "/collections", R"({"title":"T","slug":"Bad Slug"})", Who::Creator, 422},
        {"collection with SQL as slug", "POST", "/collections", R"({"title":"T","slug":"x'; DROP TABLE tags;--"})",
         Who::Creator, 422},
        {"collection with a numeric title", "POST", "/collections", R"({"title":3,"slug":"three"})", Who::Creator, 422},
        {"upload without a token",
         "POST",
         "/wallpapers",
         "",
         Who::Nobody,
         401,
         {field("title", "T"), filePart("a.png", png)}},
        {"upload by a plain user",
         "POST",
         "/wallpapers",
         "",
         Who::User,
         403,
         {field("title", "T"), filePart("a.png", png)}},
        {"upload without a title", "POST", "/wallpapers", "", Who::Creator, 422, {filePart("a.png", png)}},
        {"upload without a file", "POST", "/wallpapers", "", Who::Creator, 422, {field("title", "T")}},
        {"upload with malformed tag ids",
         "POST",
         "/wallpapers",
         "",
         Who::Creator,
         422,
         {field("title", "T"), field("tag_ids", "[3,"), filePart("a.png", png)}},
        {"upload with an unknown tag",
         "POST",
         "/wallpapers",
         "",
         Who::Creator,
         422,
         {field("title", "T"), field("tag_ids", R"(["9999"])"), filePart("a.png", png)}},
        {"upload with a path as tag id",
         "POST",
         "/wallpapers",
         "",
         Who::Creator,
         422,
         {field("title", "T"), field("tag_ids", R"(["../12"])"), filePart("a.png", png)}},
        {"upload of a text file",
         "POST",
         "/wallpapers",
         "",
         Who::Creator,
         415,
         {field("title", "T"), filePart("notes.txt", "just some text here", "text/plain")}},
        {"upload whose content is not its extension",
         "POST",
         "/wallpapers",
         "",
         Who::Creator,
         415,
         {field("title", "T"), filePart("photo.jpg", png, "image/jpeg")}},
        {"upload of a broken image",
         "POST",
         "/wallpapers",
         "",
         Who::Creator,
         422,
         {field("title", "T"), filePart("broken.png", std::string("\x89PNG\r\n\x1a\n", 8) + "garbage-garbage")}},
        {"upload too large",
         "POST",
         "/wallpapers",
         "",
         Who::Creator,
         413,
         {field("title", "T"), filePart("huge.png", tooLargeFile)}},
        {"upload as JSON", "POST", "/wallpapers", R"({"title":"T"})", Who::Creator, 415},
        {"upload into another creator's collection",
         "POST",
         "/wallpapers",
         "",
         Who::Creator,
         403,
         {field("title", "T"), field("collection_ids", "[\"" + adminCollection + "\"]"), filePart("a.png", png)}},
        {"upload into a computed collection",
         "POST",
         "/wallpapers",
         "",
         Who::Creator,
         422,
         {field("title", "T"), field("collection_ids", R"(["col-1"])"), filePart("a.png", png)}},
    };

    // Taken after the logins and the admin's collection, so those writes belong to the starting
    // state.
    const QJsonObject before = storedState(c);
    for (const auto& bad : cases) {
        // Names the row in the failure output; without it, a failure in the loop would not tell
        // which request caused it.
        SCOPED_TRACE(bad.what);
        httplib::Headers headers;
        // Stays empty for Who::Nobody. The made-up token has 64 characters, the length of a real
        // access token, so it cannot be refused for its length alone.
        if (bad.who == Who::BadToken)
            headers = bearer(std::string(64, 'a'));
        else if (bad.who == Who::User)
            headers = bearer(user.access);
        else if (bad.who == Who::Creator)
            headers = bearer(creator.access);
        // A new client for each row, so a connection that ends with one refusal, as may happen
        // after an oversized body, cannot disturb the next request.
        auto local = client();
        // A lambda called on the spot lets each method return its own call, so the result is set
        // once and needs no empty start value.
        httplib::Result r = [&] {
            // Copied into a std::string because comparing two char pointers with == would compare
            // addresses and not text.
            const std::string m = bad.method;
            if (m == "GET")
                return local.Get(bad.path, headers);
            if (m == "DELETE")
                return local.Delete(bad.path, headers);
            if (m == "PATCH")
                return local.Patch(bad.path, headers, bad.body, "application/json");
            // Form parts need the multipart overload. This must come before the plain POST below,
            // which would send the row's empty body as JSON.
            if (!bad.form.empty())
                return local.Post(bad.path, headers, bad.form);
            // Also the fallback: a method name not handled above is sent as a POST.
            return local.Post(bad.path, headers, bad.body, "application/json");
        }();
        // Without a response there is no status to read, so the test stops here and prints the
        // transport error.
        ASSERT_TRUE(r) << httplib::to_string(r.error());
        EXPECT_EQ(r->status, bad.status) << r->body;
        // rfind with position 0 looks only at the start, so "text/html; charset=utf-8" matches
        // too. Such pages have no JSON to examine, and it is enough that they are not blank.
        if (r->get_header_value("Content-Type").rfind("text/html", 0) == 0) {
            EXPECT_FALSE(r->body.empty());
            continue;
        }
        const auto body = jsonObject(r);
        // Either key will do. toString() gives an empty string for a missing key or a value of
        // another type, so a number or an object does not count as an explanation.
        const bool explained = !body.value("error").toString().isEmpty() || !body.value("message").toString().isEmpty();
        EXPECT_TRUE(explained) << r->body;
    }
    // Compared once after all rows, so a difference shows that some request stored something but
    // not which one; running fewer rows narrows it down.
    EXPECT_EQ(storedState(c), before) << "no refused request left anything behind";

    // SQL and LIKE metacharacters in a search are plain text: they match nothing instead of everything.
    for (const char* search : {"%25", "_", "%27%20OR%201%3D1%20--", "%5C"}) {
        // Decoded, the four searches are a percent sign, an underscore, "' OR 1=1 --" and a
        // backslash. In a LIKE pattern an unescaped "%" matches any text and "_" any single
        // character, so either would return wallpapers instead of none.
        SCOPED_TRACE(search);
        // The limit, offset and sort are valid, so the search text is the only unusual part and
        // the request must succeed. The empty result also relies on no seeded wallpaper holding
        // these characters in a searched field.
        const auto r = c.Get(std::string("/wallpapers?limit=40&offset=0&search=") + search + "&sort=newest");
        ASSERT_EQ(r->status, 200);
        EXPECT_TRUE(dataList(r).isEmpty());
    }
    // The tag list takes a search of its own, so the wildcard is tried there too.
    EXPECT_TRUE(dataList(c.Get("/tags?offset=0&limit=20&search=%25")).isEmpty());
}

} // namespace
} // namespace dusklane::devserver::test
