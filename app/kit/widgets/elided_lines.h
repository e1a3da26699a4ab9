#pragma once

#include <QFont>
#include <QString>

namespace app::kit {

// `text` wrapped to `width` (at word boundaries, else anywhere) in at most `maxLines` lines joined with "\n"; when
// it needs more, the last line takes the rest cut with an ellipsis.
[[nodiscard]] QString elideToLines(const QString& text, const QFont& font, int width, int maxLines);

} // namespace app::kit
