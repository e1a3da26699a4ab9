/*
 * Paints an on/off switch from one animated number between 0 (off) and 1 (on). Both the toggled
 * signal and checkStateSet() lead to follow(), which sends that number towards the current checked
 * state. Its value changes and theme changes request a repaint, and paintEvent() works out the
 * track colour and the thumb's place from the number, so no other drawing state is kept.
 */
#include "kit/widgets/toggle_switch.h"

#include "kit/style/palette.h"
#include "kit/style/theme.h"

#include <QPainter>

namespace app::kit {

namespace {
constexpr double kTrackWidth = 34.0;
constexpr double kTrackHeight = 14.0;
constexpr double kThumbDiameter = 20.0;
} // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kWidth, kHeight);
    setFocusPolicy(Qt::StrongFocus);
    m_position.setParent(this);
    connect(&m_position, &Animation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&theme(), &Theme::changed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::toggled, this, [this] { follow(Transition::Animated); });
}

// Qt calls this from setChecked(), even while signals are blocked and toggled() is not emitted, so
// the thumb still follows a value set by code.
void ToggleSwitch::checkStateSet()
{
    QAbstractButton::checkStateSet();
    follow(Transition::Animated);
}

void ToggleSwitch::follow(Transition transition)
{
    m_position.animateTo(isChecked() ? 1.0 : 0.0, durations::kHover, curves::easeInOut(), transition);
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double t = m_position.value();
    const QColor accent = theme().accent();
    const QColor offTrack = QColor::fromRgba(qRgba(255, 255, 255, 0x1F));
    const QColor track = mixColor(offTrack, palette::withOpacity(accent, accent.alphaF() * 0.5), t);
    const QRectF trackRect((width() - kTrackWidth) / 2.0, (height() - kTrackHeight) / 2.0, kTrackWidth, kTrackHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isEnabled() ? track : palette::withOpacity(offTrack, 0.06));
    painter.drawRoundedRect(trackRect, kTrackHeight / 2.0, kTrackHeight / 2.0);

    // The thumb overhangs the track by 3 px at both ends: travel is 34 - 20 + 6 = 20, so with the
    // track at x = 3 the thumb runs from 0 to 20 and its right edge ends at the widget's 40.
    const double travel = kTrackWidth - kThumbDiameter + 6.0;
    const double left = trackRect.left() - 3.0 + travel * t;
    const QRectF thumb(left, (height() - kThumbDiameter) / 2.0, kThumbDiameter, kThumbDiameter);
    // A soft shadow under the thumb.
    painter.setBrush(palette::withOpacity(palette::kBlack, 0.25));
    painter.drawEllipse(thumb.translated(0, 1));
    painter.setBrush(isEnabled() ? accent : theme().color(ColorToken::TextTertiary));
    painter.drawEllipse(thumb);
    if (hasFocus()) {
        painter.setBrush(palette::withOpacity(accent, 0.15));
        painter.drawEllipse(thumb.adjusted(-2, -2, 2, 2));
    }
}

} // namespace app::kit
