/*
 * Checks how a signed-in user id selects a private folder tree, and how the asset manifest kept in
 * that tree maps hashed ids to file extensions. Both services are singletons, and the manifest
 * finds its file through the storage's current selection, so sign-in, switch and reset decide
 * which user's entries a lookup sees. The manifest also holds entries in memory, so tests that
 * need the disk read either clear that cache or write the file before the first load after
 * sign-in. Service calls are coroutine tasks that runTask drives to their end, except where a test
 * holds one back to interleave a reset or a switch.
 */
#include "kit/core/hex_hash.h"
#include "kit/core/failure.h"
#include "kit/core/json.h"
#include "kit/core/json_read.h"
#include "kit/core/log.h"
#include "kit/core/serial_file_writer.h"
#include "services/library/asset_manifest_service.h"
#include "services/accounts/user_storage.h"
#include "services_test_support.h"

#include <QDir>
#include <QFileInfo>

using namespace app::services;
using app::testing::readFile;
using app::testing::runTask;
using app::testing::writeFile;

namespace {
class UserStorageTest : public app::testing::ServicesTest {
protected:
    UserStorage& storage() { return UserStorage::instance(); }
    AssetManifestService& manifest() { return AssetManifestService::instance(); }

    // Waits for init to finish, so the folders exist on return; an init that fails throws out of
    // here, which the folder creation test relies on.
    void signIn(const QString& userId) { runTask(storage().init(userId)); }

    QStringList badFiles(const QString& folder) const
    {
        // Matches files set aside under a name containing ".bad-". Without QDir::Hidden, entryList
        // would leave out hidden files.
        return QDir(folder).entryList({"*.bad-*"}, QDir::Files | QDir::Hidden);
    }
};

// Gives the keys in the map's own iteration order, so comparing the result with a list checks
// order as well as content.
QStringList keysOf(const app::kit::Json& map)
{
    QStringList keys;
    for (const auto& [key, value] : map.items()) {
        keys << QString::fromStdString(key);
    }
    return keys;
}
} // namespace

TEST_F(UserStorageTest, HashNameAndTheFolderTree)
{
    EXPECT_EQ(UserStorage::hashName("user-1"), app::kit::sha256Hex("user-1"));
    // A fixed SHA-256 digest pins the algorithm itself; the comparison above would still pass if
    // sha256Hex and hashName changed together.
    EXPECT_EQ(UserStorage::hashName("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_FALSE(storage().isReady());

    signIn("user-1");
    const QString hash = UserStorage::hashName("user-1");
    const QString base = appSupport() + "/.sys/runtime/" + hash;
    EXPECT_TRUE(storage().isReady());
    EXPECT_EQ(storage().userHash(), hash);
    EXPECT_EQ(storage().baseDir(), base);
    for (const char* folder : {"data/config", "data/assets/res", "data/.cache/render"}) {
        EXPECT_TRUE(QFileInfo(base + "/" + folder).isDir()) << folder;
    }
    EXPECT_EQ(storage().configDir(), base + "/data/config");
    EXPECT_EQ(storage().prefPath(), base + "/data/config/pref.dat");
    EXPECT_EQ(storage().statePath(), base + "/data/config/state.dat");
    EXPECT_EQ(storage().libraryPath(), base + "/data/config/lib.dat");
    EXPECT_EQ(storage().personalPath(), base + "/data/config/personal.dat");
    EXPECT_EQ(storage().resDir(), base + "/data/assets/res");
    EXPECT_EQ(storage().manifestPath(), base + "/manifest.dat");
    EXPECT_EQ(storage().assetPath("w1", "mp4"), base + "/data/assets/res/" + UserStorage::hashName("w1") + ".mp4");
    // The extension may come with or without its leading dot, and both forms must give one path,
    // not "..mp4".
    EXPECT_EQ(storage().assetPath("w1", ".mp4"), storage().assetPath("w1", "mp4"));
    // Neither the id nor anything like it shows in the folder names.
    EXPECT_FALSE(base.contains("user-1"));
}

TEST_F(UserStorageTest, UsersGetSeparateFoldersAndKeepTheirFiles)
{
    signIn("alice");
    // Copied out now because baseDir() answers for whoever is signed in at the time of the call.
    const QString alice = *storage().baseDir();
    writeFile(storage().prefPath(), "{}");
    signIn("bob"); // switching directly keeps the storage ready
    EXPECT_TRUE(storage().isReady());
    EXPECT_NE(*storage().baseDir(), alice);
    EXPECT_FALSE(QFileInfo::exists(storage().prefPath()));
    signIn("alice");
    EXPECT_EQ(readFile(storage().prefPath()), "{}");
}

TEST_F(UserStorageTest, ResetClearsTheSelection)
{
    signIn("alice");
    // Capture starts after sign-in, so the exact list below holds only what reset logs.
    app::kit::LogCapture log;
    storage().reset();
    EXPECT_FALSE(storage().isReady());
    EXPECT_FALSE(storage().userHash().has_value());
    EXPECT_FALSE(storage().baseDir().has_value());
    // With no user selected the accessors differ: the manifest path throws, while the preference
    // and asset paths come back empty.
    EXPECT_THROW((void)storage().manifestPath(), app::kit::Failure);
    EXPECT_TRUE(storage().prefPath().isEmpty());
    EXPECT_TRUE(storage().assetPath("w", "mp4").isEmpty());
    EXPECT_EQ(log.lines(), QStringList({"[UserStorage] Reset realizado."}));
}

TEST_F(UserStorageTest, FailedFolderCreationRaisesAndLeavesReadinessAlone)
{
    QDir().mkpath(appSupport() + "/.sys");
    // A plain file takes the place of the "runtime" folder, so no user folder can be created
    // beneath it.
    writeFile(appSupport() + "/.sys/runtime", "in the way");
    EXPECT_THROW(signIn("alice"), app::kit::Failure);
    EXPECT_FALSE(storage().isReady());
}

TEST_F(UserStorageTest, InitOvertakenByResetLeavesTheStorageNotReady)
{
    // Sign-out while the folders are still being made: the storage stays not ready, with no folder selected.
    auto overtaken = storage().init("alice");
    storage().reset();
    // The task is finished only after the reset, so whatever init does on resuming must not select
    // alice again, and it must end without throwing.
    runTask(std::move(overtaken));
    EXPECT_FALSE(storage().isReady());
    EXPECT_FALSE(storage().baseDir().has_value());
    // Loading without a user gives an empty map, even though manifestPath() itself throws in this
    // state.
    EXPECT_TRUE(runTask(manifest().load()).empty());
}

TEST_F(UserStorageTest, ManifestBeforeSignInIsEmptyAndNotCached)
{
    EXPECT_TRUE(runTask(manifest().load()).empty());
    runTask(manifest().put("w1", ".mp4")); // not ready: nothing written anywhere
    EXPECT_FALSE(QFileInfo::exists(appSupport() + "/.sys"));

    signIn("alice");
    // The file is written directly, not through put. Had the empty result from before sign-in been
    // cached, the lookup below would miss w9.
    writeFile(storage().manifestPath(),
              app::kit::toCompactJson(app::kit::Json{
                  {UserStorage::hashName("w9").toStdString(), app::kit::Json{{"id", "w9"}, {"ext", ".jpg"}}}}));
    EXPECT_EQ(runTask(manifest().getExtension("w9")), QString(".jpg"));
}

TEST_F(UserStorageTest, ManifestPutRemoveAndOrder)
{
    signIn("alice");
    runTask(manifest().put("w1", ".mp4"));
    runTask(manifest().put("w2", ".jpg"));
    runTask(manifest().put("w3", ".jpg"));
    runTask(manifest().put("w1", ".jpg")); // same id: one entry, second extension, first position
    const QString h1 = UserStorage::hashName("w1");
    const QString h2 = UserStorage::hashName("w2");
    const QString h3 = UserStorage::hashName("w3");

    // Compares exact bytes: compact JSON, keys in insertion order, and w1 still first although it
    // was written again last.
    const QByteArray expected = "{\"" + h1.toUtf8() + "\":{\"id\":\"w1\",\"ext\":\".jpg\"},\"" + h2.toUtf8() +
        "\":{\"id\":\"w2\",\"ext\":\".jpg\"},\"" + h3.toUtf8() + "\":{\"id\":\"w3\",\"ext\":\".jpg\"}}";
    EXPECT_EQ(readFile(storage().manifestPath()), expected);

    // Read back from the disk in the same order.
    manifest().clearCache();
    EXPECT_EQ(keysOf(runTask(manifest().load())), QStringList({h1, h2, h3}));
    EXPECT_EQ(runTask(manifest().getExtension("w1")), QString(".jpg"));
    EXPECT_EQ(runTask(manifest().getExtension("nope")), std::nullopt);

    runTask(manifest().remove("w2"));
    EXPECT_EQ(keysOf(runTask(manifest().load())), QStringList({h1, h3}));

    // Removing an id without an entry still rewrites the file, unchanged.
    const QByteArray before = readFile(storage().manifestPath());
    // Identical content can't show whether a write took place, so the writer's counter is compared
    // before and after.
    const int writes = app::kit::SerialFileWriter::instance().completedWrites();
    runTask(manifest().remove("never-there"));
    EXPECT_EQ(app::kit::SerialFileWriter::instance().completedWrites(), writes + 1);
    EXPECT_EQ(readFile(storage().manifestPath()), before);
}

TEST_F(UserStorageTest, UnreadableManifestsLoadEmptyAndAreKeptAside)
{
    // "list" and "text" are valid JSON with the wrong top-level type; "truncated" and "empty"
    // don't parse at all. All of them must end the same way.
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {{"list", "[\"a\"]"}, {"truncated", "{\"ab"}, {"empty", ""}, {"text", "\"x\""}};
    int user = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new user for each case (user-0, user-1 and so on) gives a folder without earlier
        // set-aside files, so exactly one is expected below.
        signIn(QStringLiteral("user-%1").arg(user++));
        writeFile(storage().manifestPath(), c.content);
        app::kit::LogCapture log;
        EXPECT_TRUE(runTask(manifest().load()).empty());
        EXPECT_TRUE(log.contains("[AssetManifestService] Erro ao ler manifesto: "));

        const QStringList bad = badFiles(*storage().baseDir());
        ASSERT_EQ(bad.size(), 1);
        EXPECT_EQ(readFile(*storage().baseDir() + "/" + bad.first()), c.content);

        // After a failed read, put starts from an empty map and writes a valid object holding just
        // this entry.
        runTask(manifest().put("w1", ".mp4"));
        const auto stored = app::kit::parseJson(readFile(storage().manifestPath()));
        ASSERT_TRUE(stored.is_object());
        EXPECT_EQ(stored.size(), 1u);
        storage().reset();
    }
}

TEST_F(UserStorageTest, ManifestFollowsTheUserSwitch)
{
    signIn("alice");
    runTask(manifest().put("w1", ".mp4"));
    storage().reset();
    signIn("bob");
    EXPECT_EQ(runTask(manifest().getExtension("w1")), std::nullopt);
    runTask(manifest().put("w2", ".jpg"));
    storage().reset();
    signIn("alice");
    EXPECT_EQ(runTask(manifest().getExtension("w1")), QString(".mp4"));
    EXPECT_EQ(runTask(manifest().getExtension("w2")), std::nullopt);
}

TEST_F(UserStorageTest, ManifestLoadThatStraddlesASwitchDoesNotLeakIntoTheNextUser)
{
    signIn("alice");
    runTask(manifest().put("w1", ".mp4"));
    // Without this the load could be answered from memory and never have a disk read in progress
    // during the switch.
    manifest().clearCache();
    auto aliceLoad = manifest().load(); // reads alice's file on the pool
    storage().reset();
    signIn("bob");
    (void)runTask(std::move(aliceLoad));
    // The late result of alice's load must not become the cache that bob's lookups use; otherwise
    // this would return ".mp4".
    EXPECT_EQ(runTask(manifest().getExtension("w1")), std::nullopt);
}

TEST_F(UserStorageTest, TamperedOrMistypedEntries)
{
    signIn("alice");
    // Builds a two-element array of key and value. A brace list made up of such pairs, each
    // starting with a string, becomes a JSON object, which is how the map below is formed.
    const auto entry = [](const char* id, app::kit::Json ext) {
        return app::kit::Json::array(
            {UserStorage::hashName(id).toStdString(), app::kit::Json{{"id", id}, {"ext", ext}}});
    };
    // Only "ok" has an acceptable extension. The other strings each break one rule: a path in
    // place of a suffix, dots alone, six letters after the dot, and capitals. The last two rows
    // have the wrong JSON type, a number and an entry that isn't an object.
    app::kit::Json map{entry("ok", ".webp"),  entry("up", "/../../x"),
                       entry("dots", ".."),   entry("long", ".abcdef"),
                       entry("caps", ".MP4"), entry("null", app::kit::Json()),
                       entry("num", 4),       {UserStorage::hashName("flat").toStdString(), "not an object"}};
    writeFile(storage().manifestPath(), app::kit::toCompactJson(map));

    EXPECT_EQ(runTask(manifest().getExtension("ok")), QString(".webp"));
    for (const char* id : {"up", "dots", "long", "caps", "null"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(runTask(manifest().getExtension(id)), std::nullopt);
    }
    // A string that isn't acceptable, or a null, reads as no extension, but a value of the wrong
    // type raises an error.
    EXPECT_THROW(runTask(manifest().getExtension("num")), app::kit::JsonTypeError);
    EXPECT_THROW(runTask(manifest().getExtension("flat")), app::kit::JsonTypeError);
}

TEST_F(UserStorageTest, ManifestSaveFailureReachesTheCaller)
{
    signIn("alice");
    runTask(manifest().load());              // read while it is missing; a folder there at sign-in would be moved aside
    QDir().mkpath(storage().manifestPath()); // a folder where the file should be
    // The load above has already succeeded, so the failure comes from saving, and put must pass it
    // on instead of dropping it.
    EXPECT_THROW(runTask(manifest().put("w1", ".mp4")), app::kit::Failure);
}
