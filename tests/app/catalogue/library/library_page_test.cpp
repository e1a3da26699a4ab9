/*
 * Runs the library page against a test back end and checks its two parts: the downloads, paged
 * from the back end, and the user's own imports. A test seeds the state, by writing the library
 * file and calling loadForCurrentUser or by adding imports, and acts on the page with clicks,
 * typed text or faked drops. Results are read from the page, the InstalledController singleton,
 * the JSON on disk or the calls the host received. The drop, dialog and thumbnail facilities are
 * fakes reached through a plugin registry that has to outlive the page.
 */
#include "cards_test_support.h"

#include "support/fake_facilities.h"
#include "engine/api/plugins/video_thumbnail.h"

#include "catalogue/common/empty_state_view.h"
#include "catalogue/library/library_page.h"
#include "catalogue/library/personal_imports.h"
#include "catalogue/library/personal_wallpaper_section.h"
#include "catalogue/library/remove_personal_dialog.h"
#include "catalogue/common/search_field.h"
#include "catalogue/common/sort_order_toggle.h"
#include "catalogue/cards/wallpaper_card_grid.h"
#include "ui/page_header.h"
#include "ui/page_scroll_body.h"
#include "kit/core/log.h"
#include "kit/widgets/virtual_grid.h"
#include "services/library/installed_controller.h"
#include "services/app/module_plugins.h"
#include "services/accounts/user_storage.h"
#include "workspace/dialogs/select_monitor_dialog.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace app::testing {
namespace {

using catalogue::ImportTile;
using catalogue::LibraryPage;
using catalogue::PersonalWallpaperSection;
using services::InstalledController;

// Pads the number to three digits, as the seeded ids are written: 7 gives "wp-007" and 45 gives
// "wp-045".
QString seedId(int n)
{
    return QStringLiteral("wp-%1").arg(n, 3, 10, QLatin1Char('0'));
}

// Both ends are included, so seedIds(4, 6) gives three ids; with `from` above `to` the list is
// empty.
QStringList seedIds(int from, int to)
{
    QStringList ids;
    for (int n = from; n <= to; ++n) {
        ids.append(seedId(n));
    }
    return ids;
}

// The library page over the dev back end (45 wallpapers), a signed-in user with a folder of their own, and the
// host's file drop and file dialog as fakes.
class LibraryPageTest : public CardsTest {
protected:
    // Two full pages of 20 and a last one of 5.
    void configureServer(dusklane::devserver::DevServerOptions& options) override { options.seedWallpapers = 45; }

    void SetUp() override
    {
        CardsTest::SetUp();
        signIn(kUserEmail);
        runTask(services::UserStorage::instance().init(QStringLiteral("user-1")));
        m_drop = std::make_shared<test_support::FakeFileDrop>();
        m_dialog = std::make_shared<test_support::FakeFileDialog>();
        m_registry.add<engine::FileDrop>(m_drop);
        m_registry.add<engine::FileDialog>(m_dialog);
        // Only the address is handed over, so the registry must stay alive until TearDown
        // withdraws it, and facilities added to it later are found as well. It is set before a
        // page opens, because the page listens to the file drop it finds there.
        services::setPluginRegistry(&m_registry);
        ASSERT_TRUE(m_files.isValid());
    }

    void TearDown() override
    {
        // The root goes first, taking the page and its drop listener with it while the registry is
        // still in place. The global pointer is then cleared before the fixture's own registry is
        // destroyed, and the base is torn down last.
        m_root.reset();
        services::setPluginRegistry(nullptr);
        CardsTest::TearDown();
    }

    InstalledController& library() { return InstalledController::instance(); }

    // Generous under a loaded machine.
    template <class F>
    bool pumpUntil(F&& condition, int timeoutMs = 20000)
    {
        // This overload hides the base's and differs in its default limit of 20 seconds. The call
        // must name CardsTest, or it would call itself.
        return CardsTest::pumpUntil(std::forward<F>(condition), timeoutMs);
    }

    // Writes the ids as a JSON array, in the order given, behind the controller's back; a test
    // calls loadForCurrentUser afterwards to have them read.
    void writeLibrary(const QStringList& ids)
    {
        QJsonArray list;
        for (const auto& id : ids) {
            list.append(id);
        }
        writeFile(services::UserStorage::instance().libraryPath(), QJsonDocument(list).toJson(QJsonDocument::Compact));
    }

    LibraryPage* openPage()
    {
        auto* page = new LibraryPage(m_root.get());
        page->resize(m_root->size());
        showRoot();
        return page;
    }

    // A small real picture in the test's own folder.
    QString makeFile(const QString& name)
    {
        const QString path = m_files.filePath(name);
        QImage image(64, 36, QImage::Format_RGB32);
        image.fill(QColor(40, 90, 160));
        // The format is fixed to PNG whatever the name says, so clip.MOV and notes.txt hold the
        // same picture as photo.jpg. What tells these files apart in the import tests is the name
        // alone.
        if (!image.save(path, "PNG")) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("not a picture");
        }
        return path;
    }

    static QStringList ids(const std::vector<services::WallpaperModel>& list)
    {
        QStringList out;
        for (const auto& w : list) {
            out.append(w.id);
        }
        return out;
    }

    // The names in the order the section shows them, while libraryImportNames gives the
    // controller's order. Tests compare both, as the section applies the sort order by itself.
    static QStringList importNames(const PersonalWallpaperSection& section)
    {
        QStringList names;
        for (const auto& import : section.shownImports()) {
            names.append(import.fileName);
        }
        return names;
    }

    QStringList libraryImportNames()
    {
        QStringList names;
        for (const auto& import : library().personalWallpapers().value()) {
            names.append(import.fileName);
        }
        return names;
    }

    // The centre of the import tile's box in the window (the drop's view coordinates).
    static engine::FileDrop::Point tileCentre(const PersonalWallpaperSection& section)
    {
        ImportTile* tile = section.importTile();
        // EXPECT and an early return, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_NE(tile, nullptr);
        if (tile == nullptr) {
            return {};
        }
        const QPoint at = tile->mapTo(tile->window(), tile->boxRect().center().toPoint());
        return {double(at.x()), double(at.y())};
    }

    // A null point means the widget's centre. QPoint(0, 0) is null too, so this helper cannot
    // click the top left corner.
    static void click(QWidget* widget, Qt::MouseButton button = Qt::LeftButton, QPoint at = {})
    {
        QTest::mouseClick(widget, button, Qt::NoModifier, at.isNull() ? widget->rect().center() : at);
    }

    // Keeps the recorded calls that have "Wallpaper" in their text, except those starting with
    // getRealNativeWallpapers. The tests rely on this when they expect exactly one call for a tap.
    [[nodiscard]] std::vector<std::string> wallpaperCalls() const
    {
        std::vector<std::string> out;
        for (const auto& call : host->calls) {
            if (call.find("Wallpaper") != std::string::npos && call.rfind("getRealNativeWallpapers", 0) != 0) {
                out.push_back(call);
            }
        }
        return out;
    }

    // Returns the first open dialog of the wanted type wherever it stands in the overlay's list,
    // or null when there is none or no overlay yet. Inside, `host` is the overlay and hides the
    // fixture's member of the same name.
    template <class Dialog>
    Dialog* openDialog() const
    {
        if (auto* host = overlay()) {
            for (auto* dialog : host->dialogs()) {
                if (auto* found = qobject_cast<Dialog*>(dialog)) {
                    return found;
                }
            }
        }
        return nullptr;
    }

    // Holds shared pointers to the fakes, while the tests keep their own to set answers and read
    // what was recorded.
    engine::PluginRegistry m_registry;
    std::shared_ptr<test_support::FakeFileDrop> m_drop;
    std::shared_ptr<test_support::FakeFileDialog> m_dialog;
    // Removed with its contents when the fixture goes, so the tests need not delete the files they
    // make.
    QTemporaryDir m_files;
};

// 45 downloads load 20 at a time as the page scrolls to its end; the subtitle counts the records loaded so far.
TEST_F(LibraryPageTest, DownloadsLoadTwentyAtATimeOnScroll)
{
    writeLibrary(seedIds(1, 45));
    runTask(library().loadForCurrentUser());
    auto* page = openPage();
    // The library file lists 45 ids, but only the first page has been fetched, and the subtitle
    // counts that.
    EXPECT_EQ(page->header()->subtitleLabel()->text(), "20 Items");
    ASSERT_EQ(page->downloadedView(), LibraryPage::DownloadedView::Grid);
    EXPECT_EQ(page->installedGrid()->objectName(), "installed_grid");
    EXPECT_EQ(ids(page->installedGrid()->items()), seedIds(1, 20));
    test_support::saveWidgetShot(m_root.get(), QStringLiteral("library_page_results_en"));

    for (const char* expected : {"40 Items", "45 Items"}) {
        SCOPED_TRACE(expected);
        // Scrolled to the end again on every turn: the body's range grows only once the new cards are laid out.
        ASSERT_TRUE(pumpUntil(
            [&] {
                if (page->header()->subtitleLabel()->text() == expected) {
                    return true;
                }
                page->body()->scrollTo(page->body()->maxOffset());
                return false;
            },
            20000))
            << page->header()->subtitleLabel()->text().toStdString();
        // The running load has to end and its loading row go before the next round scrolls, so
        // that the scroll can start a load of its own.
        ASSERT_TRUE(pumpUntil([&] { return !library().isLoading().value() && !page->showsLoadingRow(); }));
    }
    // The complete list in the file's order: pages are appended without gaps, repeats or
    // reordering.
    EXPECT_EQ(ids(page->installedGrid()->items()), seedIds(1, 45));
}

// A first page of which the back end still has only 3 wallpapers is shorter than the view: it never scrolls, so
// the page asks for the next page by itself once it is laid out.
TEST_F(LibraryPageTest, ShortContentAsksForMoreOnceAfterLayout)
{
    QStringList listed;
    // The 17 unknown ids and wp-001 to wp-003 fill the first page of 20 exactly, so only 3 cards
    // come back. wp-004 to wp-006 are then the whole second page.
    for (int i = 0; i < 17; ++i) {
        listed.append(QStringLiteral("gone-%1").arg(i));
    }
    listed += seedIds(1, 3);
    listed += seedIds(4, 6);
    writeLibrary(listed);
    // Tall enough for one short row of cards to leave the view unfilled. It is set before
    // openPage, which copies the root's size.
    m_root->resize(1280, 1600);
    runTask(library().loadForCurrentUser());
    ASSERT_EQ(library().installedWallpapers().value().size(), 3u);
    auto* page = openPage();
    // Nothing here scrolls, so the count can go from 3 to 6 only if the page itself asks for more.
    ASSERT_TRUE(pumpUntil([&] { return library().installedWallpapers().value().size() == 6; }));
    EXPECT_EQ(page->header()->subtitleLabel()->text(), "6 Items");
    // A range of 0 confirms that the content still fits, so no scrolling can have caused the
    // second load.
    EXPECT_EQ(page->body()->maxOffset(), 0);
}

// With the back end down the short page asks once by itself, not again after every failed answer; the page shows
// the empty downloads and the loading row goes.
TEST_F(LibraryPageTest, ShortContentWithTheBackEndDownAsksOnlyOnce)
{
    writeLibrary(seedIds(1, 5));
    addFault({{"method", "GET"}, {"path", "/wallpapers"}, {"status", 500}});
    runTask(library().loadForCurrentUser());
    // The load above has already made its failing lookup; clearing the record leaves only what the
    // page asks for by itself.
    clearRequests();
    auto* page = openPage();
    auto lookups = [&] { return serverRequests("/wallpapers").size(); };
    ASSERT_TRUE(pumpUntil([&] { return lookups() >= 1 && !library().isLoading().value(); }));
    // Keeps the event loop turning after the failed answer. A page that asked again on every
    // failure would do so here, and the count below would be above 1.
    for (int turn = 0; turn < 100; ++turn) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    EXPECT_EQ(lookups(), 1);
    EXPECT_EQ(page->downloadedView(), LibraryPage::DownloadedView::Empty);
    EXPECT_FALSE(page->showsLoadingRow());
    test_support::saveWidgetShot(m_root.get(), QStringLiteral("library_page_backend_down_en"));
}

// The search filters the downloads only; oldest reverses both the imports and the downloads.
TEST_F(LibraryPageTest, SearchFiltersDownloadsOnlyAndOldestReversesBoth)
{
    writeLibrary(seedIds(1, 5));
    runTask(library().loadForCurrentUser());
    runTask(library().addPersonalWallpaper(makeFile("first.png")));
    runTask(library().addPersonalWallpaper(makeFile("second.png")));
    auto* page = openPage();
    auto* section = page->personalSection();
    EXPECT_EQ(importNames(*section), (QStringList{"second.png", "first.png"}));

    // The title of one of the five downloads; the test relies on no other download matching it.
    const QString title = page->installedGrid()->items().at(2).title;
    QTest::keyClicks(page->searchField()->input(), title);
    ASSERT_TRUE(pumpUntil([&] { return page->installedGrid()->items().size() == 1; }));
    EXPECT_EQ(page->installedGrid()->items().front().title, title);
    EXPECT_EQ(importNames(*section), (QStringList{"second.png", "first.png"}));
    // Typed after the title that is already in the field, so the search text is now the title
    // followed by "zz-nothing".
    QTest::keyClicks(page->searchField()->input(), "zz-nothing");
    ASSERT_TRUE(pumpUntil([&] { return page->downloadedView() == LibraryPage::DownloadedView::Empty; }));
    EXPECT_EQ(page->emptyView()->title(), "No wallpapers installed yet. Go to Explore to add some!");
    // The two imports and the import tile, which takes a cell of the same grid.
    EXPECT_EQ(section->grid()->count(), 3);
    click(page->searchField()->clearButton());
    ASSERT_TRUE(pumpUntil([&] { return page->installedGrid()->items().size() == 5; }));

    auto* toggle = page->findChild<catalogue::SortOrderToggle*>();
    ASSERT_NE(toggle, nullptr);
    click(toggle, Qt::LeftButton, toggle->pillRect(services::SortOrderEnum::oldest).center());
    ASSERT_TRUE(pumpUntil([&] {
        QStringList reversed = seedIds(1, 5);
        std::reverse(reversed.begin(), reversed.end());
        return ids(page->installedGrid()->items()) == reversed;
    })) << ids(page->installedGrid()->items()).join(',').toStdString();
    // The imports stood as second, first under the default order, so oldest first turns them round
    // as well.
    EXPECT_EQ(importNames(*section), (QStringList{"first.png", "second.png"}));
}

// Drops on the import tile take the accepted types in order and skip folders, other types and missing files;
// the tile lights up while files are dragged over it, and drops elsewhere import nothing.
TEST_F(LibraryPageTest, ImportByDrop)
{
    auto* page = openPage();
    auto* section = page->personalSection();
    ASSERT_TRUE(pumpUntil([&] { return section->importTile() != nullptr && section->importTile()->isVisible(); }));
    EXPECT_EQ(m_drop->listenerCount(), 1u);
    // Taken only after the tile is visible, because before the layout its position in the window
    // would be meaningless.
    const auto onTile = tileCentre(*section);

    // A point in the window but off the tile: entering the window is not enough to light it, only
    // moving on to the tile is.
    m_drop->enter({5, 5});
    EXPECT_FALSE(section->isDragging().value());
    m_drop->move(onTile);
    EXPECT_TRUE(section->isDragging().value());
    EXPECT_DOUBLE_EQ(section->importTile()->dragHighlight(), 1.0);
    test_support::saveWidgetShot(m_root.get(), QStringLiteral("library_page_dragging_en"));
    m_drop->leave();
    EXPECT_FALSE(section->isDragging().value());

    // A folder with an accepted extension, so a check of the name alone would let it through.
    QDir(m_files.path()).mkdir(QStringLiteral("album.jpg"));
    // Of these seven only photo.jpg and clip.MOV qualify. The others are a folder, a type not
    // accepted (anim.gif, notes.txt), a file that does not exist and a name without extension; the
    // upper case of MOV does not matter.
    const std::vector<std::string> dropped{
        m_files.filePath("album.jpg").toStdString(),   makeFile("anim.gif").toStdString(),
        makeFile("photo.jpg").toStdString(),           makeFile("clip.MOV").toStdString(),
        m_files.filePath("missing.png").toStdString(), makeFile("notes.txt").toStdString(),
        makeFile("noextension").toStdString()};
    m_drop->drop(dropped, {1, 1});
    // An import that must not happen gives nothing to wait for, so settle leaves time for one to
    // show up before the list is checked.
    settle();
    EXPECT_TRUE(library().personalWallpapers().value().empty());

    m_drop->enter(onTile);
    m_drop->drop(dropped, onTile);
    EXPECT_FALSE(section->isDragging().value());
    ASSERT_TRUE(pumpUntil([&] { return libraryImportNames().size() == 2; }));
    settle();
    // photo.jpg was dropped before clip.MOV and each import goes to the front, so the later one
    // comes first.
    EXPECT_EQ(libraryImportNames(), (QStringList{"clip.MOV", "photo.jpg"}));
    EXPECT_EQ(importNames(*section), (QStringList{"clip.MOV", "photo.jpg"}));
    ASSERT_TRUE(pumpUntil([&] { return section->cardAt(0) != nullptr; }));
    // The content of clip.MOV is a picture, so the card can only have gone by the name.
    EXPECT_TRUE(section->cardAt(0)->isVideo());
    // A picture import has no separate thumbnail: the card shows the imported file itself.
    EXPECT_EQ(section->cardAt(1)->wallpaper().thumbnailUrl, m_files.filePath("photo.jpg"));
    test_support::saveWidgetShot(m_root.get(), QStringLiteral("library_page_imports_en"));
}

// 200 files dropped at once are all imported, each once, and written to personal.dat.
TEST_F(LibraryPageTest, TwoHundredFilesDropped)
{
    auto* page = openPage();
    auto* section = page->personalSection();
    ASSERT_TRUE(pumpUntil([&] { return section->importTile() != nullptr; }));
    const QString source = makeFile("source.png");
    std::vector<std::string> dropped;
    for (int i = 0; i < 200; ++i) {
        // The padded number runs from shot-000 to shot-199, so the last file dropped has the
        // highest name and is expected at the front below.
        const QString path = m_files.filePath(QStringLiteral("shot-%1.png").arg(i, 3, 10, QLatin1Char('0')));
        ASSERT_TRUE(QFile::copy(source, path));
        dropped.push_back(path.toStdString());
    }
    m_drop->drop(dropped, tileCentre(*section));
    // Far above the usual limit, as the test waits for all 200 imports to finish.
    ASSERT_TRUE(pumpUntil([&] { return library().personalWallpapers().value().size() == 200; }, 150000));
    settle();
    // 200 imports and the import tile.
    EXPECT_EQ(section->grid()->count(), 201);
    EXPECT_EQ(importNames(*section).front(), "shot-199.png");
    const auto onDisk = QJsonDocument::fromJson(readFile(services::UserStorage::instance().personalPath())).array();
    EXPECT_EQ(onDisk.size(), 200);
    // Dropped again: nothing twice.
    m_drop->drop(dropped, tileCentre(*section));
    // The count is already 200 and must stay so, which leaves no change to wait for; the repeated
    // drop is given time to do its work instead.
    settle();
    ASSERT_TRUE(pumpUntil([&] { return !library().personalWallpapers().value().empty(); }));
    settle();
    EXPECT_EQ(library().personalWallpapers().value().size(), 200u);
}

// A click on the tile opens the file dialog (several files, the accepted types); the chosen files are imported in
// order, other types skipped; a cancelled dialog imports nothing.
TEST_F(LibraryPageTest, ImportByTheFileDialog)
{
    auto* page = openPage();
    auto* section = page->personalSection();
    ASSERT_TRUE(pumpUntil([&] { return section->importTile() != nullptr; }));

    // An empty answer is how the fake stands for a cancelled dialog.
    m_dialog->answer = {};
    click(section->importTile());
    // The recorded opening shows that the click did reach the dialog; without it, an empty library
    // would prove nothing.
    ASSERT_TRUE(pumpUntil([&] { return m_dialog->opened.size() == 1; }));
    settle();
    EXPECT_TRUE(library().personalWallpapers().value().empty());
    const auto& options = m_dialog->opened.front();
    EXPECT_TRUE(options.multiple);
    ASSERT_EQ(options.filters.size(), 1u);
    // The extensions are given without a dot and in lower case, and the comparison includes their
    // order.
    EXPECT_EQ(options.filters.front().extensions,
              (std::vector<std::string>{"jpg", "jpeg", "png", "webp", "mp4", "avi", "mov", "wmv"}));

    // b.bmp is not among the filter's extensions but is chosen all the same, so the skipping must
    // happen after the dialog answers. c.PNG shows that case is ignored there too.
    m_dialog->answer = {makeFile("a.webp").toStdString(), makeFile("b.bmp").toStdString(),
                        makeFile("c.PNG").toStdString()};
    click(section->importTile());
    ASSERT_TRUE(pumpUntil([&] { return libraryImportNames().size() == 2; }));
    settle();
    EXPECT_EQ(libraryImportNames(), (QStringList{"c.PNG", "a.webp"}));
}

// A right click or the hover delete button asks first; Cancel keeps the import, Remove forgets it and leaves the
// file on disk.
TEST_F(LibraryPageTest, RemoveAsksFirstAndKeepsTheFile)
{
    const QString kept = makeFile("kept.png");
    runTask(library().addPersonalWallpaper(kept));
    auto* page = openPage();
    auto* section = page->personalSection();
    ASSERT_TRUE(pumpUntil([&] { return section->cardAt(0) != nullptr; }));
    auto* card = section->cardAt(0);

    auto* deleteButton = card->findChild<QWidget*>(QStringLiteral("PersonalDeleteButton"));
    ASSERT_NE(deleteButton, nullptr);
    // isHidden reads the button's own state, whereas isVisible would also depend on its parents
    // being shown.
    EXPECT_TRUE(deleteButton->isHidden());
    // The enter and leave events are made by hand and sent straight to the card, so the test does
    // not depend on where the real pointer is.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), card->mapToGlobal(QPointF(10, 10)));
    QCoreApplication::sendEvent(card, &enter);
    EXPECT_FALSE(deleteButton->isHidden());
    test_support::saveWidgetShot(m_root.get(), QStringLiteral("library_page_hovered_import_en"));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(card, &leave);
    EXPECT_TRUE(deleteButton->isHidden());

    click(card, Qt::RightButton);
    ASSERT_TRUE(pumpUntil([&] { return openDialog<catalogue::RemovePersonalDialog>() != nullptr; }));
    auto* dialog = openDialog<catalogue::RemovePersonalDialog>();
    EXPECT_EQ(dialog->titleText(), "My Wallpapers");
    EXPECT_EQ(dialog->questionText(), "Remove this wallpaper from your library?");
    test_support::saveWidgetShot(m_root.get(), QStringLiteral("library_page_remove_dialog_en"));
    click(dialog->cancelButton());
    ASSERT_TRUE(pumpUntil([&] { return overlay()->dialogs().isEmpty(); }));
    // The dialog has closed on Cancel and the record is still there.
    EXPECT_EQ(library().personalWallpapers().value().size(), 1u);

    // The leave event above hid the button, so the card is entered again before the button is
    // clicked.
    QCoreApplication::sendEvent(card, &enter);
    click(deleteButton);
    ASSERT_TRUE(pumpUntil([&] { return openDialog<catalogue::RemovePersonalDialog>() != nullptr; }));
    click(openDialog<catalogue::RemovePersonalDialog>()->removeButton());
    // The record and the dialog need not go in the same turn, so each has its own wait.
    ASSERT_TRUE(pumpUntil([&] { return library().personalWallpapers().value().empty(); }));
    ASSERT_TRUE(pumpUntil([&] { return overlay()->dialogs().isEmpty(); }));
    settle();
    // Only the import tile is left in the grid.
    EXPECT_EQ(section->grid()->count(), 1);
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_EQ(QJsonDocument::fromJson(readFile(services::UserStorage::instance().personalPath())).array().size(), 0);
}

// A tap on an import applies its file: with one monitor to the whole desktop at once; with two, closing the
// monitor question applies nothing and choosing the second monitor applies it there.
TEST_F(LibraryPageTest, TapOnAnImportAppliesItsFile)
{
    const QString file = makeFile("desk.png");
    runTask(library().addPersonalWallpaper(file));
    auto* page = openPage();
    auto* section = page->personalSection();
    ASSERT_TRUE(pumpUntil([&] { return section->cardAt(0) != nullptr; }));

    setMonitors(1);
    host->calls.clear();
    click(section->cardAt(0));
    // The wait needs both a recorded call and an empty applyingId, so that the count below is
    // taken after the whole change and would show a second call.
    ASSERT_TRUE(
        pumpUntil([&] { return !wallpaperCalls().empty() && !workspace::WallpaperService::instance().applyingId(); }));
    EXPECT_EQ(openDialog<workspace::SelectMonitorDialog>(), nullptr);
    ASSERT_EQ(wallpaperCalls().size(), 1u);
    EXPECT_EQ(wallpaperCalls()[0].rfind("setWallpaper ", 0), 0u) << wallpaperCalls()[0];
    EXPECT_NE(wallpaperCalls()[0].find(file.toStdString()), std::string::npos) << wallpaperCalls()[0];

    setMonitors(2);
    host->calls.clear();
    click(section->cardAt(0));
    ASSERT_TRUE(pumpUntil([&] { return openDialog<workspace::SelectMonitorDialog>() != nullptr; }));
    // Closing the question without a choice. The calls were cleared before the click, so the list
    // must still be empty once the dialog is gone.
    openDialog<workspace::SelectMonitorDialog>()->dismiss();
    ASSERT_TRUE(pumpUntil([&] { return overlay()->dialogs().isEmpty(); }));
    settle();
    EXPECT_TRUE(wallpaperCalls().empty());

    click(section->cardAt(0));
    ASSERT_TRUE(pumpUntil([&] { return openDialog<workspace::SelectMonitorDialog>() != nullptr; }));
    // Monitors are counted from 0, so 1 is the second of the two and must appear as monitorIndex
    // in the call.
    openDialog<workspace::SelectMonitorDialog>()->finish(QVariant(1));
    ASSERT_TRUE(
        pumpUntil([&] { return !wallpaperCalls().empty() && !workspace::WallpaperService::instance().applyingId(); }));
    ASSERT_EQ(wallpaperCalls().size(), 1u);
    EXPECT_NE(wallpaperCalls()[0].find(R"("monitorIndex": 1)"), std::string::npos) << wallpaperCalls()[0];
}

// An import whose file was deleted behind the program's back is still applied when tapped (the host's failure is
// only logged) and stays in "My Wallpapers": the user's record is never dropped without a word.
TEST_F(LibraryPageTest, ADeletedImportIsTriedAndKeptWhenTapped)
{
    const QString file = makeFile("vanishing.png");
    const QString other = makeFile("staying.png");
    // The file to be deleted is imported last, which puts it in front at card 0; the title check
    // below makes sure of that.
    runTask(library().addPersonalWallpaper(other));
    runTask(library().addPersonalWallpaper(file));
    setMonitors(1);
    auto* page = openPage();
    auto* section = page->personalSection();
    ASSERT_TRUE(pumpUntil([&] { return section->cardAt(0) != nullptr; }));
    ASSERT_EQ(section->cardAt(0)->wallpaper().title, "vanishing.png");
    // Deleted only once its card is on the page, so the tap meets a record whose file has just
    // gone.
    ASSERT_TRUE(QFile::remove(file));
    host->calls.clear();
    click(section->cardAt(0));
    ASSERT_TRUE(
        pumpUntil([&] { return !wallpaperCalls().empty() && !workspace::WallpaperService::instance().applyingId(); }));
    EXPECT_NE(wallpaperCalls()[0].find(file.toStdString()), std::string::npos) << wallpaperCalls()[0];
    settle();
    // Both names in the same order, in the controller and in the section: the failed file is
    // neither dropped nor moved.
    EXPECT_EQ(libraryImportNames(), (QStringList{"vanishing.png", "staying.png"}));
    EXPECT_EQ(importNames(*section), (QStringList{"vanishing.png", "staying.png"}));
}

// A tap on a download sets it through the library file; a failed download shows its message as a red snack bar.
TEST_F(LibraryPageTest, TapOnADownloadAppliesItAndAFailedDownloadIsShown)
{
    setMonitors(1);
    auto* page = openPage();
    ASSERT_EQ(page->downloadedView(), LibraryPage::DownloadedView::Empty);
    // The page is already open and empty, so this download has to reach it while it is showing.
    auto first = seededWallpaper(0);
    runTask(library().install(first));
    ASSERT_TRUE(pumpUntil([&] { return page->installedGrid()->cardAt(0) != nullptr; }));
    // The path of the downloaded copy, known only after the install. Finding it in the host's call
    // shows that the tap used the local file and not an address on the back end.
    const auto local = runTask(library().getLocalPath(first));
    ASSERT_TRUE(local.has_value());
    host->calls.clear();
    click(page->installedGrid()->cardAt(0));
    ASSERT_TRUE(
        pumpUntil([&] { return !wallpaperCalls().empty() && !workspace::WallpaperService::instance().applyingId(); }));
    EXPECT_NE(wallpaperCalls()[0].find(local->toStdString()), std::string::npos) << wallpaperCalls()[0];

    auto second = seededWallpaper(1);
    // The path holds the second wallpaper's id, so only its download fails.
    addFault({{"method", "GET"}, {"path", QStringLiteral("/wallpapers/%1/download").arg(second.id)}, {"status", 500}});
    runTask(library().install(second));
    // The failing install still returns; the failure is to be read from errorMessage, the same
    // text the snack bar must show.
    ASSERT_TRUE(library().errorMessage().value().has_value());
    ASSERT_TRUE(pumpUntil([&] { return overlay() != nullptr && overlay()->snackBars().current() != nullptr; }));
    EXPECT_EQ(overlay()->snackBars().current()->message(), *library().errorMessage().value());
    // Written as alpha, red, green, blue: fully opaque, with red 255 and green and blue 82.
    EXPECT_EQ(overlay()->snackBars().current()->background(), QColor::fromRgba(0xFFFF5252));
}

// The empty library in every language; the texts follow a language change in place.
TEST_F(LibraryPageTest, EmptyLibraryInEveryLanguage)
{
    // One page serves all the languages, so texts fixed when it was built would fail from the
    // second language on.
    auto* page = openPage();
    ASSERT_EQ(page->downloadedView(), LibraryPage::DownloadedView::Empty);
    struct Case {
        services::AppLocalizations language;
        const char* code;
        const char* title;
        const char* subtitle;
        const char* empty;
    } cases[] = {
        {services::AppLocalizations::english(), "en", "Library", "0 Items",
         "No wallpapers installed yet. Go to Explore to add some!"},
        {services::AppLocalizations::portuguese(), "pt", "Biblioteca", "0 itens",
         "Nenhum papel de parede instalado ainda. Vá para Explorar para adicionar!"},
        {services::AppLocalizations::spanish(), "es", "Biblioteca", "0 elementos",
         "Aún no hay fondos de pantalla instalados. ¡Vaya a Explorar para agregar algunos!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The setting and the root's scope are both changed before the events are sent, so the
        // page finds the new texts when it reacts.
        services::SettingsController::instance().setLanguage(QString::fromLatin1(c.code));
        services::AppLocalizations::installScope(m_root.get(), c.language);
        QEvent change(QEvent::LanguageChange);
        // sendEvent delivers the event before it returns; processEvents afterwards lets through
        // what the page has only queued.
        QCoreApplication::sendEvent(page, &change);
        QCoreApplication::sendEvent(page->personalSection(), &change);
        QCoreApplication::processEvents();
        EXPECT_EQ(page->header()->titleLabel()->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(page->header()->subtitleLabel()->text(), QString::fromUtf8(c.subtitle));
        EXPECT_EQ(page->emptyView()->title(), QString::fromUtf8(c.empty));
        test_support::saveWidgetShot(m_root.get(), QStringLiteral("library_page_empty_") + QString::fromLatin1(c.code));
    }
}

// One download is one item, in every language; other counts keep the plural.
TEST_F(LibraryPageTest, OneDownloadIsCountedInTheSingular)
{
    // A single id, wp-001, so the count is exactly 1.
    writeLibrary(seedIds(1, 1));
    runTask(library().loadForCurrentUser());
    auto* page = openPage();
    ASSERT_TRUE(pumpUntil([&] { return library().installedWallpapers().value().size() == 1; }));
    const struct {
        services::AppLocalizations language;
        const char* code;
        const char* subtitle;
    } cases[] = {
        {services::AppLocalizations::english(), "en", "1 Item"},
        {services::AppLocalizations::portuguese(), "pt", "1 item"},
        {services::AppLocalizations::spanish(), "es", "1 elemento"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        services::SettingsController::instance().setLanguage(QString::fromLatin1(c.code));
        services::AppLocalizations::installScope(m_root.get(), c.language);
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(page, &change);
        QCoreApplication::processEvents();
        // Read with the 0 of the test above, this shows the two forms: "0 itens" but "1 item", "0
        // elementos" but "1 elemento".
        EXPECT_EQ(page->header()->subtitleLabel()->text(), QString::fromUtf8(c.subtitle));
    }
}

// The page left while a page of the library loads: the load ends without it.
TEST_F(LibraryPageTest, PageDeletedWhileLoading)
{
    // More than one page of ids, so that the scroll below has a second page to load.
    writeLibrary(seedIds(1, 45));
    runTask(library().loadForCurrentUser());
    auto* page = openPage();
    page->body()->scrollTo(page->body()->maxOffset());
    // Deleted straight after the scroll, without a turn of the event loop, so the answer of a load
    // begun there arrives when the page is gone.
    delete page;
    ASSERT_TRUE(pumpUntil([&] { return !library().isLoading().value(); }));
    // The page must take its drop listener with it, or a later drop would call into a deleted
    // section.
    EXPECT_EQ(m_drop->listenerCount(), 0u);
}

} // namespace
} // namespace app::testing

namespace app::testing {
namespace {

// A still of a distinct colour at the requested place, as the host's facility writes one.
class JpegVideoThumbnail final : public engine::VideoThumbnail {
public:
    // The requests in order of arrival, kept so that a test can see which video was asked for.
    std::vector<Request> requests;

    void createJpeg(Request request, std::function<void(std::optional<std::string>)> done) override
    {
        // Copied into the record before the request is moved into the lambda below.
        requests.push_back(request);
        // Answers in a later turn of the event loop and never inside the call, so the caller has
        // to cope with a result that comes after it has returned. The request and the callback are
        // moved in, because they must live until then.
        QTimer::singleShot(0, [request = std::move(request), done = std::move(done)] {
            QImage still(160, 90, QImage::Format_RGB32);
            still.fill(QColor(200, 60, 30));
            const QString path = QString::fromStdString(request.outputPath);
            // The caller gets the path only when the file was really written, and otherwise an
            // empty result.
            done(still.save(path, "JPG") ? std::optional<std::string>(request.outputPath) : std::nullopt);
        });
    }
};

// An imported video's card shows the still the host's video-thumbnail facility made of it; the video file itself
// never goes to the picture decoder.
TEST_F(LibraryPageTest, AnImportedVideoShowsAStillFromTheHost)
{
    auto thumbnails = std::make_shared<JpegVideoThumbnail>();
    // SetUp has already handed over the registry, but by address, so this facility counts as long
    // as it is added before the import and the page.
    m_registry.add<engine::VideoThumbnail>(thumbnails);
    const QString clip = m_files.filePath(QStringLiteral("holiday.mp4"));
    {
        // The inner block closes the file, so its content is on disk before the import looks at
        // it.
        QFile file(clip);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture, a video the decoder cannot read");
    }
    // Begun before the import, so that a decoding message from any later step is caught.
    kit::LogCapture log;
    runTask(library().addPersonalWallpaper(clip));
    auto* section = openPage()->personalSection();
    ASSERT_TRUE(pumpUntil([&] { return section->cardAt(0) != nullptr; }));
    // Waits for the picture to leave Loading and not for Image, so a failed picture ends the wait
    // at once and is reported by the check that follows.
    ASSERT_TRUE(pumpUntil(
        [&] { return section->cardAt(0)->pictureState() != catalogue::WallpaperCard::PictureState::Loading; }));
    EXPECT_EQ(section->cardAt(0)->pictureState(), catalogue::WallpaperCard::PictureState::Image);
    ASSERT_FALSE(thumbnails->requests.empty());
    EXPECT_EQ(thumbnails->requests[0].videoPath, clip.toStdString());
    // An attempt to decode the video file would leave this message in the log even if the still
    // was shown in the end.
    EXPECT_FALSE(log.contains(QStringLiteral("Could not decode"))) << log.lines().join('\n').toStdString();
}

} // namespace
} // namespace app::testing
