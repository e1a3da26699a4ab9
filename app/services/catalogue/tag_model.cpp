/*
 * Builds a tag from the text forms of two JSON members and prints it.
 */
#include "services/catalogue/tag_model.h"

#include "kit/core/json.h"
#include "kit/core/json_read.h"

namespace app::services {

namespace {
QString memberText(const kit::Json& json, std::string_view key)
{
    // Taking the text form accepts values that are not strings, so an id of another JSON type does
    // not raise here.
    const kit::Json* value = kit::presentMember(json, key);
    return value ? kit::textForm(*value) : QString();
}
} // namespace

TagModel TagModel::fromJson(const kit::Json& json)
{
    return TagModel{memberText(json, "id"), memberText(json, "name")};
}

QString TagModel::toString() const
{
    return QStringLiteral("TagModel(id: ") + id + QStringLiteral(", name: ") + name + QLatin1Char(')');
}

} // namespace app::services
