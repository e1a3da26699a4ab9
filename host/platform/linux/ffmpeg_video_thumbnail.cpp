#include "host/platform/linux/ffmpeg_video_thumbnail.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QMetaObject>

#include <libffmpegthumbnailer/videothumbnailer.h>

#include <cstdint>
#include <exception>
#include <vector>
#include <memory>

namespace host::platform::linux_desktop {
namespace {

constexpr int kSeekPercentage = 10;

} // namespace

FfmpegVideoThumbnail::FfmpegVideoThumbnail() { m_pool.setMaxThreadCount(2); }

FfmpegVideoThumbnail::~FfmpegVideoThumbnail() { m_pool.waitForDone(); }

bool FfmpegVideoThumbnail::writeJpeg(const Request& request, std::string& error)
{
    if (request.videoPath.empty() || request.outputPath.empty() || request.width < 0 || request.height < 0 ||
        request.quality < 0 || request.quality > 100) {
        error = "invalid request";
        return false;
    }
    if (!QFileInfo(QString::fromStdString(request.videoPath)).isFile()) {
        error = "no such file: " + request.videoPath;
        return false;
    }
    // An earlier file at the destination must not pass for this still.
    const QString output = QString::fromStdString(request.outputPath);
    QFile::remove(output);
    std::vector<std::uint8_t> jpeg;
    try {
        ffmpegthumbnailer::VideoThumbnailer thumbnailer(0, false, true, request.quality, false);
        thumbnailer.setSeekPercentage(kSeekPercentage);
        if (request.width > 0 && request.height > 0) {
            thumbnailer.setMaintainAspectRatio(false);
            thumbnailer.setThumbnailSize(request.width, request.height);
        } else if (request.width > 0 || request.height > 0) {
            thumbnailer.setThumbnailSize(request.width > 0 ? request.width : -1,
                                         request.height > 0 ? request.height : -1);
        }
        thumbnailer.generateThumbnail(request.videoPath, ThumbnailerImageType::Jpeg, jpeg);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    if (jpeg.empty()) {
        error = "no frame was decoded";
        return false;
    }
    // Written whole or not at all: a reader never sees half a still.
    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(jpeg.data()), static_cast<qint64>(jpeg.size())) !=
            static_cast<qint64>(jpeg.size()) ||
        !file.commit()) {
        error = "cannot write " + request.outputPath + ": " + file.errorString().toStdString();
        return false;
    }
    return true;
}

void FfmpegVideoThumbnail::createJpeg(Request request, std::function<void(std::optional<std::string>)> done)
{
    // The destructor waits for the pool before the context goes, so the context outlives every task.
    QObject* context = &m_context;
    m_pool.start([request = std::move(request), done = std::move(done), context]() mutable {
        std::string error;
        const bool written = writeJpeg(request, error);
        if (!written)
            qWarning().noquote() << "video still of" << QString::fromStdString(request.videoPath)
                                 << "failed:" << QString::fromStdString(error);
        std::optional<std::string> result;
        if (written)
            result = request.outputPath;
        // The context lives on the UI thread; a destroyed one drops the queued answer.
        QMetaObject::invokeMethod(
            context, [done = std::move(done), result = std::move(result)] { if (done) done(result); },
            Qt::QueuedConnection);
    });
}

} // namespace host::platform::linux_desktop
