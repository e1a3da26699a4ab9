#pragma once

#include "kit/style/theme.h"

#include <QMargins>

// Per-widget style structs: the sizes and text looks of the shared page elements, written at 100 %. Widgets take
// them (a default-constructed struct is the look the interface uses) and paint from them.
namespace app::kit {

struct PageHeaderStyle {
    QMargins padding{40, 50, 40, 16};
    int leadingGap = 16;
    int trailingGap = 16;
    int subtitleGap = 8;
    TextStyle title{32, 700, -0.5, ColorToken::TextPrimary};
    TextStyle subtitle{16, 400, 0.0, ColorToken::TextSecondary};
};

struct ErrorBannerStyle {
    int padding = 12;
    double radius = 8;
    QRgb color = palette::kRed;
    double backgroundOpacity = 0.10;
    double borderOpacity = 0.30;
    int glyphSize = 16;
    int gap = 8;
    TextStyle message{12, 400, 0.0, ColorToken::Danger};
};

struct FieldLabelStyle {
    TextStyle text{11, 600, 1.0, ColorToken::TextSecondary};
};

struct CaptionBarStyle {
    int height = 32;
    int buttonWidth = 46;
    int glyphSize = 10;
    QRgb glyph = 0xFFE6E6E6;           // light glyphs for a dark window
    QRgb hoverBackground = 0x1AFFFFFF; // white at 10 %
    QRgb pressedBackground = 0x33FFFFFF;
    QRgb closeHoverBackground = 0xFFC42B1C;
    QRgb closeHoverGlyph = palette::kWhite;
};

struct SnackBarStyle {
    TextStyle message{14, 400, 0.0, ColorToken::TextPrimary};
    int horizontalPadding = 16;
    int verticalPadding = 14;
    double radius = 4;
    int margin = 0; // a fixed bar across the bottom of the window
};

struct LanguageSelectorStyle {
    TextStyle label{12, 400, 0.0, ColorToken::TextTertiary};
    TextStyle code{12, 400, 0.0, ColorToken::TextTertiary};
    TextStyle currentCode{12, 600, 0.0, ColorToken::TextPrimary};
    int separatorGap = 6;
};

} // namespace app::kit
