/*
 * Builds a collection from its JSON object, filling absent id, slug and title with empty text
 * while the other texts stay unset, so callers can tell them from empty ones.
 */
#include "services/catalogue/collection_model.h"

#include "kit/core/json_read.h"

namespace app::services {

CollectionModel CollectionModel::fromJson(const kit::Json& json)
{
    CollectionModel model;
    model.id = kit::optionalText(json, "id").value_or(QString());
    model.slug = kit::optionalText(json, "slug").value_or(QString());
    model.title = kit::optionalText(json, "title").value_or(QString());
    model.description = kit::optionalText(json, "description");
    model.coverThumbnailUrl = kit::optionalText(json, "cover_thumbnail_url");
    if (!model.coverThumbnailUrl) {
        // The cover wallpaper is looked at only when the direct cover is absent.
        if (const auto cover = kit::optionalObject(json, "cover_wallpaper")) {
            // With neither a direct cover nor a thumbnail in the cover wallpaper, the address
            // stays unset.
            model.coverThumbnailUrl = kit::optionalText(*cover, "thumbnail_url");
        }
    }
    model.isFeatured = kit::optionalBool(json, "is_featured").value_or(false);
    // A collection without a position gets 0, the same as an explicit 0.
    model.sortOrder = kit::optionalInteger(json, "sort_order").value_or(0);
    model.tagSlug = kit::optionalText(json, "tag_slug");
    return model;
}

} // namespace app::services
