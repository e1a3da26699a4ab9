/*
 * Runs DownloadService against the test server and checks which files end up on disk, which
 * requests were sent and which failure texts come out. The usual path is an id to the download
 * answer, from its url and type to an extension, then the media through a part file to the final
 * name. The fixture supplies a real id, its media address and a target folder, and counts in the
 * tests rely on the server's request record being cleared first. Later tests cover reuse of
 * finished files, within one run and after the services have been rebuilt.
 */
#include "rest_test_support.h"

#include "kit/core/failure.h"
#include "kit/core/log.h"
#include "kit/core/standard_folders.h"
#include "services/rest/download_service.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QTest>

#include <thread>

#include <sys/stat.h>

using app::services::DownloadService;
using app::services::WallpaperDownloadInfo;

namespace app::testing {
namespace {

// Tests use m_folder as an ordinary target, while the temporary folder set in StandardFolders gets
// separate treatment from the service and has its own tests.
class DownloadServiceTest : public RestTest {
protected:
    void SetUp() override
    {
        RestTest::SetUp();
        m_id = firstWallpaperId();
        const auto answer = get("/wallpapers/" + m_id + "/download");
        // A missing "url" gives an empty string here instead of an exception, so a broken fixture
        // would show up later, in the tests that use m_mediaUrl.
        m_mediaUrl = QString::fromStdString(objectAnswer(answer).value("url", std::string()));
        m_folder = m_dir.filePath("downloads");
        // Looking up the id and the address already caused requests; dropping them lets each test
        // count from zero.
        clearRequests();
    }

    // The download answer of every id is replaced by this body.
    void answerDownloadWith(const QJsonObject& body, int status = 200)
    {
        // The pattern covers the download answer but not the media address, so a test can fake the
        // answer and still fetch real media bytes.
        addFault({{"method", "GET"},
                  {"path", "/wallpapers/*"},
                  {"status", status},
                  {"body", QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact))}});
    }

    // Takes a callable rather than a task, so a failure raised while the task is being created is
    // caught as well. The result is an empty string when nothing failed, which makes a comparison
    // with an expected text fail. Exceptions other than kit::Failure pass through to the test.
    QString failureText(const std::function<QCoro::Task<QString>()>& start)
    {
        try {
            runTask(start());
        } catch (const kit::Failure& failure) {
            return failure.message();
        }
        return {};
    }

    // Lists paths relative to the folder, hidden files and subfolders included, so stray part
    // files or records show up in exact comparisons. A folder that does not exist gives an empty
    // list. The order is unspecified; sort before comparing more than one name.
    QStringList filesUnder(const QString& folder)
    {
        QStringList files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            files.append(QDir(folder).relativeFilePath(it.next()));
        }
        return files;
    }

    DownloadService& downloads() { return DownloadService::instance(); }

    // A new run of the program: every service is made anew (nothing is remembered in memory), same folders.
    void startNewRun()
    {
        // Pending work is settled while the old singletons still exist. The reset also loses the
        // folders and the base URL, so they are set again before init() runs. Passing the same
        // m_storage keeps the stored values across the simulated restart.
        settle();
        kit::resetSingletonsForTests();
        kit::StandardFolders::instance().setApplicationSupport(appSupport());
        kit::StandardFolders::instance().setTemporary(m_dir.filePath(QStringLiteral("tmp")));
        kit::StandardFolders::instance().setCache(m_dir.filePath(QStringLiteral("cache")));
        services::EnvConfig::instance().setValues({{QStringLiteral("API_BASE_URL"), serverUrl()}});
        services::ApiClient::instance().setSecureStorage(m_storage);
        runTask(services::ApiClient::instance().init());
    }

    QString m_id;
    QString m_mediaUrl;
    // Only a path: SetUp does not create the folder, so the first download has to do it.
    QString m_folder;
};

TEST(DownloadNames, ExtensionAndTargetRules)
{
    struct Case {
        QString type;
        QString url;
        QString extension;
    };
    // The cases fix three rules: ".mp4" is found in any letter case, it counts anywhere in the
    // address including the query, and the type must be exactly "video". So "Video" with still.png
    // gives .jpg, while "video" with the same address gives .mp4. Everything else, even .webp,
    // becomes .jpg.
    const Case cases[] = {
        {"static", "https://cdn.example/a/CLIP.MP4", ".mp4"},
        {"Video", "https://cdn.example/a/still.png", ".jpg"},
        {"video", "https://cdn.example/a/still.png", ".mp4"},
        {"static", "https://cdn.example/a/photo.webp", ".jpg"},
        {"static", "https://cdn.example/a/x?format=.mp4", ".mp4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.type + " " + c.url).toStdString());
        // The address comes first in WallpaperDownloadInfo but second in Case. Both are strings,
        // so swapping them would still compile.
        EXPECT_EQ(DownloadService::extensionFor(WallpaperDownloadInfo{c.url, c.type}), c.extension);
    }
    EXPECT_EQ(DownloadService::targetPath("/tmp/x", "abc", ".jpg"), "/tmp/x/abc.jpg");
    EXPECT_EQ(DownloadService::targetPath("/tmp/x/", "abc", ".jpg"), "/tmp/x/abc.jpg");
    // A trailing backslash already counts as a separator, so no slash is added after it.
    EXPECT_EQ(DownloadService::targetPath("/tmp/x\\", "abc", ".jpg"), "/tmp/x\\abc.jpg");
    // Besides path tricks, the list holds an empty id, a space, a trailing newline and 129
    // characters. Each must turn into 64 lowercase hex digits, whereas a plain id such as w-01_A.b
    // is kept as it is.
    for (const QString& unsafe :
         QStringList{"../../x", "..", ".", "a/b", "/etc/passwd", "", "a b", "abc\n", QString(129, QLatin1Char('a'))}) {
        SCOPED_TRACE(unsafe.toStdString());
        const QString name = DownloadService::fileNameFor(unsafe);
        EXPECT_TRUE(QRegularExpression("^[0-9a-f]{64}$").match(name).hasMatch()) << name.toStdString();
    }
    EXPECT_EQ(DownloadService::fileNameFor("w-01_A.b"), "w-01_A.b");
}

TEST_F(DownloadServiceTest, DownloadsIntoTheFolderAndReusesAnExistingFile)
{
    const QByteArray expected = QByteArray::fromStdString(control("GET", QUrl(m_mediaUrl).path().toStdString())->body);
    // Reading the expected bytes through control() is itself a request for the media, which would
    // upset the counts below.
    clearRequests();
    kit::LogCapture log;
    const QString path = runTask(downloads().downloadWallpaper(m_id, m_folder + "/"));
    EXPECT_EQ(path, m_folder + "/" + m_id + ".jpg");
    EXPECT_EQ(readFile(path), expected);
    EXPECT_TRUE(log.contains("[DownloadService] Iniciando download (.jpg)..."));
    EXPECT_EQ(filesUnder(m_folder), QStringList{m_id + ".jpg"});

    const QString again = runTask(downloads().downloadWallpaper(m_id, m_folder));
    EXPECT_EQ(again, path);
    // The address is asked for on both calls; only the media transfer is saved when the file can
    // be reused.
    EXPECT_EQ(serverRequests("/wallpapers/" + m_id + "/download").size(), 2);
    EXPECT_EQ(serverRequests(QUrl(m_mediaUrl).path()).size(), 1);
    // The media request goes out bare: no token, no language of the user.
    signIn(kUserEmail);
    // With the file gone the media must be fetched again. The single entry expected below also
    // depends on the requests from before the sign-in no longer being recorded.
    QFile::remove(path);
    runTask(downloads().downloadWallpaper(m_id, m_folder));
    const auto media = serverRequests(QUrl(m_mediaUrl).path());
    ASSERT_EQ(media.size(), 1);
    EXPECT_FALSE(media[0].headers.contains("authorization"));
    EXPECT_EQ(media[0].headers.value("accept-language").toString(), "*");
    EXPECT_TRUE(serverRequests("/wallpapers/" + m_id + "/download")[0].headers.contains("authorization"));
}

TEST_F(DownloadServiceTest, ATruncatedDownloadLeavesNoFileAndGivesTheExactText)
{
    // The connection closes after 100 bytes, so a partial body has arrived by the time the
    // transfer fails; neither a part file nor a target may remain.
    addFault({{"method", "GET"}, {"path", QUrl(m_mediaUrl).path()}, {"truncate_bytes", 100}});
    const QString text = failureText([&] { return downloads().downloadWallpaper(m_id, m_folder); });
    EXPECT_EQ(text, "Exception: Falha ao baixar wallpaper " + m_id + ": The server closed the connection early");
    EXPECT_TRUE(filesUnder(m_folder).isEmpty()) << filesUnder(m_folder).join(",").toStdString();

    clearFaults();
    // Here the connection is dropped outright. Only the start of the text is compared, since the
    // rest describes the network error.
    addFault({{"method", "GET"}, {"path", QUrl(m_mediaUrl).path()}, {"drop", true}});
    EXPECT_TRUE(failureText([&] {
                    return downloads().downloadWallpaper(m_id, m_folder);
                }).startsWith("Exception: Falha ao baixar wallpaper " + m_id + ": "));
    EXPECT_TRUE(filesUnder(m_folder).isEmpty());
}

TEST_F(DownloadServiceTest, WhileDownloadingOnlyAPartFileExists)
{
    // A process killed now leaves nothing at the target that a later call would take as finished.
    addFault({{"method", "GET"}, {"path", QUrl(m_mediaUrl).path()}, {"delay_ms", 400}, {"times", 1}});
    // A QCoro task starts running when it is called, up to its first suspension. qWaitFor then
    // keeps the event loop turning, and the 400 ms delay leaves time to see the part file before
    // the media arrives.
    auto running = downloads().downloadWallpaper(m_id, m_folder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !filesUnder(m_folder).isEmpty(); }, 5000));
    const QStringList during = filesUnder(m_folder);
    ASSERT_EQ(during.size(), 1);
    EXPECT_TRUE(during[0].startsWith(m_id + ".jpg.part-")) << during[0].toStdString();
    EXPECT_EQ(runTask(std::move(running)), m_folder + "/" + m_id + ".jpg");
    EXPECT_EQ(filesUnder(m_folder), QStringList{m_id + ".jpg"});
}

TEST_F(DownloadServiceTest, UrlAnswerFailuresAreRaisedWithTheirTexts)
{
    struct Case {
        QJsonObject body;
        int status;
        QString text;
    };
    // Status 201 fails even with a usable url, so 200 is the only success tested. A missing url
    // and a numeric one share a text, while a numeric type has its own.
    const Case cases[] = {
        {{{"url", "http://x/y.jpg"}}, 201, "Exception: Falha ao obter URL do wallpaper. StatusCode: 201"},
        {{}, 404, "Exception: Falha ao obter URL do wallpaper. StatusCode: 404"},
        {{{"type", "static"}}, 200, "Exception: The download answer has no text \"url\""},
        {{{"url", 5}}, 200, "Exception: The download answer has no text \"url\""},
        {{{"url", "http://x/y.jpg"}, {"type", 3}}, 200, "Exception: The download answer's \"type\" is not a text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        clearFaults();
        answerDownloadWith(c.body, c.status);
        kit::LogCapture log;
        EXPECT_EQ(failureText([&] { return downloads().downloadWallpaper(m_id, m_folder); }), c.text);
        EXPECT_TRUE(log.contains("[DownloadService] Erro em getWallpaperUrlWithType: " + c.text));
    }
    clearFaults();
    addFault({{"method", "GET"},
              {"path", "/wallpapers/*"},
              {"status", 200},
              {"body", "<html></html>"},
              {"content_type", "text/html"}});
    EXPECT_EQ(failureText([&] { return downloads().downloadWallpaper(m_id, m_folder); }),
              "Exception: The download answer is not a JSON object");

    clearFaults();
    // A null type is accepted and read as "static", unlike the number 3 above, which is an error.
    // Asking for the address alone writes no file.
    answerDownloadWith({{"url", m_mediaUrl}, {"type", QJsonValue::Null}});
    const auto info = runTask(downloads().getWallpaperUrlWithType(m_id));
    EXPECT_EQ(info.type, "static");
    EXPECT_EQ(info.url, m_mediaUrl);
    EXPECT_TRUE(filesUnder(m_folder).isEmpty());
}

TEST_F(DownloadServiceTest, TheMediaTypeChoosesTheExtension)
{
    // The ids a1, a2 and a3 differ so that no round can reuse the file of an earlier one. The
    // first has type "static" and gets .mp4 purely from the query.
    answerDownloadWith({{"url", m_mediaUrl + "?name=CLIP.MP4"}, {"type", "static"}});
    EXPECT_EQ(runTask(downloads().downloadWallpaper("a1", m_folder)), m_folder + "/a1.mp4");
    clearFaults();
    answerDownloadWith({{"url", m_mediaUrl}, {"type", "Video"}});
    EXPECT_EQ(runTask(downloads().downloadWallpaper("a2", m_folder)), m_folder + "/a2.jpg");
    clearFaults();
    answerDownloadWith({{"url", m_mediaUrl}, {"type", "video"}});
    EXPECT_EQ(runTask(downloads().downloadWallpaper("a3", m_folder)), m_folder + "/a3.mp4");
}

TEST_F(DownloadServiceTest, UnsafeIdsAndUrlsStayInsideTheFolder)
{
    answerDownloadWith({{"url", m_mediaUrl}, {"type", "static"}});
    const QString unsafe = "../../escaped";
    const QString path = runTask(downloads().downloadWallpaper(unsafe, m_folder));
    // From m_folder, "../../escaped.jpg" would land above the test directory. The result must
    // instead sit directly in m_folder, under a name without the id's text.
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(m_folder).absoluteFilePath());
    EXPECT_EQ(filesUnder(m_dir.path()).filter("escaped"), QStringList());
    // The id travels as one encoded path segment.
    const auto seen = serverRequests();
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_TRUE(seen[0].path.startsWith("/wallpapers/")) << seen[0].path.toStdString();

    // The answer itself is well formed in these cases, so the failure must carry the download text
    // rather than the one for a bad answer.
    for (const QString url : {"file:///etc/hostname", "ftp://127.0.0.1/x.jpg", "not a url"}) {
        SCOPED_TRACE(url.toStdString());
        clearFaults();
        answerDownloadWith({{"url", url}, {"type", "static"}});
        EXPECT_TRUE(failureText([&] {
                        return downloads().downloadWallpaper("b1", m_folder);
                    }).startsWith("Exception: Falha ao baixar wallpaper b1: "));
    }
    EXPECT_FALSE(QFile::exists(m_folder + "/b1.jpg"));

    // "." and ".." cannot be one path segment: refused before any request.
    clearFaults();
    clearRequests();
    for (const QString dots : {".", ".."}) {
        kit::LogCapture log;
        EXPECT_EQ(failureText([&] { return downloads().downloadWallpaper(dots, m_folder); }),
                  "Exception: Not a wallpaper id: " + dots);
        EXPECT_TRUE(log.contains("[DownloadService] Erro em getWallpaperUrlWithType: Exception: Not a wallpaper id: "));
    }
    EXPECT_TRUE(serverRequests().isEmpty());
}

TEST_F(DownloadServiceTest, ARedirectToAnotherSchemeFailsTheDownload)
{
    httplib::Server redirector;
    redirector.Get("/ftp",
                   [](const httplib::Request&, httplib::Response& res) { res.set_redirect("ftp://127.0.0.1/x"); });
    const std::string media = m_mediaUrl.toStdString();
    redirector.Get("/ok", [media](const httplib::Request&, httplib::Response& res) { res.set_redirect(media); });
    // The routes are registered before serving starts, so the table does not change under a
    // running server. Being declared after redirector, this object is destroyed first, while the
    // server it uses still exists.
    const ServingThread serving(redirector);
    const QString base = serving.baseUrl();

    answerDownloadWith({{"url", base + "/ftp"}, {"type", "static"}});
    EXPECT_TRUE(failureText([&] {
                    return downloads().downloadWallpaper("r1", m_folder);
                }).startsWith("Exception: Falha ao baixar wallpaper r1: "));
    EXPECT_TRUE(filesUnder(m_folder).isEmpty());
    clearFaults();
    // A redirect to an http address is followed, which shows that the failure above comes from the
    // ftp scheme and not from redirecting as such.
    answerDownloadWith({{"url", base + "/ok"}, {"type", "static"}});
    EXPECT_EQ(runTask(downloads().downloadWallpaper("r2", m_folder)), m_folder + "/r2.jpg");
}

TEST_F(DownloadServiceTest, AFileOrLinkThisServiceDidNotWriteIsReplacedByTheDownload)
{
    const QByteArray expected = QByteArray::fromStdString(control("GET", QUrl(m_mediaUrl).path().toStdString())->body);
    const QString outside = m_dir.filePath("outside.txt");
    writeFile(outside, "not to be touched");
    const QString target = m_folder + "/" + m_id + ".jpg";
    for (const bool asLink : {false, true}) {
        SCOPED_TRACE(asLink ? "link" : "planted file");
        // The service instance is the same in both rounds, so in the second it has already written
        // this very target. The link put there must still not pass for that file.
        QDir(m_folder).removeRecursively();
        QDir().mkpath(m_folder);
        if (asLink) {
            ASSERT_TRUE(QFile::link(outside, target));
        } else {
            writeFile(target, "planted");
        }
        clearRequests();
        const QString path = runTask(downloads().downloadWallpaper(m_id, m_folder));
        EXPECT_EQ(path, target);
        EXPECT_FALSE(QFileInfo(target).isSymLink());
        EXPECT_EQ(readFile(target), expected);
        // Writing through the link would have changed this file, so its text proves the link
        // itself was replaced.
        EXPECT_EQ(readFile(outside), "not to be touched");
        EXPECT_EQ(serverRequests(QUrl(m_mediaUrl).path()).size(), 1);
    }
    // What it wrote itself is reused, until someone else changes it.
    clearRequests();
    EXPECT_EQ(runTask(downloads().downloadWallpaper(m_id, m_folder)), target);
    EXPECT_EQ(serverRequests(QUrl(m_mediaUrl).path()).size(), 0);
    // The record was cleared before the reuse check, so the one media request counted below
    // belongs to the download after this change.
    writeFile(target, "changed by another program");
    EXPECT_EQ(runTask(downloads().downloadWallpaper(m_id, m_folder)), target);
    EXPECT_EQ(readFile(target), expected);
    EXPECT_EQ(serverRequests(QUrl(m_mediaUrl).path()).size(), 1);
}

TEST_F(DownloadServiceTest, DownloadsMeantForTheTemporaryFolderGoToAPrivateFolderOfOurs)
{
    const QString shared = kit::StandardFolders::instance().temporary();
    QDir().mkpath(shared);
    // Both spellings of the temporary folder must be recognised; a plain text comparison would
    // miss the one with the trailing slash.
    for (const QString& folder : {shared, shared + "/"}) {
        SCOPED_TRACE(folder.toStdString());
        const QString path = runTask(downloads().downloadWallpaper(m_id, folder));
        const QString privateFolder = DownloadService::privateTemporaryFolder();
        EXPECT_EQ(path, privateFolder + "/" + m_id + ".jpg");
        EXPECT_TRUE(QFileInfo::exists(path));
        struct stat info { };
        // lstat does not follow links, so the mode read is that of the entry itself. The mask
        // keeps the permission bits, and 0700 means access for the owner alone.
        ASSERT_EQ(::lstat(QFile::encodeName(privateFolder).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_FALSE(QFileInfo::exists(shared + "/" + m_id + ".jpg"));
    }
    // Another account's folder (here: a link to a folder elsewhere) in its place is refused.
    const QString privateFolder = DownloadService::privateTemporaryFolder();
    // The real folder has to go first, because a link cannot be created over an existing entry.
    // The empty "elsewhere" at the end shows that nothing was written through the link.
    QDir(privateFolder).removeRecursively();
    QDir().mkpath(m_dir.filePath("elsewhere"));
    ASSERT_TRUE(QFile::link(m_dir.filePath("elsewhere"), privateFolder));
    const QString text = failureText([&] { return downloads().downloadWallpaper(m_id, shared); });
    EXPECT_TRUE(text.contains("The private temporary folder cannot be used")) << text.toStdString();
    EXPECT_TRUE(QDir(m_dir.filePath("elsewhere")).isEmpty());
}

TEST_F(DownloadServiceTest, AFinishedDownloadInThePrivateFolderIsReusedInALaterRunAndNothingElseIs)
{
    const QString shared = kit::StandardFolders::instance().temporary();
    QDir().mkpath(shared);
    const QString mediaPath = QUrl(m_mediaUrl).path();
    const QString path = runTask(downloads().downloadWallpaper(m_id, shared));
    ASSERT_EQ(serverRequests(mediaPath).size(), 1);
    const QByteArray expected = readFile(path);

    // From here the service has no memory of the download, so reuse can rest only on what lies on
    // disk.
    startNewRun();
    clearRequests();
    EXPECT_EQ(runTask(downloads().downloadWallpaper(m_id, shared)), path);
    EXPECT_EQ(serverRequests(mediaPath).size(), 0) << "a whole file this service finished was downloaded again";

    const QString outside = m_dir.filePath("outside.txt");
    writeFile(outside, "not to be touched");
    // The order matters: each case damages the file or the record that the previous download left.
    // The last one deletes just the .finished record, so the intact media file alone must not be
    // enough for reuse.
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"changed since", [&] { writeFile(path, "changed by another program"); }},
        {"replaced by a link",
         [&] {
             QFile::remove(path);
             QFile::link(outside, path);
         }},
        {"whole but without its record", [&] { QFile::remove(path + ".finished"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The restart comes before the damage, and the requests are cleared after both, so the
        // count covers this one download.
        startNewRun();
        c.change();
        clearRequests();
        EXPECT_EQ(runTask(downloads().downloadWallpaper(m_id, shared)), path);
        EXPECT_EQ(serverRequests(mediaPath).size(), 1);
        EXPECT_FALSE(QFileInfo(path).isSymLink());
        EXPECT_EQ(readFile(path), expected);
        EXPECT_EQ(readFile(outside), "not to be touched");
    }
    // Other folders trust nothing across runs: the library's own folder keeps its in-run rule.
    runTask(downloads().downloadWallpaper(m_id, m_folder));
    startNewRun();
    clearRequests();
    runTask(downloads().downloadWallpaper(m_id, m_folder));
    EXPECT_EQ(serverRequests(mediaPath).size(), 1);
    // The exact list also shows that no .finished record is written in an ordinary folder.
    EXPECT_EQ(filesUnder(m_folder), QStringList{m_id + ".jpg"});
}

TEST_F(DownloadServiceTest, PartFilesLeftByAKilledDownloadAreSweptAtTheFirstDownloadIntoTheFolder)
{
    QDir().mkpath(m_folder);
    const QStringList leftovers{"w1.jpg.part-1f2e3d4c5b6a7980", "w2.mp4.part-a"};
    // Near misses that must survive: a finished file, a part name without a media extension or hex
    // ending, and one with nothing after "part-". The swept names above end in hex digits, where a
    // single "a" is enough.
    const QStringList others{"keep.jpg", "notes.part-xyz", "keep.jpg.part-"};
    for (const QString& name : leftovers + others) {
        writeFile(m_folder + "/" + name, "x");
    }
    // The leftovers must be in place before this call, since the sweep belongs to the first
    // download into the folder.
    runTask(downloads().downloadWallpaper(m_id, m_folder));
    QStringList expected = others;
    expected << m_id + ".jpg";
    expected.sort();
    QStringList found = filesUnder(m_folder);
    found.sort();
    EXPECT_EQ(found, expected);
}

} // namespace
} // namespace app::testing
