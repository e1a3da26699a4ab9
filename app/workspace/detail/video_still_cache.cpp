/*
 * Starts at most one thumbnail job per video path and remembers how it ended. A path enters
 * m_asked first and later m_stills or m_failed, and the signals go out after that, so a listener
 * that asks again gets the final answer. stillFor answers at once, while still waits on the
 * settled signal.
 */
#include "workspace/detail/video_still_cache.h"

#include "engine/api/plugins/video_thumbnail.h"
#include "kit/core/log.h"
#include "kit/core/standard_folders.h"
#include "services/app/module_plugins.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>

namespace app::workspace::detail {

namespace {
constexpr int kStillWidth = 800;
constexpr int kStillQuality = 80;
} // namespace

VideoStillCache& VideoStillCache::instance()
{
    return kit::singleton<VideoStillCache>();
}

VideoStillCache::VideoStillCache() = default;
VideoStillCache::~VideoStillCache() = default;

QString VideoStillCache::stillFor(const QString& videoPath)
{
    if (videoPath.isEmpty()) {
        return {};
    }
    if (const auto it = m_stills.constFind(videoPath); it != m_stills.constEnd()) {
        return *it;
    }
    // Covers both a still in the making and one that failed; still() tells the two apart through
    // m_failed.
    if (m_asked.contains(videoPath)) {
        return {};
    }
    m_asked.insert(videoPath);

    // One private folder per temporary folder in use (tests change it).
    const QString temporary = kit::StandardFolders::instance().temporary();
    if (!m_folder || m_folderFor != temporary || !m_folder->isValid()) {
        // QTemporaryDir does not create missing parent folders.
        QDir().mkpath(temporary);
        m_folder = std::make_unique<QTemporaryDir>(temporary + QStringLiteral("/dusklane-tile-stills-XXXXXX"));
        m_folderFor = temporary;
    }
    if (!m_folder->isValid()) {
        kit::logLine(QStringLiteral("[MonitorTile] No folder for video stills in ") + temporary);
        // No signal is sent on this path; still() looks at m_failed before it waits, so it returns
        // at once.
        m_failed.insert(videoPath);
        return {};
    }
    // m_asked already holds this path and never shrinks, so its size is a fresh number for each
    // job: the first file is still_1.jpg.
    const QString destination =
        m_folder->filePath(QStringLiteral("still_%1.jpg").arg(static_cast<qulonglong>(m_asked.size())));
    engine::VideoThumbnail::Request request;
    request.videoPath = videoPath.toStdString();
    request.outputPath = destination.toStdString();
    request.width = kStillWidth;
    request.quality = kStillQuality;
    // Takes everything as parameters, which a coroutine copies into its own frame. Captures would
    // live in the closure, which is gone when stillFor returns.
    auto make = [](QPointer<VideoStillCache> self, QString video,
                   engine::VideoThumbnail::Request request) -> QCoro::Task<> {
        const std::optional<std::string> written = co_await services::makeVideoStill(std::move(request));
        if (!self) {
            co_return;
        }
        if (!written) {
            kit::logLine(QStringLiteral("[MonitorTile] No still could be made of ") + video);
            self->m_failed.insert(video);
            emit self->settled(video, QString());
            co_return;
        }
        const QString still = QString::fromStdString(*written);
        self->m_stills.insert(video, still);
        emit self->ready(video, still);
        // A slot connected to ready may have deleted the cache.
        if (self) {
            emit self->settled(video, still);
        }
    };
    make(QPointer<VideoStillCache>(this), videoPath, std::move(request));
    return {};
}

QCoro::Task<QString> VideoStillCache::still(QString videoPath)
{
    QPointer<VideoStillCache> self(this);
    QString made = stillFor(videoPath);
    while (made.isEmpty() && !m_failed.contains(videoPath) && !videoPath.isEmpty()) {
        // settled is sent for other videos too, so a wake-up for another path goes round the loop
        // again.
        const auto [video, still] = co_await qCoro(this, &VideoStillCache::settled);
        if (!self) {
            co_return QString();
        }
        if (video == videoPath) {
            made = still;
            break;
        }
    }
    co_return made;
}

} // namespace app::workspace::detail
