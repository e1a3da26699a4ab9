/*
 * Tests the tag and collection pickers opened from a card: searching, paging, ticking, creating a
 * collection, and what Apply or Cancel leaves in the queue. A picker keeps its own selection, and
 * only Apply carries it to the item and the card's field. Tag searches go to the server after a
 * pause measured on a fake clock, so a test must advance m_clock for one to start, whereas
 * collection searches filter the loaded list at once. Request counts are taken from the last
 * clearRequests call.
 */
#include "creator_test_support.h"

#include "catalogue/creator/collection_picker_dialog.h"
#include "catalogue/common/search_field.h"
#include "catalogue/creator/tag_picker_dialog.h"
#include "kit/widgets/smooth_scroll_area.h"
#include "kit/widgets/text_label.h"

#include <QLineEdit>
#include <QPushButton>

using app::catalogue::CollectionPickerDialog;
using app::catalogue::PickerCheckRow;
using app::catalogue::TagPickerDialog;

namespace app::testing {
namespace {

// Gives each test an open page with two queued files, so that writing to the wrong card can be
// noticed, and helpers that open a picker and wait until it is filled. The open helpers assume
// that no other dialog covers the cards.
class PickerTest : public CreatorPageTest {
protected:
    void SetUp() override
    {
        CreatorPageTest::SetUp();
        openPage();
        dropOnZone({image("first_file.png"), image("second_file.png")});
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can index
        // cards 0 and 1 freely.
        ASSERT_EQ(cards().size(), 2);
    }

    static QStringList rowNames(catalogue::PickerList* list)
    {
        QStringList names;
        for (QWidget* row : list->rows()) {
            // Rows of another kind, such as the ring row shown while more pages exist, fail the
            // cast and are left out. The counts in the tests are therefore counts of real entries.
            if (auto* check = qobject_cast<PickerCheckRow*>(row)) {
                names.append(check->name());
            }
        }
        return names;
    }

    // Returns the first row with exactly this name, or null if it is not listed. Callers use the
    // result directly, so the entry must be loaded and not filtered out.
    static PickerCheckRow* rowNamed(catalogue::PickerList* list, const QString& name)
    {
        for (QWidget* row : list->rows()) {
            auto* check = qobject_cast<PickerCheckRow*>(row);
            if (check && check->name() == name) {
                return check;
            }
        }
        return nullptr;
    }

    QList<ServerRequest> tagRequests() { return serverRequests("/tags"); }

    TagPickerDialog* openTags(int card)
    {
        // Clearing first makes tagRequests() start from this opening. Anything recorded earlier is
        // lost to the caller.
        clearRequests();
        click(cards()[card]->tagsField()->box());
        auto* dialog = topDialog<TagPickerDialog>();
        // EXPECT is used because GoogleTest's ASSERT macros return without a value and cannot
        // stand in a function that returns a pointer. Callers that need to stop check the result
        // themselves.
        EXPECT_NE(dialog, nullptr);
        // Waiting for the loading flag alone could succeed before loading has begun, so a request
        // must have been seen too.
        EXPECT_TRUE(waitFor([&] { return tagRequests().size() >= 1 && !creator().tagsLoading().value(); }));
        QCoreApplication::processEvents();
        return dialog;
    }

    CollectionPickerDialog* openCollections(int card)
    {
        click(cards()[card]->collectionsField()->box());
        auto* dialog = topDialog<CollectionPickerDialog>();
        EXPECT_NE(dialog, nullptr);
        // Unlike openTags, this asks for no new request and keeps the record. It is enough that
        // loading is over and rows are present.
        EXPECT_TRUE(
            waitFor([&] { return !creator().collectionsLoading().value() && !dialog->list()->rows().isEmpty(); }));
        return dialog;
    }

    // Replaces the search text as typed (every key an edit).
    static void typeSearch(catalogue::SearchField* field, const QString& text)
    {
        // With everything selected, the first key replaces the old text and the others extend it.
        // The clock does not move, so a delayed search needs an advance afterwards.
        field->input()->selectAll();
        QTest::keyClicks(field->input(), text);
    }

    void typeInto(QLineEdit* field, const QString& text)
    {
        for (const QChar c : text) {
            QTest::keyClick(field, c.toLatin1());
            // The clock also moves after the last key, so 100 ms of the pause have already passed
            // when this returns. Later steps must count that in.
            m_clock->advance(std::chrono::milliseconds(100));
        }
    }
};

TEST_F(PickerTest, TheTagPickerStartsFromAllTagsSearchesOnceAfterAPauseAndPagesOnScroll)
{
    // An earlier search of the controller is reset when the picker opens.
    runTask(creator().loadTags("Misty"));
    auto* dialog = openTags(1);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->titleLabel()->text(), "Select Tags");
    EXPECT_EQ(dialog->width(), 400);
    EXPECT_EQ(dialog->list()->height(), 250);
    EXPECT_EQ(dialog->searchField()->input()->placeholderText(), "Search tags...");
    ASSERT_EQ(tagRequests().size(), 1);
    EXPECT_EQ(queryValue(tagRequests()[0], "offset"), "0");
    EXPECT_EQ(queryValue(tagRequests()[0], "search"), "");
    // A full page has 20 tags. Getting exactly that many means more may follow, which is why the
    // extra row is present.
    EXPECT_EQ(rowNames(dialog->list()).size(), 20);
    EXPECT_NE(dialog->moreRow(), nullptr);
    saveWidgetShot(m_root.get(), "creator_tag_picker");

    // Five letters 100 ms apart: one request, 500 ms after the last, with all five.
    clearRequests();
    typeInto(dialog->searchField()->input(), "Misty");
    // With the 100 ms after the last letter this makes 400 ms, still short of the 500 ms pause.
    // The next 100 ms complete it and release the single request.
    m_clock->advance(std::chrono::milliseconds(300));
    pump(50);
    EXPECT_TRUE(tagRequests().isEmpty());
    m_clock->advance(std::chrono::milliseconds(100));
    ASSERT_TRUE(waitFor([&] { return tagRequests().size() == 1 && !creator().tagsLoading().value(); }));
    EXPECT_EQ(queryValue(tagRequests()[0], "search"), "Misty");
    QCoreApplication::processEvents();
    const QStringList misty = rowNames(dialog->list());
    EXPECT_EQ(misty.size(), 10);
    EXPECT_TRUE(std::all_of(misty.begin(), misty.end(), [](const QString& n) { return n.startsWith("Misty "); }));
    // Fewer than 20: no more pages, no ring row.
    EXPECT_EQ(dialog->moreRow(), nullptr);

    // A longer search pages on within 50 px of the end, with the same query.
    typeSearch(dialog->searchField(), "e");
    m_clock->advance(std::chrono::milliseconds(500));
    // The list held 10 rows for the earlier search, so reaching 20 shows that the new result has
    // arrived and been laid out as rows.
    ASSERT_TRUE(waitFor([&] { return !creator().tagsLoading().value() && rowNames(dialog->list()).size() == 20; }));
    clearRequests();
    auto* scroll = dialog->list()->scroll();
    // The scroll range is known only after layout, and the positions below are measured back from
    // its end.
    ASSERT_TRUE(waitFor([&] { return scroll->maxOffset() > 100; }));
    // At 120 px from the end, the 50 px limit is not reached and nothing may load. The later jump
    // to 40 px crosses it.
    scroll->scrollTo(scroll->maxOffset() - 120);
    pump(50);
    EXPECT_TRUE(tagRequests().isEmpty());
    scroll->scrollTo(scroll->maxOffset() - 40);
    // Read straight after the jump, before the next page can lengthen the list, so it can be
    // compared with the position afterwards.
    const int reading = scroll->offset();
    ASSERT_TRUE(waitFor([&] { return tagRequests().size() == 1 && !creator().tagsLoading().value(); }));
    EXPECT_EQ(queryValue(tagRequests()[0], "offset"), "20");
    EXPECT_EQ(queryValue(tagRequests()[0], "search"), "e");
    QCoreApplication::processEvents();
    EXPECT_EQ(rowNames(dialog->list()).size(), 40);
    // The list grew under the reader: the place in it stays.
    EXPECT_EQ(scroll->offset(), reading);
    // The new rows moved the end more than 50 px away again, so the reader is no longer in the
    // zone that asks for another page.
    EXPECT_LT(scroll->offset(), scroll->maxOffset() - 50);

    // No tag matches: an empty box.
    typeSearch(dialog->searchField(), "zzqx");
    m_clock->advance(std::chrono::milliseconds(500));
    ASSERT_TRUE(waitFor([&] { return !creator().tagsLoading().value() && creator().tags().value().empty(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog->list()->rows().isEmpty());
    // The tag picker puts no notice in the empty box, while the collection picker does.
    EXPECT_EQ(dialog->list()->centred(), nullptr);

    // Closed with a search waiting: it never reaches the server.
    clearRequests();
    QTest::keyClick(dialog->searchField()->input(), 'a');
    EXPECT_TRUE(dialog->searchPending());
    click(dialog->cancelButton());
    pump(50);
    // Two seconds are well past the 500 ms pause, so a search that survived the closing would have
    // been sent by now.
    m_clock->advance(std::chrono::seconds(2));
    pump(100);
    EXPECT_TRUE(tagRequests().isEmpty());
}

// Follows one card through apply, cancel, an emptied selection and a removed file. The other
// queued file is checked as well, because a wrong index would write the tags there.
TEST_F(PickerTest, ApplyWritesTheTagsIntoTheCardsFileAndCancelWritesNothing)
{
    auto* dialog = openTags(1);
    ASSERT_NE(dialog, nullptr);
    const auto& tags = creator().tags().value();
    ASSERT_GE(tags.size(), 3u);
    click(rowNamed(dialog->list(), tags[0].name));
    click(rowNamed(dialog->list(), tags[2].name));
    // A second click on the first tag unticks it, so only the id of the third remains in the
    // selection.
    click(rowNamed(dialog->list(), tags[0].name));
    EXPECT_EQ(dialog->selection().value(), QStringList{tags[2].id});
    EXPECT_TRUE(rowNamed(dialog->list(), tags[2].name)->isChecked());
    EXPECT_FALSE(rowNamed(dialog->list(), tags[0].name)->isChecked());
    saveWidgetShot(m_root.get(), "creator_tag_picker_ticked");
    click(dialog->applyButton());
    EXPECT_EQ(topDialog<TagPickerDialog>(), nullptr);
    EXPECT_EQ(creator().items().value()[1]->tagIds, QStringList{tags[2].id});
    EXPECT_EQ(creator().tagSelectionFor(1).value(), QStringList{tags[2].id});
    EXPECT_EQ(cards()[1]->tagsField()->text(), "1 tags selected");
    EXPECT_TRUE(creator().items().value()[0]->tagIds.isEmpty());

    // Cancel after ticking leaves it; Apply with nothing ticked empties it.
    dialog = openTags(1);
    // Reopening must start from the tags stored for the file, or Apply without a change would wipe
    // them.
    EXPECT_TRUE(rowNamed(dialog->list(), tags[2].name)->isChecked());
    click(rowNamed(dialog->list(), tags[1].name));
    click(dialog->cancelButton());
    EXPECT_EQ(creator().items().value()[1]->tagIds, QStringList{tags[2].id});
    dialog = openTags(1);
    click(rowNamed(dialog->list(), tags[2].name));
    click(dialog->applyButton());
    EXPECT_TRUE(creator().items().value()[1]->tagIds.isEmpty());
    EXPECT_EQ(cards()[1]->tagsField()->text(), "Select tags...");

    // The file the picker was opened for leaves the queue: Apply writes onto no other file.
    dialog = openTags(1);
    click(rowNamed(dialog->list(), tags[1].name));
    // The file goes while its picker is still open. The remaining file is at index 0, and it must
    // stay untouched although the picker still has ticks to apply.
    creator().removeAt(1);
    click(dialog->applyButton());
    ASSERT_EQ(creator().items().value().size(), 1u);
    EXPECT_TRUE(creator().items().value()[0]->tagIds.isEmpty());
    EXPECT_TRUE(creator().tagSelectionFor(0).value().isEmpty());
}

TEST_F(PickerTest, TheCollectionPickerFiltersByTitleAndCreatesACollectionInline)
{
    auto* dialog = openCollections(0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->titleLabel()->text(), "Select Collections");
    EXPECT_EQ(dialog->createLabel()->text(), QString::fromUtf8("Criar nova coleção"));
    EXPECT_EQ(dialog->nameField()->placeholderText(), QString::fromUtf8("Nome da nova coleção..."));
    EXPECT_EQ(dialog->searchField()->input()->placeholderText(), "Search collections...");
    EXPECT_EQ(rowNames(dialog->list()).size(), 6);
    saveWidgetShot(m_root.get(), "creator_collection_picker");

    QTest::keyClicks(dialog->searchField()->input(), "  BLUE ");
    // The query is trimmed and matched without regard to case, so BLUE finds Calm Blues. No clock
    // step comes before the check, so the filter acts on every key.
    EXPECT_EQ(dialog->searchQuery().value(), "BLUE");
    EXPECT_EQ(rowNames(dialog->list()), QStringList{"Calm Blues"});
    typeSearch(dialog->searchField(), "nothing like it");
    EXPECT_TRUE(dialog->list()->rows().isEmpty());
    auto* notice = qobject_cast<kit::TextLabel*>(dialog->list()->centred());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), "No results found.");

    // Created from the name with spaces around it: ticked, both fields cleared, listed unfiltered.
    addFault({{"method", "POST"}, {"path", "/collections"}, {"delay_ms", 300}, {"times", 1}});
    dialog->nameField()->setText("  Summer Vibes 2024! ");
    QTest::keyClick(dialog->nameField(), Qt::Key_Return);
    EXPECT_TRUE(dialog->creating().value());
    EXPECT_FALSE(dialog->nameField()->isEnabled());
    EXPECT_FALSE(dialog->createButton()->isEnabled());
    saveWidgetShot(m_root.get(), "creator_collection_creating");
    // While one is created, the button and Enter do nothing.
    click(dialog->createButton());
    ASSERT_TRUE(waitFor([&] { return !dialog->creating().value(); }));
    const auto posts = serverRequests("/collections");
    // The record also holds the requests that loaded the list, so only those with method POST are
    // counted.
    ASSERT_EQ(std::count_if(posts.begin(), posts.end(), [](const auto& r) { return r.method == "POST"; }), 1);
    const auto& created = creator().collections().value().back();
    EXPECT_EQ(created.title, "Summer Vibes 2024!");
    // The slug is lower case with hyphens for spaces and without the exclamation mark: Summer
    // Vibes 2024! becomes summer-vibes-2024.
    EXPECT_EQ(created.slug, "summer-vibes-2024");
    EXPECT_EQ(dialog->selection().value(), QStringList{created.id});
    EXPECT_TRUE(dialog->nameField()->text().isEmpty());
    EXPECT_TRUE(dialog->searchField()->input()->text().isEmpty());
    // The old query matched nothing, so had it stayed, the new collection would be hidden.
    // Cleared, the list shows the 6 earlier entries plus the new one.
    EXPECT_EQ(dialog->searchQuery().value(), "");
    EXPECT_EQ(rowNames(dialog->list()).size(), 7);
    EXPECT_TRUE(rowNamed(dialog->list(), "Summer Vibes 2024!")->isChecked());
    ASSERT_NE(snackBar(), nullptr);
    EXPECT_EQ(snackBar()->message(), QString::fromUtf8("Coleção criada com sucesso!"));
    EXPECT_EQ(snackBar()->background(), QColor::fromRgba(kit::palette::kGreen));
    saveWidgetShot(m_root.get(), "creator_collection_created");

    click(rowNamed(dialog->list(), "Nature"));
    click(dialog->applyButton());
    // Ids are stored in the order they were ticked: the new collection was ticked on creation,
    // Nature by the click after it.
    EXPECT_EQ(creator().items().value()[0]->collectionIds, (QStringList{created.id, "col-3"}));
    EXPECT_EQ(cards()[0]->collectionsField()->text(), "2 collections selected");
}

// Covers a name already taken, a name with nothing to build a slug from, and a blank one. The
// first two are refused with a message, the last is dropped before any request.
TEST_F(PickerTest, ARefusedCollectionNameShowsTheBackEndsMessageAndKeepsTheField)
{
    auto* dialog = openCollections(0);
    ASSERT_NE(dialog, nullptr);
    struct Case {
        QString name;
        QString message;
    };
    const Case cases[] = {
        {"Calm Blues", QString::fromUtf8("Erro ao criar coleção: A collection with this name already exists.")},
        {"- -", QString::fromUtf8("Erro ao criar coleção: The name needs at least one letter (a to z) or digit.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // The previous case's message must go first, or the wait below would be met at once by the
        // old snack bar.
        if (auto* host = kit::OverlayHost::find(m_root.get())) {
            host->snackBars().hideCurrent(true);
        }
        dialog->nameField()->setText(c.name);
        click(dialog->createButton());
        ASSERT_TRUE(waitFor([&] { return !dialog->creating().value() && snackBar() != nullptr; }));
        EXPECT_EQ(snackBar()->message(), c.message);
        EXPECT_EQ(snackBar()->background(), QColor::fromRgba(kit::palette::kLightRed));
        // The refused name stays in an enabled field so that it can be corrected instead of typed
        // again.
        EXPECT_EQ(dialog->nameField()->text(), c.name);
        EXPECT_TRUE(dialog->nameField()->isEnabled());
        EXPECT_TRUE(dialog->selection().value().isEmpty());
    }
    saveWidgetShot(m_root.get(), "creator_collection_refused");
    EXPECT_EQ(creator().collections().value().size(), 6u);
    // A blank name sends nothing.
    clearRequests();
    dialog->nameField()->setText("   ");
    click(dialog->createButton());
    QTest::keyClick(dialog->nameField(), Qt::Key_Return);
    pump(50);
    EXPECT_FALSE(dialog->creating().value());
    EXPECT_TRUE(serverRequests("/collections").isEmpty());

    // The picker closes itself when the page goes.
    delete m_page;
    m_page = nullptr;
    // Closing may need a turn of the event loop, so pending events are handled before the dialog
    // is looked for.
    QCoreApplication::processEvents();
    EXPECT_EQ(topDialog<CollectionPickerDialog>(), nullptr);
}

// Switches the language between openings on the same page, so each picker must take its texts from
// the language in force when it opens.
TEST_F(PickerTest, PickerTextsFollowTheLanguage)
{
    useLanguage(services::AppLocalizations::spanish());
    auto* tags = openTags(0);
    ASSERT_NE(tags, nullptr);
    EXPECT_EQ(tags->titleLabel()->text(), "Seleccionar Etiquetas");
    EXPECT_EQ(tags->searchField()->input()->placeholderText(), "Buscar etiquetas...");
    EXPECT_EQ(tags->cancelButton()->text(), "Cancelar");
    EXPECT_EQ(tags->applyButton()->text(), QString::fromUtf8("Aplicar Selección"));
    saveWidgetShot(m_root.get(), "creator_tag_picker_es");
    // The tag picker must be closed before the next one is opened, since that is done by a click
    // on a card beneath it.
    click(tags->cancelButton());
    useLanguage(services::AppLocalizations::portuguese());
    auto* collections = openCollections(0);
    ASSERT_NE(collections, nullptr);
    EXPECT_EQ(collections->titleLabel()->text(), QString::fromUtf8("Selecionar Coleções"));
    EXPECT_EQ(collections->searchField()->input()->placeholderText(), QString::fromUtf8("Pesquisar coleções..."));
    EXPECT_EQ(collections->applyButton()->text(), QString::fromUtf8("Aplicar Seleção"));
    // The word matches no collection title, which brings up the notice in the middle of the list
    // so that its text can be read.
    typeSearch(collections->searchField(), "nada");
    auto* notice = qobject_cast<kit::TextLabel*>(collections->list()->centred());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), "Nenhum resultado encontrado.");
    saveWidgetShot(m_root.get(), "creator_collection_picker_pt");
}

} // namespace
} // namespace app::testing
