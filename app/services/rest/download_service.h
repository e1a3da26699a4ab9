#pragma once

#include "kit/core/singleton.h"

#include <QCoroTask>
#include <QObject>
#include <QHash>
#include <QSet>
#include <QString>

#include <array>
#include <chrono>
#include <memory>

class QNetworkAccessManager;
class QThreadPool;

namespace app::services {

// Where a catalogue wallpaper's media file is, and of which kind ("static" or "video").
struct WallpaperDownloadInfo {
    QString url;
    QString type;
};

// Turns a catalogue wallpaper id into a media file on disk: asks the back end for the download URL and media type,
// then downloads the file into the caller's folder as <id><ext> (.mp4 or .jpg). An id that is not a plain file
// name is stored under its SHA-256 instead, so no file lands outside the folder. The download goes to a part file
// that is renamed on success, so a file at the target is always whole. A file already at the target is reused only
// when this service finished it and it is unchanged since (a regular file of this account, not a link): in this
// run, or in any run for the private temporary folder, where each finished download is recorded on disk beside
// it. Anything else there (a planted file, a link) is replaced by a new download. A caller's folder that is the
// shared temporary folder is replaced by a private one of ours (0700, see privateTemporaryFolder). The first
// download into a folder in a run removes the part files that downloads killed mid-way left there. Failures are raised as kit::Failure with the message "Exception: " + text.
// UI thread only.
class DownloadService : public QObject {
    Q_OBJECT
public:
    static DownloadService& instance();
    ~DownloadService() override;

    QCoro::Task<WallpaperDownloadInfo> getWallpaperUrlWithType(QString wallpaperId);
    // The downloaded file's path, or the file this service already wrote at the target.
    QCoro::Task<QString> downloadWallpaper(QString wallpaperId, QString targetFolder);

    // ".mp4" for the type "video" (exactly) or a URL containing ".mp4" in any case; ".jpg" otherwise.
    [[nodiscard]] static QString extensionFor(const WallpaperDownloadInfo& info);
    // The target path: the folder, a "\" unless it ends with "\" or "/", the file name of the id, the extension.
    [[nodiscard]] static QString targetPath(const QString& folder, const QString& wallpaperId,
                                            const QString& extension);
    // The id itself when it is a safe file-name component ([A-Za-z0-9._-], 1 to 128 characters, not "." or ".."),
    // else its SHA-256 in hex.
    [[nodiscard]] static QString fileNameFor(const QString& wallpaperId);
    // Where downloads meant for the temporary folder go: "dusklane-<account id>" inside it.
    [[nodiscard]] static QString privateTemporaryFolder();

    // Tests shorten it.
    void setReceiveTimeout(std::chrono::milliseconds timeout) { m_receiveTimeout = timeout; }

private:
    friend DownloadService& app::kit::singleton<DownloadService>();
    DownloadService();

    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<QThreadPool> m_diskThread;
    std::chrono::milliseconds m_receiveTimeout{120000};

    // The files this service wrote in this run, as they were when written (device, inode, size, modification time).
    using FileStamp = std::array<qint64, 5>;
    QHash<QString, FileStamp> m_written;
    QSet<QString> m_sweptFolders;
    QSet<QString> m_partsInFlight;
};

} // namespace app::services
