#pragma once

#include "frame/accounts/account_page.h"

namespace app::frame {

// The account page's counters over the live lists: the favourites loaded by the catalogue's favourites controller
// and the library records loaded by the installed controller. Each counter follows its list's changes.
[[nodiscard]] AccountCounters liveAccountCounters();

} // namespace app::frame
