#pragma once

#include "kit/core/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace app::services {

// The signed-in user.
struct UserModel {
    QString name;
    QString email;
    std::optional<QDateTime> termsAcceptedAt;

    // `name` and `email` are text forms ("" when absent or null); the acceptance time is read from
    // "terms_accepted_at", then "termsAcceptedAt", and only an ISO 8601 date-time text gives one.
    [[nodiscard]] static UserModel fromJson(const kit::Json& json);

    // A copy with a given name and/or acceptance time; giving std::optional<QDateTime>() clears the time.
    [[nodiscard]] UserModel copyWith(std::optional<QString> newName = std::nullopt,
                                     std::optional<std::optional<QDateTime>> newTermsAcceptedAt = std::nullopt) const;
};

} // namespace app::services
