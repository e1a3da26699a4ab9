#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSize>
#include <QUrl>

#include <coroutine>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

class QNetworkAccessManager;

namespace app::kit {

// How a picture is fitted to the size it is shown at.
enum class ImageFit {
    Cover,   // fills the box, the overflow cut off evenly (decoded at least as large as the box)
    Contain, // fits inside the box
    None,    // the picture's own size
};

// One picture to load: a URL (http, https or a local file) with the request headers of a signed URL, and the size
// it is shown at in device pixels (the decoded picture is scaled down to it, never up).
struct ImageRequest {
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QSize targetSize;
    ImageFit fit = ImageFit::Cover;
};

// Loads pictures for the pages: downloads through one network manager with the request's headers, decodes and
// scales down off the UI thread, and keeps the decoded pictures in a memory cache bounded by their decoded bytes
// (least recently used dropped first). Equal requests (URL, size, fit) share one cache entry, and one download while
// the first is still on its way. UI thread only.
class ImageLoader : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kDefaultCacheBytes = 192LL * 1024 * 1024;

    static ImageLoader& instance();

    // The picture, or a null image when it could not be loaded or decoded (logged). Never raises.
    QCoro::Task<QImage> load(ImageRequest request);

    // From the cache only (null when not there).
    [[nodiscard]] QImage cached(const ImageRequest& request);

    void setCacheLimit(qint64 bytes);
    [[nodiscard]] qint64 cacheLimit() const { return m_limit; }
    [[nodiscard]] qint64 cachedBytes() const { return m_bytes; }
    [[nodiscard]] int cachedCount() const { return static_cast<int>(m_entries.size()); }
    // Downloads still on their way.
    [[nodiscard]] int inFlightCount() const { return static_cast<int>(m_inFlight.size()); }
    void clearCache();

    // The number of downloads and file reads started (tests check that the cache answers).
    [[nodiscard]] int fetchCount() const { return m_fetches; }

    // Scales `image` down for `target` by `fit` (never up). Thread-safe.
    [[nodiscard]] static QImage fitted(const QImage& image, QSize target, ImageFit fit);

private:
    friend ImageLoader& imageLoader();
    ImageLoader();

    [[nodiscard]] static QString keyOf(const ImageRequest& request);
    void store(const QString& key, const QImage& image);
    QCoro::Task<QByteArray> fetch(const ImageRequest& request);

    // A load on its way, with the loads of the same request waiting for it.
    struct InFlight {
        bool done = false;
        QImage image;
        std::vector<std::coroutine_handle<>> waiting;
    };
    QCoro::Task<QImage> loadNew(ImageRequest request, std::shared_ptr<InFlight> flight);

    QNetworkAccessManager* m_network = nullptr;
    std::unordered_map<QString, std::shared_ptr<InFlight>> m_inFlight;
    qint64 m_limit = kDefaultCacheBytes;
    qint64 m_bytes = 0;
    int m_fetches = 0;
    // Most recently used at the front.
    std::list<std::pair<QString, QImage>> m_entries;
    std::unordered_map<QString, std::list<std::pair<QString, QImage>>::iterator> m_index;
};

} // namespace app::kit
