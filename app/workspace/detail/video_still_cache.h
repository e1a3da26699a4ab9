#pragma once

#include "kit/core/singleton.h"

#include <QCoroTask>

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

class QTemporaryDir;

namespace app::workspace::detail {

// Stills of local video files for the monitor tiles and the cards of the user's own videos: made once per file by the host's video-thumbnail facility
// into a private temporary folder and kept for the run, so the map's many rebuilds ask the host once. UI thread.
class VideoStillCache : public QObject {
    Q_OBJECT
public:
    static VideoStillCache& instance();
    ~VideoStillCache() override;

    // The still of `videoPath` when it is made; otherwise empty, and the still is started (once per file): ready()
    // follows when it is written. A file of which no still could be made stays empty for the run.
    [[nodiscard]] QString stillFor(const QString& videoPath);
    // The still of `videoPath` once it is made (started when it was not); empty when none can be made.
    QCoro::Task<QString> still(QString videoPath);

signals:
    void ready(const QString& videoPath, const QString& stillPath);
    // After every attempt: the still, or empty when none could be made.
    void settled(const QString& videoPath, const QString& stillPath);

private:
    VideoStillCache();
    friend VideoStillCache& app::kit::singleton<VideoStillCache>();

    QString m_folderFor;
    std::unique_ptr<QTemporaryDir> m_folder;
    QHash<QString, QString> m_stills;
    QSet<QString> m_asked;
    QSet<QString> m_failed;
};

} // namespace app::workspace::detail
