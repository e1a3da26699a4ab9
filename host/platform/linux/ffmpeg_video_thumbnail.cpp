#include "host/platform/linux/ffmpeg_video_thumbnail.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QMetaObject>

#include <memory>

#include "host/platform/linux/thumbnailer_library.h"

namespace host::platform::linux_desktop {
namespace {

constexpr int kSeekPercentage = 10;

} // namespace

FfmpegVideoThumbnail::FfmpegVideoThumbnail()
{
    m_pool.setMaxThreadCount(2);
}

FfmpegVideoThumbnail::~FfmpegVideoThumbnail()
{
    m_pool.waitForDone();
}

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
    const ThumbnailerLibrary* library = ThumbnailerLibrary::get();
    if (!library) {
        error = "the video still library cannot be opened";
        return false;
    }
    const std::unique_ptr<video_thumbnailer, decltype(library->destroy)> thumbnailer(library->create(),
                                                                                     library->destroy);
    const std::unique_ptr<image_data, decltype(library->destroyImageData)> image(library->createImageData(),
                                                                                 library->destroyImageData);
    if (!thumbnailer || !image) {
        error = "out of memory";
        return false;
    }
    thumbnailer->seek_percentage = kSeekPercentage;
    thumbnailer->thumbnail_image_quality = (request.quality + 5) / 10; // the library's scale is 0..10
    thumbnailer->thumbnail_image_type = Jpeg;
    // Both sides given: exactly that size; one side: the other follows the video's proportions; none: the
    // video's own size.
    thumbnailer->maintain_aspect_ratio = (request.width > 0 && request.height > 0) ? 0 : 1;
    library->setSize(thumbnailer.get(), request.width, request.height);
    if (library->generateToBuffer(thumbnailer.get(), request.videoPath.c_str(), image.get()) != 0 ||
        !image->image_data_ptr || image->image_data_size <= 0) {
        error = "no frame was decoded";
        return false;
    }
    const char* jpeg = reinterpret_cast<const char*>(image->image_data_ptr);
    const auto size = static_cast<qint64>(image->image_data_size);
    // Written whole or not at all: a reader never sees half a still.
    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly) || file.write(jpeg, size) != size || !file.commit()) {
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
        if (!written) {
            qWarning().noquote() << "video still of" << QString::fromStdString(request.videoPath)
                                 << "failed:" << QString::fromStdString(error);
        }
        std::optional<std::string> result;
        if (written) {
            result = request.outputPath;
        }
        // The context lives on the UI thread; a destroyed one drops the queued answer.
        QMetaObject::invokeMethod(
            context,
            [done = std::move(done), result = std::move(result)] {
                if (done) {
                    done(result);
                }
            },
            Qt::QueuedConnection);
    });
}

} // namespace host::platform::linux_desktop
