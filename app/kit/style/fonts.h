#pragma once

#include <QFont>
#include <QObject>
#include <QString>

#include <functional>

namespace app::kit {

// The module's three fonts, loaded from the installed font packages: Inter for every text, Material Icons for the
// glyphs, Font Awesome for brand glyphs. They load once: startLoadingFonts() (the theme calls it) does it on a
// worker thread, off the way to the first frame; loadFonts() and every accessor below wait for that load (or do
// it, when none runs). A missing file is logged and the text falls back to the system's sans-serif.
void loadFonts();
void startLoadingFonts();
// Whether the fonts are in, without waiting for them.
[[nodiscard]] bool fontsLoaded();
// Calls `done` on the UI thread once the fonts are in (at once when they are), unless `context` is gone by then.
void whenFontsLoaded(QObject* context, std::function<void()> done);

[[nodiscard]] QString textFontFamily();  // "Inter"
[[nodiscard]] QString iconFontFamily();  // "Material Icons"
[[nodiscard]] QString brandFontFamily(); // "FontAwesome"

// A text font of `pixelSize` (already scaled) with a CSS weight (100..900) and letter spacing in pixels; glyphs
// Inter lacks (CJK and other scripts) fall back to the Noto families.
[[nodiscard]] QFont textFont(int pixelSize, int weight = 400, double letterSpacing = 0.0);
// The glyph font at `pixelSize`; glyphs are never scaled by the UI text scale.
[[nodiscard]] QFont iconFont(int pixelSize);
[[nodiscard]] QFont brandFont(int pixelSize);

// The Material Icons glyph of a name as its stylesheet spells it ("error_outline", "close", "favorite"), as a
// one-character text for the icon font; empty (and logged once) for an unknown name.
[[nodiscard]] QString materialIcon(const QString& name);

// Font Awesome 4.7 brand glyphs.
namespace brand {
inline constexpr char16_t kInstagram = 0xF16D;
}

// Maps CSS weights to Qt's weight enum (600 is DemiBold).
[[nodiscard]] QFont::Weight qtWeight(int cssWeight);

} // namespace app::kit
