/*
 * Builds the tiles of the settings page on a shared rounded box: switch, slider and colour
 * swatches, plus the section headings that stand outside it. User input runs from the inner
 * control through a signal to a lambda, which calls the tile's change action. Values from outside
 * take the other path, setValue() or setSelected(), which only alters what is shown, so a caller
 * can echo a stored value back without starting a loop. Child widgets have their tile as parent
 * and are deleted with it.
 */
#include "frame/settings/settings_tiles.h"

#include "kit/style/palette.h"
#include "kit/style/theme.h"
#include "kit/widgets/text_label.h"
#include "kit/widgets/toggle_switch.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace app::frame {

namespace {
const kit::TextStyle kTileTitle{14, 700, 0.0, kit::ColorToken::TextPrimary};
const kit::TextStyle kTileDescription{12, 400, 0.0, kit::ColorToken::TextSecondary};
const kit::TextStyle kSectionText{11, 900, 1.5, kit::ColorToken::TextSecondary};
const kit::TextStyle kSliderValue{12, 700, 0.0, kit::ColorToken::Accent};

constexpr double kTrackHeight = 4.0;
constexpr double kThumbRadius = 10.0;
constexpr double kOverlayRadius = 20.0;
// A fraction of the slider's range, not an absolute amount: on a range of 0 to 200 one arrow key
// moves the value by 2.
constexpr double kKeyStep = 0.01;

// A 1 px line across the width.
class Rule : public QWidget {
public:
    explicit Rule(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), kit::theme().color(kit::ColorToken::Border));
    }
};
} // namespace

SettingsSectionLabel::SettingsSectionLabel(const QString& text, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_label = new kit::TextLabel(text, kSectionText, this);
    layout->addWidget(m_label);
    layout->addSpacing(8);
    layout->addWidget(new Rule(this));
    // This gap is part of the label's own height, so whatever a page lays out next starts below it
    // without adding space.
    layout->addSpacing(16);
}

void SettingsSectionLabel::setText(const QString& text)
{
    m_label->setText(text);
}

SettingsTileBox::SettingsTileBox(QWidget* parent) : QWidget(parent)
{
    // A minimum and not a fixed height, which lets wrapped text push the box taller.
    setMinimumHeight(kHeight);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The height depends on the width, since a title wraps to more lines in a narrow tile.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void SettingsTileBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kit::theme().color(kit::ColorToken::Card));
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
}

SettingsSwitchTile::SettingsSwitchTile(const QString& title, std::optional<QString> description, bool value,
                                       std::function<void(bool)> onChange, QWidget* parent)
    : SettingsTileBox(parent), m_onChange(std::move(onChange))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kPadding, kVerticalPadding, kPadding, kVerticalPadding);
    row->setSpacing(16);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(0);
    // This stretch and the equal one after the texts share the spare height, which keeps the texts
    // centred.
    texts->addStretch(1);
    m_title = new kit::TextLabel(title, kTileTitle, this);
    m_title->setWordWrap(true);
    texts->addWidget(m_title);
    // Without a description no label is created and m_description stays null, which
    // setDescription() has to check.
    if (description) {
        texts->addSpacing(4);
        m_description = new kit::TextLabel(*description, kTileDescription, this);
        m_description->setWordWrap(true);
        texts->addWidget(m_description);
    }
    texts->addStretch(1);
    row->addLayout(texts, 1);
    m_switch = new kit::ToggleSwitch(this);
    m_switch->setChecked(value);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    // clicked() comes from user activation and not from setChecked(), so neither the initial value
    // nor setValue() reaches the change action.
    connect(m_switch, &QAbstractButton::clicked, this, [this](bool checked) {
        if (m_onChange) {
            m_onChange(checked);
        }
    });
}

void SettingsSwitchTile::setTitle(const QString& title)
{
    m_title->setText(title);
}

void SettingsSwitchTile::setDescription(const QString& description)
{
    // A tile built without a description ignores the text; none is added afterwards.
    if (m_description) {
        m_description->setText(description);
    }
}

void SettingsSwitchTile::setValue(bool value)
{
    if (m_switch->isChecked() != value) {
        // Holds back toggled() as well, so a listener attached through toggle() does not take a
        // value set from outside for a user's change.
        const QSignalBlocker quiet(m_switch);
        m_switch->setChecked(value);
    }
}

// A maximum below the minimum is raised to it: 5 and 3 give the range 5 to 5. std::clamp() is
// undefined when its bounds are reversed, so the other methods rely on this.
SettingsSlider::SettingsSlider(double minimum, double maximum, QWidget* parent)
    : QWidget(parent), m_minimum(minimum), m_maximum(std::max(minimum, maximum)), m_value(minimum)
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // Arrow, Home and End keys arrive only with focus, which this policy grants by Tab and by
    // click.
    setFocusPolicy(Qt::StrongFocus);
    connect(&kit::theme(), &kit::Theme::changed, this, qOverload<>(&QWidget::update));
}

void SettingsSlider::setValue(double value)
{
    // Infinities count as not finite too, so positive infinity shows the minimum, not the maximum.
    // On a range of 0.5 to 1.5, 1.7 is kept as 1.5.
    const double kept = std::isfinite(value) ? std::clamp(value, m_minimum, m_maximum) : m_minimum;
    if (kept != m_value) {
        m_value = kept;
        update();
    }
}

// Maps the range onto the path of the thumb's centre. At width 220 with a range of 0.5 to 1.5, the
// value 1.0 gives t = 0.5 and x = 10 + 0.5 * 200 = 110. An empty range would divide by zero, so it
// puts the thumb at the left end.
double SettingsSlider::xForValue(double value) const
{
    const double span = m_maximum - m_minimum;
    const double t = span > 0 ? (std::clamp(value, m_minimum, m_maximum) - m_minimum) / span : 0.0;
    // The thumb stays whole inside the widget.
    return kThumbRadius + t * std::max(0.0, width() - 2 * kThumbRadius);
}

// Inverse of xForValue(): at width 220 and range 0.5 to 1.5, x = 60 gives t = 50 / 200 = 0.25 and
// the value 0.75. Positions beyond the track give the nearest limit, so a drag may leave the
// widget. The divisor is at least 1 because a widget no wider than the thumb has no usable track.
double SettingsSlider::valueForX(double x) const
{
    const double usable = std::max(1.0, width() - 2 * kThumbRadius);
    const double t = std::clamp((x - kThumbRadius) / usable, 0.0, 1.0);
    return m_minimum + t * (m_maximum - m_minimum);
}

// The path for user input: unlike setValue() it emits moved(), but only for a real change, so
// pressing Right at the maximum stays silent.
void SettingsSlider::moveTo(double value)
{
    const double kept = std::clamp(value, m_minimum, m_maximum);
    if (kept == m_value) {
        return;
    }
    // Stored before the signal, so a listener reads the new value, and one that passes it back to
    // setValue() changes nothing.
    m_value = kept;
    update();
    emit moved(m_value);
}

void SettingsSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = kit::theme().accent();
    const double centreY = height() / 2.0;
    const double left = kThumbRadius;
    const double right = width() - kThumbRadius;
    const double thumbX = xForValue(m_value);
    painter.setPen(Qt::NoPen);
    // The opacity is multiplied by the accent's own alpha, so a translucent accent stays
    // proportionally fainter here.
    painter.setBrush(kit::palette::withOpacity(accent, accent.alphaF() * 0.24));
    painter.drawRoundedRect(QRectF(left, centreY - kTrackHeight / 2, std::max(0.0, right - left), kTrackHeight),
                            kTrackHeight / 2, kTrackHeight / 2);
    painter.setBrush(accent);
    // Painted over the full track and ended at the thumb's centre, where the thumb drawn last
    // covers the rounded end.
    painter.drawRoundedRect(QRectF(left, centreY - kTrackHeight / 2, std::max(0.0, thumbX - left), kTrackHeight),
                            kTrackHeight / 2, kTrackHeight / 2);
    if (m_held || hasFocus()) {
        painter.setBrush(kit::palette::withOpacity(accent, accent.alphaF() * 0.15));
        // The overlay also marks focus: radius 14 when merely focused, 20 while held.
        const double r = m_held ? kOverlayRadius : kThumbRadius + 4;
        painter.drawEllipse(QPointF(thumbX, centreY), r, r);
    }
    painter.setBrush(accent);
    painter.drawEllipse(QPointF(thumbX, centreY), kThumbRadius, kThumbRadius);
}

void SettingsSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_held = true;
    moveTo(valueForX(event->position().x()));
    // Needed even after moveTo(), which returns without a repaint when the press lands on the
    // current value; the held overlay would then not appear.
    update();
}

void SettingsSlider::mouseMoveEvent(QMouseEvent* event)
{
    // Only a drag begun with the left button counts; moves with another button pressed are
    // ignored.
    if (m_held) {
        moveTo(valueForX(event->position().x()));
    }
}

void SettingsSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_held && event->button() == Qt::LeftButton) {
        // The release position is applied first, so the final value matches the pointer even if no
        // move event preceded it.
        moveTo(valueForX(event->position().x()));
        m_held = false;
        update();
    }
}

void SettingsSlider::keyPressEvent(QKeyEvent* event)
{
    // Scaled by the range: 0.5 to 1.5 gives steps of 0.01. moveTo() clamps, so a step near an end
    // stops exactly on the limit.
    const double step = kKeyStep * (m_maximum - m_minimum);
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        moveTo(m_value - step);
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        moveTo(m_value + step);
        break;
    case Qt::Key_Home:
        moveTo(m_minimum);
        break;
    case Qt::Key_End:
        moveTo(m_maximum);
        break;
    default:
        // The base class ignores unhandled keys, which lets them travel on to the parent widget.
        QWidget::keyPressEvent(event);
        return;
    }
}

SettingsSliderTile::SettingsSliderTile(const QString& title, double value, std::function<void(double)> onChange,
                                       double minimum, double maximum, LabelFor valueLabel, QWidget* parent)
    : SettingsTileBox(parent), m_onChange(std::move(onChange)), m_labelFor(std::move(valueLabel))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kVerticalPadding, kPadding, kVerticalPadding);
    column->setSpacing(0);
    column->addStretch(1);
    auto* row = new QHBoxLayout();
    row->setSpacing(16);
    m_title = new kit::TextLabel(title, kTileTitle, this);
    m_title->setWordWrap(true);
    row->addWidget(m_title, 1);
    m_valueLabel = new kit::TextLabel(kSliderValue, this);
    m_valueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_valueLabel);
    column->addLayout(row);
    column->addSpacing(8);
    m_slider = new SettingsSlider(minimum, maximum, this);
    column->addWidget(m_slider);
    column->addStretch(1);
    // Runs once both the slider and the value label exist, because it writes to both.
    setValue(value);
    connect(m_slider, &SettingsSlider::moved, this, [this](double moved) {
        // The text is refreshed before the change action runs, so the label is already current
        // when the action starts.
        m_valueLabel->setText(m_labelFor ? m_labelFor(moved) : QString::number(moved));
        if (m_onChange) {
            m_onChange(moved);
        }
    });
}

void SettingsSliderTile::setTitle(const QString& title)
{
    m_title->setText(title);
}

void SettingsSliderTile::setValue(double value)
{
    m_slider->setValue(value);
    // Uses the slider's kept value rather than the argument: 3.0 on a range of 0.5 to 1.5 is
    // labelled as 1.5. Without a label function the plain number is shown.
    m_valueLabel->setText(m_labelFor ? m_labelFor(m_slider->value()) : QString::number(m_slider->value()));
}

ColorSwatch::ColorSwatch(const QColor& color, QWidget* parent) : QAbstractButton(parent), m_color(color)
{
    setFixedSize(kDiameter, kDiameter);
    setCursor(Qt::PointingHandCursor);
}

void ColorSwatch::setSelected(bool selected)
{
    if (selected != m_selected) {
        m_selected = selected;
        update();
    }
}

void ColorSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(QRectF(rect()));
    if (m_selected) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(kit::theme().color(kit::ColorToken::TextPrimary), 2.0));
        // A 2 px pen straddles its path, so the inset of 1 keeps the ring inside the 20 px widget,
        // between radius 8 and 10.
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

AccentColorTile::AccentColorTile(const QString& title, const QColor& selected, std::function<void(QColor)> onChange,
                                 const std::vector<QColor>& colors, QWidget* parent)
    : SettingsTileBox(parent), m_onChange(std::move(onChange))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kPadding, kVerticalPadding, kPadding, kVerticalPadding);
    row->setSpacing(8);
    m_title = new kit::TextLabel(title, kTileTitle, this);
    m_title->setWordWrap(true);
    row->addWidget(m_title, 1);
    for (const QColor& color : colors) {
        auto* swatch = new ColorSwatch(color, this);
        m_swatches.push_back(swatch);
        row->addWidget(swatch, 0, Qt::AlignVCenter);
        // The colour is captured by value because the caller's vector may be gone by the time of a
        // click. A click does not move the ring; that takes a call of setSelected().
        connect(swatch, &QAbstractButton::clicked, this, [this, color] {
            if (m_onChange) {
                m_onChange(color);
            }
        });
    }
    setSelected(selected);
}

void AccentColorTile::setTitle(const QString& title)
{
    m_title->setText(title);
}

void AccentColorTile::setSelected(const QColor& selected)
{
    for (ColorSwatch* swatch : m_swatches) {
        // Compares 8-bit channels, so colours stored in different QColor formats can still match.
        // Duplicates would all get the ring, and an unlisted colour leaves none.
        swatch->setSelected(swatch->color().rgba() == selected.rgba());
    }
}

} // namespace app::frame
