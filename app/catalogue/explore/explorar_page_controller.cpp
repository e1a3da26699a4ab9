/*
 * Fetches the explore page's data and publishes it through observables. load() runs the media
 * types, categories, collections and the All page side by side; later pages come through
 * fetchCategoryPage(), searches through search() and loadMoreSearch(). Paging requests note the
 * generation of their state before waiting and drop the answer if it has changed since. Code after
 * a wait first checks that the controller still exists before it touches members. m_bypassCache,
 * set by refresh(), is read by the catalogue loaders when they start.
 */
#include "catalogue/explore/explorar_page_controller.h"

#include "kit/core/clock.h"
#include "kit/core/failure.h"
#include "kit/core/log.h"
#include "services/catalogue/collection_repository.h"
#include "services/catalogue/tag_repository.h"
#include "services/catalogue/wallpaper_repository.h"

#include <QPointer>
#include <QSet>

#include <algorithm>
#include <exception>

namespace app::catalogue {

using services::CollectionModel;
using services::CollectionRepository;
using services::ExploreSort;
using services::MediaTypeFilter;
using services::TagModel;
using services::TagRepository;
using services::WallpaperModel;
using services::WallpaperRepository;
using services::WallpaperTypeEnum;

namespace {
// A back end that ignores the offset could otherwise keep the tag loop going for ever.
constexpr int kMaxTagRequests = 10;
const QString kMostDownloadedSlug = QStringLiteral("most-downloaded");
} // namespace

ExplorarPageController& ExplorarPageController::instance()
{
    return kit::singleton<ExplorarPageController>();
}

ExplorarPageController::ExplorarPageController() : m_search(std::make_unique<ExploreSearchState>())
{
    // pageStateFor() cannot create a state, and the category list holds the All entry from the
    // start, so its state has to exist before any load.
    m_pages.emplace(std::nullopt, std::make_unique<CategoryPageState>());
}

CategoryPageState& ExplorarPageController::pageState(const std::optional<QString>& categoryId)
{
    // An unknown id gets an empty slot here, filled just below. The states sit behind pointers, so
    // a reference to one stays valid while the map grows.
    auto& slot = m_pages[categoryId];
    if (!slot) {
        slot = std::make_unique<CategoryPageState>();
    }
    return *slot;
}

const CategoryPageState& ExplorarPageController::pageStateFor(const std::optional<QString>& categoryId) const
{
    // Throws std::out_of_range for an id that never went through pageState().
    return *m_pages.at(categoryId);
}

int ExplorarPageController::clampedIndex(int index) const
{
    const int count = static_cast<int>(m_categories.value().size());
    // Anything out of range falls back to entry 0, All: with three categories 2 stays 2, while 3
    // and -1 become 0. This covers a selected index that a newly loaded, shorter list no longer
    // has.
    return index >= 0 && index < count ? index : 0;
}

void ExplorarPageController::resetAllPages()
{
    for (auto& [id, state] : m_pages) {
        state->reset();
    }
}

void ExplorarPageController::startSelectedPageIfEmpty()
{
    const auto& category = m_categories.value()[static_cast<std::size_t>(clampedIndex(m_selectedCategory.value()))];
    const CategoryPageState& state = pageState(category ? std::optional<QString>(category->id) : std::nullopt);
    if (state.items().value().empty() && !state.loading().value() && state.hasMore().value()) {
        [[maybe_unused]] auto started = loadCategoryPage(m_selectedCategory.value());
    }
}

QCoro::Task<> ExplorarPageController::load()
{
    if (m_loaded) {
        co_return;
    }
    QPointer guard(this);
    // Set before the first wait, so a second load() during it returns at once; cleared again below
    // when the load failed or found nothing.
    m_loaded = true;
    m_loading.set(true);

    // All four run at once; each publishes its own field.
    QCoro::Task<> parts[] = {loadMediaTypes(), loadCategories(), loadCollections(), fetchCategoryPage(0, false)};
    QString error;
    // Each part is awaited even after one has thrown, so a failed category list does not keep the
    // collections from being published. Only the first error is kept for the log.
    for (auto& part : parts) {
        try {
            co_await std::move(part);
        } catch (const std::exception& e) {
            if (error.isEmpty()) {
                error = kit::errorText(e);
            }
        }
    }
    if (!guard) {
        co_return;
    }
    const CategoryPageState& all = pageState(std::nullopt);
    if (m_categories.value().size() < 2 && all.items().value().empty()) {
        // Nothing to show: the next ensureLoaded() tries again.
        m_loaded = false;
    }
    if (!error.isEmpty()) {
        // One failed part is enough to make the next load() ask again; the All page is then
        // skipped if it already has items.
        m_loaded = false;
        kit::logLine(QStringLiteral("[ExplorarPageController] Erro ao carregar assets: ") + error);
    }
    m_loading.set(false);
}

QCoro::Task<> ExplorarPageController::loadMediaTypes()
{
    QPointer guard(this);
    const auto mode = m_bypassCache ? WallpaperRepository::CacheMode::Refresh : WallpaperRepository::CacheMode::Normal;
    auto asking = WallpaperRepository::instance().getAvailableMediaTypes(mode);
    const std::set<MediaTypeFilter> offered = co_await std::move(asking);
    if (!guard) {
        co_return;
    }
    std::vector<MediaTypeFilter> types{MediaTypeFilter::all};
    // The fixed order here, not the order of the answer, decides the order of the published list.
    for (const MediaTypeFilter type : {MediaTypeFilter::image, MediaTypeFilter::video}) {
        if (offered.count(type)) {
            types.push_back(type);
        }
    }
    m_availableTypes.publish(std::move(types));
}

QCoro::Task<> ExplorarPageController::loadCategories()
{
    QPointer guard(this);
    const auto mode = m_bypassCache ? TagRepository::CacheMode::Refresh : TagRepository::CacheMode::Normal;
    // The empty first entry is All, which clampedIndex() relies on. The list is built aside and
    // published once at the end, so a request that throws midway leaves the previous list in
    // place.
    std::vector<std::optional<TagModel>> list{std::nullopt};
    QSet<QString> seen;
    int offset = 0;
    int tagCount = 0;
    // 500 tags at 100 an answer need five requests when every tag is new; the rest of the ten make
    // up for answers with duplicate or incomplete tags.
    for (int request = 0; tagCount < kMaxTags && request < kMaxTagRequests; ++request) {
        auto fetching = TagRepository::instance().getTags(kTagPageSize, offset, std::nullopt, mode);
        const std::vector<TagModel> answer = co_await std::move(fetching);
        if (!guard) {
            co_return;
        }
        if (answer.empty()) {
            break;
        }
        bool brought = false;
        for (const TagModel& tag : answer) {
            if (tag.id.isEmpty() || tag.name.isEmpty() || seen.contains(tag.id)) {
                continue;
            }
            seen.insert(tag.id);
            brought = true;
            list.emplace_back(tag);
            // Creates the page state before the list is published, so that pageStateFor() finds
            // every id an observer reads from it.
            pageState(tag.id);
            if (++tagCount == kMaxTags) {
                break;
            }
        }
        // A full answer without one new tag means the back end is not paging; stop rather than ask for ever.
        if (static_cast<int>(answer.size()) < kTagPageSize || !brought) {
            break;
        }
        // Counts the tags received, not those kept: an answer of 100 with 3 duplicates moves the
        // offset by 100 but tagCount by 97.
        offset += static_cast<int>(answer.size());
    }
    m_categories.publish(std::move(list));
}

QCoro::Task<> ExplorarPageController::loadCollections()
{
    QPointer guard(this);
    const auto mode =
        m_bypassCache ? CollectionRepository::CacheMode::Refresh : CollectionRepository::CacheMode::Normal;
    auto fetching = CollectionRepository::instance().getCollections(mode);
    const std::vector<CollectionModel> collections = co_await std::move(fetching);
    if (!guard) {
        co_return;
    }
    std::vector<CollectionModel> result;
    for (const CollectionModel& collection : collections) {
        // Only this collection is altered: it loses its tag slug and takes the thumbnail of the
        // most downloaded wallpaper as its cover. If there is none, it keeps its own.
        if (collection.slug != kMostDownloadedSlug) {
            result.push_back(collection);
            continue;
        }
        auto top = WallpaperRepository::instance().fetchMostDownloaded(1, mode);
        const std::vector<WallpaperModel> most = co_await std::move(top);
        if (!guard) {
            co_return;
        }
        CollectionModel cover = collection;
        cover.tagSlug.reset();
        if (!most.empty()) {
            cover.coverThumbnailUrl = most.front().thumbnailUrl;
        }
        result.push_back(std::move(cover));
    }
    m_collections.publish(std::move(result));
}

QCoro::Task<> ExplorarPageController::loadCategoryPage(int index, bool append)
{
    // Errors end here in the log, so callers can start this task and let it go. load() calls
    // fetchCategoryPage() directly because it has to see them.
    try {
        auto fetching = fetchCategoryPage(index, append);
        co_await std::move(fetching);
    } catch (const std::exception& e) {
        kit::logLine(QStringLiteral("[ExplorarPageController] Erro ao carregar página: ") + kit::errorText(e));
    }
}

QCoro::Task<> ExplorarPageController::fetchCategoryPage(int index, bool append)
{
    QPointer guard(this);
    const auto& category = m_categories.value()[static_cast<std::size_t>(clampedIndex(index))];
    // A copy, since the request takes the tag by move and the published list must keep its own.
    // The page state is looked up before that move.
    std::optional<TagModel> tag = category;
    CategoryPageState& state = pageState(tag ? std::optional<QString>(tag->id) : std::nullopt);
    // Nothing is asked while a request for this category is running, when a first page is wanted
    // but items are there, or when a next page is wanted and none is left.
    if (state.m_loading.value() || (!append && !state.m_items.value().empty()) ||
        (append && !state.m_hasMore.value())) {
        co_return;
    }
    QPointer stateGuard(&state);
    const quint64 generation = state.m_generation;
    state.m_loading.set(true);
    const int start = append ? state.m_offset : 0;
    const auto mode = m_bypassCache ? WallpaperRepository::CacheMode::Refresh : WallpaperRepository::CacheMode::Normal;

    services::WallpaperPage page;
    QString error;
    try {
        auto fetching = WallpaperRepository::instance().fetchWallpapersPage(
            std::move(tag), start, m_mediaFilter.value(), m_sort.value(), mode);
        page = co_await std::move(fetching);
    } catch (const std::exception& e) {
        error = kit::errorText(e);
    }
    // The order matters: the generation may be read only once the state is known to exist. An
    // overtaken request leaves the loading flag alone, as it may belong to a newer one by now.
    if (!guard || !stateGuard || generation != state.m_generation) {
        co_return;
    }
    if (!error.isEmpty()) {
        // A malformed record: this page is not shown, and the category can be fetched again.
        state.m_loading.set(false);
        throw kit::Failure(error);
    }
    if (append && page.requestFailed) {
        // The back end could not be asked: the list keeps its place and asks again when scrolled to its end.
        state.m_loading.set(false);
        co_return;
    }
    std::vector<WallpaperModel> items;
    if (append) {
        items = state.m_items.value();
    }
    items.insert(items.end(), page.wallpapers.begin(), page.wallpapers.end());
    state.m_items.publish(std::move(items));
    // Moves by a full page whatever the number of wallpapers received: the page from 40 leaves 80.
    state.m_offset = start + kPageSize;
    // Only a full raw count promises more: 40 does, 39 does not. If the last page happens to hold
    // exactly 40, one further request finds the end.
    state.m_hasMore.set(page.rawCount == kPageSize);
    // Cleared last, so canLoadMore() stays false until items, offset and m_hasMore agree.
    state.m_loading.set(false);
}

QCoro::Task<> ExplorarPageController::selectCategory(int index)
{
    m_selectedCategory.set(index);
    co_await loadCategoryPage(index);
}

void ExplorarPageController::setSort(ExploreSort sort)
{
    if (sort == m_sort.value()) {
        return;
    }
    // The new order must be stored before the load below starts, because the request reads it from
    // m_sort. A showing search is not run again, since its request carries no sort order.
    m_sort.set(sort);
    resetAllPages();
    [[maybe_unused]] auto started = loadCategoryPage(m_selectedCategory.value());
}

void ExplorarPageController::setMediaFilter(MediaTypeFilter filter)
{
    if (filter == m_mediaFilter.value()) {
        return;
    }
    m_mediaFilter.set(filter);
    resetAllPages();
    // With a search showing, the category pages stay cleared; search() fetches the selected one
    // again when the search ends.
    if (m_searchActive.value() && !m_search->m_query.isEmpty()) {
        [[maybe_unused]] auto started = search(m_search->m_query);
    } else {
        [[maybe_unused]] auto started = loadCategoryPage(m_selectedCategory.value());
    }
}

QCoro::Task<> ExplorarPageController::search(QString text)
{
    QPointer guard(this);
    ExploreSearchState& state = *m_search;
    if (text.trimmed().isEmpty()) {
        m_searchActive.set(false);
        state.reset();
        // Back to the category view: a category whose pages were cleared meanwhile shows its first page again.
        if (m_loaded) {
            startSelectedPageIfEmpty();
        }
        co_return;
    }
    m_searchActive.set(true);
    state.reset();
    state.m_query = text;
    state.m_loading.set(true);
    // Read after the reset, so that it stands for this search and not for the one it replaces.
    const quint64 generation = state.m_generation;

    services::WallpaperPage page;
    QString error;
    try {
        auto searching = WallpaperRepository::instance().searchWallpapers(text, m_mediaFilter.value(), 0);
        page = co_await std::move(searching);
    } catch (const std::exception& e) {
        error = kit::errorText(e);
    }
    // A newer search (or the end of the search) has taken over: this answer is stale.
    if (!guard || generation != state.m_generation) {
        co_return;
    }
    if (!error.isEmpty()) {
        kit::logLine(QStringLiteral("[ExplorarPageController] Erro na busca: ") + error);
        // Without this a failed search could still be asked for a next page.
        state.m_hasMore = false;
        state.m_loading.set(false);
        co_return;
    }
    // The first page replaces the results, and paging goes on from 40; loadMoreSearch() appends
    // instead.
    state.m_results.publish(std::move(page.wallpapers));
    state.m_offset = kPageSize;
    state.m_hasMore = page.rawCount == kPageSize;
    state.m_loading.set(false);
}

QCoro::Task<> ExplorarPageController::loadMoreSearch()
{
    ExploreSearchState& state = *m_search;
    if (state.m_loading.value() || !state.m_hasMore || state.m_query.isEmpty()) {
        co_return;
    }
    QPointer guard(this);
    state.m_loading.set(true);
    const quint64 generation = state.m_generation;
    services::WallpaperPage page;
    QString error;
    try {
        auto searching =
            WallpaperRepository::instance().searchWallpapers(state.m_query, m_mediaFilter.value(), state.m_offset);
        page = co_await std::move(searching);
    } catch (const std::exception& e) {
        error = kit::errorText(e);
    }
    if (!guard || generation != state.m_generation) {
        co_return;
    }
    if (!error.isEmpty()) {
        kit::logLine(QStringLiteral("[ExplorarPageController] Erro na busca: ") + error);
        // Results, offset and m_hasMore stay as they were, so the same page can be asked for
        // again. The failed request below does the same.
        state.m_loading.set(false);
        co_return;
    }
    if (page.requestFailed) {
        state.m_loading.set(false);
        co_return;
    }
    std::vector<WallpaperModel> results = state.m_results.value();
    results.insert(results.end(), page.wallpapers.begin(), page.wallpapers.end());
    state.m_results.publish(std::move(results));
    state.m_offset += kPageSize;
    state.m_hasMore = page.rawCount == kPageSize;
    state.m_loading.set(false);
}

QCoro::Task<> ExplorarPageController::loadMore()
{
    if (m_searchActive.value()) {
        co_await loadMoreSearch();
    } else {
        co_await loadCategoryPage(m_selectedCategory.value(), true);
    }
}

bool ExplorarPageController::canLoadMore() const
{
    if (m_searchActive.value()) {
        return !m_search->m_loading.value() && m_search->m_hasMore;
    }
    const auto& category = m_categories.value()[static_cast<std::size_t>(clampedIndex(m_selectedCategory.value()))];
    // The const lookup throws for an unknown id, but loadCategories() has made a state for each
    // tag it publishes.
    const CategoryPageState& state = pageStateFor(category ? std::optional<QString>(category->id) : std::nullopt);
    return !state.loading().value() && state.hasMore().value();
}

QCoro::Task<> ExplorarPageController::ensureLoaded()
{
    // Loaded counts only if it brought something: a tag beside the All entry, hence 2, or a
    // wallpaper on the All page.
    if (m_loaded && (m_categories.value().size() >= 2 || !pageState(std::nullopt).items().value().empty())) {
        co_return;
    }
    // load() would return at once with the flag still set.
    m_loaded = false;
    co_await load();
}

QCoro::Task<> ExplorarPageController::refresh()
{
    QPointer guard(this);
    WallpaperRepository::instance().invalidateCache();
    m_loaded = false;
    m_loading.set(true);
    // Has to come before load(), whose fetch of the All page does nothing while that page still
    // has items.
    resetAllPages();
    // Set before load() is called, because its parts start running within that call and pick their
    // cache mode there.
    m_bypassCache = true;
    auto loading = load();
    co_await std::move(loading);
    if (!guard) {
        co_return;
    }
    // The selected category (not only All) shows its first page again.
    if (!m_searchActive.value()) {
        const int selected = clampedIndex(m_selectedCategory.value());
        // Entry 0 is All, which load() has already fetched. With a search showing, the selected
        // page waits until the search ends.
        if (selected != 0) {
            auto fetching = loadCategoryPage(selected);
            co_await std::move(fetching);
        }
    }
    if (guard) {
        // Cleared only after the last fetch, so that the selected category's page skips the
        // response cache too.
        m_bypassCache = false;
    }
}

std::vector<WallpaperModel>
ExplorarPageController::filterByMediaType(const std::vector<WallpaperModel>& wallpapers) const
{
    const MediaTypeFilter filter = m_mediaFilter.value();
    if (filter == MediaTypeFilter::all) {
        return wallpapers;
    }
    // The filter and the wallpapers use different enums, so the wanted type is translated once.
    // The kept wallpapers stay in their order.
    const WallpaperTypeEnum wanted =
        filter == MediaTypeFilter::image ? WallpaperTypeEnum::imagem : WallpaperTypeEnum::video;
    std::vector<WallpaperModel> kept;
    std::copy_if(wallpapers.begin(), wallpapers.end(), std::back_inserter(kept),
                 [wanted](const WallpaperModel& w) { return w.type == wanted; });
    return kept;
}

QCoro::Task<> ExplorarPageController::searchTextChanged(QString text)
{
    QPointer guard(this);
    // Blank text counts too, so it also cancels a search still waiting. If "a" is followed by "ab"
    // within 400 ms, the first call holds 1, wakes to find 2 and gives up; only "ab" is searched.
    const quint64 generation = ++m_debounceGeneration;
    if (text.trimmed().isEmpty()) {
        co_await search(QString());
        if (!guard) {
            co_return;
        }
        co_await ensureLoaded();
        co_return;
    }
    auto waiting = kit::clock().delay(kSearchDebounce);
    co_await std::move(waiting);
    if (!guard || generation != m_debounceGeneration) {
        co_return;
    }
    co_await search(text);
}

} // namespace app::catalogue
