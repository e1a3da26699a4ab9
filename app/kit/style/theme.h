#pragma once

#include "kit/style/palette.h"

#include <QColor>
#include <QFont>
#include <QObject>

namespace app::kit {

// The named colour tokens the widgets paint with.
enum class ColorToken {
    Window,        // page background #0A0A0A
    Frame,         // the shell's frame #080808
    Card,          // cards and surfaces #121212
    Border,        // 1 px borders #1F1F1F
    TextPrimary,   // white
    TextSecondary, // #737373
    TextTertiary,  // #525252
    Accent,        // the settings' accent colour
    OnAccent,      // text on the accent: black
    Error,         // the theme's error colour #CF6679
    Danger,        // error boxes and borders #F44336
    ErrorText,     // error messages #FF5252
    Warning,       // #FF9800
    Success,       // #4CAF50
    FieldFill,     // text fields #141414
    FieldBorder,   // #262626
    FieldDisabled, // #1A1A1A
    FieldIcon,     // icons inside text fields #525252
    RaisedButton,  // #E5E5E5
    Outline,       // outlined buttons #333333
    Transparent,
};

// One text look, written at 100 % text scale: pixel size, CSS weight, letter spacing in pixels, colour, and the
// height of each line as a multiple of the size (0: the font's own line height).
struct TextStyle {
    double px = 14;
    int weight = 400;
    double letterSpacing = 0.0;
    ColorToken color = ColorToken::TextPrimary;
    double lineHeight = 0.0;
};

// The theme as data: fixed tokens plus two run-time inputs, the accent colour and the UI text scale (which scales
// text only; boxes keep their sizes). Widgets read it when they paint or apply a style, and re-apply on changed().
// UI thread only.
class Theme : public QObject {
    Q_OBJECT
public:
    static constexpr double kMinTextScale = 0.5;
    static constexpr double kMaxTextScale = 1.5;

    static Theme& instance();

    [[nodiscard]] QColor color(ColorToken token) const;
    [[nodiscard]] QColor accent() const { return m_accent; }
    [[nodiscard]] double textScale() const { return m_textScale; }

    // No change (and no signal) for the current value. The text scale is clamped to 0.5..1.5; a value that is
    // not finite counts as 1.0.
    void setAccent(const QColor& accent);
    void setTextScale(double scale);

    // A text size written at 100 % in pixels of the current scale (at least 1).
    [[nodiscard]] int textPx(double px) const;
    // The Inter font of a text style at the current scale (letter spacing scaled with it).
    [[nodiscard]] QFont font(const TextStyle& style) const;
    [[nodiscard]] QFont font(double px, int weight = 400, double letterSpacing = 0.0) const;

signals:
    // The accent or the text scale changed.
    void changed();

private:
    friend Theme& theme();
    Theme();

    QColor m_accent = QColor::fromRgba(palette::kLavender);
    double m_textScale = 1.0;
};

// Shorthand for Theme::instance().
[[nodiscard]] Theme& theme();

} // namespace app::kit
