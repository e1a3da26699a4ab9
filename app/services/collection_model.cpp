/*
 * Builds a collection from one JSON object, reading each key in a single snake_case spelling.
 * Absent id, slug and title become empty strings, while description, cover and tag slug stay
 * unset, so callers can tell that they were missing.
 */
#include "services/collection_model.h"

#include "kit/json_read.h"

namespace app::services {

CollectionModel CollectionModel::fromJson(const kit::JsonObject& json)
{
    CollectionModel model;
    model.id = kit::optionalText(json, QStringLiteral("id")).value_or(QString());
    model.slug = kit::optionalText(json, QStringLiteral("slug")).value_or(QString());
    model.title = kit::optionalText(json, QStringLiteral("title")).value_or(QString());
    model.description = kit::optionalText(json, QStringLiteral("description"));
    model.coverThumbnailUrl = kit::optionalText(json, QStringLiteral("cover_thumbnail_url"));
    if (!model.coverThumbnailUrl) {
        // The cover wallpaper is looked at only when the direct cover is absent.
        if (const auto cover = kit::optionalObject(json, QStringLiteral("cover_wallpaper"))) {
            // A cover object without thumbnail_url leaves the field unset, the same state as
            // having no cover at all.
            model.coverThumbnailUrl = kit::optionalText(*cover, QStringLiteral("thumbnail_url"));
        }
    }
    model.isFeatured = kit::optionalBool(json, QStringLiteral("is_featured")).value_or(false);
    model.sortOrder = kit::optionalInteger(json, QStringLiteral("sort_order")).value_or(0);
    model.tagSlug = kit::optionalText(json, QStringLiteral("tag_slug"));
    return model;
}

} // namespace app::services
