/*
 * Reads a user from JSON and makes changed copies of one. A member that is not found leaves the
 * model's default in place.
 */
#include "services/user_model.h"

#include "kit/iso_date_time.h"
#include "kit/json.h"
#include "kit/json_read.h"

namespace app::services {

UserModel UserModel::fromJson(const kit::JsonObject& json)
{
    UserModel model;
    if (const kit::JsonValue* name = kit::presentMember(json, QStringLiteral("name"))) {
        model.name = kit::textForm(*name);
    }
    if (const kit::JsonValue* email = kit::presentMember(json, QStringLiteral("email"))) {
        model.email = kit::textForm(*email);
    }
    // Both spellings of the key are accepted; a value that is not a string leaves the date at its
    // default.
    const kit::JsonValue* accepted =
        kit::firstPresent(json, {QStringLiteral("terms_accepted_at"), QStringLiteral("termsAcceptedAt")});
    if (accepted && accepted->isString()) {
        model.termsAcceptedAt = kit::parseIso8601(accepted->toString());
    }
    return model;
}

UserModel UserModel::copyWith(std::optional<QString> newName,
                              std::optional<std::optional<QDateTime>> newTermsAcceptedAt) const
{
    UserModel copy = *this;
    if (newName) {
        copy.name = *newName;
    }
    // Two levels of optional: an empty outer one keeps the date, an outer one holding an empty
    // inner one clears it, and a held date replaces it.
    if (newTermsAcceptedAt) {
        copy.termsAcceptedAt = *newTermsAcceptedAt;
    }
    return copy;
}

} // namespace app::services
