/*
 * Maps the catalogue enumerations to fixed texts and reads a wallpaper type back from text. Each
 * textForm() prefixes the enumeration's name to the result of name(), and wallpaperTypeFromText()
 * compares against name() too, so changing a name changes the printed form and the parsing
 * together.
 */
#include "services/catalogue/model_enums.h"

namespace app::services {

QString name(ExploreSort value)
{
    // Whatever is not `newest` takes the second name, so a new enumerator needs its own branch
    // here.
    return value == ExploreSort::newest ? QStringLiteral("newest") : QStringLiteral("mostDownloaded");
}

QString name(MediaTypeFilter value)
{
    switch (value) {
    case MediaTypeFilter::all:
        return QStringLiteral("all");
    case MediaTypeFilter::image:
        return QStringLiteral("image");
    case MediaTypeFilter::video:
        return QStringLiteral("video");
    }
    // Reached only for a value outside the enumeration, such as one made by a cast; it gives an
    // empty text.
    return {};
}

QString name(SortOrderEnum value)
{
    return value == SortOrderEnum::newest ? QStringLiteral("newest") : QStringLiteral("oldest");
}

QString name(WallpaperTypeEnum value)
{
    return value == WallpaperTypeEnum::imagem ? QStringLiteral("imagem") : QStringLiteral("video");
}

QString name(UploadItemStatus value)
{
    switch (value) {
    case UploadItemStatus::pending:
        return QStringLiteral("pending");
    case UploadItemStatus::uploading:
        return QStringLiteral("uploading");
    case UploadItemStatus::success:
        return QStringLiteral("success");
    case UploadItemStatus::error:
        return QStringLiteral("error");
    }
    return {};
}

QString name(FavoriteToggleError)
{
    // The parameter is ignored because the enumeration has a single value; a second one would need
    // a real choice.
    return QStringLiteral("network");
}

QString textForm(ExploreSort value)
{
    return QStringLiteral("ExploreSort.") + name(value);
}

QString textForm(MediaTypeFilter value)
{
    return QStringLiteral("MediaTypeFilter.") + name(value);
}

QString textForm(SortOrderEnum value)
{
    return QStringLiteral("SortOrderEnum.") + name(value);
}

QString textForm(WallpaperTypeEnum value)
{
    return QStringLiteral("WallpaperTypeEnum.") + name(value);
}

QString textForm(UploadItemStatus value)
{
    return QStringLiteral("UploadItemStatus.") + name(value);
}

QString textForm(FavoriteToggleError value)
{
    return QStringLiteral("FavoriteToggleError.") + name(value);
}

WallpaperTypeEnum wallpaperTypeFromText(const QString& text)
{
    // A new type is recognised only once it is added to this list. "VIDEO" matches the second
    // entry and gives video, while "foto" matches neither and falls through to imagem.
    for (const auto value : {WallpaperTypeEnum::imagem, WallpaperTypeEnum::video}) {
        if (text.compare(name(value), Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return WallpaperTypeEnum::imagem;
}

} // namespace app::services
