/*
 * Builds a user from a JSON object and makes changed copies of one. A missing member leaves its
 * field default-constructed, so a partial object still gives a model.
 */
#include "services/accounts/user_model.h"

#include "kit/core/iso_date_time.h"
#include "kit/core/json.h"
#include "kit/core/json_read.h"

namespace app::services {

UserModel UserModel::fromJson(const kit::Json& json)
{
    UserModel model;
    if (const kit::Json* name = kit::presentMember(json, "name")) {
        model.name = kit::textForm(*name);
    }
    if (const kit::Json* email = kit::presentMember(json, "email")) {
        model.email = kit::textForm(*email);
    }
    const kit::Json* accepted = kit::firstPresent(json, {"terms_accepted_at", "termsAcceptedAt"});
    if (accepted && accepted->is_string()) {
        model.termsAcceptedAt = kit::parseIso8601(kit::toQString(*accepted));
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
    // The outer optional says whether to change the time, the inner one is the new value: leaving
    // the argument out keeps the old time.
    if (newTermsAcceptedAt) {
        copy.termsAcceptedAt = *newTermsAcceptedAt;
    }
    return copy;
}

} // namespace app::services
