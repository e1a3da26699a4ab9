/*
 * Turns a picture request into a decoded, scaled-down image. A load first looks in the memory
 * cache, then among the requests on their way, and only then fetches the bytes, decodes them in
 * the thread pool and stores the result. Empty bytes or a null image stand for failure all along
 * this path, so nothing needs to be thrown. The cache is a list in order of use plus an index of
 * iterators into it, with a running byte total; the three must change together.
 */
#include "kit/images/image_loader.h"

#include "kit/core/async.h"
#include "kit/core/log.h"
#include "kit/core/regular_file.h"
#include "kit/core/replies_in_flight.h"
#include "kit/core/singleton.h"
#include "kit/core/video_file_name.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace app::kit {

namespace {
// The singleton template creates its type with new, which the private constructor of ImageLoader
// forbids. This holder can be created that way, and imageLoader(), a friend, fills it.
struct LoaderHolder {
    std::unique_ptr<ImageLoader> loader;
};

// Decodes at the smallest size that still covers the target, using the reader's own scaling where the format has
// one (JPEG), then finishes with a smooth scale.
QImage decode(const QByteArray& bytes, QSize target, ImageFit fit)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // The size is asked for before the pixels are read, because a scaled size only has an effect
    // when set ahead of read().
    const QSize original = reader.size();
    if (original.isValid() && target.isValid() && !target.isEmpty() && fit != ImageFit::None) {
        const QSize scaled =
            original.scaled(target, fit == ImageFit::Cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
        // A palette picture (a two-colour PNG) scaled by the reader comes back in its palette format without
        // the colours; fitted() scales it from full colour instead.
        const QImage::Format stored = reader.imageFormat();
        const bool palette =
            stored == QImage::Format_Mono || stored == QImage::Format_MonoLSB || stored == QImage::Format_Indexed8;
        // A 4000x3000 picture for a 400x400 box is read at 533x400 for Cover and at 400x300 for
        // Contain. A picture that would have to grow is read at its own size.
        if (!palette && scaled.width() < original.width() && reader.supportsOption(QImageIOHandler::ScaledSize)) {
            reader.setScaledSize(scaled);
        }
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return {};
    }
    // When the reader has already scaled the picture, its size matches the wanted one and fitted()
    // returns it as it is.
    return ImageLoader::fitted(image, target, fit);
}
} // namespace

ImageLoader& imageLoader()
{
    auto& holder = singleton<LoaderHolder>();
    if (!holder.loader) {
        holder.loader.reset(new ImageLoader());
    }
    return *holder.loader;
}

ImageLoader& ImageLoader::instance()
{
    return imageLoader();
}

ImageLoader::ImageLoader() : m_network(new QNetworkAccessManager(this))
{
    // Redirects are followed, but not from https to http.
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

QImage ImageLoader::fitted(const QImage& image, QSize target, ImageFit fit)
{
    if (image.isNull() || fit == ImageFit::None || !target.isValid() || target.isEmpty()) {
        return image;
    }
    const QSize scaled =
        image.size().scaled(target, fit == ImageFit::Cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    // Keeps small pictures as they are: 300x200 for a 600x600 Cover box would become 900x600, so
    // the original is returned.
    if (scaled.width() >= image.width() || scaled.height() >= image.height()) {
        return image;
    }
    // A smooth scale of a palette image comes back in the palette format without its colours.
    if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB ||
        image.format() == QImage::Format_Indexed8) {
        const QImage colours =
            image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        return colours.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The headers are not part of the key, so requests that differ only in them share one entry. The
// numbers keep sizes and fits apart: a 200x100 Cover request ends in "|200x100|0".
QString ImageLoader::keyOf(const ImageRequest& request)
{
    return QStringLiteral("%1|%2x%3|%4")
        .arg(request.url.toString(QUrl::FullyEncoded))
        .arg(request.targetSize.width())
        .arg(request.targetSize.height())
        .arg(static_cast<int>(request.fit));
}

QImage ImageLoader::cached(const ImageRequest& request)
{
    const auto it = m_index.find(keyOf(request));
    if (it == m_index.end()) {
        return {};
    }
    // Splicing moves the node to the front without invalidating iterators, so the index stays
    // right without an update.
    m_entries.splice(m_entries.begin(), m_entries, it->second);
    return it->second->second;
}

void ImageLoader::store(const QString& key, const QImage& image)
{
    const qint64 size = image.sizeInBytes();
    // An image larger than the whole limit would push out all the others and then itself. An entry
    // already stored under the key stays in that case.
    if (size > m_limit) {
        return;
    }
    // The old entry leaves the byte total before it is erased, otherwise its size would be counted
    // for good.
    if (const auto it = m_index.find(key); it != m_index.end()) {
        m_bytes -= it->second->second.sizeInBytes();
        m_entries.erase(it->second);
        m_index.erase(it);
    }
    m_entries.emplace_front(key, image);
    m_index[key] = m_entries.begin();
    m_bytes += size;
    // Drops from the least recently used end: with a limit of 100, adding 50 to a stored 60 makes
    // 110, so the 60 goes and 50 remains.
    while (m_bytes > m_limit && !m_entries.empty()) {
        m_bytes -= m_entries.back().second.sizeInBytes();
        m_index.erase(m_entries.back().first);
        m_entries.pop_back();
    }
}

void ImageLoader::setCacheLimit(qint64 bytes)
{
    // A negative limit counts as 0. Lowering the limit evicts at once rather than at the next
    // store.
    m_limit = std::max<qint64>(0, bytes);
    while (m_bytes > m_limit && !m_entries.empty()) {
        m_bytes -= m_entries.back().second.sizeInBytes();
        m_index.erase(m_entries.back().first);
        m_entries.pop_back();
    }
}

// Loads on their way are not touched; they still store their picture when they end.
void ImageLoader::clearCache()
{
    m_entries.clear();
    m_index.clear();
    m_bytes = 0;
}

// The request is held by reference across the suspensions, so the caller must keep it alive until
// the task ends. loadNew() does so by owning it in its coroutine frame.
QCoro::Task<QByteArray> ImageLoader::fetch(const ImageRequest& request)
{
    // Counted before the checks below, so a request turned away by its name or scheme counts too.
    ++m_fetches;
    if (request.url.isLocalFile()) {
        const QString path = request.url.toLocalFile();
        if (isVideoFileName(path)) {
            // Not a picture: a video's still is made by the host's video-thumbnail facility.
            co_return QByteArray();
        }
        auto read = [path]() -> QByteArray { return blocking::readRegularFile(path).value_or(QByteArray()); };
        auto task = runInThreadPool(std::move(read));
        co_return co_await std::move(task);
    }
    const QString scheme = request.url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        co_return QByteArray();
    }
    QNetworkRequest networkRequest(request.url);
    for (const auto& [name, value] : request.headers) {
        networkRequest.setRawHeader(name, value);
    }
    QNetworkReply* reply = m_network->get(networkRequest);
    trackReplyInFlight(reply);
    co_await reply;
    QByteArray body;
    if (reply->error() == QNetworkReply::NoError) {
        body = reply->readAll();
    } else {
        // The URL may carry a signature: log the host and path only.
        logLine(
            QStringLiteral("[ImageLoader] %1%2: %3").arg(request.url.host(), request.url.path(), reply->errorString()));
    }
    // Deleted later, not here, since this coroutine may have been resumed from within a signal of
    // the reply.
    reply->deleteLater();
    co_return body;
}

namespace {
// Waits for another load of the same request; resumed (on a later turn) when it ends.
struct JoinFlight {
    // The two pointers below point into the flight; this share keeps it alive while the load is
    // suspended.
    std::shared_ptr<void> keep;
    bool* done;
    std::vector<std::coroutine_handle<>>* waiting;

    bool await_ready() const { return *done; }
    void await_suspend(std::coroutine_handle<> handle) const { waiting->push_back(handle); }
    void await_resume() const { }
};
} // namespace

QCoro::Task<QImage> ImageLoader::load(ImageRequest request)
{
    const QString key = keyOf(request);
    if (QImage hit = cached(request); !hit.isNull()) {
        co_return hit;
    }
    if (const auto it = m_inFlight.find(key); it != m_inFlight.end()) {
        // A share of its own is needed: the map entry is erased before the joined loads are
        // resumed.
        const std::shared_ptr<InFlight> flight = it->second;
        JoinFlight join{flight, &flight->done, &flight->waiting};
        co_await join;
        co_return QImage(flight->image);
    }
    auto flight = std::make_shared<InFlight>();
    // Entered before the first suspension of the new load, so an equal request made meanwhile
    // finds it and joins instead of fetching again.
    m_inFlight.emplace(key, flight);
    QImage image = co_await loadNew(std::move(request), flight);
    co_return image;
}

QCoro::Task<QImage> ImageLoader::loadNew(ImageRequest request, std::shared_ptr<InFlight> flight)
{
    const QString key = keyOf(request);
    // The loader may be destroyed while this coroutine is suspended, so it is checked after each
    // wait before a member is touched.
    QPointer<ImageLoader> self(this);
    // Whatever the outcome, the joined loads get it and the request is no longer on its way.
    auto finish = [self, key, flight](const QImage& image) {
        flight->image = image;
        flight->done = true;
        if (self) {
            // Erases the entry only if it is still this flight, so another one under the same key
            // would be left alone.
            if (const auto it = self->m_inFlight.find(key); it != self->m_inFlight.end() && it->second == flight) {
                self->m_inFlight.erase(it);
            }
        }
        // The list is emptied before the handles are posted, so each is resumed once.
        for (std::coroutine_handle<> waiting : std::exchange(flight->waiting, {})) {
            QMetaObject::invokeMethod(
                qApp, [waiting] { waiting.resume(); }, Qt::QueuedConnection);
        }
    };
    auto fetching = fetch(request);
    const QByteArray bytes = co_await std::move(fetching);
    if (!self || bytes.isEmpty()) {
        finish(QImage());
        co_return QImage();
    }
    const QSize target = request.targetSize;
    const ImageFit fit = request.fit;
    // Captures values only, so the worker thread touches no member of the loader.
    auto decoding = [bytes, target, fit]() { return decode(bytes, target, fit); };
    auto task = runInThreadPool(std::move(decoding));
    QImage image = co_await std::move(task);
    if (!self) {
        finish(QImage());
        co_return QImage();
    }
    if (image.isNull()) {
        logLine(QStringLiteral("[ImageLoader] Could not decode %1%2").arg(request.url.host(), request.url.path()));
        finish(QImage());
        co_return QImage();
    }
    // Stored before the flight ends, so an equal request finds either the flight or, if the
    // picture fits the limit, the cache entry.
    store(key, image);
    finish(image);
    co_return image;
}

} // namespace app::kit
