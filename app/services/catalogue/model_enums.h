#pragma once

#include <QString>

namespace app::services {

// Enumerations that sort and filter catalogue and local lists. name() gives the value's name as the back end
// receives it; textForm() gives "<Enumeration>.<value>".

enum class ExploreSort { newest, mostDownloaded };
enum class MediaTypeFilter { all, image, video };
enum class SortOrderEnum { newest, oldest };
enum class WallpaperTypeEnum { imagem, video };
enum class UploadItemStatus { pending, uploading, success, error };
enum class FavoriteToggleError { network };

[[nodiscard]] QString name(ExploreSort value);
[[nodiscard]] QString name(MediaTypeFilter value);
[[nodiscard]] QString name(SortOrderEnum value);
[[nodiscard]] QString name(WallpaperTypeEnum value);
[[nodiscard]] QString name(UploadItemStatus value);
[[nodiscard]] QString name(FavoriteToggleError value);

[[nodiscard]] QString textForm(ExploreSort value);
[[nodiscard]] QString textForm(MediaTypeFilter value);
[[nodiscard]] QString textForm(SortOrderEnum value);
[[nodiscard]] QString textForm(WallpaperTypeEnum value);
[[nodiscard]] QString textForm(UploadItemStatus value);
[[nodiscard]] QString textForm(FavoriteToggleError value);

// The type whose name equals `text` ignoring case; imagem for any other text.
[[nodiscard]] WallpaperTypeEnum wallpaperTypeFromText(const QString& text);

} // namespace app::services
