#pragma once

#include "catalogue/creator/upload_item.h"
#include "kit/core/observable.h"
#include "services/catalogue/collection_model.h"
#include "services/catalogue/tag_model.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace app::catalogue {

// The creator panel's upload queue: up to 100 local images and videos, each an UploadItem with the title, tags
// and collections sent with it and its status; a still of every video (the host's video-thumbnail facility);
// the file dialog (the host's file-dialog facility); the tag and collection lists of the pickers. A send run
// uploads the pending items with at most two requests in flight and publishes every status change.
//
// One controller per creator panel page, owned by the page. The per-position title editors and tag and collection
// selections follow their item when the queue changes, so an edit never lands on another file. Work still running
// when the controller goes away (uploads, stills, tag and collection loads) ends without touching it. A run works
// on the items pending when it began: items added meanwhile wait for the next run, items removed before their turn
// are not sent. UI thread only.
class CreatorPageController : public QObject {
    Q_OBJECT
public:
    using Item = std::shared_ptr<UploadItem>;
    using Queue = std::vector<Item>;

    static constexpr int kMaxItems = 100;
    static constexpr int kTagPageSize = 20;
    static constexpr int kMaxUploads = 2;
    static constexpr int kStillWidth = 300;
    static constexpr int kStillHeight = 168;
    static constexpr int kStillQuality = 85;
    // jpg, jpeg, png, webp and mp4.
    static const QStringList uploadExtensions;

    // Starts loading the first tag page and the collections.
    explicit CreatorPageController(QObject* parent = nullptr);
    ~CreatorPageController() override;

    [[nodiscard]] const kit::Observable<std::vector<services::TagModel>>& tags() const { return m_tags; }
    [[nodiscard]] const kit::Observable<bool>& tagsLoading() const { return m_tagsLoading; }
    [[nodiscard]] const kit::Observable<bool>& tagsHasMore() const { return m_tagsHasMore; }
    [[nodiscard]] const kit::Observable<std::vector<services::CollectionModel>>& collections() const
    {
        return m_collections;
    }
    [[nodiscard]] const kit::Observable<bool>& collectionsLoading() const { return m_collectionsLoading; }
    [[nodiscard]] const QString& tagQuery() const { return m_tagQuery; }
    [[nodiscard]] int tagOffset() const { return m_tagOffset; }
    // The queue in the order of adding; republished (a new list of the same items) after every change.
    [[nodiscard]] const kit::Observable<Queue>& items() const { return m_items; }
    [[nodiscard]] const kit::Observable<bool>& sending() const { return m_sending; }
    // Queue position of the item an upload worker took last.
    [[nodiscard]] const kit::Observable<std::optional<int>>& currentIndex() const { return m_currentIndex; }
    // Remove the sent items when a run ends (on at the start).
    [[nodiscard]] kit::Observable<bool>& removeAfterUpload() { return m_removeAfterUpload; }

    [[nodiscard]] bool canAddMore() const;
    // The supported paths, up to the free room.
    void addDroppedFiles(const QStringList& paths);
    // The file dialog (several files, the five extensions); the chosen files up to the room left when it closes.
    QCoro::Task<> pickFiles();
    // One pending item per path, titled from its file name; videos get a still.
    void addFiles(const QStringList& paths);
    [[nodiscard]] static QStringList filterSupported(const QStringList& paths);
    [[nodiscard]] static bool isSupported(const QString& path);
    QCoro::Task<> generateVideoThumbnail(Item item);

    // The title editor and the tag and collection selections of a queue position, made on first request from the
    // item's values. They belong to the item now at that position and move with it.
    kit::Observable<QString>& titleControllerFor(int position);
    kit::Observable<QStringList>& tagSelectionFor(int position);
    kit::Observable<QStringList>& collectionSelectionFor(int position);
    // Copies the editors' contents into their items (the title trimmed).
    void syncItemEdits();

    [[nodiscard]] bool canSend() const;
    // One send run over the pending items; afterwards the catalogue is refreshed when an item of the queue was sent.
    QCoro::Task<> sendAll();
    [[nodiscard]] int pendingCount() const;
    [[nodiscard]] int errorCount() const;
    [[nodiscard]] int successCount() const;
    void removeAt(int position);
    void removeSucceeded();
    void clear();

    // A first page for a query, or with `append` the next page of the current query. A query asked for while a
    // page loads runs once that load ends.
    QCoro::Task<> loadTags(QString query = QString(), bool append = false);
    QCoro::Task<> loadCollections();
    // Creates a collection and adds it to the list; nothing for a blank title; the repository's failure is raised.
    QCoro::Task<std::optional<services::CollectionModel>> createCollection(QString title);

    // Drops every editor and selection; afterwards nothing still running touches the controller.
    void dispose();

private:
    struct Editors;

    void publishItems();
    [[nodiscard]] int positionOf(const UploadItem* item) const;
    Editors& editorsFor(int position);
    QCoro::Task<> uploadWorker(std::shared_ptr<std::vector<Item>> run, std::shared_ptr<std::size_t> next);
    [[nodiscard]] int countStatus(services::UploadItemStatus status) const;

    kit::Observable<std::vector<services::TagModel>> m_tags;
    kit::Observable<bool> m_tagsLoading{false};
    kit::Observable<bool> m_tagsHasMore{true};
    kit::Observable<std::vector<services::CollectionModel>> m_collections;
    kit::Observable<bool> m_collectionsLoading{false};
    QString m_tagQuery;
    int m_tagOffset = 0;
    // The query asked for while a page was loading.
    std::optional<QString> m_waitingTagQuery;
    kit::Observable<Queue> m_items;
    kit::Observable<bool> m_sending{false};
    kit::Observable<std::optional<int>> m_currentIndex;
    kit::Observable<bool> m_removeAfterUpload{true};
    // Keyed by item, not by position, so edits follow their file.
    QHash<const UploadItem*, std::shared_ptr<Editors>> m_editors;
    bool m_disposed = false;
};

} // namespace app::catalogue
