/*
 * Turns the addresses kept in a wallpaper record into something the image loader can open. Text is
 * sorted by its prefix: web addresses get their signed-URL headers, asset names are mapped into
 * the asset folder, and what remains is a local path that passes only with the caller's consent. A
 * refusal is an empty optional.
 */
#include "catalogue/cards/card_image_source.h"

#include "kit/core/standard_folders.h"

#include <QDir>
#include <QFileInfo>

namespace app::catalogue {

namespace {
bool isWebUrl(const QString& text)
{
    return text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://"));
}

CardImageSource webSource(const QString& url)
{
    return CardImageSource{QUrl(url), signedUrlHeaders(url)};
}
} // namespace

std::optional<QString> assetFile(const QString& assetName)
{
    if (!assetName.startsWith(QLatin1String("assets/"))) {
        return std::nullopt;
    }
    const QString relative = assetName.mid(static_cast<int>(qstrlen("assets/")));
    if (relative.isEmpty() || QDir::isAbsolutePath(relative) || relative.contains(QLatin1Char('\\'))) {
        return std::nullopt;
    }
    const QString root = QDir::cleanPath(kit::StandardFolders::instance().assets());
    // cleanPath folds ".." before the prefix test. With the root "/a", "assets/../b" becomes "/b"
    // and is refused; the slash in the test also refuses a sibling such as "/ab".
    const QString path = QDir::cleanPath(root + QLatin1Char('/') + relative);
    if (!path.startsWith(root + QLatin1Char('/'))) {
        return std::nullopt;
    }
    return path;
}

std::optional<CardImageSource> resolveThumbnail(const QString& thumbnailUrl, bool allowLocalFiles)
{
    const QString url = thumbnailUrl.trimmed();
    if (url.isEmpty()) {
        return std::nullopt;
    }
    if (isWebUrl(url)) {
        return webSource(url);
    }
    if (url.startsWith(QLatin1String("assets/"))) {
        const auto file = assetFile(url);
        if (!file) {
            return std::nullopt;
        }
        return CardImageSource{QUrl::fromLocalFile(*file), {}};
    }
    if (!allowLocalFiles) {
        return std::nullopt;
    }
    return CardImageSource{QUrl::fromLocalFile(QFileInfo(url).absoluteFilePath()), {}};
}

std::optional<CardImageSource> resolvePreview(const services::WallpaperModel& wallpaper)
{
    if (wallpaper.type == services::WallpaperTypeEnum::video) {
        return std::nullopt;
    }
    const QString url = wallpaper.previewUrl.value_or(QString()).trimmed();
    if (!isWebUrl(url)) {
        return std::nullopt;
    }
    return webSource(url);
}

} // namespace app::catalogue
