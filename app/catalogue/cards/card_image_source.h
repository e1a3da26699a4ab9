#pragma once

#include "catalogue/cards/signed_url_headers.h"
#include "services/catalogue/wallpaper_model.h"

#include <QUrl>

#include <optional>

namespace app::catalogue {

// Where a card's picture comes from: a URL the image loader reads (http, https or a local file) and the headers of
// a signed URL.
struct CardImageSource {
    QUrl url;
    RequestHeaders headers;

    friend bool operator==(const CardImageSource&, const CardImageSource&) = default;
};

// The thumbnail of a card: http(s) (with the signed-URL headers); "assets/<name>" from the application's asset
// folder (a name that climbs out of it gives nothing); any other text a local file, but only when `allowLocalFiles`
// (records the application made from the user's own files): a location the back end sent must not choose a file
// on this machine. Blank gives nothing.
[[nodiscard]] std::optional<CardImageSource> resolveThumbnail(const QString& thumbnailUrl, bool allowLocalFiles);
// The preview of a card: only for a still image, only an http(s) URL.
[[nodiscard]] std::optional<CardImageSource> resolvePreview(const services::WallpaperModel& wallpaper);
// The file of an application asset ("assets/..." names), none for a name outside the asset folder.
[[nodiscard]] std::optional<QString> assetFile(const QString& assetName);

} // namespace app::catalogue
