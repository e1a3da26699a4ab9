/*
 * Follows the installed library and the user's own imports through InstalledController, in memory
 * and on disk. Installing a wallpaper touches three places that must agree: the media file named
 * by a hash, its manifest entry and the id list in lib.dat. Tests either act through the
 * controller or write those files directly and call loadForCurrentUser(), which reads them for the
 * user UserStorage has selected. Saves can land after a task has ended, so the helpers that read
 * lists from disk call settle() first. Personal imports are kept in personal.dat as references to
 * files elsewhere.
 */
#include "catalogue_test_support.h"

#include "kit/core/hex_hash.h"
#include "services/library/asset_manifest_service.h"
#include "services/library/installed_controller.h"
#include "services/catalogue/wallpaper_repository.h"

#include <QJsonArray>

using app::services::AssetManifestService;
using app::services::InstalledController;
using app::services::SortOrderEnum;
using app::services::UserStorage;
using app::services::WallpaperModel;
using app::services::WallpaperRepository;

namespace app::testing {
namespace {

class InstalledControllerTest : public CatalogueTest {
protected:
    // The base class comes first because signing in needs its server. The requests made on the way
    // are cleared so that tests count only their own.
    void SetUp() override
    {
        CatalogueTest::SetUp();
        signInWithFolder();
        clearRequests();
    }

    InstalledController& library() { return InstalledController::instance(); }
    UserStorage& storage() { return UserStorage::instance(); }

    // Asks the repository for the real record. If none comes, the test is marked failed and an
    // empty model is returned, since front() on an empty vector is undefined.
    WallpaperModel wallpaper(int n)
    {
        const auto found = runTask(WallpaperRepository::instance().getWallpapersByIds({seedId(n)}));
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? WallpaperModel{} : found.front();
    }

    // Writes lib.dat behind the controller's back; its lists do not change until
    // loadForCurrentUser() runs.
    void writeLibrary(const QStringList& ids)
    {
        QJsonArray list;
        for (const auto& id : ids) {
            list.append(id);
        }
        writeFile(storage().libraryPath(), QJsonDocument(list).toJson(QJsonDocument::Compact));
    }

    // settle() lets a pending save land, or the file could still hold the former list.
    QStringList libraryOnDisk()
    {
        settle();
        QStringList ids;
        for (const auto& v : QJsonDocument::fromJson(readFile(storage().libraryPath())).array()) {
            ids.append(v.toString());
        }
        return ids;
    }

    // Both ends are included: seedIds(1, 45) gives 45 ids.
    QStringList seedIds(int from, int to)
    {
        QStringList ids;
        for (int n = from; n <= to; ++n) {
            ids.append(seedId(n));
        }
        return ids;
    }

    // The records loaded so far, in display order. visibleIds() gives those of them left by a
    // search, and the same list when there is none.
    QStringList installedIds() { return idsOf(library().installedWallpapers().value()); }
    QStringList visibleIds() { return idsOf(library().visibleWallpapers().value()); }

    // Relative to the user's base folder, the form filesUnder() returns. The name is the hash of
    // the id, not the id.
    QString resFile(const QString& id, const QString& extension)
    {
        return QStringLiteral("data/assets/res/") + UserStorage::hashName(id) + extension;
    }
};

TEST_F(InstalledControllerTest, InstallStoresTheFileUnderItsDigestAndListsItFirst)
{
    const WallpaperModel first = wallpaper(1);
    const WallpaperModel second = wallpaper(2);
    runTask(library().install(first));
    runTask(library().install(second));

    EXPECT_EQ(installedIds(), (QStringList{seedId(2), seedId(1)}));
    EXPECT_EQ(visibleIds(), installedIds());
    EXPECT_EQ(libraryOnDisk(), (QStringList{seedId(2), seedId(1)}));
    EXPECT_TRUE(library().isInstalled(first));
    EXPECT_TRUE(library().downloadingIds().value().isEmpty());
    EXPECT_FALSE(library().errorMessage().value().has_value());
    // The ".tmp" folder is gone once empty; only the two media files, the library and the manifest remain.
    QStringList expected{"data/config/lib.dat", resFile(seedId(1), ".jpg"), resFile(seedId(2), ".jpg"), "manifest.dat"};
    expected.sort();
    EXPECT_EQ(filesUnder(*storage().baseDir()), expected);
    // The key is the hashed id, the same as the file's name; the entry keeps the plain id and the
    // extension with its dot.
    const QJsonObject manifest = QJsonDocument::fromJson(readFile(storage().manifestPath())).object();
    EXPECT_EQ(manifest.value(UserStorage::hashName(seedId(1))).toObject(),
              (QJsonObject{{"id", seedId(1)}, {"ext", ".jpg"}}));
    EXPECT_EQ(runTask(library().getLocalPath(first)), storage().assetPath(seedId(1), ".jpg"));
}

TEST_F(InstalledControllerTest, AVideoIsStoredAsMp4)
{
    // Seed 5 is a clip when the machine has ffmpeg.
    const WallpaperModel clip = wallpaper(5);
    if (clip.type != services::WallpaperTypeEnum::video) {
        GTEST_SKIP() << "the dev back end made no clips (no ffmpeg)";
    }
    runTask(library().install(clip));
    EXPECT_TRUE(QFileInfo::exists(storage().assetPath(clip.id, ".mp4")));
    EXPECT_EQ(runTask(AssetManifestService::instance().getExtension(clip.id)), std::optional<QString>(".mp4"));
}

TEST_F(InstalledControllerTest, AFailedDownloadSaysWhichAndLeavesNothingBehind)
{
    // One id is in the library beforehand, so a failed download that emptied or rewrote lib.dat
    // would show.
    writeLibrary({seedId(9)});
    runTask(library().loadForCurrentUser());
    const WallpaperModel aurora = wallpaper(3);
    struct Case {
        const char* name;
        QJsonObject fault;
    };
    // The failures strike at different stages: the request for the download address, a media body
    // that ends after 100 bytes, and a media connection that breaks.
    const Case cases[] = {
        {"url refused", {{"method", "GET"}, {"path", "/wallpapers/*"}, {"status", 500}}},
        {"media cut off", {{"method", "GET"}, {"path", "/media/*"}, {"truncate_bytes", 100}}},
        {"media dropped", {{"method", "GET"}, {"path", "/media/*"}, {"drop", true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearFaults();
        addFault(c.fault);
        runTask(library().install(aurora));
        EXPECT_EQ(library().errorMessage().value(),
                  std::optional<QString>("Falha ao baixar \"" + aurora.title + "\". Tente novamente."));
        EXPECT_TRUE(library().downloadingIds().value().isEmpty());
        EXPECT_FALSE(library().isInstalled(aurora));
        EXPECT_EQ(libraryOnDisk(), (QStringList{seedId(9)}));
        QStringList files = filesUnder(*storage().baseDir());
        // lib.dat belongs to the id written above. Anything else still listed would be a left-over
        // of the download: part of a file, a temporary one or a manifest entry.
        files.removeAll("data/config/lib.dat");
        EXPECT_TRUE(files.isEmpty()) << files.join(", ").toStdString();
    }
    // The next good download clears the message.
    clearFaults();
    runTask(library().install(aurora));
    EXPECT_FALSE(library().errorMessage().value().has_value());
    EXPECT_TRUE(library().isInstalled(aurora));
}

TEST_F(InstalledControllerTest, TwoInstallsOfOneWallpaperDownloadItOnce)
{
    const WallpaperModel w = wallpaper(4);
    // The delay keeps the first download under way while the second install is asked for.
    addFault({{"method", "GET"}, {"path", "/media/*"}, {"delay_ms", 300}, {"times", 1}});
    auto first = library().install(w);
    auto second = library().install(w);
    // Awaited in reverse order, so the second install must be able to end without the test waiting
    // for the first.
    runTask(std::move(second));
    runTask(std::move(first));
    EXPECT_EQ(libraryOnDisk(), (QStringList{w.id}));
    EXPECT_EQ(installedIds(), (QStringList{w.id}));
    EXPECT_EQ(serverRequests("/wallpapers/" + w.id + "/download").size(), 1);

    // An id that lib.dat lists on a page not loaded yet is not downloaded again either.
    writeLibrary(seedIds(10, 40));
    // The first page covers ids 10 to 29, so 35 is in lib.dat but has no loaded record. The test
    // for "already installed" must look at the whole id list.
    runTask(library().loadForCurrentUser());
    clearRequests();
    runTask(library().install(wallpaper(35)));
    EXPECT_EQ(libraryOnDisk(), seedIds(10, 40));
    EXPECT_TRUE(serverRequests("/wallpapers/" + seedId(35) + "/download").isEmpty());
}

TEST_F(InstalledControllerTest, UninstallRemovesTheFileTheEntryAndTheId)
{
    const WallpaperModel a = wallpaper(1);
    const WallpaperModel b = wallpaper(2);
    runTask(library().install(a));
    runTask(library().install(b));
    kit::LogCapture log;
    runTask(library().uninstall(a));
    EXPECT_EQ(installedIds(), (QStringList{b.id}));
    EXPECT_EQ(libraryOnDisk(), (QStringList{b.id}));
    EXPECT_FALSE(QFileInfo::exists(storage().assetPath(a.id, ".jpg")));
    EXPECT_TRUE(log.contains("[InstalledController] Arquivo deletado: " + storage().assetPath(a.id, ".jpg")));
    EXPECT_EQ(runTask(AssetManifestService::instance().getExtension(a.id)), std::nullopt);

    // A file deleted by hand: the library and the manifest still forget it.
    QFile::remove(storage().assetPath(b.id, ".jpg"));
    runTask(library().uninstall(b));
    EXPECT_TRUE(libraryOnDisk().isEmpty());
    // Both files stay behind although they no longer list a wallpaper; only media files are
    // deleted.
    EXPECT_EQ(filesUnder(*storage().baseDir()), (QStringList{"data/config/lib.dat", "manifest.dat"}));
    // Not in the library: nothing happens.
    runTask(library().uninstall(b));
    EXPECT_TRUE(libraryOnDisk().isEmpty());
}

TEST_F(InstalledControllerTest, LocalPathWithAndWithoutAManifestEntry)
{
    const WallpaperModel w = wallpaper(6);
    EXPECT_EQ(runTask(library().getLocalPath(w)), std::nullopt);
    const QString webp = storage().resDir() + "/" + UserStorage::hashName(w.id) + ".webp";
    // There is a file but no manifest entry, so the path is found by trying the usual extensions
    // on the hashed name.
    writeFile(webp, "RIFF");
    EXPECT_EQ(runTask(library().getLocalPath(w)), std::optional<QString>(webp));
    // A tampered extension cannot point outside the folder: it counts as none and the usual names are tried.
    writeFile(storage().manifestPath(),
              QJsonDocument(QJsonObject{{UserStorage::hashName(w.id), QJsonObject{{"id", w.id}, {"ext", "/../../x"}}}})
                  .toJson(QJsonDocument::Compact));
    // The manifest was changed on disk directly; entries held in memory would hide the change.
    AssetManifestService::instance().clearCache();
    EXPECT_EQ(runTask(library().getLocalPath(w)), std::optional<QString>(webp));
    // With no user selected there is no folder to look in, so the answer is none even though the
    // file still exists.
    storage().reset();
    EXPECT_EQ(runTask(library().getLocalPath(w)), std::nullopt);
}

TEST_F(InstalledControllerTest, FortyFiveIdsLoadTwentyAtATime)
{
    // Two full pages and a rest: 20, 40, then 45.
    writeLibrary(seedIds(1, 45));
    runTask(library().loadForCurrentUser());
    EXPECT_EQ(installedIds(), seedIds(1, 20));
    runTask(library().loadMoreIfNotSearching());
    EXPECT_EQ(installedIds(), seedIds(1, 40));
    runTask(library().loadMore());
    EXPECT_EQ(installedIds(), seedIds(1, 45));
    EXPECT_EQ(visibleIds(), installedIds());
    // Everything is loaded, so one more call must neither send a request nor leave the loading
    // flag set.
    clearRequests();
    runTask(library().loadMore());
    EXPECT_EQ(library().loadedCount(), 45);
    EXPECT_TRUE(serverRequests("/wallpapers").isEmpty());
    EXPECT_FALSE(library().isLoading().value());
}

TEST_F(InstalledControllerTest, OldestOrderPagesFromTheEndAndAnInstallKeepsPagingWhole)
{
    writeLibrary(seedIds(1, 30));
    runTask(library().loadForCurrentUser());
    library().setSortOrder(SortOrderEnum::oldest);
    // setSortOrder() returns nothing to await, so the reload it starts is followed through the
    // loading flag.
    waitFor([&] { return !library().isLoading().value(); });
    // lib.dat holds the newest first. The oldest page is therefore its last 20 ids, 11 to 30, read
    // backwards from 30 to 11.
    QStringList oldestFirst = seedIds(11, 30);
    std::reverse(oldestFirst.begin(), oldestFirst.end());
    ASSERT_EQ(installedIds(), oldestFirst);

    // Installed while ids 1..10 are still unloaded: shown at the end, its id first in lib.dat, never twice.
    const WallpaperModel fresh = wallpaper(60);
    runTask(library().install(fresh));
    EXPECT_EQ(installedIds().last(), fresh.id);
    EXPECT_EQ(libraryOnDisk().first(), fresh.id);
    // The first call brings the ten ids still missing, the second must add nothing. The new id in
    // front of lib.dat shifts every position by one, which must neither repeat nor skip a record.
    runTask(library().loadMore());
    runTask(library().loadMore());
    QStringList all = installedIds();
    EXPECT_EQ(all.size(), 31);
    EXPECT_EQ(all.count(fresh.id), 1);
    // The count above covers the new id; the set shows that none of the 30 others came twice
    // either.
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), 31);
}

TEST_F(InstalledControllerTest, SearchLooksAtLoadedRecordsAndAnOrderChangeEndsIt)
{
    writeLibrary(seedIds(1, 25));
    runTask(library().loadForCurrentUser());
    const auto loaded = library().installedWallpapers().value();
    const WallpaperModel target = loaded[3];
    library().search("  " + target.title + " ");
    EXPECT_TRUE(library().visibleWallpapers().value().empty()) << "the query is matched as typed, spaces included";
    // Upper case must find the same title, so letter case does not matter.
    library().search(target.title.toUpper());
    EXPECT_TRUE(library().isSearching().value());
    // Other titles may match as well, so the test asks only that the target is among them.
    EXPECT_TRUE(visibleIds().contains(target.id));
    ASSERT_TRUE(target.category.has_value());
    // The category's name is searched too, not just the title.
    library().search(target.category->name.toLower());
    for (const auto& w : library().visibleWallpapers().value()) {
        EXPECT_TRUE(w.category && w.category->name == target.category->name);
    }
    // Pages do not grow while searching.
    clearRequests();
    runTask(library().loadMoreIfNotSearching());
    EXPECT_TRUE(serverRequests("/wallpapers").isEmpty());

    library().setSortOrder(SortOrderEnum::oldest);
    EXPECT_FALSE(library().isSearching().value());
    waitFor([&] { return !library().isLoading().value(); });
    // Of 25 ids the last 20 are 6 to 25, shown backwards. A search still in force would have left
    // fewer.
    QStringList expected = seedIds(6, 25);
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(visibleIds(), expected);
    // A query of nothing but white space counts as no search, although spaces around other text
    // are matched as typed.
    library().search("   ");
    EXPECT_FALSE(library().isSearching().value());
}

TEST_F(InstalledControllerTest, APageTheServerNoLongerHasIsPassedOverAFailedOneIsAskedAgain)
{
    QStringList ids;
    for (int i = 0; i < 20; ++i) {
        ids.append(QStringLiteral("gone-%1").arg(i));
    }
    ids += seedIds(1, 5);
    writeLibrary(ids);
    runTask(library().loadForCurrentUser());
    EXPECT_TRUE(installedIds().isEmpty());
    // loadedCount() counts the ids dealt with, not the records received. It moves on to 20 with
    // nothing to show, or the next call would ask for the same vanished ids forever.
    EXPECT_EQ(library().loadedCount(), 20);
    runTask(library().loadMore());
    EXPECT_EQ(installedIds(), seedIds(1, 5));

    // Ids never asked for before, so no stored answer stands in for the failed request.
    writeLibrary(seedIds(50, 54));
    // Fails just one request. The count stays at 0, so loadMore() asks for the same ids again and
    // gets them.
    addFault({{"method", "GET"}, {"path", "/wallpapers"}, {"status", 500}, {"times", 1}});
    runTask(library().loadForCurrentUser());
    EXPECT_TRUE(installedIds().isEmpty());
    EXPECT_EQ(library().loadedCount(), 0);
    runTask(library().loadMore());
    EXPECT_EQ(installedIds(), seedIds(50, 54));
}

TEST_F(InstalledControllerTest, ADamagedLibraryIsKeptAsideAndNotOverwritten)
{
    // A list with a number among the ids, an object where a list belongs, and text that is no
    // JSON. One bad entry spoils the whole list.
    const QList<QByteArray> damaged = {"[\"wp-001\", 7]", "{\"ids\": []}", "not json"};
    for (const auto& bytes : damaged) {
        SCOPED_TRACE(bytes.toStdString());
        // Takes away what the round before set aside, so exactly one kept file is expected each
        // time.
        QDir(storage().configDir()).removeRecursively();
        writeFile(storage().libraryPath(), bytes);
        kit::LogCapture log;
        runTask(library().loadForCurrentUser());
        EXPECT_TRUE(log.contains("Error loading library: "));
        EXPECT_TRUE(installedIds().isEmpty());
        const QStringList aside = QDir(storage().configDir()).entryList({"lib.dat.bad-*"}, QDir::Files);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(readFile(storage().configDir() + "/" + aside[0]), bytes);
    }
    // The new lib.dat holds only the new id, and the damaged bytes stay beside it instead of being
    // merged or replaced.
    runTask(library().install(wallpaper(7)));
    EXPECT_EQ(libraryOnDisk(), (QStringList{seedId(7)}));
    EXPECT_EQ(QDir(storage().configDir()).entryList({"lib.dat.bad-*"}, QDir::Files).size(), 1);
}

TEST_F(InstalledControllerTest, AnotherUsersLibraryIsNotTouchedByWorkLeftInFlight)
{
    writeLibrary(seedIds(1, 3));
    addFault({{"method", "GET"}, {"path", "/wallpapers"}, {"delay_ms", 300}, {"times", 1}});
    // Started but not awaited: the request for the first user's page is held for 300 ms while the
    // user changes.
    auto slowLoad = library().loadForCurrentUser();
    // Another user signs in while the first user's page is on its way.
    runTask(storage().init(QStringLiteral("user-2")));
    runTask(library().loadForCurrentUser());
    // The late answer arrives when user-2 is already loaded. That user has no library, so a single
    // id or record here would have leaked from user-1.
    runTask(std::move(slowLoad));
    EXPECT_TRUE(installedIds().isEmpty());
    EXPECT_TRUE(library().libraryIds().isEmpty());
    EXPECT_FALSE(library().isLoading().value());
}

// Adds files of the user's own, kept in a "pictures" folder outside the user's storage, and
// readers for the list of imports.
class PersonalImportsTest : public InstalledControllerTest {
protected:
    // The content differs by name, so two files are never alike in their bytes.
    QString userFile(const QString& name)
    {
        const QString path = m_dir.filePath("pictures/" + name);
        writeFile(path, "content of " + name.toUtf8());
        return path;
    }

    QStringList personalPaths()
    {
        QStringList paths;
        for (const auto& r : library().personalWallpapers().value()) {
            paths.append(r.filePath);
        }
        return paths;
    }

    QJsonArray personalOnDisk()
    {
        settle();
        return QJsonDocument::fromJson(readFile(storage().personalPath())).array();
    }
};

TEST_F(PersonalImportsTest, ImportsNewestFirstOncePerFileAndSavedWhole)
{
    // Two dots and an upper-case extension: the name must be kept whole and the file still
    // recognised as a video.
    const QString beach = userFile("Sunset.Beach.MOV");
    const QString hills = userFile("hills.jpg");
    runTask(library().addPersonalWallpaper(hills));
    runTask(library().addPersonalWallpaper(beach));
    // A second import of the same path neither adds an entry nor moves it to the front, and a path
    // with no file behind it is ignored.
    runTask(library().addPersonalWallpaper(hills));
    runTask(library().addPersonalWallpaper(m_dir.filePath("pictures/vanished.png")));
    EXPECT_EQ(personalPaths(), (QStringList{beach, hills}));

    const QJsonArray saved = personalOnDisk();
    ASSERT_EQ(saved.size(), 2);
    const QJsonObject first = saved[0].toObject();
    EXPECT_EQ(first.keys().size(), 5);
    EXPECT_EQ(first.value("filePath").toString(), beach);
    EXPECT_EQ(first.value("fileName").toString(), "Sunset.Beach.MOV");
    EXPECT_TRUE(first.value("isVideo").toBool());
    // The id is the MD5 of the path, not of the content, so the same path gives the same id on
    // each import.
    EXPECT_EQ(first.value("id").toString(), kit::md5Hex(beach));
    // The user's files stay where they are; nothing is copied.
    EXPECT_EQ(filesUnder(*storage().baseDir()), (QStringList{"data/config/personal.dat"}));
}

TEST_F(PersonalImportsTest, ManyImportsAtOnceKeepEveryFileOnce)
{
    std::vector<QCoro::Task<>> imports;
    QStringList paths;
    for (int i = 0; i < 101; ++i) {
        paths.append(userFile(QStringLiteral("shot-%1.png").arg(i)));
    }
    for (const auto& path : paths) {
        // All imports are started before one is awaited, so they overlap. Each must build on the
        // list as it then is, or files added meanwhile would be lost.
        imports.push_back(library().addPersonalWallpaper(path));
    }
    // The 102nd import repeats the first path, hence 101 entries.
    imports.push_back(library().addPersonalWallpaper(paths[0]));
    for (auto& task : imports) {
        runTask(std::move(task));
    }
    EXPECT_EQ(library().personalWallpapers().value().size(), 101u);
    EXPECT_EQ(personalOnDisk().size(), 101);
}

TEST_F(PersonalImportsTest, VanishedFilesLeaveTheListAtTheNextLoadAndTheFileToo)
{
    const QString kept = userFile("kept.png");
    const QString moved = userFile("moved.mp4");
    runTask(library().addPersonalWallpaper(kept));
    runTask(library().addPersonalWallpaper(moved));
    // Lets the list with both entries reach the disk before one of the files disappears.
    settle();
    QFile::remove(moved);
    runTask(library().loadForCurrentUser());
    EXPECT_EQ(personalPaths(), (QStringList{kept}));
    // The load also writes the shortened list back, so the vanished file does not return later.
    EXPECT_EQ(personalOnDisk().size(), 1);

    // Removing an import forgets the entry only; the user's picture stays where it is.
    runTask(library().removePersonalWallpaper(library().personalWallpapers().value().front().id));
    EXPECT_TRUE(personalPaths().isEmpty());
    EXPECT_EQ(personalOnDisk().size(), 0);
    EXPECT_TRUE(QFileInfo::exists(kept));
}

TEST_F(PersonalImportsTest, ABrokenEntryLoadsNothingAndTheFileIsKeptAside)
{
    const QString kept = userFile("kept.png");
    // The first entry is good and its file exists, but the second has no filePath, so neither is
    // loaded.
    const QByteArray broken = "[{\"id\":\"a\",\"filePath\":\"" + kept.toUtf8() +
        "\",\"fileName\":\"kept.png\"},{\"id\":\"b\",\"fileName\":\"x.png\"}]";
    writeFile(storage().personalPath(), broken);
    kit::LogCapture log;
    runTask(library().loadForCurrentUser());
    EXPECT_TRUE(log.contains("Error loading personal wallpapers: "));
    EXPECT_TRUE(personalPaths().isEmpty());
    const QStringList aside = QDir(storage().configDir()).entryList({"personal.dat.bad-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readFile(storage().configDir() + "/" + aside[0]), broken);
    // The file was moved, not copied: nothing is left under the old name until the next save.
    EXPECT_FALSE(QFileInfo::exists(storage().personalPath()));
}

// A folder where personal.dat belongs: logged and moved aside at sign-in, so the next import is kept for the
// next start instead of showing once and being lost.
TEST_F(PersonalImportsTest, AFolderInPlaceOfTheListIsMovedAsideAndImportsAreKept)
{
    // mkpath() makes personal.dat itself a folder, with another one inside it.
    ASSERT_TRUE(QDir().mkpath(storage().personalPath() + "/inside"));
    kit::LogCapture log;
    runTask(library().loadForCurrentUser());
    EXPECT_TRUE(log.contains("Error loading personal wallpapers: " + storage().personalPath() + " is a folder"));
    EXPECT_TRUE(log.contains("Kept unreadable file as " + storage().personalPath() + ".bad-"));
    const QString hills = userFile("hills.jpg");
    runTask(library().addPersonalWallpaper(hills));
    EXPECT_EQ(personalOnDisk().size(), 1);
    // A second load stands for the next start: the import can now only come from the disk.
    runTask(library().loadForCurrentUser());
    EXPECT_EQ(personalPaths(), (QStringList{hills}));
}

// A save that fails (a full disk; here a folder made in the file's place after sign-in) is told to the user,
// whose import would otherwise be gone at the next start without a word.
TEST_F(PersonalImportsTest, AFailedSaveIsShownToTheUser)
{
    // No load follows here, so nothing moves the folder aside and the save has to fail.
    ASSERT_TRUE(QDir().mkpath(storage().personalPath() + "/inside"));
    kit::LogCapture log;
    runTask(library().addPersonalWallpaper(userFile("hills.jpg")));
    // The save ends after the import's task, so the message can be looked for only now.
    settle();
    EXPECT_TRUE(log.contains("Error saving personal wallpapers: "));
    // ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(library().errorMessage().value());
    EXPECT_TRUE(library().errorMessage().value()->startsWith("Não foi possível salvar seus wallpapers pessoais."));
}

TEST_F(PersonalImportsTest, OneUsersImportsAreNotAnothers)
{
    runTask(library().addPersonalWallpaper(userFile("mine.png")));
    // The save must land while user-1 is still selected, before the storage changes to the other
    // user.
    settle();
    runTask(storage().init(QStringLiteral("user-2")));
    runTask(library().loadForCurrentUser());
    EXPECT_TRUE(personalPaths().isEmpty());
    // Back to the first user: the import was hidden from user-2, not lost.
    runTask(storage().init(QStringLiteral("user-1")));
    runTask(library().loadForCurrentUser());
    EXPECT_EQ(personalPaths().size(), 1);
}

} // namespace
} // namespace app::testing
