#pragma once

#include "kit/core/json.h"

#include <QString>

namespace app::services {

// A catalogue tag; also a wallpaper's category. Two tags are equal when their ids are, whatever their names.
struct TagModel {
    QString id;
    QString name;

    // `id` and `name` are the text forms of the members, empty when absent.
    [[nodiscard]] static TagModel fromJson(const kit::Json& json);
    // "TagModel(id: <id>, name: <name>)".
    [[nodiscard]] QString toString() const;

    friend bool operator==(const TagModel& a, const TagModel& b) { return a.id == b.id; }
};

} // namespace app::services
