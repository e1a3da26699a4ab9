/*
 * Holds the upload queue, takes each sent item from pending through uploading to success or error,
 * and loads the tag and collection lists. Items are shared pointers changed in place, after which
 * the same list is published again. Edits live in separate observables keyed by item and reach the
 * item only through syncItemEdits, which sendAll calls before it gathers its run. Coroutines that
 * resume after a wait check a QPointer and m_disposed before they touch a member.
 */
#include "catalogue/creator/creator_page_controller.h"

#include "catalogue/creator/detail/creator_facilities.h"
#include "catalogue/creator/title_from_file_name.h"
#include "catalogue/explore/explorar_page_controller.h"
#include "kit/core/failure.h"
#include "kit/core/log.h"
#include "services/catalogue/collection_repository.h"
#include "services/catalogue/tag_repository.h"
#include "services/catalogue/wallpaper_repository.h"

#include <QPointer>

#include <algorithm>
#include <exception>

namespace app::catalogue {

using services::CollectionModel;
using services::CollectionRepository;
using services::TagModel;
using services::TagRepository;
using services::UploadItemStatus;
using services::WallpaperRepository;

// Lower case and without the dot, because isSupported lowers the extension before looking it up
// here.
const QStringList CreatorPageController::uploadExtensions = {QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                                             QStringLiteral("png"), QStringLiteral("webp"),
                                                             QStringLiteral("mp4")};

// The editors of one item; made on first request.
struct CreatorPageController::Editors {
    // Null until first asked for; syncItemEdits takes null as "never opened" and leaves the item's
    // own value alone.
    std::unique_ptr<kit::Observable<QString>> title;
    std::unique_ptr<kit::Observable<QStringList>> tags;
    std::unique_ptr<kit::Observable<QStringList>> collections;
};

CreatorPageController::CreatorPageController(QObject* parent) : QObject(parent)
{
    // A QCoro task starts at once and runs on after its handle is dropped, so both loads continue
    // in the background.
    [[maybe_unused]] auto tags = loadTags();
    [[maybe_unused]] auto collections = loadCollections();
}

CreatorPageController::~CreatorPageController()
{
    dispose();
}

void CreatorPageController::dispose()
{
    // Covers the time when the object still exists but is finished with, which a QPointer alone
    // would not show. A second call changes nothing.
    m_disposed = true;
    m_editors.clear();
}

void CreatorPageController::publishItems()
{
    m_items.publish(m_items.value());
}

int CreatorPageController::positionOf(const UploadItem* item) const
{
    // Compares pointers, since positions shift when items are removed; -1 means the item has left
    // the queue.
    const Queue& queue = m_items.value();
    const auto found = std::find_if(queue.begin(), queue.end(), [item](const Item& i) { return i.get() == item; });
    return found == queue.end() ? -1 : static_cast<int>(found - queue.begin());
}

bool CreatorPageController::canAddMore() const
{
    return static_cast<int>(m_items.value().size()) < kMaxItems;
}

bool CreatorPageController::isSupported(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // Only the text after the last dot counts: "beach.day.JPG" gives "jpg" and passes, while
    // "README" has no dot, is compared whole as "readme" and fails.
    const QString extension = (dot < 0 ? path : path.mid(dot + 1)).toLower();
    return uploadExtensions.contains(extension);
}

QStringList CreatorPageController::filterSupported(const QStringList& paths)
{
    QStringList supported;
    for (const QString& path : paths) {
        if (isSupported(path)) {
            supported.append(path);
        }
    }
    return supported;
}

void CreatorPageController::addDroppedFiles(const QStringList& paths)
{
    if (!canAddMore()) {
        return;
    }
    const int room = kMaxItems - static_cast<int>(m_items.value().size());
    // Filtered before it is cut, so unsupported files use up no places: with 97 items queued, the
    // room is 3 and the first three supported paths go in.
    addFiles(filterSupported(paths).mid(0, room));
}

QCoro::Task<> CreatorPageController::pickFiles()
{
    if (!canAddMore()) {
        co_return;
    }
    QPointer guard(this);
    QStringList chosen;
    try {
        auto picking = detail::pickUploadFiles(uploadExtensions);
        chosen = co_await std::move(picking);
    } catch (const std::exception& e) {
        // No dialog to show: as if it had been cancelled.
        kit::logLine(QStringLiteral("[CreatorPageController] Erro ao abrir o seletor de arquivos: ") +
                     kit::errorText(e));
    }
    // The guard is tested first, because m_disposed may be read only while the controller exists.
    if (!guard || m_disposed || chosen.isEmpty()) {
        co_return;
    }
    // Files dropped while the dialog was open count against the room too, and a dialog may let any file through.
    QStringList paths;
    for (const QString& path : chosen) {
        if (!path.isEmpty() && isSupported(path)) {
            paths.append(path);
        }
    }
    const int room = kMaxItems - static_cast<int>(m_items.value().size());
    // addFiles sets no limit of its own, and mid() with a negative length would return the whole
    // list, so the room must be positive here.
    if (room > 0) {
        addFiles(paths.mid(0, room));
    }
}

void CreatorPageController::addFiles(const QStringList& paths)
{
    Queue queue = m_items.value();
    std::vector<Item> videos;
    for (const QString& path : paths) {
        auto item = std::make_shared<UploadItem>();
        item->filePath = path;
        item->title = titleFromFileName(path);
        queue.push_back(item);
        if (item->isVideo()) {
            videos.push_back(item);
        }
    }
    // Published once for the whole batch, and before any still is started: generateVideoThumbnail
    // publishes the current list again, so the new items must already be in it.
    m_items.publish(std::move(queue));
    for (const Item& video : videos) {
        [[maybe_unused]] auto still = generateVideoThumbnail(video);
    }
}

// Takes the shared pointer by value, so the item stays alive across the wait even if it is removed
// from the queue meanwhile.
QCoro::Task<> CreatorPageController::generateVideoThumbnail(Item item)
{
    QPointer guard(this);
    QString error;
    try {
        const QString destination = detail::stillPathFor(item->filePath);
        auto making = detail::makeVideoStill(item->filePath, destination, kStillWidth, kStillHeight, kStillQuality);
        const bool written = co_await std::move(making);
        if (!guard || m_disposed) {
            co_return;
        }
        // A false result becomes an exception, so both kinds of failure end in the same log line.
        // The item keeps its status and can still be sent without a still.
        if (!written) {
            throw kit::Failure(QStringLiteral("no still could be made of ") + item->filePath);
        }
        item->thumbnailPath = destination;
        publishItems();
    } catch (const std::exception& e) {
        error = kit::errorText(e);
    }
    if (!error.isEmpty()) {
        kit::logLine(QStringLiteral("[CreatorPageController] Erro ao gerar thumbnail do vídeo: ") + error);
    }
}

CreatorPageController::Editors& CreatorPageController::editorsFor(int position)
{
    // at() throws for a position outside the queue, a negative one included. The three accessors
    // below come through here first, so their unchecked indexing sees only valid positions.
    const Item& item = m_items.value().at(static_cast<std::size_t>(position));
    // Inserts a null slot for an item not seen before. The key is a plain address, so an entry
    // must not outlive its item, or a new item at the same address would inherit its edits.
    auto& slot = m_editors[item.get()];
    if (!slot) {
        slot = std::make_shared<Editors>();
    }
    return *slot;
}

kit::Observable<QString>& CreatorPageController::titleControllerFor(int position)
{
    Editors& editors = editorsFor(position);
    // Seeded from the item just once; from then on the editor holds the newer text until
    // syncItemEdits copies it back.
    if (!editors.title) {
        editors.title =
            std::make_unique<kit::Observable<QString>>(m_items.value()[static_cast<std::size_t>(position)]->title);
    }
    return *editors.title;
}

kit::Observable<QStringList>& CreatorPageController::tagSelectionFor(int position)
{
    Editors& editors = editorsFor(position);
    if (!editors.tags) {
        editors.tags =
            std::make_unique<kit::Observable<QStringList>>(m_items.value()[static_cast<std::size_t>(position)]->tagIds);
    }
    return *editors.tags;
}

kit::Observable<QStringList>& CreatorPageController::collectionSelectionFor(int position)
{
    Editors& editors = editorsFor(position);
    if (!editors.collections) {
        editors.collections = std::make_unique<kit::Observable<QStringList>>(
            m_items.value()[static_cast<std::size_t>(position)]->collectionIds);
    }
    return *editors.collections;
}

void CreatorPageController::syncItemEdits()
{
    for (const Item& item : m_items.value()) {
        const auto found = m_editors.constFind(item.get());
        if (found == m_editors.constEnd()) {
            continue;
        }
        const Editors& editors = **found;
        if (editors.title) {
            // Trimmed in the item only; the editor keeps what was typed.
            item->title = editors.title->value().trimmed();
        }
        if (editors.tags) {
            item->tagIds = editors.tags->value();
        }
        if (editors.collections) {
            item->collectionIds = editors.collections->value();
        }
    }
}

bool CreatorPageController::canSend() const
{
    return !m_items.value().empty() && !m_sending.value();
}

int CreatorPageController::countStatus(UploadItemStatus status) const
{
    const Queue& queue = m_items.value();
    return static_cast<int>(
        std::count_if(queue.begin(), queue.end(), [status](const Item& i) { return i->status == status; }));
}

int CreatorPageController::pendingCount() const
{
    return countStatus(UploadItemStatus::pending);
}

int CreatorPageController::errorCount() const
{
    return countStatus(UploadItemStatus::error);
}

int CreatorPageController::successCount() const
{
    return countStatus(UploadItemStatus::success);
}

QCoro::Task<> CreatorPageController::sendAll()
{
    if (!canSend()) {
        co_return;
    }
    QPointer guard(this);
    // Must come before the workers start, since they read title, tags and collections straight
    // from the item.
    syncItemEdits();
    // Set before the first wait, so a second call meanwhile stops at canSend.
    m_sending.set(true);
    auto run = std::make_shared<std::vector<Item>>();
    for (const Item& item : m_items.value()) {
        if (item->status == UploadItemStatus::pending) {
            run->push_back(item);
        }
    }
    if (run->empty()) {
        m_sending.set(false);
        co_return;
    }
    // One index shared by all workers: with three items, the workers take 0 and 1, and whichever
    // finishes first takes 2.
    auto next = std::make_shared<std::size_t>(0);
    std::vector<QCoro::Task<>> workers;
    const int count = run->size() >= 2 ? kMaxUploads : 1;
    for (int i = 0; i < count; ++i) {
        // Each worker runs as soon as it is called, up to its first wait, so the uploads overlap;
        // the loop below merely waits for them to end.
        workers.push_back(uploadWorker(run, next));
    }
    for (auto& worker : workers) {
        co_await std::move(worker);
    }
    if (!guard || m_disposed) {
        co_return;
    }
    m_currentIndex.set(std::nullopt);
    m_sending.set(false);
    // Counts the whole queue, so items sent in an earlier run and still listed count too.
    if (successCount() > 0) {
        auto refreshing = ExplorarPageController::instance().refresh();
        co_await std::move(refreshing);
        if (!guard || m_disposed) {
            co_return;
        }
        if (m_removeAfterUpload.value()) {
            removeSucceeded();
        }
    }
}

QCoro::Task<> CreatorPageController::uploadWorker(std::shared_ptr<std::vector<Item>> run,
                                                  std::shared_ptr<std::size_t> next)
{
    QPointer guard(this);
    while (guard && !m_disposed && *next < run->size()) {
        // Taken and counted in one step, before any wait: no item is sent twice, none is skipped.
        const Item item = (*run)[(*next)++];
        // Looked up afresh for each item, because removals during the run shift positions.
        const int position = positionOf(item.get());
        if (position < 0) {
            // Removed from the queue before its turn.
            continue;
        }
        m_currentIndex.set(position);
        item->status = UploadItemStatus::uploading;
        publishItems();
        QString error;
        try {
            auto uploading = WallpaperRepository::instance().uploadWallpaper(item->filePath, item->collectionIds,
                                                                             item->tagIds, item->title);
            co_await std::move(uploading);
        } catch (const std::exception& e) {
            error = kit::errorText(e);
        }
        // Written before the guard check because the item belongs to the run as well and outlives
        // the controller. An item marked as error is no longer pending, so a later sendAll passes
        // it over.
        if (error.isEmpty()) {
            item->status = UploadItemStatus::success;
            item->error.reset();
        } else {
            item->status = UploadItemStatus::error;
            item->error = error;
        }
        if (!guard || m_disposed) {
            co_return;
        }
        if (!error.isEmpty()) {
            kit::logLine(
                QStringLiteral("[CreatorController] Falha no item %1: %2").arg(positionOf(item.get())).arg(error));
        }
        publishItems();
    }
}

void CreatorPageController::removeAt(int position)
{
    Queue queue = m_items.value();
    if (position < 0 || position >= static_cast<int>(queue.size())) {
        return;
    }
    // Keeps the item alive until its editors entry is gone.
    const Item removed = queue[static_cast<std::size_t>(position)];
    queue.erase(queue.begin() + position);
    // The other items keep their editors: they are keyed by item, so nothing needs moving.
    m_editors.remove(removed.get());
    m_items.publish(std::move(queue));
}

void CreatorPageController::removeSucceeded()
{
    // Runs backwards because removeAt moves later items down: with successes at 1 and 2, a forward
    // loop would remove 1 and then step over the other.
    for (int i = static_cast<int>(m_items.value().size()) - 1; i >= 0; --i) {
        if (m_items.value()[static_cast<std::size_t>(i)]->status == UploadItemStatus::success) {
            removeAt(i);
        }
    }
}

void CreatorPageController::clear()
{
    m_editors.clear();
    m_items.publish({});
}

QCoro::Task<> CreatorPageController::loadTags(QString query, bool append)
{
    if (m_tagsLoading.value()) {
        // Not lost: the newest query asked for meanwhile runs when this load ends.
        if (!append) {
            // Each new query replaces the waiting one: "a" then "ab" during a load leaves just
            // "ab". A request for the next page is dropped instead.
            m_waitingTagQuery = query;
        }
        co_return;
    }
    if (append && !m_tagsHasMore.value()) {
        co_return;
    }
    QPointer guard(this);
    if (!append) {
        m_tagOffset = 0;
        m_tagQuery = query;
        m_tagsHasMore.set(true);
    }
    m_tagsLoading.set(true);
    auto fetching = TagRepository::instance().getTags(kTagPageSize, m_tagOffset, m_tagQuery);
    const std::vector<TagModel> page = co_await std::move(fetching);
    if (!guard || m_disposed) {
        co_return;
    }
    // A short page is the last. With exactly 40 tags, both pages are full, and a third, empty one
    // ends the list.
    if (static_cast<int>(page.size()) < kTagPageSize) {
        m_tagsHasMore.set(false);
    }
    std::vector<TagModel> tags;
    // A first page starts from an empty list, so the old tags stay visible until the new ones
    // arrive.
    if (append) {
        tags = m_tags.value();
    }
    tags.insert(tags.end(), page.begin(), page.end());
    m_tags.publish(std::move(tags));
    m_tagOffset += static_cast<int>(page.size());
    m_tagsLoading.set(false);
    if (m_waitingTagQuery) {
        const QString waiting = *m_waitingTagQuery;
        // Emptied before the nested load, which would otherwise find the same query again at its
        // end. The loading flag must be down by now too, or that call would only store the query
        // once more.
        m_waitingTagQuery.reset();
        co_await loadTags(waiting, false);
    }
}

QCoro::Task<> CreatorPageController::loadCollections()
{
    if (m_collectionsLoading.value()) {
        co_return;
    }
    QPointer guard(this);
    m_collectionsLoading.set(true);
    QString error;
    std::vector<CollectionModel> collections;
    try {
        auto fetching = CollectionRepository::instance().getCollections();
        collections = co_await std::move(fetching);
    } catch (const std::exception& e) {
        error = kit::errorText(e);
    }
    if (!guard || m_disposed) {
        co_return;
    }
    // After a failure the earlier list stays, and the loading flag is cleared either way so that a
    // later call can try again.
    if (error.isEmpty()) {
        m_collections.publish(std::move(collections));
    } else {
        kit::logLine(QStringLiteral("[CreatorPageController] Erro ao carregar coleções: ") + error);
    }
    m_collectionsLoading.set(false);
}

QCoro::Task<std::optional<CollectionModel>> CreatorPageController::createCollection(QString title)
{
    QPointer guard(this);
    auto creating = CollectionRepository::instance().createCollection(title);
    std::optional<CollectionModel> created = co_await std::move(creating);
    // The result lives in the coroutine, so the caller still gets it when the controller is gone;
    // only the list update is skipped.
    if (!created || !guard || m_disposed) {
        co_return created;
    }
    const auto& current = m_collections.value();
    // A loadCollections that ended during the wait may already have brought the new collection in.
    if (std::none_of(current.begin(), current.end(), [&](const CollectionModel& c) { return c.id == created->id; })) {
        std::vector<CollectionModel> collections = current;
        collections.push_back(*created);
        m_collections.publish(std::move(collections));
    }
    co_return created;
}

} // namespace app::catalogue
