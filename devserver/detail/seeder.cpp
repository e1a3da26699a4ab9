/*
 * Fills a new database with a demo catalogue: wallpapers, tags, collections, accounts and
 * favourites, plus the media files the wallpapers name. seedIfEmpty first plans each wallpaper and
 * writes its files without holding the database lock, then inserts the rows in one transaction
 * that ends with the 'seeded' row in meta. That row makes later starts return early. Titles, tags
 * and download counts are computed from the wallpaper's number, so they repeat from run to run,
 * while user ids and unset passwords are random. applyConfiguredPasswords is separate and acts on
 * accounts that already exist.
 */
#include "devserver/detail/seeder.h"

#include "devserver/detail/crypto.h"
#include "devserver/detail/http_util.h"
#include "devserver/detail/media_tools.h"
#include "devserver/detail/server_context.h"

#include <QString>

#include <array>
#include <vector>

namespace dusklane::devserver {

namespace {

namespace fs = std::filesystem;

struct DemoAccount {
    const char* role;
    const char* email;
    const char* name;
    bool termsAccepted;
    // A pointer to member, so one loop can read each account's own option from the same
    // DevServerOptions.
    std::optional<std::string> DevServerOptions::*password;
};

// The plain user has not accepted the terms yet, so the terms page can be seen once.
const std::array<DemoAccount, 3> kAccounts = {{
    {"user", "user@dusklane.test", "Demo User", false, &DevServerOptions::userPassword},
    {"creator", "creator@dusklane.test", "Demo Creator", true, &DevServerOptions::creatorPassword},
    {"admin", "admin@dusklane.test", "Demo Admin", true, &DevServerOptions::adminPassword},
}};

// Order matters here: the index plus one is the tag id, and seedIfEmpty tests for index 5, Ocean.
// Two collections also depend on the slugs made from Nature and Space.
const std::array<const char*, 10> kCategories = {"Nature", "City",      "Space",   "Abstract", "Animals",
                                                 "Ocean",  "Mountains", "Minimal", "Night",    "Fantasy"};
// Paired with kNouns this gives 11 * 10 = 110 tags; the literal 110 in seedIfEmpty has to change
// with the size of either array.
const std::array<const char*, 11> kAdjectives = {"Amber",  "Azure",  "Crimson", "Golden", "Misty", "Neon",
                                                 "Pastel", "Silent", "Stormy",  "Velvet", "Frozen"};
const std::array<const char*, 10> kNouns = {"Dunes",  "Forest", "Waves",  "Skyline", "Aurora",
                                            "Canyon", "Meadow", "Nebula", "Glacier", "Lagoon"};
const std::array<const char*, 4> kAccented = {"Céu", "Noite Azul", "Coração", "Paisagens Épicas"};

// Folds the name, then turns each run of characters other than a-z and 0-9 into one dash, with
// none at either end: a folded "deep  space!" gives "deep-space". The schema wants tag slugs
// unique, so two names may not reduce to the same slug.
std::string slugOf(const std::string& name)
{
    std::string out;
    for (char c : foldForSearch(QString::fromStdString(name))) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            out += c;
        else if (!out.empty() && out.back() != '-')
            out += '-';
    }
    while (!out.empty() && out.back() == '-')
        out.pop_back();
    return out;
}

struct Sizes {
    int fullW, fullH, previewW, thumbW;
};

// Compact media overrides the rest. The test for 10 comes before the test for 3, so index 30 gets
// 3840x2160 and index 9 gets 2560x1440.
Sizes sizesFor(const DevServerOptions& o, int index)
{
    if (o.compactMedia)
        return {320, 180, 160, 96};
    // Several full sizes, as a real catalogue has.
    if (index % 10 == 0)
        return {3840, 2160, 1280, 480};
    if (index % 3 == 0)
        return {2560, 1440, 1280, 480};
    return {1920, 1080, 1280, 480};
}

// category is a zero-based index into kCategories, and tags holds numbers from 0 to 113 that tagId
// later shifts past the category ids. file and type stay empty until makeMedia has settled on a
// clip or a still.
struct SeedWallpaper {
    std::string id, title, file, thumb, preview, type;
    int category;
    std::vector<int> tags;
};

// Writes the media of one wallpaper unless already there; a video falls back to a still when ffmpeg fails.
void makeMedia(ServerContext& ctx, SeedWallpaper& w, int index, bool video)
{
    // The caller must have set id, thumb and preview; file and type are set here.
    const Sizes s = sizesFor(ctx.options, index);
    const fs::path dir = ctx.mediaDir;
    if (video) {
        const std::string clip = w.id + ".mp4";
        const bool clipOk = fs::exists(dir / clip) ||
            makeDemoClip(dir / clip, ctx.options.compactMedia ? 320 : 1280, ctx.options.compactMedia ? 180 : 720,
                         ctx.options.compactMedia ? 1 : 4, index);
        const fs::path frame = ctx.incomingDir / (w.id + "-frame.png");
        QImage still;
        // With a thumbnail left from an earlier run no frame is extracted, so still normally stays
        // null and the saving below is skipped.
        if (clipOk && (fs::exists(dir / w.thumb) || extractFrame(dir / clip, frame)))
            still.load(QString::fromStdString(frame.string()));
        std::error_code ec;
        fs::remove(frame, ec);
        if (clipOk) {
            if (!still.isNull()) {
                saveScaled(still, s.thumbW, dir / w.thumb);
                saveScaled(still, std::min(s.previewW, still.width()), dir / w.preview);
            }
            // A clip counts only if its thumbnail is on disk; otherwise the code goes on to the
            // still image.
            if (fs::exists(dir / w.thumb)) {
                w.file = clip;
                w.type = "video";
                return;
            }
        }
        ctx.log.line("Could not make the demo clip " + clip + "; a still image stands in.");
    }
    w.type = "image";
    w.file = w.id + ".jpg";
    // A start interrupted before the commit seeds again, and reuses the files it finished.
    if (fs::exists(dir / w.file) && fs::exists(dir / w.thumb) && fs::exists(dir / w.preview))
        return;
    const QImage image = paintDemoImage(s.fullW, s.fullH, index);
    // Throwing here leaves seedIfEmpty before its transaction starts, so no rows are written and
    // the next start tries again.
    if (!saveScaled(image, s.fullW, dir / w.file) || !saveScaled(image, s.previewW, dir / w.preview) ||
        !saveScaled(image, s.thumbW, dir / w.thumb))
        throw std::runtime_error("cannot write demo images into " + dir.string());
}

std::vector<int> videoIndices(const DevServerOptions& o)
{
    std::vector<int> out;
    if (!ffmpegAvailable())
        return out;
    // Clips go to wallpapers 5, 25, 45 and so on, as far as the catalogue reaches: with 30
    // wallpapers and 3 clips asked for, only 5 and 25 qualify.
    for (int i = 0; i < o.seedVideos && i * 20 + 5 <= o.seedWallpapers; ++i)
        out.push_back(i * 20 + 5);
    return out;
}

} // namespace

void seedIfEmpty(ServerContext& ctx)
{
    {
        // The lock ends with this block, because making the media can take long and needs no
        // database.
        auto lock = ctx.lockDb();
        auto st = ctx.db->prepare("SELECT value FROM meta WHERE key = 'seeded'");
        if (st.step())
            return;
    }
    const auto& o = ctx.options;
    ctx.log.line("First start: making the demo catalogue in " + ctx.mediaDir.string() + " ...");
    if (o.seedVideos > 0 && !ffmpegAvailable())
        ctx.log.line("ffmpeg was not found: the demo catalogue has no video clips.");

    const auto videos = videoIndices(o);
    std::vector<SeedWallpaper> wallpapers;
    for (int i = 1; i <= o.seedWallpapers; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "wp-%03d", i);
        SeedWallpaper w;
        w.id = id;
        w.category = (i - 1) % static_cast<int>(kCategories.size());
        // For i = 1 the category is 0 and the adjective index 3, giving "Golden Nature 1".
        w.title = std::string(kAdjectives[static_cast<std::size_t>(i * 3) % kAdjectives.size()]) + " " +
            kCategories[static_cast<std::size_t>(w.category)] + " " + std::to_string(i);
        w.thumb = w.id + "-thumb.jpg";
        w.preview = w.id + "-preview.jpg";
        // For i = 1 these are 7 and 18, stored later as tag ids 18 and 29. Every 15th wallpaper
        // also gets an accented tag: 15 gets number 111, "Noite Azul".
        const int a = (i * 7) % 110, b = (i * 13 + 5) % 110;
        w.tags = {a};
        if (b != a)
            w.tags.push_back(b);
        if (i % 15 == 0)
            w.tags.push_back(110 + (i / 15) % static_cast<int>(kAccented.size()));
        makeMedia(ctx, w, i, std::find(videos.begin(), videos.end(), i) != videos.end());
        wallpapers.push_back(std::move(w));
    }

    auto lock = ctx.lockDb();
    Transaction tx(*ctx.db);
    auto addTag = [&](const std::string& id, const std::string& name, bool category) {
        ctx.db->run("INSERT INTO tags(id, name, name_fold, slug, is_category) VALUES(?, ?, ?, ?, ?)", id, name,
                    foldForSearch(QString::fromStdString(name)), slugOf(name), category);
    };
    // Tag ids: "1".."10" the categories, then the other tags.
    for (std::size_t c = 0; c < kCategories.size(); ++c)
        addTag(std::to_string(c + 1), kCategories[c], true);
    // Numbers from 0 to 113 become ids "11" to "124"; "Azure Forest" is 1 * 10 + 1 = 11 and gets
    // "22".
    auto tagId = [](int other) { return std::to_string(11 + other); };
    for (std::size_t a = 0; a < kAdjectives.size(); ++a)
        for (std::size_t n = 0; n < kNouns.size(); ++n)
            addTag(tagId(static_cast<int>(a * kNouns.size() + n)), std::string(kAdjectives[a]) + " " + kNouns[n],
                   false);
    for (std::size_t k = 0; k < kAccented.size(); ++k)
        addTag(tagId(110 + static_cast<int>(k)), kAccented[k], false);

    // Creation times are one hour apart and end at now: with 30 wallpapers the first is 29 hours
    // old. A higher seq thus also means newer.
    const std::int64_t base = ctx.clock.now() - static_cast<std::int64_t>(wallpapers.size()) * 3600;
    for (std::size_t i = 0; i < wallpapers.size(); ++i) {
        const auto& w = wallpapers[i];
        const int n = static_cast<int>(i) + 1;
        ctx.db->run("INSERT INTO wallpapers(id, seq, title, title_fold, category_tag_id, media_type, file_name, "
                    "thumb_name, preview_name, download_count, signed_thumb, created_at) "
                    "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    w.id, n, w.title, foldForSearch(QString::fromStdString(w.title)), std::to_string(w.category + 1),
                    w.type, w.file, w.thumb, w.preview, static_cast<std::int64_t>((n * 7919) % 1000), n % 9 == 0,
                    base + n * 3600);
        ctx.db->run("INSERT INTO wallpaper_tags(wallpaper_id, tag_id, position) VALUES(?, ?, 0)", w.id,
                    std::to_string(w.category + 1));
        int pos = 1;
        for (int t : w.tags)
            ctx.db->run("INSERT INTO wallpaper_tags(wallpaper_id, tag_id, position) VALUES(?, ?, ?)", w.id, tagId(t),
                        pos++);
    }

    struct SeedCollection {
        const char* id;
        const char* slug;
        const char* title;
        const char* description;
        bool featured;
        const char* tagSlug;
    };
    // collectionFromRow recognises the first by its slug and the two with a tagSlug by that tag,
    // so those three need no rows in collection_wallpapers for their cover.
    const std::array<SeedCollection, 6> collections = {{
        {"col-1", "most-downloaded", "Most Downloaded", "The wallpapers people download most.", true, nullptr},
        {"col-2", "editors-picks", "Editor's Picks", "Hand-picked favourites of the team.", true, nullptr},
        {"col-3", "nature", "Nature", "Forests, meadows and open skies.", false, "nature"},
        {"col-4", "deep-space", "Deep Space", "Nebulae, stars and distant lights.", false, "space"},
        {"col-5", "calm-blues", "Calm Blues", nullptr, false, nullptr},
        {"col-6", "in-motion", "In Motion", "Short looping clips.", true, nullptr},
    }};
    int order = 0;
    for (const auto& c : collections) {
        ctx.db->run("INSERT INTO collections(id, slug, title, description, is_featured, sort_order, tag_slug, "
                    "created_at) VALUES(?, ?, ?, ?, ?, ?, ?, ?)",
                    c.id, c.slug, c.title, c.description ? std::optional<std::string>(c.description) : std::nullopt,
                    c.featured, order++, c.tagSlug ? std::optional<std::string>(c.tagSlug) : std::nullopt,
                    ctx.clock.now());
    }
    auto addToCollection = [&](const char* collection, const std::string& wallpaper, int position) {
        ctx.db->run("INSERT INTO collection_wallpapers(collection_id, wallpaper_id, position) VALUES(?, ?, ?)",
                    collection, wallpaper, position);
    };
    int pick = 0, blue = 0, motion = 0;
    for (std::size_t i = 0; i < wallpapers.size(); ++i) {
        const auto& w = wallpapers[i];
        if (i % 6 == 0)
            addToCollection("col-2", w.id, pick++);
        // rfind with position 0 tests for a prefix, so "Azure Abstract 4" matches; category 5 is
        // Ocean.
        if (w.title.rfind("Azure", 0) == 0 || w.title.rfind("Frozen", 0) == 0 || w.category == 5)
            addToCollection("col-5", w.id, blue++);
        // Goes by the type makeMedia chose, so a clip that fell back to a still stays out.
        if (w.type == "video")
            addToCollection("col-6", w.id, motion++);
    }

    std::vector<std::pair<std::string, std::string>> generated;
    std::string demoUser, demoCreator;
    for (const auto& a : kAccounts) {
        const auto& configured = o.*(a.password);
        const std::string password = configured ? *configured : randomPassword();
        // Only the hash reaches the database, so a generated password is kept here until it is
        // logged after the commit.
        if (!configured)
            generated.emplace_back(a.email, password);
        const std::string id = "u-" + randomHex(8);
        if (std::string(a.role) == "user")
            demoUser = id;
        if (std::string(a.role) == "creator")
            demoCreator = id;
        ctx.db->run("INSERT INTO users(id, email, name, role, password_hash, email_confirmed, terms_accepted_at, "
                    "terms_version, created_at) VALUES(?, ?, ?, ?, ?, 1, ?, ?, ?)",
                    id, a.email, a.name, a.role, hashPassword(password, o.passwordIterations),
                    a.termsAccepted ? std::optional<std::int64_t>(ctx.clock.now()) : std::nullopt,
                    a.termsAccepted ? std::optional<std::string>("1.0") : std::nullopt, ctx.clock.now());
    }
    for (int k = 0; k < 5 && k < static_cast<int>(wallpapers.size()); ++k)
        ctx.db->run("INSERT INTO favorites(user_id, wallpaper_id, seq, created_at) VALUES(?, ?, ?, ?)", demoUser,
                    wallpapers[static_cast<std::size_t>(k * 7) % wallpapers.size()].id, k + 1, ctx.clock.now());
    // The demo creator has a collection of its own to upload into; the others belong to the team.
    ctx.db->run("UPDATE collections SET owner_id = ? WHERE id = 'col-5'", demoCreator);
    // Committed together with the rows above, so the marker cannot be there without them.
    ctx.db->run("INSERT INTO meta(key, value) VALUES('seeded', ?)", isoUtc(ctx.clock.now()));
    tx.commit();

    ctx.log.line("Demo catalogue ready: " + std::to_string(wallpapers.size()) + " wallpapers (" +
                 std::to_string(videos.size()) + " clips), 124 tags, 6 collections.");
    for (const auto& [email, password] : generated)
        ctx.log.line("Demo account " + email + " password: " + password +
                     "  (shown only now; see README: Signing in with the demo accounts)");
}

// Overwrites the stored hash for accounts whose password option is set and leaves the others as
// they are. The update matches by email, so an account that is missing is not created.
void applyConfiguredPasswords(ServerContext& ctx)
{
    for (const auto& a : kAccounts) {
        const auto& configured = ctx.options.*(a.password);
        if (!configured)
            continue;
        // Hashing runs before the lock is taken, so its iterations do not hold up other users of
        // the database.
        const std::string hash = hashPassword(*configured, ctx.options.passwordIterations);
        auto lock = ctx.lockDb();
        Transaction tx(*ctx.db);
        ctx.db->run("UPDATE users SET password_hash = ? WHERE email = ?", hash, a.email);
        tx.commit();
    }
}

} // namespace dusklane::devserver
