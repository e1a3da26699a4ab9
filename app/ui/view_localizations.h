#pragma once

#include "services/settings/app_localizations.h"

class QObject;

namespace app::frame {

// The strings of `view`'s localisation scope; the settings' language while the view is not under a scope yet
// (a page being built before it is placed).
[[nodiscard]] services::AppLocalizations viewLocalizations(const QObject* view);

} // namespace app::frame
