/*
 * Supplies the building blocks shared around the panel: styled labels, a fade, a tappable box with
 * a glyph-and-text variant, and an animated switch. Dimmer and SwitchDrawing follow one pattern:
 * the setter flips a flag at once and animates a number towards the matching end, and each
 * valueChanged updates the widget. Neither reacts to the pointer; clicks go through TapBox, from
 * mouse release to tap to the stored action.
 */
#include "workspace/panel/panel_parts.h"

#include "kit/style/fonts.h"
#include "kit/style/palette.h"
#include "kit/widgets/show_hide.h"
#include "kit/widgets/text_label.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace app::workspace::panel {

kit::TextLabel* sectionTitle(const QString& text, QWidget* parent)
{
    return new kit::TextLabel(text, kit::TextStyle{12, 600, 0.8, kit::ColorToken::TextSecondary}, parent);
}

QLabel* glyph(const QString& name, int px, kit::ColorToken color, QWidget* parent)
{
    auto* label = new QLabel(kit::materialIcon(name), parent);
    label->setFont(kit::iconFont(px));
    // Four pixels more than the font size, so a 14-pixel glyph sits centred in an 18-pixel box.
    label->setFixedSize(px + 4, px + 4);
    label->setAlignment(Qt::AlignCenter);
    kit::setTextColor(label, kit::theme().color(color));
    return label;
}

QFont monoFont(double px)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(kit::theme().textPx(px));
    return font;
}

// The target is also the QObject parent, so the dimmer is deleted with the widget it fades. The
// opacity starts at 1.0 to match the undimmed flag.
Dimmer::Dimmer(QWidget* target) : QObject(target), m_target(target), m_opacity(1.0, this)
{
    connect(&m_opacity, &kit::Animation::valueChanged, this, [this](double v) { kit::setWidgetOpacity(m_target, v); });
}

void Dimmer::setDimmed(bool dimmed)
{
    // A repeated call with the same state leaves a running fade alone instead of starting it
    // again.
    if (dimmed == m_dimmed) {
        return;
    }
    m_dimmed = dimmed;
    m_opacity.animateTo(dimmed ? kDimmedOpacity : 1.0, kDimDuration, kit::curves::standard());
}

TapBox::TapBox(std::function<void()> onTap, QWidget* parent) : QWidget(parent), m_onTap(std::move(onTap))
{
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::PointingHandCursor);
}

void TapBox::setTappable(bool tappable)
{
    m_tappable = tappable;
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TapBox::tap()
{
    // Checked here and not in the mouse handler, so direct calls to tap obey the same rule.
    if (m_tappable && m_onTap) {
        m_onTap();
    }
}

void TapBox::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the box cancels the tap. A left release inside is consumed even while the
    // box is not tappable, so it does not travel on to the parent.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        tap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

GlyphButton::GlyphButton(const QString& glyphName, const QString& text, kit::ColorToken color,
                         std::function<void()> onTap, QWidget* parent)
    : TapBox(std::move(onTap), parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(4);
    row->addWidget(glyph(glyphName, 14, color, this));
    m_text = new kit::TextLabel(text, kit::TextStyle{11, 600, 0.3, color}, this);
    row->addWidget(m_text);
}

void GlyphButton::setText(const QString& text)
{
    m_text->setText(text);
}

QString GlyphButton::text() const
{
    return m_text->text();
}

SwitchDrawing::SwitchDrawing(QWidget* parent) : QWidget(parent), m_position(0.0, this)
{
    setFixedSize(36, 20);
    connect(&m_position, &kit::Animation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&kit::theme(), &kit::Theme::changed, this, qOverload<>(&QWidget::update));
}

void SwitchDrawing::setOn(bool on)
{
    if (on == m_on) {
        return;
    }
    m_on = on;
    m_position.animateTo(on ? 1.0 : 0.0, kDimDuration, kit::curves::standard());
}

void SwitchDrawing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double t = m_position.value();
    const QColor accent = kit::theme().color(kit::ColorToken::Accent);
    const QColor off = kit::theme().color(kit::ColorToken::Outline);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kit::mixColor(off, accent, t));
    painter.drawRoundedRect(QRectF(0, 0, 36, 20), 10, 10);
    painter.setBrush(kit::theme().color(kit::ColorToken::TextPrimary));
    // The knob's centre travels from 10 to 26, through 18 at half way. With a radius of 7 that
    // leaves 3 pixels to the track's edge at either end.
    const double x = kit::lerp(10.0, 26.0, t);
    painter.drawEllipse(QPointF(x, 10), 7, 7);
}

} // namespace app::workspace::panel
