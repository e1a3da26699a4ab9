#pragma once

#include "kit/core/json.h"

#include <QString>

#include <optional>

namespace app::services {

// A catalogue collection. Every member is strictly typed: fromJson raises kit::JsonTypeError for a present value
// of the wrong type.
struct CollectionModel {
    QString id;
    QString slug;
    QString title;
    std::optional<QString> description;
    std::optional<QString> coverThumbnailUrl;
    bool isFeatured = false;
    qint64 sortOrder = 0;
    std::optional<QString> tagSlug;

    [[nodiscard]] static CollectionModel fromJson(const kit::Json& json);
};

} // namespace app::services
