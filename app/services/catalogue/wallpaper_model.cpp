/*
 * Converts a wallpaper record into the model, accepting alternative member names and several tag
 * shapes. For each pair of names the first one present wins. Strict members raise on a wrong type,
 * while text-form members take other types too.
 */
#include "services/catalogue/wallpaper_model.h"

#include "kit/core/json.h"
#include "kit/core/json_read.h"

namespace app::services {

namespace {
// One element of a wallpaper's tag list, which the back end sends in several shapes.
TagModel tagFromElement(const kit::Json& element)
{
    // The empty tag has no id, which makes fromJson() drop it.
    if (!element.is_object()) {
        return {};
    }
    const kit::Json& object = element;
    // The mere presence of the key decides, even if its value is null: the element is then the tag
    // itself.
    if (object.contains("name")) {
        return TagModel::fromJson(object);
    }
    if (!kit::presentMember(object, "tags")) {
        const kit::Json* tagId = kit::presentMember(object, "tag_id");
        const QString id = tagId ? kit::textForm(*tagId) : QString();
        // A bare link holds only an id, which doubles as the name.
        return TagModel{id, id};
    }
    // Presence was tested above, so the optional holds the nested tag when it is dereferenced.
    return TagModel::fromJson(*kit::optionalObject(object, "tags"));
}
} // namespace

WallpaperModel WallpaperModel::fromJson(const kit::Json& json)
{
    WallpaperModel model;
    model.id = kit::optionalText(json, "id").value_or(QString());

    if (const kit::Json* title = kit::firstPresent(json, {"title", "titulo"})) {
        model.title = kit::textForm(*title);
    }

    if (const kit::Json* thumbnail = kit::firstPresent(json, {"thumbnailUrl", "thumbnail_url"})) {
        kit::expectKind(*thumbnail, kit::JsonKind::String, "thumbnailUrl");
        model.thumbnailUrl = kit::toQString(*thumbnail);
    }

    if (const kit::Json* category = kit::firstPresent(json, {"category", "categoria"})) {
        const QString text = kit::textForm(*category);
        // A category that reads "null" is treated like a missing one, so no tag of that name
        // appears.
        if (!text.isEmpty() && text != QLatin1String("null")) {
            model.category = TagModel{text, text};
        }
    }

    if (const kit::Json* tags = kit::firstPresent(json, {"tags", "wallpaper_tags"})) {
        kit::expectKind(*tags, kit::JsonKind::Array, "tags");
        for (const auto& element : *tags) {
            TagModel tag = tagFromElement(element);
            // A tag without an id is left out, since tags are compared by id alone.
            if (!tag.id.isEmpty()) {
                model.tags.push_back(std::move(tag));
            }
        }
    }

    if (const kit::Json* type = kit::firstPresent(json, {"type", "tipo"})) {
        model.type = wallpaperTypeFromText(kit::textForm(*type));
    }

    model.downloadCount = kit::optionalInteger(json, "download_count").value_or(0);
    model.previewUrl = kit::optionalText(json, "preview_url");
    return model;
}

} // namespace app::services
