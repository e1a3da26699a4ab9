/*
 * Holds the one Theme object, which maps colour tokens to palette values and turns sizes written
 * at 100 % into scaled fonts. The first theme() call creates it, and its constructor starts the
 * font loading. The setters store the new value before emitting changed(), so slots already read
 * the new state.
 */
#include "kit/style/theme.h"

#include "kit/core/singleton.h"
#include "kit/style/fonts.h"

#include <cmath>

namespace app::kit {

namespace {
struct ThemeHolder {
    // Starts null, because only theme() may call Theme's private constructor.
    std::unique_ptr<Theme> theme;
};
} // namespace

Theme::Theme()
{
    startLoadingFonts();
}

Theme& Theme::instance()
{
    return theme();
}

Theme& theme()
{
    auto& holder = singleton<ThemeHolder>();
    if (!holder.theme) {
        // The pointer is still null while the constructor runs, so nothing the constructor calls
        // on this thread may call theme() again.
        holder.theme.reset(new Theme());
    }
    return *holder.theme;
}

QColor Theme::color(ColorToken token) const
{
    using namespace palette;
    switch (token) {
    case ColorToken::Window:
        return QColor::fromRgba(kGrey0A);
    case ColorToken::Frame:
        return QColor::fromRgba(kGrey08);
    case ColorToken::Card:
        return QColor::fromRgba(kGrey12);
    case ColorToken::Border:
        return QColor::fromRgba(kGrey1F);
    case ColorToken::TextPrimary:
        return QColor::fromRgba(kWhite);
    case ColorToken::TextSecondary:
        return QColor::fromRgba(kGrey73);
    case ColorToken::TextTertiary:
        return QColor::fromRgba(kGrey52);
    case ColorToken::Accent:
        return m_accent;
    case ColorToken::OnAccent:
        return QColor::fromRgba(kBlack);
    case ColorToken::Error:
        return QColor::fromRgba(kSoftPink);
    case ColorToken::Danger:
        return QColor::fromRgba(kRed);
    case ColorToken::ErrorText:
        return QColor::fromRgba(kLightRed);
    case ColorToken::Warning:
        return QColor::fromRgba(kOrange);
    case ColorToken::Success:
        return QColor::fromRgba(kGreen);
    case ColorToken::FieldFill:
        return QColor::fromRgba(kGrey14);
    case ColorToken::FieldBorder:
        return QColor::fromRgba(kGrey26);
    case ColorToken::FieldDisabled:
        return QColor::fromRgba(kGrey1A);
    case ColorToken::FieldIcon:
        return QColor::fromRgba(kGrey52);
    case ColorToken::RaisedButton:
        return QColor::fromRgba(kGreyE5);
    case ColorToken::Outline:
        return QColor::fromRgba(kGrey33);
    case ColorToken::Transparent:
        return QColor::fromRgba(kTransparent);
    }
    // Reached only for a value outside the enum; the result is an invalid QColor. Without a
    // default label, compilers can warn about a token that has no case.
    return {};
}

void Theme::setAccent(const QColor& accent)
{
    if (!accent.isValid() || accent == m_accent) {
        return;
    }
    m_accent = accent;
    emit changed();
}

void Theme::setTextScale(double scale)
{
    // NaN would pass through std::clamp and never equal the stored scale, so it is replaced first;
    // infinity also becomes 1.0, not a limit. Comparing after clamping means 2.0 followed by 3.0
    // signals once, as both become 1.5.
    const double clamped = std::isfinite(scale) ? std::clamp(scale, kMinTextScale, kMaxTextScale) : 1.0;
    if (clamped == m_textScale) {
        return;
    }
    m_textScale = clamped;
    emit changed();
}

int Theme::textPx(double px) const
{
    // Halves round away from zero: 13 px at scale 0.5 is 6.5 and gives 7.
    return std::max(1, static_cast<int>(std::lround(px * m_textScale)));
}

QFont Theme::font(const TextStyle& style) const
{
    return font(style.px, style.weight, style.letterSpacing);
}

QFont Theme::font(double px, int weight, double letterSpacing) const
{
    // Only the size is rounded to whole pixels; the spacing keeps its fraction.
    return textFont(textPx(px), weight, letterSpacing * m_textScale);
}

} // namespace app::kit
