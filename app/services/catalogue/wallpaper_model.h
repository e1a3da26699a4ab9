#pragma once

#include "kit/core/json.h"
#include "services/catalogue/model_enums.h"
#include "services/catalogue/tag_model.h"

#include <QString>

#include <optional>
#include <vector>

namespace app::services {

// A catalogue wallpaper as the back end describes it. Key names are read leniently (English or Portuguese,
// snake_case or lowerCamelCase); JSON types strictly: fromJson raises kit::JsonTypeError for a present value of the
// wrong type.
struct WallpaperModel {
    QString id;
    QString title;
    QString thumbnailUrl;
    std::optional<TagModel> category;
    std::vector<TagModel> tags;
    WallpaperTypeEnum type = WallpaperTypeEnum::imagem;
    qint64 downloadCount = 0;
    std::optional<QString> previewUrl;

    [[nodiscard]] static WallpaperModel fromJson(const kit::Json& json);
    // A record the list queries keep: it has an id and a thumbnail.
    [[nodiscard]] bool isValid() const { return !id.isEmpty() && !thumbnailUrl.isEmpty(); }
};

} // namespace app::services
