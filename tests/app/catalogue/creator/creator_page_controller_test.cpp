#include "catalogue_test_support.h"

#include "catalogue/creator/creator_page_controller.h"
#include "catalogue/explore/explorar_page_controller.h"
#include "catalogue/creator/title_from_file_name.h"
#include "engine/api/plugin_registry.h"
#include "kit/core/failure.h"
#include "engine/api/plugins/file_dialog.h"
#include "engine/api/plugins/video_thumbnail.h"
#include "services/catalogue/collection_repository.h"
#include "services/app/module_plugins.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QRegularExpression>

#include <functional>

using app::catalogue::CreatorPageController;
using app::catalogue::ExplorarPageController;
using app::catalogue::UploadItem;
using app::services::UploadItemStatus;

namespace app::testing {
namespace {

// The host's video stills, done in memory: every request is kept, and a real small JPEG is written.
class FakeVideoThumbnail final : public engine::VideoThumbnail {
public:
    // The request is recorded at once but answered on a later turn of the event loop, so callers
    // have to cope with a still that arrives after they returned. The timer's callback uses this
    // object, which must therefore outlive it; the fixture's shared pointer sees to that.
    void createJpeg(Request request, std::function<void(std::optional<std::string>)> done) override
    {
        requests.push_back(request);
        QTimer::singleShot(0, QCoreApplication::instance(), [this, request, done = std::move(done)] {
            // Read when the answer is due, not when the request came in, so a test can still
            // change the outcome of a request already made.
            if (fail) {
                done(std::nullopt);
                return;
            }
            // Size and quality come from the request, so a test can read the file back and see
            // that the values asked for were used.
            QImage still(request.width, request.height, QImage::Format_RGB32);
            still.fill(Qt::darkBlue);
            still.save(QString::fromStdString(request.outputPath), "JPEG", request.quality);
            done(request.outputPath);
        });
    }

    // In call order, failed ones included.
    std::vector<Request> requests;
    bool fail = false;
};

// The host's file dialog: answers with `answer` on a later turn, after running `whileOpen`.
class FakeFileDialog final : public engine::FileDialog {
public:
    // The options are kept as soon as the dialog opens, so the length of `opened` tells whether a
    // call opened it at all. The answer follows on a later turn.
    void openFiles(Options options, std::function<void(std::vector<std::string>)> done) override
    {
        opened.push_back(options);
        QTimer::singleShot(0, QCoreApplication::instance(), [this, done = std::move(done)] {
            // Runs before `answer` is read and before the caller hears back, so files it adds are
            // already in the queue when the chosen ones arrive.
            if (whileOpen) {
                whileOpen();
            }
            std::vector<std::string> paths;
            for (const auto& path : answer) {
                paths.push_back(path.toStdString());
            }
            done(paths);
        });
    }

    std::vector<Options> opened;
    // Left empty, it stands for a cancelled dialog: the caller gets an empty list.
    QStringList answer;
    std::function<void()> whileOpen;
};

// Each row is a path and the title wanted from it. Both kinds of separator end the folder part,
// and only the last extension goes, so "beach.tar.gz" keeps "Tar". A name without letters or
// digits gives an empty title, which callers must accept. In the long row, "... And Keeps" has 53
// characters and " Running" would make it 61, one over the limit of 60, so the cut falls before
// that word.
TEST(UploadTitle, FromFileNames)
{
    const std::pair<QString, QString> cases[] = {
        {"D:\\Pictures\\misty-mountain_lake-4k-wallpaper-3840x2160.jpg", "Misty Mountain Lake"},
        {"sunset_over-the.lake_4k.JPG", "Sunset"},
        {"Dark_Forest_Path_1920x1080.webp", "Dark Forest Path"},
        {"IMG_20240101_123456.jpg", "Img"},
        {"/tmp/wallpaper.png", "Wallpaper"},
        {"x.jpg", "X"},
        {"a1b2c3d4e5f6.png", "A1b2c3d4e5f6"},
        {"beach.tar.gz", "Beach Tar"},
        {".hidden", "Hidden"},
        {"__.jpg", ""},
        {"decade_facade.jpg", "Decade Facade"},
        {"misty_decade.png", "Misty"},
        {"the_quick_brown_fox_jumps_over_the_lazy_dog_and_keeps_running_far_away.jpg",
         "The Quick Brown Fox Jumps Over The Lazy Dog And Keeps"},
        {"/home/ana/Fotos/praia_do_ÉDEN_pexels.jpg", "Praia Do Éden"},
    };
    for (const auto& [path, title] : cases) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(catalogue::titleFromFileName(path), title);
    }
}

TEST(UploadTitle, LongTitlesAreCutAtASpaceAndNeverInsideACharacter)
{
    // With no space to cut at, the text is cut hard at 60.
    EXPECT_EQ(catalogue::truncateTitle(QString(61, 'a')), QString(60, 'a'));
    // 61 units are first cut to "a" and 59 spaces; the last space, at index 59, is then the
    // cutting point, leaving "a" and 58 spaces. Only that one space goes: the rest is not trimmed.
    EXPECT_EQ(catalogue::truncateTitle("a" + QString(59, ' ') + "b"), "a" + QString(58, ' '));
    // An emoji across the 60th unit is left out whole.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8C\x84");
    // The emoji takes two UTF-16 units, at indexes 59 and 60. A plain cut at 60 would keep the
    // first half of the pair, so the result ends at 59.
    const QString cut = catalogue::truncateTitle(QString(59, 'x') + emoji + "tail");
    EXPECT_EQ(cut, QString(59, 'x'));
    EXPECT_EQ(catalogue::capitalizeWord(QString::fromUtf8("éCLAIR")), QString::fromUtf8("Éclair"));
    EXPECT_EQ(catalogue::capitalizeWord(QString()), QString());
}

// Sets up a signed-in creator with both fakes registered. The fixture keeps the fakes by their
// concrete types, while the registry holds the same objects by their interfaces, so tests can
// steer and inspect what the controller uses.
class CreatorTest : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        m_registry.add(std::shared_ptr<engine::VideoThumbnail>(m_thumbnails));
        m_registry.add(std::shared_ptr<engine::FileDialog>(m_dialog));
        services::setPluginRegistry(&m_registry);
        signIn(kCreatorEmail);
        m_creator = std::make_unique<CreatorPageController>();
        // The first page of tags and the collections are loaded without a call from the test.
        // Waiting for them gives every test filled lists, and clearing the log afterwards leaves
        // only the requests the test itself causes.
        waitFor([&] { return !m_creator->tagsLoading().value() && !m_creator->collectionsLoading().value(); });
        clearRequests();
    }

    void TearDown() override
    {
        // The controller goes first, while the registry is still installed. The registry was
        // handed over as a raw pointer to a member of this fixture, so it has to be withdrawn
        // before the fixture is destroyed.
        m_creator.reset();
        services::setPluginRegistry(nullptr);
        CatalogueTest::TearDown();
    }

    CreatorPageController& creator() { return *m_creator; }

    // Writes a real PNG, whatever the extension in `name`, because the server inspects what it is
    // sent. The hue, 0 to 359, comes from the name's hash, so different names usually give
    // different pictures.
    QString image(const QString& name)
    {
        const QString path = m_dir.filePath("uploads/" + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage picture(48, 27, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(static_cast<int>(qHash(name) % 360), 200, 200));
        EXPECT_TRUE(picture.save(path, "PNG"));
        return path;
    }

    // Paths to files that do not exist, good for queue tests that send nothing. All of them get
    // the same title, "Shot".
    QStringList paths(int count, const QString& extension = QStringLiteral("jpg"))
    {
        QStringList list;
        for (int i = 0; i < count; ++i) {
            list.append(QStringLiteral("/pictures/shot_%1.%2").arg(i).arg(extension));
        }
        return list;
    }

    // The titles stored in the items. Text set through a title editor does not show here until the
    // edits are synced.
    QStringList titles()
    {
        QStringList list;
        for (const auto& item : creator().items().value()) {
            list.append(item->title);
        }
        return list;
    }

    std::shared_ptr<FakeVideoThumbnail> m_thumbnails = std::make_shared<FakeVideoThumbnail>();
    std::shared_ptr<FakeFileDialog> m_dialog = std::make_shared<FakeFileDialog>();
    engine::PluginRegistry m_registry;
    std::unique_ptr<CreatorPageController> m_creator;
};

TEST_F(CreatorTest, DropsAddSupportedFilesUpToAHundred)
{
    creator().addDroppedFiles(paths(90));
    // Room for 10 is left. Of this drop's first ten entries two are unsupported, so cutting before
    // filtering would add only 8 and stop at 98. Filtering first takes shot_0 to shot_9 and
    // reaches 100, which puts shot_9 at index 99.
    QStringList dropped = paths(30, "PNG");
    dropped.insert(3, "/pictures/archive.zip");
    dropped.insert(5, "/pictures/README");
    creator().addDroppedFiles(dropped);
    ASSERT_EQ(creator().items().value().size(), 100u);
    EXPECT_EQ(creator().items().value()[90]->filePath, dropped[0]);
    EXPECT_EQ(creator().items().value()[99]->filePath, "/pictures/shot_9.PNG");
    EXPECT_FALSE(creator().canAddMore());
    creator().addDroppedFiles({"/pictures/more.jpg"});
    EXPECT_EQ(creator().items().value().size(), 100u);

    const auto& first = *creator().items().value().front();
    EXPECT_EQ(first.title, "Shot");
    EXPECT_EQ(first.status, UploadItemStatus::pending);
    EXPECT_TRUE(first.tagIds.isEmpty());
    // The extension is compared without regard to case and the order is kept; "c.mov" and the name
    // without an extension drop out.
    EXPECT_EQ(CreatorPageController::filterSupported({"a.JPEG", "b.webp", "c.mov", "d", "e.Mp4"}),
              (QStringList{"a.JPEG", "b.webp", "e.Mp4"}));
}

TEST_F(CreatorTest, VideosGetAStillInAPrivateFolder)
{
    // Counts publications of the queue: one for the added files and another when the still
    // arrives, hence at least two below.
    QSignalSpy published(&creator().items(), &kit::ObservableSignal::changed);
    creator().addFiles({"/videos/Night_Drive.MP4", "/pictures/day.jpg"});
    waitFor([&] { return creator().items().value()[0]->thumbnailPath.has_value(); });
    ASSERT_EQ(m_thumbnails->requests.size(), 1u);
    const auto& request = m_thumbnails->requests[0];
    EXPECT_EQ(request.videoPath, "/videos/Night_Drive.MP4");
    EXPECT_EQ(request.width, 300);
    EXPECT_EQ(request.height, 168);
    EXPECT_EQ(request.quality, 85);
    const QString still = *creator().items().value()[0]->thumbnailPath;
    EXPECT_EQ(still.toStdString(), request.outputPath);
    EXPECT_TRUE(QRegularExpression("/thumb_\\d+_\\d{16}\\.jpg$").match(still).hasMatch()) << still.toStdString();
    const QFileInfo folder(QFileInfo(still).absolutePath());
    EXPECT_TRUE(folder.absoluteFilePath().startsWith(kit::StandardFolders::instance().temporary()));
    // Neither the group nor others may read or write the folder, so the stills stay private even
    // under a shared temporary folder.
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_EQ(QImage(still).size(), QSize(300, 168));
    EXPECT_GE(published.count(), 2);
    EXPECT_FALSE(creator().items().value()[1]->thumbnailPath.has_value());

    // A still that cannot be made leaves the item without one, and it can still be sent.
    m_thumbnails->fail = true;
    // Captured before the file is added so the message cannot be missed. The log is what the test
    // waits on, because a failed still leaves the item as it was.
    kit::LogCapture log;
    creator().addFiles({"/videos/broken.mp4"});
    waitFor([&] { return log.contains("[CreatorPageController] Erro ao gerar thumbnail do vídeo: "); });
    EXPECT_FALSE(creator().items().value()[2]->thumbnailPath.has_value());
}

TEST_F(CreatorTest, TheFileDialogAddsTheChosenFilesUpToTheRoomLeft)
{
    // The text file shows that the chosen paths are filtered again after the dialog, whatever
    // filter the dialog was given.
    m_dialog->answer = {"/pictures/a.jpg", "/pictures/notes.txt", "/pictures/b.webp"};
    runTask(creator().pickFiles());
    ASSERT_EQ(m_dialog->opened.size(), 1u);
    const auto& options = m_dialog->opened[0];
    EXPECT_TRUE(options.multiple);
    ASSERT_EQ(options.filters.size(), 1u);
    EXPECT_EQ(options.filters[0].extensions, (std::vector<std::string>{"jpg", "jpeg", "png", "webp", "mp4"}));
    EXPECT_EQ(titles(), (QStringList{"A", "B"}));

    // Files dropped while the dialog is open take room too.
    creator().addFiles(paths(95));
    // The queue holds 2 + 95 = 97 here. The dialog opens with room for three, the two files
    // dropped meanwhile make 99, and just one of the five chosen fits. Room measured before the
    // dialog opened would let in three and end at 102.
    m_dialog->answer = paths(5, "png");
    m_dialog->whileOpen = [&] { creator().addDroppedFiles({"/pictures/x.jpg", "/pictures/y.jpg"}); };
    runTask(creator().pickFiles());
    EXPECT_EQ(creator().items().value().size(), 100u);

    // Cancelled: nothing changes. Full: the dialog does not open.
    creator().clear();
    // Without this reset the cancelled dialog would still drop its two files into the queue.
    m_dialog->whileOpen = nullptr;
    m_dialog->answer.clear();
    runTask(creator().pickFiles());
    EXPECT_TRUE(creator().items().value().empty());
    creator().addFiles(paths(100));
    // Compared with the count after the full queue's call, so the dialogs opened earlier in this
    // test do not matter.
    const auto opened = m_dialog->opened.size();
    runTask(creator().pickFiles());
    EXPECT_EQ(m_dialog->opened.size(), opened);
}

TEST_F(CreatorTest, WithoutTheHostsFacilitiesNothingIsAddedAndNothingFails)
{
    services::setPluginRegistry(nullptr);
    kit::LogCapture log;
    runTask(creator().pickFiles());
    EXPECT_TRUE(creator().items().value().empty());
    // The video is queued all the same; with no host facility its still ends in the same logged
    // message as one that could not be made.
    creator().addFiles({"/videos/clip.mp4"});
    waitFor([&] { return log.contains("[CreatorPageController] Erro ao gerar thumbnail do vídeo: "); });
    EXPECT_FALSE(creator().items().value()[0]->thumbnailPath.has_value());
}

TEST_F(CreatorTest, EditorsStayWithTheirFileWhenTheQueueChanges)
{
    creator().addFiles({"/p/one.jpg", "/p/two.jpg", "/p/three.jpg"});
    // Indexes mean the position at the time of the call, while the editor belongs to the file.
    // After the first file is removed, the editors set at 1 and 2 are found at 0 and 1.
    creator().titleControllerFor(1).set("  Second Title ");
    creator().tagSelectionFor(1).set({"3", "12"});
    creator().collectionSelectionFor(2).set({"col-5"});
    EXPECT_EQ(creator().titleControllerFor(0).value(), "One");

    creator().removeAt(0);
    EXPECT_EQ(creator().titleControllerFor(0).value(), "  Second Title ");
    EXPECT_EQ(creator().tagSelectionFor(0).value(), (QStringList{"3", "12"}));
    EXPECT_EQ(creator().collectionSelectionFor(1).value(), (QStringList{"col-5"}));
    EXPECT_TRUE(creator().tagSelectionFor(1).value().isEmpty());

    // Copies the editors into the items. The title is trimmed only here: the editor above still
    // returned it with its spaces.
    creator().syncItemEdits();
    const auto& queue = creator().items().value();
    EXPECT_EQ(queue[0]->title, "Second Title");
    EXPECT_EQ(queue[0]->tagIds, (QStringList{"3", "12"}));
    EXPECT_EQ(queue[1]->title, "Three");
    EXPECT_EQ(queue[1]->collectionIds, (QStringList{"col-5"}));
}

TEST_F(CreatorTest, ARunSendsTwoAtATimeKeepsTheFailureAndShowsTheUploadsInTheCatalogue)
{
    // Loaded before the run and not loaded again by the test, so new wallpapers found in it later
    // can only come from the run's own refresh.
    runTask(ExplorarPageController::instance().load());
    QStringList files;
    for (const char* place : {"bay", "cove", "dock", "pier", "quay"}) {
        files.append(image(QStringLiteral("harbour_lights_%1.png").arg(QLatin1String(place))));
    }
    // Not an image at all: the server refuses it.
    const QString broken = m_dir.filePath("uploads/broken_frame.png");
    // The name ends in .png, so the file passes the queue's check by extension and is refused only
    // by the server. Inserted at index 2, it is the "item 2" of the log message, which counts from
    // zero.
    writeFile(broken, "this is no picture");
    files.insert(2, broken);
    creator().addFiles(files);
    creator().tagSelectionFor(0).set({"3"});
    creator().collectionSelectionFor(0).set({"col-5"});

    int inFlight = 0;
    int mostInFlight = 0;
    // Recounts the uploading items on every publication and keeps the peak, which is how the test
    // sees the number of parallel uploads.
    QObject::connect(&creator().items(), &kit::ObservableSignal::changed, [&] {
        inFlight =
            static_cast<int>(std::count_if(creator().items().value().begin(), creator().items().value().end(),
                                           [](const auto& i) { return i->status == UploadItemStatus::uploading; }));
        mostInFlight = std::max(mostInFlight, inFlight);
    });
    // The delay makes neighbouring uploads overlap; with instant answers the peak might never
    // reach two.
    addFault({{"method", "POST"}, {"path", "/wallpapers"}, {"delay_ms", 250}, {"times", 4}});
    const std::vector<CreatorPageController::Item> queue = creator().items().value();
    EXPECT_TRUE(creator().canSend());
    kit::LogCapture log;
    auto run = creator().sendAll();
    // No event loop turn has passed since the call, so `sending` is set before sendAll returns and
    // a second click at once finds canSend false.
    EXPECT_TRUE(creator().sending().value());
    EXPECT_FALSE(creator().canSend());
    runTask(std::move(run), std::chrono::seconds(60));

    // Equality checks both sides: never more than two at a time, and two were really reached.
    EXPECT_EQ(mostInFlight, 2);
    EXPECT_FALSE(creator().sending().value());
    EXPECT_FALSE(creator().currentIndex().value().has_value());
    // The sent items left the queue after the catalogue refresh; the failed one stays with the server's reason.
    ASSERT_EQ(creator().items().value().size(), 1u);
    const auto& failed = *creator().items().value()[0];
    EXPECT_EQ(failed.filePath, broken);
    EXPECT_EQ(failed.status, UploadItemStatus::error);
    ASSERT_TRUE(failed.error.has_value());
    EXPECT_TRUE(failed.error->startsWith("Exception: Erro no servidor: 415 - ")) << failed.error->toStdString();
    EXPECT_TRUE(log.contains("[CreatorController] Falha no item 2: Exception: Erro no servidor: 415"));
    EXPECT_EQ(creator().errorCount(), 1);
    EXPECT_EQ(creator().pendingCount(), 0);

    // The refreshed catalogue shows the five new wallpapers first; the tagged one is in its collection.
    const auto& all = ExplorarPageController::instance().pageStateFor(std::nullopt).items().value();
    QStringList newest;
    for (std::size_t i = 0; i < 5 && i < all.size(); ++i) {
        newest.append(all[i].title);
    }
    // Two uploads run side by side, so the order in which the five arrive is not fixed; sorting
    // takes it out of the comparison.
    newest.sort();
    EXPECT_EQ(newest,
              (QStringList{"Harbour Lights Bay", "Harbour Lights Cove", "Harbour Lights Dock", "Harbour Lights Pier",
                           "Harbour Lights Quay"}));
    // Asks the back end rather than the controller, to show that the collection chosen in the
    // editor went out with the upload.
    const auto inCollection = runTask(services::CollectionRepository::instance().getCollectionWallpapers("col-5"));
    EXPECT_TRUE(std::any_of(inCollection.begin(), inCollection.end(),
                            [](const auto& w) { return w.title == QLatin1String("Harbour Lights Bay"); }));

    // Only failed items left: a run ends at once and sends nothing.
    clearRequests();
    runTask(creator().sendAll());
    // Covers every method on this path, so the list was not fetched again either.
    EXPECT_TRUE(serverRequests("/wallpapers").isEmpty());
    EXPECT_EQ(creator().items().value().size(), 1u);
}

TEST_F(CreatorTest, SentItemsCanStayInTheQueue)
{
    creator().removeAfterUpload().set(false);
    creator().addFiles({image("quiet_bay.png")});
    runTask(creator().sendAll(), std::chrono::seconds(60));
    ASSERT_EQ(creator().items().value().size(), 1u);
    EXPECT_EQ(creator().successCount(), 1);
    const auto uploads = serverRequests("/wallpapers");
    // Counts POSTs alone, because reading the list uses the same path.
    EXPECT_EQ(std::count_if(uploads.begin(), uploads.end(), [](const auto& r) { return r.method == "POST"; }), 1);
}

TEST_F(CreatorTest, AnItemRemovedBeforeItsTurnIsNotSent)
{
    creator().addFiles({image("one_a.png"), image("two_b.png"), image("three_c.png"), image("four_d.png")});
    // Keeps the first two uploads open for 300 ms. The removal below follows sendAll without an
    // event loop turn, so the fourth item cannot have been taken yet, and three POSTs are left.
    addFault({{"method", "POST"}, {"path", "/wallpapers"}, {"delay_ms", 300}, {"times", 2}});
    auto run = creator().sendAll();
    // Two are on their way; the last one leaves the queue before a worker takes it.
    creator().removeAt(3);
    runTask(std::move(run), std::chrono::seconds(60));
    const auto uploads = serverRequests("/wallpapers");
    EXPECT_EQ(std::count_if(uploads.begin(), uploads.end(), [](const auto& r) { return r.method == "POST"; }), 3);
}

TEST_F(CreatorTest, ThePageGoingAwayMidRunTouchesNothing)
{
    creator().addFiles(
        {image("gone_a.png"), image("gone_b.png"), image("gone_c.png"), image("gone_d.png"), "/videos/late.mp4"});
    addFault({{"method", "POST"}, {"path", "/wallpapers"}, {"delay_ms", 300}});
    // The video's still can only be answered on a later event loop turn, so if it was requested,
    // its answer too comes after the controller is gone. The run's task lives in this local and
    // must be able to finish without the controller.
    auto run = creator().sendAll();
    // The page (and its controller) goes while the first two uploads are on their way.
    m_creator.reset();
    runTask(std::move(run), std::chrono::seconds(60));
    // The run ends without taking another item: of five queued files at most the two in flight reach the back end.
    QTest::qWait(400);
    // The wait above is longer than the 300 ms delay, which gives a third upload started by
    // mistake time to show up in the log.
    const auto uploads = serverRequests("/wallpapers");
    EXPECT_LE(std::count_if(uploads.begin(), uploads.end(), [](const auto& r) { return r.method == "POST"; }), 2);
}

TEST_F(CreatorTest, TagPagesContinueTheirSearchAndAQueryTypedMeanwhileIsNotLost)
{
    EXPECT_EQ(creator().tags().value().size(), 20u);
    runTask(creator().loadTags("e"));
    ASSERT_EQ(creator().tags().value().size(), 20u);
    ASSERT_TRUE(creator().tagsHasMore().value());
    // An empty query with the flag for a further page continues the current search: the offset is
    // the 20 tags already held, the search stays "e", and the results are appended to make 40.
    runTask(creator().loadTags(QString(), true));
    const auto requests = serverRequests("/tags");
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].query, "offset=0&limit=20&search=e");
    EXPECT_EQ(requests[1].query, "offset=20&limit=20&search=e");
    EXPECT_EQ(creator().tagQuery(), "e");
    EXPECT_EQ(creator().tags().value().size(), 40u);

    // Delays one request, the one for "Amber", so that "Frozen" is asked for while it is still
    // under way. The late answer must neither replace the newer query nor leave its tags in the
    // list.
    addFault({{"method", "GET"}, {"path", "/tags"}, {"delay_ms", 300}, {"times", 1}});
    auto slow = creator().loadTags("Amber");
    runTask(creator().loadTags("Frozen"));
    runTask(std::move(slow));
    // A load for the newer query may still be running when both tasks have ended, so the flag is
    // awaited as well.
    waitFor([&] { return !creator().tagsLoading().value(); });
    EXPECT_EQ(creator().tagQuery(), "Frozen");
    ASSERT_FALSE(creator().tags().value().empty());
    for (const auto& tag : creator().tags().value()) {
        EXPECT_TRUE(tag.name.contains("Frozen")) << tag.name.toStdString();
    }
}

TEST_F(CreatorTest, ANewCollectionJoinsTheListOnce)
{
    const auto before = creator().collections().value().size();
    ASSERT_EQ(before, 6u);
    const auto created = runTask(creator().createCollection("Harbour Nights"));
    ASSERT_TRUE(created.has_value());
    EXPECT_EQ(creator().collections().value().size(), 7u);
    EXPECT_EQ(creator().collections().value().back().id, created->id);
    // A blank name is turned down quietly with an empty result, while a name already in use
    // throws. The list stays at seven in both cases.
    EXPECT_FALSE(runTask(creator().createCollection("   ")).has_value());
    EXPECT_THROW(runTask(creator().createCollection("Harbour Nights")), kit::Failure);
    EXPECT_EQ(creator().collections().value().size(), 7u);
}

} // namespace
} // namespace app::testing
