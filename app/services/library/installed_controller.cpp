#include "services/library/installed_controller.h"

#include "kit/core/async.h"
#include "kit/core/failure.h"
#include "kit/core/file_ops.h"
#include "kit/core/log.h"
#include "kit/core/serial_file_writer.h"
#include "services/accounts/user_storage.h"
#include "services/catalogue/wallpaper_repository.h"
#include "services/library/asset_manifest_service.h"
#include "services/library/detail/library_files.h"
#include "services/rest/download_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRandomGenerator>

#include <algorithm>
#include <exception>

namespace app::services {

namespace {

const QString kComponent = QStringLiteral("InstalledController");
// Extensions tried, in this order, for a wallpaper without a manifest entry.
const QStringList kProbedExtensions = {QStringLiteral(".mp4"), QStringLiteral(".jpg"), QStringLiteral(".png"),
                                       QStringLiteral(".webp")};

QStringList probedPaths(const QString& wallpaperId)
{
    const QString base = UserStorage::instance().resDir() + QLatin1Char('/') + UserStorage::hashName(wallpaperId);
    QStringList paths;
    for (const QString& extension : kProbedExtensions) {
        paths.append(base + extension);
    }
    return paths;
}

// Moves a finished download to its library name. A file already there is kept (it only ever arrives whole, by a
// rename). The download is removed either way, then the ".tmp" folder when nothing else is in it. Gives an error
// text, empty on success. Runs off the UI thread.
QString placeDownload(const QString& downloaded, const QString& target, const QString& tmpFolder)
{
    QString error;
    if (!QFileInfo::exists(target)) {
        // rename() is atomic and never replaces a target that appeared meanwhile; across file systems the copy
        // goes to a temporary name first, so the library name never shows a half-copied file.
        if (!QFile::rename(downloaded, target) && !QFileInfo::exists(target)) {
            const QString staging =
                target + QStringLiteral(".copy-") + QString::number(QRandomGenerator::global()->generate64(), 16);
            if (!QFile::copy(downloaded, staging) || !QFile::rename(staging, target)) {
                QFile::remove(staging);
                if (!QFileInfo::exists(target)) {
                    error = QStringLiteral("Cannot store the file ") + target;
                }
            }
        }
    }
    QFile::remove(downloaded);
    QDir tmp(tmpFolder);
    if (tmp.exists() && tmp.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        QDir().rmdir(tmpFolder);
    }
    return error;
}

// The paths of `paths` that exist, deleted; gives the ones removed.
QStringList deleteExisting(const QStringList& paths)
{
    QStringList deleted;
    for (const QString& path : paths) {
        if (QFileInfo::exists(path) && QFile::remove(path)) {
            deleted.append(path);
        }
    }
    return deleted;
}

std::optional<QString> firstExisting(const QStringList& paths)
{
    for (const QString& path : paths) {
        if (QFileInfo(path).isFile()) {
            return path;
        }
    }
    return std::nullopt;
}

} // namespace

InstalledController& InstalledController::instance()
{
    return kit::singleton<InstalledController>();
}

bool InstalledController::isInstalled(const WallpaperModel& wallpaper) const
{
    return isShown(wallpaper.id);
}

bool InstalledController::isShown(const QString& id) const
{
    const auto& records = m_installed.value();
    return std::any_of(records.begin(), records.end(), [&](const WallpaperModel& w) { return w.id == id; });
}

QStringList InstalledController::orderedIds() const
{
    QStringList ids = m_libraryIds;
    if (m_sortOrder.value() == SortOrderEnum::oldest) {
        std::reverse(ids.begin(), ids.end());
    }
    return ids;
}

void InstalledController::publishInstalled(std::vector<WallpaperModel> records)
{
    m_installed.publish(records);
    if (!m_isSearching.value()) {
        m_visible.publish(std::move(records));
    }
}

void InstalledController::setDownloading(const QString& id, bool running)
{
    QSet<QString> ids = m_downloadingIds.value();
    if (running) {
        ids.insert(id);
    } else {
        ids.remove(id);
    }
    m_downloadingIds.publish(std::move(ids));
}

QCoro::Task<> InstalledController::loadForCurrentUser()
{
    ++m_epoch;
    ++m_pageGeneration;
    m_installed.publish({});
    m_visible.publish({});
    m_personal.publish({});
    m_libraryIds.clear();
    m_loadedCount = 0;
    // A page of the previous user may still be in flight; it no longer holds this user's pages back.
    m_isLoading.set(false);
    QPointer guard(this);
    co_await loadLibrary();
    if (!guard) {
        co_return;
    }
    co_await loadPersonalWallpapers();
}

QCoro::Task<> InstalledController::loadLibrary()
{
    UserStorage& storage = UserStorage::instance();
    if (!storage.isReady()) {
        co_return;
    }
    QPointer guard(this);
    const quint64 epoch = m_epoch;
    const QString path = storage.libraryPath();
    QString error;
    try {
        auto checking = kit::ownFileExists(path);
        if (!co_await std::move(checking)) {
            co_return;
        }
        auto reading = kit::readWholeFile(path);
        const QByteArray bytes = co_await std::move(reading);
        const QStringList ids = detail::decodeLibraryIds(bytes);
        if (!guard || epoch != m_epoch) {
            co_return;
        }
        m_libraryIds = ids;
        ++m_pageGeneration;
        m_isLoading.set(false);
        m_installed.publish({});
        m_loadedCount = 0;
    } catch (const std::exception& e) {
        error = kit::errorText(e);
    }
    if (!error.isEmpty()) {
        kit::logLine(QStringLiteral("Error loading library: ") + error);
        // The list stays empty; the next install must not replace the user's whole library with one id.
        auto moving = kit::moveAside(path, kComponent);
        co_await std::move(moving);
        co_return;
    }
    co_await loadMore();
}

QCoro::Task<> InstalledController::loadMore()
{
    if (m_isLoading.value() || m_loadedCount >= m_libraryIds.size()) {
        co_return;
    }
    m_isLoading.set(true);
    QPointer guard(this);
    const quint64 generation = m_pageGeneration;
    const QStringList page = orderedIds().mid(m_loadedCount, kPageSize);
    try {
        auto looking = WallpaperRepository::instance().lookupWallpapersByIds(page);
        const WallpaperLookup lookup = co_await std::move(looking);
        if (!guard || generation != m_pageGeneration) {
            co_return;
        }
        // A failed request is asked for again on the next scroll; an answer without these wallpapers is final.
        if (!lookup.wallpapers.empty() || !lookup.requestFailed) {
            std::vector<WallpaperModel> records = m_installed.value();
            for (const QString& id : page) {
                const auto found =
                    std::find_if(lookup.wallpapers.begin(), lookup.wallpapers.end(),
                                 [&](const WallpaperModel& w) { return w.id == id || w.thumbnailUrl == id; });
                // An id installed meanwhile is on screen already.
                if (found != lookup.wallpapers.end() && !isShown(found->id)) {
                    records.push_back(*found);
                }
            }
            m_loadedCount += static_cast<int>(page.size());
            publishInstalled(std::move(records));
        }
    } catch (const std::exception& e) {
        if (guard && generation == m_pageGeneration) {
            kit::logLine(QStringLiteral("[InstalledController] Erro ao carregar biblioteca: ") + kit::errorText(e));
        }
    }
    if (guard && generation == m_pageGeneration) {
        m_isLoading.set(false);
    }
}

QCoro::Task<> InstalledController::loadMoreIfNotSearching()
{
    if (m_isSearching.value()) {
        co_return;
    }
    co_await loadMore();
}

void InstalledController::search(const QString& query)
{
    if (!query.trimmed().isEmpty()) {
        m_isSearching.set(true);
        const QString needle = query.toLower();
        std::vector<WallpaperModel> found;
        for (const auto& wallpaper : m_installed.value()) {
            if (wallpaper.title.toLower().contains(needle) ||
                (wallpaper.category && wallpaper.category->name.toLower().contains(needle))) {
                found.push_back(wallpaper);
            }
        }
        m_visible.publish(std::move(found));
        return;
    }
    m_isSearching.set(false);
    m_visible.publish(m_installed.value());
}

void InstalledController::setSortOrder(SortOrderEnum order)
{
    if (order == m_sortOrder.value()) {
        return;
    }
    m_sortOrder.set(order);
    // A page of the old order still in flight lands nowhere.
    ++m_pageGeneration;
    m_isLoading.set(false);
    m_installed.publish({});
    m_visible.publish({});
    m_loadedCount = 0;
    if (m_isSearching.value()) {
        search(QString());
    }
    // Not awaited: the page listens to the lists.
    [[maybe_unused]] auto started = loadMore();
}

QCoro::Task<> InstalledController::install(WallpaperModel wallpaper)
{
    // Also refused while its download runs, and when lib.dat lists it on a page not loaded yet.
    if (isInstalled(wallpaper) || m_downloadingIds.value().contains(wallpaper.id) ||
        m_libraryIds.contains(wallpaper.id)) {
        co_return;
    }
    QPointer guard(this);
    const quint64 epoch = m_epoch;
    auto downloading = downloadToLibrary(wallpaper);
    const bool stored = co_await std::move(downloading);
    if (!stored || !guard || epoch != m_epoch || m_libraryIds.contains(wallpaper.id)) {
        co_return;
    }
    // In oldest order the new id sits at the end of the ordered list; while pages before it are unloaded it is
    // not counted, so paging neither skips an unloaded id nor brings this one twice.
    const bool allLoaded = m_loadedCount >= m_libraryIds.size();
    m_libraryIds.prepend(wallpaper.id);
    if (m_sortOrder.value() == SortOrderEnum::newest || allLoaded) {
        m_loadedCount += 1;
    }
    std::vector<WallpaperModel> records = m_installed.value();
    if (m_sortOrder.value() == SortOrderEnum::newest) {
        records.insert(records.begin(), wallpaper);
    } else {
        records.push_back(wallpaper);
    }
    publishInstalled(std::move(records));
    co_await saveLibrary();
}

QCoro::Task<bool> InstalledController::downloadToLibrary(WallpaperModel wallpaper)
{
    UserStorage& storage = UserStorage::instance();
    if (!storage.isReady()) {
        co_return false;
    }
    QPointer guard(this);
    const std::optional<QString> baseDir = storage.baseDir();
    setDownloading(wallpaper.id, true);
    m_errorMessage.set(std::nullopt);

    QString error;
    try {
        const QString resDir = storage.resDir();
        const QString tmpFolder = resDir + QStringLiteral("/.tmp");
        auto creating = kit::createFolders(tmpFolder);
        co_await std::move(creating);
        auto downloading = DownloadService::instance().downloadWallpaper(wallpaper.id, tmpFolder);
        const QString downloaded = co_await std::move(downloading);
        if (!storage.isReady() || storage.baseDir() != baseDir) {
            // The user signed out or another one signed in meanwhile: nothing lands in the wrong folder.
            QFile::remove(downloaded);
            throw kit::Failure(QStringLiteral("Exception: the user changed during the download"));
        }
        const QString extension =
            downloaded.toLower().endsWith(QLatin1String(".mp4")) ? QStringLiteral(".mp4") : QStringLiteral(".jpg");
        const QString target = storage.assetPath(wallpaper.id, extension);
        auto placing = kit::runInThreadPool(
            [downloaded, target, tmpFolder] { return placeDownload(downloaded, target, tmpFolder); });
        const QString placeError = co_await std::move(placing);
        if (!placeError.isEmpty()) {
            throw kit::Failure(QStringLiteral("Exception: ") + placeError);
        }
        auto recording = AssetManifestService::instance().put(wallpaper.id, extension);
        co_await std::move(recording);
        kit::logLine(QStringLiteral("[InstalledController] Download e ofuscação concluídos."));
    } catch (const std::exception& e) {
        error = kit::errorText(e);
    }
    if (!guard) {
        co_return false;
    }
    if (!error.isEmpty()) {
        kit::logLine(QStringLiteral("[InstalledController] Erro ao baixar wallpaper ") + wallpaper.id +
                     QStringLiteral(": ") + error);
        m_errorMessage.set(QStringLiteral("Falha ao baixar \"") + wallpaper.title +
                           QStringLiteral("\". Tente novamente."));
    }
    setDownloading(wallpaper.id, false);
    co_return error.isEmpty();
}

QCoro::Task<> InstalledController::uninstall(WallpaperModel wallpaper)
{
    if (!isInstalled(wallpaper)) {
        co_return;
    }
    QPointer guard(this);
    m_libraryIds.removeOne(wallpaper.id);
    if (m_loadedCount > 0) {
        m_loadedCount -= 1;
    }
    std::vector<WallpaperModel> records = m_installed.value();
    std::erase_if(records, [&](const WallpaperModel& w) { return w.id == wallpaper.id; });
    publishInstalled(std::move(records));
    co_await saveLibrary();
    if (!guard) {
        co_return;
    }

    UserStorage& storage = UserStorage::instance();
    if (!storage.isReady()) {
        co_return;
    }
    QString error;
    try {
        auto asking = AssetManifestService::instance().getExtension(wallpaper.id);
        const std::optional<QString> extension = co_await std::move(asking);
        const QStringList candidates =
            extension ? QStringList{storage.assetPath(wallpaper.id, *extension)} : probedPaths(wallpaper.id);
        auto deleting = kit::runInThreadPool([candidates] { return deleteExisting(candidates); });
        const QStringList deleted = co_await std::move(deleting);
        for (const QString& path : deleted) {
            kit::logLine(QStringLiteral("[InstalledController] Arquivo deletado: ") + path);
        }
        auto forgetting = AssetManifestService::instance().remove(wallpaper.id);
        co_await std::move(forgetting);
    } catch (const std::exception& e) {
        error = kit::errorText(e);
    }
    if (!error.isEmpty()) {
        kit::logLine(QStringLiteral("[InstalledController] Erro ao deletar arquivo local: ") + error);
    }
}

QCoro::Task<std::optional<QString>> InstalledController::getLocalPath(WallpaperModel wallpaper)
{
    UserStorage& storage = UserStorage::instance();
    if (!storage.isReady()) {
        co_return std::nullopt;
    }
    std::optional<QString> extension;
    try {
        auto asking = AssetManifestService::instance().getExtension(wallpaper.id);
        extension = co_await std::move(asking);
    } catch (const std::exception& e) {
        // A damaged manifest entry: the file is still found under one of the usual extensions.
        kit::logLine(QStringLiteral("[InstalledController] Erro ao ler manifesto: ") + kit::errorText(e));
    }
    if (!storage.isReady()) {
        co_return std::nullopt;
    }
    QStringList candidates;
    if (extension) {
        candidates.append(storage.assetPath(wallpaper.id, *extension));
    }
    candidates.append(probedPaths(wallpaper.id));
    auto probing = kit::runInThreadPool([candidates] { return firstExisting(candidates); });
    std::optional<QString> found = co_await std::move(probing);
    co_return found;
}

QCoro::Task<> InstalledController::saveLibrary()
{
    UserStorage& storage = UserStorage::instance();
    if (!storage.isReady()) {
        co_return;
    }
    QPointer guard(this);
    const quint64 epoch = m_epoch;
    // The content is taken when the write starts (the newest list wins), and only while the same user is here.
    kit::SerialFileWriter::Producer produce = [guard, epoch]() -> std::optional<QByteArray> {
        if (!guard || guard->m_epoch != epoch) {
            return std::nullopt;
        }
        return detail::encodeLibraryIds(guard->m_libraryIds);
    };
    try {
        auto writing = kit::SerialFileWriter::instance().write(storage.libraryPath(), std::move(produce));
        co_await std::move(writing);
    } catch (const std::exception& e) {
        kit::logLine(QStringLiteral("Error saving library: ") + kit::errorText(e));
    }
}

} // namespace app::services
