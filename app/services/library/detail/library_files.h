#pragma once

#include "services/library/personal_wallpaper_model.h"

#include <QByteArray>
#include <QStringList>

#include <vector>

namespace app::services::detail {

// lib.dat: a compact JSON list of wallpaper id texts. Decoding raises kit::Failure for anything else.
[[nodiscard]] QByteArray encodeLibraryIds(const QStringList& ids);
[[nodiscard]] QStringList decodeLibraryIds(const QByteArray& bytes);

// personal.dat: a compact JSON list of PersonalWallpaperModel objects. Decoding raises kit::Failure when the file
// is not such a list or one entry lacks a required text.
[[nodiscard]] QByteArray encodePersonalWallpapers(const std::vector<PersonalWallpaperModel>& records);
[[nodiscard]] std::vector<PersonalWallpaperModel> decodePersonalWallpapers(const QByteArray& bytes);

} // namespace app::services::detail
