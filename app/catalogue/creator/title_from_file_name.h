#pragma once

#include <QString>

namespace app::catalogue {

// A readable upload title from a file path: the file name without its extension, with web-address-like pieces,
// id-like runs (three or more digits, six or more hex characters) and sizes (1920x1080) removed, separators turned
// into spaces, stop words ("wallpaper", "4k", "unsplash", ...) and one-letter pieces dropped, and every word
// capitalised. When nothing is left, the name's own words come back capitalised. At most 60 characters, cut at a
// space where one is found.
[[nodiscard]] QString titleFromFileName(const QString& path);

// First character upper case, the rest lower case.
[[nodiscard]] QString capitalizeWord(const QString& word);
// At most 60 UTF-16 units, cut before the last space of those when there is one after the start (a surrogate
// pair is never split).
[[nodiscard]] QString truncateTitle(const QString& title);

} // namespace app::catalogue
