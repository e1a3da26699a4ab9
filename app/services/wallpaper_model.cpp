/*
 * Turns one wallpaper's JSON object into a model, accepting two key names for several of the
 * fields. Tags go through a helper that reduces each element to an id and a name, and those left
 * without an id are dropped.
 */
#include "services/wallpaper_model.h"

#include "kit/json.h"
#include "kit/json_read.h"

namespace app::services {

namespace {
// One element of a wallpaper's tag list, which the back end sends in several shapes.
TagModel tagFromElement(const kit::JsonValue& element)
{
    // A plain string or number gives an empty tag, which the caller skips because its id is empty.
    if (!element.isObject()) {
        return {};
    }
    const kit::JsonObject& object = element.toObject();
    // Tested first, so an element with its own name is read as the tag itself even if it also has
    // a nested tags object.
    if (object.contains(QStringLiteral("name"))) {
        return TagModel::fromJson(object);
    }
    if (!kit::presentMember(object, QStringLiteral("tags"))) {
        const kit::JsonValue* tagId = kit::presentMember(object, QStringLiteral("tag_id"));
        // With only a tag_id the name is unknown, so the id stands for both: a tag_id with the
        // text 7 gives id 7 and name 7.
        const QString id = tagId ? kit::textForm(*tagId) : QString();
        return TagModel{id, id};
    }
    return TagModel::fromJson(*kit::optionalObject(object, QStringLiteral("tags")));
}
} // namespace

WallpaperModel WallpaperModel::fromJson(const kit::JsonObject& json)
{
    WallpaperModel model;
    model.id = kit::optionalText(json, QStringLiteral("id")).value_or(QString());

    if (const kit::JsonValue* title = kit::firstPresent(json, {QStringLiteral("title"), QStringLiteral("titulo")})) {
        model.title = kit::textForm(*title);
    }

    if (const kit::JsonValue* thumbnail =
            kit::firstPresent(json, {QStringLiteral("thumbnailUrl"), QStringLiteral("thumbnail_url")})) {
        kit::expectType(*thumbnail, kit::JsonValue::Type::String, QStringLiteral("thumbnailUrl"));
        model.thumbnailUrl = thumbnail->toString();
    }

    if (const kit::JsonValue* category =
            kit::firstPresent(json, {QStringLiteral("category"), QStringLiteral("categoria")})) {
        const QString text = kit::textForm(*category);
        // A category whose text is the word null counts as no category, the same as an empty one.
        if (!text.isEmpty() && text != QLatin1String("null")) {
            model.category = TagModel{text, text};
        }
    }

    if (const kit::JsonValue* tags = kit::firstPresent(json, {QStringLiteral("tags"), QStringLiteral("wallpaper_tags")})) {
        kit::expectType(*tags, kit::JsonValue::Type::Array, QStringLiteral("tags"));
        for (const auto& element : tags->toArray()) {
            TagModel tag = tagFromElement(element);
            if (!tag.id.isEmpty()) {
                model.tags.push_back(std::move(tag));
            }
        }
    }

    if (const kit::JsonValue* type = kit::firstPresent(json, {QStringLiteral("type"), QStringLiteral("tipo")})) {
        model.type = wallpaperTypeFromText(kit::textForm(*type));
    }

    model.downloadCount = kit::optionalInteger(json, QStringLiteral("download_count")).value_or(0);
    // Kept as an optional, so a missing preview stays distinct from an empty one, while a missing
    // count above becomes 0.
    model.previewUrl = kit::optionalText(json, QStringLiteral("preview_url"));
    return model;
}

} // namespace app::services
