#include "services/accounts/validators.h"

namespace app::services {

const QRegularExpression& Validators::emailPattern()
{
    // The hyphen goes last in the first class: a range next to \w is refused by the engine. \z instead of "$",
    // which would also accept a final line break.
    static const QRegularExpression pattern(QStringLiteral("^[\\w.\\-]+@([\\w-]+\\.)+[\\w-]{2,4}\\z"));
    return pattern;
}

bool Validators::isValidEmail(const QString& text)
{
    return emailPattern().match(text.trimmed()).hasMatch();
}

} // namespace app::services
