#pragma once

#include "kit/core/observable.h"
#include "kit/core/singleton.h"
#include "services/catalogue/model_enums.h"
#include "services/catalogue/wallpaper_model.h"
#include "services/library/personal_wallpaper_model.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace app::services {

// The signed-in user's library: the catalogue wallpapers downloaded to keep, stored in the user's folder under the
// SHA-256 of their id and listed newest first in lib.dat; and the user's own imported files ("My Wallpapers"),
// remembered by path in personal.dat. Feeds the library page 20 records at a time, sorted and searchable.
//
// Every observable is replaced by a new value on each change, so listeners always hear of it. Per-user work that
// is overtaken by the next loadForCurrentUser() (another user signed in) is dropped when it completes. A lib.dat
// or personal.dat that cannot be read is moved aside ("<file>.bad-<time>") so the next write cannot overwrite the
// user's list. UI thread only.
class InstalledController : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;

    static InstalledController& instance();

    // Library records loaded so far, in display order.
    [[nodiscard]] const kit::Observable<std::vector<WallpaperModel>>& installedWallpapers() const
    {
        return m_installed;
    }
    // What the library page shows: a copy of installedWallpapers, or the search result.
    [[nodiscard]] const kit::Observable<std::vector<WallpaperModel>>& visibleWallpapers() const { return m_visible; }
    [[nodiscard]] const kit::Observable<bool>& isSearching() const { return m_isSearching; }
    [[nodiscard]] const kit::Observable<bool>& isLoading() const { return m_isLoading; }
    [[nodiscard]] const kit::Observable<SortOrderEnum>& sortOrder() const { return m_sortOrder; }
    // Ids of the downloads into the library that are running.
    [[nodiscard]] const kit::Observable<QSet<QString>>& downloadingIds() const { return m_downloadingIds; }
    // The message of the last failed download ("Falha ao baixar "<title>". Tente novamente.").
    [[nodiscard]] const kit::Observable<std::optional<QString>>& errorMessage() const { return m_errorMessage; }
    // The personal imports, newest first.
    [[nodiscard]] const kit::Observable<std::vector<PersonalWallpaperModel>>& personalWallpapers() const
    {
        return m_personal;
    }
    // lib.dat's ids, newest first, and how many of the ordered ids have been asked for.
    [[nodiscard]] const QStringList& libraryIds() const { return m_libraryIds; }
    [[nodiscard]] int loadedCount() const { return m_loadedCount; }

    // A record with the same id is among the records loaded so far.
    [[nodiscard]] bool isInstalled(const WallpaperModel& wallpaper) const;

    // Empties everything, then loads the current user's library and personal imports.
    QCoro::Task<> loadForCurrentUser();
    QCoro::Task<> loadLibrary();
    // The next 20 ids of the ordered list turned into records. A page the back end answered without any of its
    // wallpapers is passed over; a page whose request failed is asked for again on the next call.
    QCoro::Task<> loadMore();
    QCoro::Task<> loadMoreIfNotSearching();
    // Filters the loaded records by title or category name; a blank query ends the search.
    void search(const QString& query);
    // Starts over in the new order (ends a search); the first page starts loading at once.
    void setSortOrder(SortOrderEnum order);

    // Downloads a catalogue wallpaper into the library and lists it first. Does nothing when it is in the library
    // already or its download is running.
    QCoro::Task<> install(WallpaperModel wallpaper);
    // The download into the user's folder, through the ".tmp" folder; false (and errorMessage set) when it failed.
    QCoro::Task<bool> downloadToLibrary(WallpaperModel wallpaper);
    // Takes the wallpaper out of the library and deletes its file.
    QCoro::Task<> uninstall(WallpaperModel wallpaper);
    // The library file of a wallpaper, when there is one.
    QCoro::Task<std::optional<QString>> getLocalPath(WallpaperModel wallpaper);
    QCoro::Task<> saveLibrary();

    QCoro::Task<> loadPersonalWallpapers();
    QCoro::Task<> savePersonalWallpapers();
    // Remembers a file of the user's (nothing when it does not exist or is listed already). The file is not copied.
    QCoro::Task<> addPersonalWallpaper(QString filePath);
    // Forgets an import; the file itself is never touched.
    QCoro::Task<> removePersonalWallpaper(QString id);

private:
    friend InstalledController& app::kit::singleton<InstalledController>();
    InstalledController() = default;

    [[nodiscard]] QStringList orderedIds() const;
    [[nodiscard]] bool isShown(const QString& id) const;
    void publishInstalled(std::vector<WallpaperModel> records);
    void setDownloading(const QString& id, bool running);

    kit::Observable<std::vector<WallpaperModel>> m_installed;
    kit::Observable<std::vector<WallpaperModel>> m_visible;
    kit::Observable<bool> m_isSearching{false};
    kit::Observable<bool> m_isLoading{false};
    kit::Observable<SortOrderEnum> m_sortOrder{SortOrderEnum::newest};
    kit::Observable<QSet<QString>> m_downloadingIds;
    kit::Observable<std::optional<QString>> m_errorMessage;
    kit::Observable<std::vector<PersonalWallpaperModel>> m_personal;
    QStringList m_libraryIds;
    int m_loadedCount = 0;
    // Bumped by loadForCurrentUser(): work begun for an earlier user is dropped when it completes.
    quint64 m_epoch = 0;
    // Bumped by every change of order or start-over, so a page begun before lands nowhere.
    quint64 m_pageGeneration = 0;
};

} // namespace app::services
