#pragma once

#include "kit/singleton.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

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
// that is renamed on success, so a file at the target is always whole. Failures are raised as kit::Failure with
// the message "Exception: " + text. UI thread only.
class DownloadService : public QObject {
    Q_OBJECT
public:
    static DownloadService& instance();
    ~DownloadService() override;

    QCoro::Task<WallpaperDownloadInfo> getWallpaperUrlWithType(QString wallpaperId);
    // The downloaded file's path, or the file already at the target.
    QCoro::Task<QString> downloadWallpaper(QString wallpaperId, QString targetFolder);

    // ".mp4" for the type "video" (exactly) or a URL containing ".mp4" in any case; ".jpg" otherwise.
    [[nodiscard]] static QString extensionFor(const WallpaperDownloadInfo& info);
    // The target path: the folder, a "\" unless it ends with "\" or "/", the file name of the id, the extension.
    [[nodiscard]] static QString targetPath(const QString& folder, const QString& wallpaperId, const QString& extension);
    // The id itself when it is a safe file-name component ([A-Za-z0-9._-], 1 to 128 characters, not "." or ".."),
    // else its SHA-256 in hex.
    [[nodiscard]] static QString fileNameFor(const QString& wallpaperId);

    // Tests shorten it.
    void setReceiveTimeout(std::chrono::milliseconds timeout) { m_receiveTimeout = timeout; }

private:
    friend DownloadService& app::kit::singleton<DownloadService>();
    DownloadService();

    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<QThreadPool> m_diskThread;
    std::chrono::milliseconds m_receiveTimeout{120000};
};

} // namespace app::services
