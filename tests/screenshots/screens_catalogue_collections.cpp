/*
 * Registers screenshot screens for two catalogue pages, three for the all-categories page and six
 * for the collection page. Registration happens while the two namespace-scope constants are
 * initialised, and their lambdas hand over a name, a size, a builder and a waiting time. A builder
 * first picks the back end for its state and then creates the page, because the choice is
 * process-wide and has to be in place when the page starts asking for data. Collection pages get
 * their inputs from one helper, which fills only the field that the chosen mode needs.
 */
#include "screen_backends.h"
#include "screen_registry.h"

#include "catalogue/collections/all_categories_page.h"
#include "catalogue/collections/collection_page.h"
#include "catalogue/common/search_field.h"
#include "ui/page_scroll_body.h"

#include <QLineEdit>

// The all-categories and collection pages over a real catalogue: the dev back end runs in this process with a
// small seeded catalogue (90 wallpapers, no clips, so "In Motion" is empty); "loading" points the pages at a
// server that takes connections and never answers, "offline" at a port where nothing listens.
namespace {

using app::catalogue::AllCategoriesPage;
using app::catalogue::CollectionPage;
using app::catalogue::CollectionPageInputs;
using screenshots::Backend;
using screenshots::useBackend;

// Builds the inputs for one collection page. The mode decides where id goes: into the tag, into
// collectionId, or nowhere, since the last branch sets a limit and never reads id. Fields of the
// other modes keep their defaults.
CollectionPageInputs collectionInputs(const char* title, app::catalogue::CollectionMode mode, const char* id)
{
    CollectionPageInputs inputs;
    inputs.title = QString::fromUtf8(title);
    inputs.mode = mode;
    if (mode == app::catalogue::CollectionMode::byTag) {
        // The title doubles as the tag's name, so it must be set before this line: "space" with
        // the title "Deep Space" gives the tag {"space", "Deep Space"}.
        inputs.tag = app::services::TagModel{QString::fromUtf8(id), inputs.title};
    } else if (mode == app::catalogue::CollectionMode::byCollection) {
        inputs.collectionId = QString::fromUtf8(id);
    } else {
        // Any mode other than the two above ends here, so a new mode that needs an id needs its
        // own branch.
        inputs.limit = CollectionPage::kMostDownloadedLimit;
    }
    return inputs;
}

constexpr QSize kPageSize{1280, 720};
// Used by the four screens that show demo wallpapers, whose pictures arrive after the page itself.
// The empty and offline screens wait 600 ms and the loading ones 200 ms.
constexpr std::chrono::milliseconds kImagesSettle{1800};

// The value is never the point: initialising the constant is what runs the registrations. The page
// constructors stay inside the builders because a QWidget cannot be created before the application
// object exists.
const bool allCategories = [] {
    screenshots::addScreen({"catalogue/all_categories_results", kPageSize,
                            [](screenshots::ScreenContext&) -> QWidget* {
                                useBackend(Backend::Demo);
                                return new AllCategoriesPage();
                            },
                            kImagesSettle});
    screenshots::addScreen({"catalogue/all_categories_loading", kPageSize,
                            [](screenshots::ScreenContext&) -> QWidget* {
                                // The request stays open, so a short wait is enough: no answer can
                                // come in and replace the loading state.
                                useBackend(Backend::Silent);
                                return new AllCategoriesPage();
                            },
                            std::chrono::milliseconds(200)});
    screenshots::addScreen({"catalogue/all_categories_offline", kPageSize,
                            [](screenshots::ScreenContext&) -> QWidget* {
                                // The wait for this screen leaves time for the failed connection
                                // to be reported, which happens asynchronously.
                                useBackend(Backend::Offline);
                                return new AllCategoriesPage();
                            },
                            std::chrono::milliseconds(600)});
    return true;
}();

const bool collection = [] {
    using app::catalogue::CollectionMode;
    screenshots::addScreen({"catalogue/collection_page_results", kPageSize,
                            [](screenshots::ScreenContext&) -> QWidget* {
                                useBackend(Backend::Demo);
                                return new CollectionPage(
                                    collectionInputs("Editor's Picks", CollectionMode::byCollection, "col-2"));
                            },
                            kImagesSettle});
    screenshots::addScreen({"catalogue/collection_page_most_downloaded", kPageSize,
                            [](screenshots::ScreenContext&) -> QWidget* {
                                useBackend(Backend::Demo);
                                return new CollectionPage(
                                    collectionInputs("Most Downloaded", CollectionMode::byMostDownloaded, ""));
                            },
                            kImagesSettle});
    screenshots::addScreen({"catalogue/collection_page_searching", kPageSize,
                            [](screenshots::ScreenContext&) -> QWidget* {
                                useBackend(Backend::Demo);
                                return new CollectionPage(collectionInputs("Nature", CollectionMode::byTag, "nature"));
                            },
                            kImagesSettle,
                            [](screenshots::ScreenContext&, QWidget* built) {
                                // The cast holds because the builder of this same screen returns a
                                // CollectionPage; change both together.
                                auto* page = static_cast<CollectionPage*>(built);
                                // The field and the page's filter get the same word, so the text
                                // shown matches the list below it.
                                page->searchField()->controller()->setText(QStringLiteral("golden"));
                                page->filter(QStringLiteral("golden"));
                            }});
    screenshots::addScreen({"catalogue/collection_page_loading", kPageSize,
                            [](screenshots::ScreenContext&) -> QWidget* {
                                useBackend(Backend::Silent);
                                return new CollectionPage(
                                    collectionInputs("Deep Space", CollectionMode::byTag, "space"));
                            },
                            std::chrono::milliseconds(200)});
    screenshots::addScreen({"catalogue/collection_page_empty", kPageSize,
                            [](screenshots::ScreenContext&) -> QWidget* {
                                // Uses the answering back end on purpose: the page must be empty
                                // because the collection has nothing in it, not because the
                                // request failed.
                                useBackend(Backend::Demo);
                                return new CollectionPage(
                                    collectionInputs("In Motion", CollectionMode::byCollection, "col-6"));
                            },
                            std::chrono::milliseconds(600)});
    screenshots::addScreen({"catalogue/collection_page_offline", kPageSize,
                            [](screenshots::ScreenContext&) -> QWidget* {
                                useBackend(Backend::Offline);
                                return new CollectionPage(
                                    collectionInputs("Calm Blues", CollectionMode::byCollection, "col-5"));
                            },
                            std::chrono::milliseconds(600)});
    return true;
}();

} // namespace
