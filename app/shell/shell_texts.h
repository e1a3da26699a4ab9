#pragma once

#include "services/settings/app_localizations.h"

#include <QPixmap>
#include <QString>

namespace app::frame {

// The sidebar label of a page of the shell (0..8).
[[nodiscard]] const services::LocalizedText& shellPageLabel(int pageIndex);
// The Material Icons glyph of a page's sidebar item.
[[nodiscard]] QString shellPageGlyph(int pageIndex);
// "Dusklane" in every language.
[[nodiscard]] QString shellProductName();
[[nodiscard]] QPixmap shellAppIcon();

} // namespace app::frame
