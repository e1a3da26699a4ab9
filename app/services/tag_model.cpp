/*
 * Builds a tag from a JSON object and prints it for logs or debugging; a missing id or name
 * becomes an empty string.
 */
#include "services/tag_model.h"

#include "kit/json.h"
#include "kit/json_read.h"

namespace app::services {

namespace {
QString memberText(const kit::JsonObject& json, const QString& key)
{
    // The pointer is null when the member is not found, so it is tested before its text is taken.
    const kit::JsonValue* value = kit::presentMember(json, key);
    return value ? kit::textForm(*value) : QString();
}
} // namespace

TagModel TagModel::fromJson(const kit::JsonObject& json)
{
    return TagModel{memberText(json, QStringLiteral("id")), memberText(json, QStringLiteral("name"))};
}

QString TagModel::toString() const
{
    return QStringLiteral("TagModel(id: ") + id + QStringLiteral(", name: ") + name + QLatin1Char(')');
}

} // namespace app::services
