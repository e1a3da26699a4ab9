/*
 * Looks up a view's strings, falling back to the current ones when the lookup throws
 * std::logic_error.
 */
#include "ui/view_localizations.h"

#include <stdexcept>

namespace app::frame {

services::AppLocalizations viewLocalizations(const QObject* view)
{
    try {
        return services::AppLocalizations::of(view);
    } catch (const std::logic_error&) {
        return services::AppLocalizations::current();
    }
}

} // namespace app::frame
