/*
 * Drives the creator page through fake drops, a scripted file dialog and real clicks, then checks
 * that the queue in creator(), the strip in zone(), the cards and the bar all agree. The
 * controller's queue is the shared state: a drop, a browse or a removal changes it, and the
 * widgets are read afterwards as views of it. Uploads go to a test server whose faults must be
 * added before Send is clicked. Since stills, thumbnails and uploads finish later, the tests wait
 * on a condition before they read such results.
 */
#include "creator_test_support.h"

#include "catalogue/creator/collection_picker_dialog.h"
#include "catalogue/explore/explorar_page_controller.h"
#include "catalogue/creator/tag_picker_dialog.h"
#include "catalogue/creator/upload_drop_prompt.h"
#include "ui/account_controls.h"
#include "ui/page_header.h"
#include "kit/widgets/smooth_scroll_area.h"
#include "kit/widgets/text_label.h"

#include <QLineEdit>
#include <QPushButton>

using app::catalogue::AddFilesTile;
using app::catalogue::CreatorPageController;
using app::catalogue::ExplorarPageController;
using app::catalogue::UploadThumbnail;
using app::services::UploadItemStatus;

namespace app::testing {
namespace {

// Walks one drag through the page without queuing anything, so each check sees the pure empty
// state. The strip, details section and bar must be hidden as long as the queue has no items.
TEST_F(CreatorPageTest, AnEmptyQueueShowsOnlyThePromptAndADragOverTheZoneSwapsItsHeading)
{
    auto& page = openPage();
    EXPECT_EQ(page.header()->titleLabel()->text(), "Creator Panel");
    EXPECT_EQ(page.header()->subtitleLabel()->text(),
              "Contribute your vision to the global gallery. Add up to 100 files at once.");
    auto* prompt = zone().prompt();
    EXPECT_TRUE(prompt->isVisible());
    EXPECT_FALSE(zone().strip()->isVisible());
    EXPECT_FALSE(page.detailsSection()->isVisible());
    EXPECT_FALSE(bar().isVisible());
    EXPECT_EQ(zone().height(), 200);
    EXPECT_EQ(prompt->heading()->text(), "Drag and Drop Wallpapers");
    EXPECT_EQ(prompt->line()->text(), QString::fromUtf8("Up to 100 files • JPG, PNG, WEBP, MP4"));
    EXPECT_EQ(prompt->browseButton()->text(), "BROWSE FILES");
    saveWidgetShot(m_root.get(), "creator_empty");

    // Over the zone: hovering; over the header: not; a drop outside adds nothing.
    m_drop->enter(centreOf(&zone()));
    EXPECT_TRUE(zone().hovering().value());
    EXPECT_EQ(prompt->heading()->text(), "Drop files here");
    EXPECT_DOUBLE_EQ(prompt->badgeScale(), 1.1);
    saveWidgetShot(m_root.get(), "creator_hovering");
    // Moving to the header ends the hover although the drag is still inside the window, so
    // hovering depends on the pointer being over the zone and not on a drag merely being active.
    m_drop->move(centreOf(page.header()));
    EXPECT_FALSE(zone().hovering().value());
    m_drop->move(centreOf(&zone()));
    m_drop->leave();
    EXPECT_FALSE(zone().hovering().value());
    EXPECT_EQ(prompt->heading()->text(), "Drag and Drop Wallpapers");
    EXPECT_DOUBLE_EQ(prompt->badgeScale(), 1.0);
    m_drop->enter(centreOf(page.header()));
    m_drop->drop({image("outside.png").toStdString()}, centreOf(page.header()));
    EXPECT_TRUE(creator().items().value().empty());

    // Another page of the shell in front: the hidden zone takes no drop.
    const auto inside = centreOf(&zone());
    page.hide();
    m_drop->enter(inside);
    m_drop->drop({image("hidden.png").toStdString()}, inside);
    EXPECT_FALSE(zone().hovering().value());
    EXPECT_TRUE(creator().items().value().empty());
}

// Shows that unsuitable entries are sorted out before the limit is applied. Of 153 dropped paths,
// 3 are refused and 150 qualify, and the first 100 of those fill the queue in drop order.
TEST_F(CreatorPageTest, ADropOfHundredFiftyFilesFillsTheQueueToAHundredAndDropsFoldersAndOtherFiles)
{
    openPage();
    const QString folder = m_dir.filePath("uploads/Holiday Pictures");
    QDir().mkpath(folder);
    // The three entries to be refused come first, so first_light.png lands at index 3, which is
    // the index the check on the queue's front uses.
    QStringList dropped{folder, m_dir.filePath("uploads/notes.txt"), m_dir.filePath("uploads/anim.gif")};
    dropped.append(image("first_light.png"));
    for (int i = 1; i < 150; ++i) {
        // Odd numbers get an upper-case JPG and even ones webp, so the extension test must ignore
        // case. With i running from 1 to 149 this adds 149 paths to the one real picture.
        dropped.append(QStringLiteral("/pictures/batch/shot_%1.%2").arg(i).arg(i % 2 ? "JPG" : "webp"));
    }
    dropOnZone(dropped);
    EXPECT_FALSE(zone().hovering().value());
    const auto& queue = creator().items().value();
    ASSERT_EQ(queue.size(), 100u);
    EXPECT_EQ(queue.front()->filePath, dropped[3]);
    // The queue holds first_light.png plus shot_1 to shot_99, which makes 100. As 99 is odd, the
    // last one ends in JPG.
    EXPECT_EQ(queue.back()->filePath, "/pictures/batch/shot_99.JPG");
    EXPECT_EQ(zone().tiles().size(), 100);
    EXPECT_EQ(zone().countLabel()->text(), "100/100");
    EXPECT_EQ(zone().filesWord()->text(), "files");
    EXPECT_EQ(zone().hint()->text(), "Drag more or click +");
    EXPECT_FALSE(zone().addTile()->isVisible());
    EXPECT_FALSE(zone().prompt()->isVisible());
    EXPECT_EQ(cards().size(), 100);
    EXPECT_EQ(bar().statusText(), "100 files ready");

    // Full: a further drop changes nothing.
    dropOnZone({image("one_more.png")});
    EXPECT_EQ(creator().items().value().size(), 100u);

    // Removing from the strip makes room and brings the Add tile back.
    click(zone().tiles().first()->removeButton());
    EXPECT_EQ(creator().items().value().size(), 99u);
    EXPECT_EQ(zone().countLabel()->text(), "99/100");
    EXPECT_TRUE(zone().addTile()->isVisible());
    EXPECT_EQ(zone().addTile()->text(), "Add");
    EXPECT_EQ(cards().size(), 99);
}

// Queues two pictures and two videos, one good and one failing of each, so that every outcome of a
// thumbnail is covered. Queue order is fixed by the order of the steps, and the indexes further
// down rely on it.
TEST_F(CreatorPageTest, BrowseAndTheAddTileOpenTheFileDialogAndTheStripShowsEachPicture)
{
    openPage();
    const QString good = image("calm_sea.png");
    const QString broken = m_dir.filePath("uploads/broken.png");
    // The file has an accepted extension but no image data. It is therefore queued like any other
    // picture and only fails when its thumbnail is read.
    writeFile(broken, "not a picture");
    // The answer must be set before the click that opens the dialog. Three paths are returned but
    // the wait expects two items, because readme.txt is filtered out here just as in a drop.
    m_dialog->answer = {good.toStdString(), broken.toStdString(), "/tmp/readme.txt"};
    click(zone().prompt()->browseButton());
    ASSERT_TRUE(waitFor([&] { return creator().items().value().size() == 2; }));
    ASSERT_EQ(m_dialog->opened.size(), 1u);
    EXPECT_TRUE(m_dialog->opened[0].multiple);
    EXPECT_TRUE(zone().strip()->isVisible());
    EXPECT_EQ(zone().countLabel()->text(), "2/100");

    // A video whose still cannot be made, then one whose still arrives.
    m_stills->succeed = false;
    m_dialog->answer = {m_dir.filePath("uploads/no_still.MP4").toStdString()};
    click(zone().addTile());
    // Waiting for the still request as well as the item matters: otherwise succeed could be
    // switched back to true before the first video has asked for its still.
    ASSERT_TRUE(waitFor([&] { return creator().items().value().size() == 3 && m_stills->requests.size() == 1; }));
    m_stills->succeed = true;
    m_dialog->answer = {m_dir.filePath("uploads/night_drive.mp4").toStdString()};
    click(zone().addTile());
    ASSERT_TRUE(waitFor([&] {
        return creator().items().value().size() == 4 && creator().items().value()[3]->thumbnailPath.has_value();
    }));

    const auto tiles = zone().tiles();
    ASSERT_EQ(tiles.size(), 4);
    // Thumbnails leave Loading at their own pace, so comparing the states before all four have
    // settled would depend on timing.
    ASSERT_TRUE(waitFor([&] {
        return std::all_of(tiles.begin(), tiles.end(),
                           [](auto* t) { return t->thumbnail()->state() != UploadThumbnail::State::Loading; });
    }));
    using State = UploadThumbnail::State;
    // In queue order: calm_sea.png is read, broken.png falls back to the image placeholder,
    // no_still.MP4 to the video placeholder, and night_drive.mp4 shows the still made for it.
    const State expected[] = {State::Picture, State::ImagePlaceholder, State::VideoPlaceholder, State::Picture};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tiles[i]->thumbnail()->state(), expected[i]);
        // Items that have not been sent carry no dot. A colour appears only once an upload has
        // begun or ended.
        EXPECT_FALSE(tiles[i]->dotColor().has_value());
        ASSERT_TRUE(waitFor([&] { return cards()[i]->thumbnail()->state() != State::Loading; }));
        EXPECT_EQ(cards()[i]->thumbnail()->state(), expected[i]);
    }
    // A video's tile must load the path of its still, not the path of the video itself.
    EXPECT_EQ(tiles[3]->thumbnail()->source(), *creator().items().value()[3]->thumbnailPath);
    // The starting title is derived from the file name: calm_sea.png loses its extension, the
    // underscore becomes a space and each word gets a capital.
    EXPECT_EQ(cards()[0]->titleField()->text(), "Calm Sea");
    saveWidgetShot(m_root.get(), "creator_queued");
}

TEST_F(CreatorPageTest, TitlesAreTypedIntoTheirItemAndTheFieldsCountTheSelection)
{
    openPage();
    dropOnZone({image("first.png"), image("second.png")});
    ASSERT_EQ(cards().size(), 2);
    auto* field = cards()[1]->titleField();
    EXPECT_EQ(field->placeholderText(), "Wallpaper title");
    // The field already holds a title made from the file name, so it is emptied first or the typed
    // text would be added to it.
    field->clear();
    QTest::keyClicks(field, "  Evening Tide ");
    // Spaces at both ends are kept while typing. Trimming at this stage would move the text under
    // the user's cursor.
    EXPECT_EQ(creator().items().value()[1]->title, "  Evening Tide ");
    EXPECT_EQ(creator().titleControllerFor(1).value(), "  Evening Tide ");

    // The card follows its own file when the one before it goes.
    creator().removeAt(0);
    ASSERT_EQ(cards().size(), 1);
    // Comparing the pointers proves that the same widget moved from index 1 to index 0. A rebuilt
    // card would show the right title but lose the focus and cursor of someone typing.
    EXPECT_EQ(cards()[0]->titleField(), field);
    EXPECT_EQ(cards()[0]->tagsField()->label(), "TAGS");
    EXPECT_EQ(cards()[0]->collectionsField()->label(), "COLLECTIONS");
    EXPECT_EQ(cards()[0]->tagsField()->text(), "Select tags...");
    EXPECT_FALSE(cards()[0]->tagsField()->isActive());
    // Publishing straight to the controller, without a picker, shows that the card listens to the
    // selection itself. The index is 0 because the item moved up after the removal.
    creator().tagSelectionFor(0).publish({"12"});
    EXPECT_EQ(cards()[0]->tagsField()->text(), "1 tags selected");
    EXPECT_TRUE(cards()[0]->tagsField()->isActive());
    creator().collectionSelectionFor(0).publish({"col-3", "col-5"});
    EXPECT_EQ(cards()[0]->collectionsField()->text(), "2 collections selected");
    EXPECT_EQ(bar().statusText(), "1 file ready");

    // The card's remove icon removes a pending file.
    click(cards()[0]->removeIcon());
    EXPECT_TRUE(creator().items().value().empty());
    EXPECT_TRUE(zone().prompt()->isVisible());
    EXPECT_FALSE(bar().isVisible());
}

// Holds two uploads in flight long enough to examine the locked page, then lets one fail and one
// succeed. Either file may meet the failing answer, so the later checks work out which was sent
// instead of assuming an order.
TEST_F(CreatorPageTest, ARunLocksItsCardsShowsProgressAndEndsWithTheFailureKeptAndTheUploadInTheCatalogue)
{
    openPage();
    // The catalogue is loaded once before the run and not again by the test, so finding the new
    // title at the end shows that the run itself refreshed it.
    runTask(ExplorarPageController::instance().load());
    dropOnZone({image("harbour_dawn.png", QColor(30, 60, 90)), image("harbour_dusk.png", QColor(90, 40, 30))});
    creator().tagSelectionFor(0).publish({"12"});
    // The back end fails one of the two uploads in flight.
    addFault({{"method", "POST"},
              {"path", "/wallpapers"},
              {"delay_ms", 1500},
              {"status", 500},
              {"body", "{\"error\":\"Disk full <b>now</b>\"}"},
              {"content_type", "application/json"},
              {"times", 1}});
    addFault({{"method", "POST"}, {"path", "/wallpapers"}, {"delay_ms", 1500}, {"times", 1}});
    EXPECT_TRUE(bar().sendButton()->isEnabled());
    EXPECT_EQ(bar().sendText(), "Send All");
    click(bar().sendButton());
    // No pending item while sending is still true means both files have started and neither run
    // has ended, which is the state the following checks describe.
    ASSERT_TRUE(waitFor([&] { return creator().pendingCount() == 0 && creator().sending().value(); }));

    EXPECT_EQ(bar().statusText(), "Sending 2 of 2...");
    EXPECT_EQ(bar().sendText(), "Sending...");
    EXPECT_TRUE(bar().sendShowsRing());
    EXPECT_FALSE(bar().sendButton()->isEnabled());
    EXPECT_FALSE(bar().removeAfterUploadBox()->isEnabled());
    EXPECT_FALSE(bar().removeAfterUploadLabel()->isEnabled());
    EXPECT_FALSE(bar().clearButton()->isVisible());
    for (auto* card : cards()) {
        EXPECT_TRUE(card->isLocked());
        EXPECT_FALSE(card->titleField()->isEnabled());
        EXPECT_FALSE(card->removeIcon()->isVisible());
        EXPECT_TRUE(card->statusIcon()->showsRing());
        EXPECT_EQ(card->borderColor(), QColor::fromRgba(kit::palette::kGrey52));
    }
    for (auto* tile : zone().tiles()) {
        EXPECT_EQ(tile->dotColor(), QColor::fromRgba(kit::palette::kAmber));
    }
    // Locked fields open no picker; the label of the box does not flip it while sending.
    click(cards()[0]->tagsField()->box());
    EXPECT_EQ(topDialog<catalogue::TagPickerDialog>(), nullptr);
    click(bar().removeAfterUploadLabel());
    // The value is still true, its starting value, so the click on the label had no effect during
    // the run.
    EXPECT_TRUE(creator().removeAfterUpload().value());
    saveWidgetShot(m_root.get(), "creator_uploading");

    // With removal after upload on, the sent file leaves the queue and one item remains. The limit
    // of 30 seconds leaves ample room beyond the 1500 ms delays.
    ASSERT_TRUE(waitFor([&] { return !creator().sending().value() && creator().items().value().size() == 1; },
                        std::chrono::seconds(30)));
    // "Remove after upload" took the sent one away; the failed one stays with the server's reason.
    const auto& failed = *creator().items().value()[0];
    EXPECT_EQ(failed.status, UploadItemStatus::error);
    ASSERT_EQ(cards().size(), 1);
    auto* card = cards()[0];
    EXPECT_EQ(card->statusIcon()->status(), UploadItemStatus::error);
    EXPECT_EQ(card->statusIcon()->toolTipText(), *failed.error);
    EXPECT_TRUE(failed.error->contains("Disk full <b>now</b>")) << failed.error->toStdString();
    // Qt may treat tooltip text as rich text. The raw reason is kept in the item, while the
    // tooltip carries it escaped, so the tags from the server are shown as text and not applied as
    // bold.
    EXPECT_TRUE(card->statusIcon()->toolTip().contains("&lt;b&gt;"));
    EXPECT_EQ(card->borderColor(), kit::palette::withOpacity(kit::palette::kRed, 0.4));
    EXPECT_EQ(zone().tiles()[0]->dotColor(), QColor::fromRgba(kit::palette::kRed));
    // The failed file does not count as ready or sending, so the status text is empty and the
    // failure chip alone reports the result.
    EXPECT_EQ(bar().statusText(), QString());
    EXPECT_FALSE(bar().sentChip()->isVisible());
    EXPECT_TRUE(bar().failureChip()->isVisible());
    EXPECT_EQ(bar().failureChip()->text(), "1 failure");
    EXPECT_TRUE(bar().clearButton()->isVisible());
    EXPECT_EQ(bar().clearButton()->text(), "Clear");
    EXPECT_TRUE(bar().sendButton()->isEnabled());
    EXPECT_EQ(bar().sendText(), "Send All");
    saveWidgetShot(m_root.get(), "creator_failed");

    // The sent one is in the refreshed catalogue.
    const auto& all = ExplorarPageController::instance().pageStateFor(std::nullopt).items().value();
    // If the failed item is Harbour Dawn, the sent one must be Harbour Dusk, and the other way
    // round.
    const QString sentTitle = failed.title == "Harbour Dawn" ? "Harbour Dusk" : "Harbour Dawn";
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const auto& w) { return w.title == sentTitle; }));

    click(bar().clearButton());
    EXPECT_TRUE(creator().items().value().empty());
    EXPECT_TRUE(zone().prompt()->isVisible());
}

// Runs with removal after upload turned off, so successful items stay in the queue and their
// finished look can be checked.
TEST_F(CreatorPageTest, SentFilesCanStayWithTheirChipsAndAnUnknownErrorHasItsFallbackText)
{
    openPage();
    dropOnZone({image("kept_a.png"), image("kept_b.png")});
    // Removal is on at the start, so one click on the label turns it off. The box and the
    // controller must both follow.
    click(bar().removeAfterUploadLabel());
    EXPECT_FALSE(creator().removeAfterUpload().value());
    EXPECT_FALSE(bar().removeAfterUploadBox()->isChecked());
    click(bar().sendButton());
    ASSERT_TRUE(waitFor([&] { return !creator().sending().value() && creator().successCount() == 2; },
                        std::chrono::seconds(30)));
    EXPECT_EQ(creator().items().value().size(), 2u);
    EXPECT_TRUE(bar().sentChip()->isVisible());
    EXPECT_EQ(bar().sentChip()->text(), "2 sent");
    EXPECT_FALSE(bar().failureChip()->isVisible());
    for (auto* card : cards()) {
        EXPECT_EQ(card->borderColor(), kit::palette::withOpacity(kit::palette::kGreen, 0.4));
        EXPECT_FALSE(card->removeIcon()->isVisible());
    }
    // A sent file's tile still removes it.
    click(zone().tiles()[0]->removeButton());
    EXPECT_EQ(creator().items().value().size(), 1u);
    EXPECT_EQ(bar().sentChip()->text(), "1 sent");

    // The status is written directly into the item with no reason stored beside it. The empty
    // addFiles call adds nothing and serves to make the card read the item again.
    creator().items().value()[0]->status = UploadItemStatus::error;
    creator().addFiles({});
    EXPECT_EQ(cards()[0]->statusIcon()->toolTipText(), "Erro desconhecido");
}

// The first run finishes behind a hidden page, the second outlives a deleted one. The second half
// has few checks because its main demand is that late answers cause no crash.
TEST_F(CreatorPageTest, LeavingThePageKeepsTheRunGoingAndClosingItMidRunEndsQuietly)
{
    auto& page = openPage();
    dropOnZone({image("away_a.png"), image("away_b.png"), image("away_c.png")});
    addFault({{"method", "POST"}, {"path", "/wallpapers"}, {"delay_ms", 300}, {"times", 3}});
    click(bar().sendButton());
    page.hide();
    // An empty queue here means that all three were sent and removed, since a failed file would
    // have stayed.
    ASSERT_TRUE(waitFor([&] { return !creator().sending().value() && creator().items().value().empty(); },
                        std::chrono::seconds(30)));
    EXPECT_TRUE(creator().items().value().empty());

    creator().addFiles({image("gone_a.png"), image("gone_b.png")});
    page.show();
    addFault({{"method", "POST"}, {"path", "/wallpapers"}, {"delay_ms", 400}, {"times", 2}});
    // Forgets the three uploads of the first run, so that the count of two below covers the second
    // run alone.
    clearRequests();
    click(bar().sendButton());
    ASSERT_TRUE(creator().sending().value());
    delete m_page;
    // The page was deleted by hand, so the pointer is cleared to keep later code from using or
    // deleting it again.
    m_page = nullptr;
    // Both answers come back to a page that is gone.
    ASSERT_TRUE(waitFor(
        [&] {
            const auto uploads = serverRequests("/wallpapers");
            return std::count_if(uploads.begin(), uploads.end(), [](const auto& r) { return r.status != 0; }) == 2;
        },
        std::chrono::seconds(30)));
    // The server having answered does not mean the replies were handled here, so the event loop
    // runs a little longer to let them arrive.
    pump(300);
}

TEST_F(CreatorPageTest, EveryTextFollowsTheLanguage)
{
    struct Case {
        services::AppLocalizations language;
        QString title, heading, browse, details, hint, tags, ready, send, removeAfter;
    };
    const Case cases[] = {
        {services::AppLocalizations::portuguese(), "Painel do Criador", "Arraste e Solte os Wallpapers",
         "PROCURAR ARQUIVOS", "DETALHES DOS WALLPAPERS", QString::fromUtf8("Título do wallpaper"), "Selecionar tags...",
         "1 arquivo pronto", "Enviar Todos", QString::fromUtf8("Remover após envio")},
        {services::AppLocalizations::spanish(), "Panel de Creadores", "Arrastra y Suelta los Fondos de Pantalla",
         "BUSCAR ARCHIVOS", "DETALLES DEL FONDO DE PANTALLA", QString::fromUtf8("Título del fondo de pantalla"),
         "Seleccionar etiquetas...", "1 archivo listo", "Enviar Todos",
         QString::fromUtf8("Eliminar después de enviar")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language.localeName().toStdString());
        // The old window goes before the next is built. Each round expects a text for exactly one
        // ready file, so nothing queued in an earlier round may be counted.
        m_root.reset();
        makeRoot(c.language);
        auto& page = openPage();
        EXPECT_EQ(page.header()->titleLabel()->text(), c.title);
        EXPECT_EQ(zone().prompt()->heading()->text(), c.heading);
        EXPECT_EQ(zone().prompt()->browseButton()->text(), c.browse);
        dropOnZone({image("lang.png")});
        EXPECT_EQ(page.detailsSection()->label()->text(), c.details);
        EXPECT_EQ(cards()[0]->titleField()->placeholderText(), c.hint);
        EXPECT_EQ(cards()[0]->tagsField()->text(), c.tags);
        EXPECT_EQ(bar().statusText(), c.ready);
        EXPECT_EQ(bar().sendText(), c.send);
        // The accessor returns a more general widget type and the cast is not checked at run time,
        // so this holds only while the label is a TextLabel.
        EXPECT_EQ(static_cast<kit::TextLabel*>(bar().removeAfterUploadLabel())->text(), c.removeAfter);
        // Anything that is not Portuguese is taken as Spanish here, so another language in the
        // table would need its own text.
        EXPECT_EQ(zone().addTile()->text(),
                  c.language == services::AppLocalizations::portuguese() ? QString("Adicionar")
                                                                         : QString::fromUtf8("Añadir"));
    }
    // A language change re-applies the texts in place.
    useLanguage(services::AppLocalizations::english());
    QEvent change(QEvent::LanguageChange);
    // findChildren searches the whole tree below the root but leaves out the root itself. The
    // page, its queue and its card are kept, so changed texts prove an update in place.
    for (QWidget* widget : m_root->findChildren<QWidget*>()) {
        QCoreApplication::sendEvent(widget, &change);
    }
    EXPECT_EQ(m_page->header()->titleLabel()->text(), "Creator Panel");
    EXPECT_EQ(bar().statusText(), "1 file ready");
    EXPECT_EQ(cards()[0]->tagsField()->text(), "Select tags...");
}

} // namespace
} // namespace app::testing
