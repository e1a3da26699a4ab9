#pragma once

#include <QRegularExpression>
#include <QString>

namespace app::services {

// The input checks the account pages share.
class Validators {
public:
    // "^[\w-\.]+@([\w-]+\.)+[\w-]{2,4}$", case-sensitive; \w is ASCII letters, digits and "_".
    [[nodiscard]] static const QRegularExpression& emailPattern();
    // The pattern matches the text with its surrounding white space removed.
    [[nodiscard]] static bool isValidEmail(const QString& text);
};

} // namespace app::services
