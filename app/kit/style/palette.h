#pragma once

#include <QColor>

// The raw colours of the module, by what they are. Widgets read the named tokens of Theme; a page that needs a
// colour with no token (a status colour of one message) takes it from here, never as a literal of its own.
namespace app::kit::palette {

// Greys, darkest first; named after their channel value.
inline constexpr QRgb kGrey08 = 0xFF080808;
inline constexpr QRgb kGrey0A = 0xFF0A0A0A;
inline constexpr QRgb kGrey0F = 0xFF0F0F0F;
inline constexpr QRgb kGrey12 = 0xFF121212;
inline constexpr QRgb kGrey14 = 0xFF141414;
inline constexpr QRgb kGrey1A = 0xFF1A1A1A;
inline constexpr QRgb kGrey1F = 0xFF1F1F1F;
inline constexpr QRgb kGrey26 = 0xFF262626;
inline constexpr QRgb kGrey2A = 0xFF2A2A2A;
inline constexpr QRgb kGrey33 = 0xFF333333;
inline constexpr QRgb kGrey52 = 0xFF525252;
inline constexpr QRgb kGrey73 = 0xFF737373;
inline constexpr QRgb kGreyE5 = 0xFFE5E5E5;
inline constexpr QRgb kWhite = 0xFFFFFFFF;
inline constexpr QRgb kBlack = 0xFF000000;
inline constexpr QRgb kTransparent = 0x00000000;

// Status and brand colours.
inline constexpr QRgb kRed = 0xFFF44336;      // error boxes, error borders
inline constexpr QRgb kLightRed = 0xFFFF5252; // error messages
inline constexpr QRgb kOrange = 0xFFFF9800;   // warnings
inline constexpr QRgb kAmber = 0xFFFFC107;    // notes
inline constexpr QRgb kGreen = 0xFF4CAF50;    // success messages
inline constexpr QRgb kLightGreen = 0xFF69F0AE;
inline constexpr QRgb kBrightGreen = 0xFF00E676;
inline constexpr QRgb kSoftPink = 0xFFCF6679; // the theme's error colour
inline constexpr QRgb kLavender = 0xFFB388FF; // the default accent
inline constexpr QRgb kInstagram = 0xFFE1306C;
inline constexpr QRgb kBlue = 0xFF4286F4;

// `color` with its alpha set to `opacity` (0..1) of full.
[[nodiscard]] inline QColor withOpacity(QRgb color, double opacity)
{
    QColor c = QColor::fromRgba(color);
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}
[[nodiscard]] inline QColor withOpacity(const QColor& color, double opacity)
{
    QColor c = color;
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

} // namespace app::kit::palette
