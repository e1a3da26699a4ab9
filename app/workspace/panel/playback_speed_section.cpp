/*
 * Builds the row for choosing a video's playback speed and keeps it in step with the panel's
 * target. refresh() brings a new target in; a slider change goes out through that stored target's
 * changeSpeed(). The slider callback does not touch the value text, which follows at the next
 * refresh(). The text formats are static, so they need no widget.
 */
#include "workspace/panel/playback_speed_section.h"

#include "kit/widgets/text_label.h"
#include "services/settings/app_localizations.h"
#include "workspace/panel/panel_parts.h"
#include "workspace/panel/panel_slider.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace app::workspace {

namespace {

const services::LocalizedText kTitle{"Playback Speed", "Velocidade Do Vídeo", "Velocidad de Reproducción"};

QString textOf(const services::LocalizedText& text)
{
    return services::AppLocalizations::current().text(text);
}

} // namespace

PlaybackSpeedSection::PlaybackSpeedSection(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_title = panel::sectionTitle(textOf(kTitle), this);
    column->addWidget(m_title);

    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    row->addWidget(panel::glyph(QStringLiteral("speed"), 16, kit::ColorToken::TextSecondary, this), 0, Qt::AlignBottom);
    // Seven steps across 0.25 to 2.0 give 1.75 / 7 = 0.25 per step; changing either limit means
    // changing this count too.
    m_slider = new PanelSlider(PanelTarget::kMinSpeed, PanelTarget::kMaxSpeed, 7, this);
    m_slider->setLabelFormatter(&PlaybackSpeedSection::sliderLabel);
    m_slider->setOnChanged([this](double v) {
        // Works on a copy, so that a refresh() set off by the call cannot overwrite the target in
        // use.
        const PanelTarget target = m_target;
        target.changeSpeed(v);
    });
    row->addWidget(m_slider, 1, Qt::AlignBottom);
    m_value = new kit::TextLabel(valueLabel(1.0), kit::TextStyle{11, 500, 0, kit::ColorToken::TextPrimary}, this);
    m_value->setFont(panel::monoFont(11));
    m_value->setFixedWidth(38);
    m_value->setFixedHeight(28);
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_value, 0, Qt::AlignBottom);
    column->addLayout(row);
}

// The target is stored before the video check, and a hidden section keeps its old numbers until a
// video target sets them ahead of show().
void PlaybackSpeedSection::refresh(const PanelTarget& target)
{
    m_target = target;
    if (!target.video()) {
        hide();
        return;
    }
    const double speed = target.speed();
    m_slider->setValue(speed);
    m_value->setText(valueLabel(speed));
    show();
}

QString PlaybackSpeedSection::valueText() const
{
    return m_value->text();
}

QString PlaybackSpeedSection::sliderLabel(double speed)
{
    // The 'g' format drops trailing zeros, so 0.25 stays "0.25" while 1.0 becomes "1" and gets
    // ".0" below. Text with an exponent is left alone, as ".0" after it would not be a number.
    QString text = QString::number(speed, 'g', 10);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) {
        text += QStringLiteral(".0");
    }
    return text + QStringLiteral("x");
}

QString PlaybackSpeedSection::valueLabel(double speed)
{
    return QString::number(speed, 'f', 2) + QStringLiteral("x");
}

void PlaybackSpeedSection::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_title->setText(textOf(kTitle));
    }
    QWidget::changeEvent(event);
}

} // namespace app::workspace
