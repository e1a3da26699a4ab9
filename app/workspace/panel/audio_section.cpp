/*
 * Builds the panel's sound controls and keeps them in step with a PanelTarget. refresh() stores
 * the target and copies its state into the widgets; taps and slider moves travel the other way,
 * through callbacks that act on the stored target. The callbacks do not touch the labels or the
 * switch, so a change shows there once refresh() is called again.
 */
#include "workspace/panel/audio_section.h"

#include "kit/style/fonts.h"
#include "kit/widgets/show_hide.h"
#include "kit/widgets/text_label.h"
#include "workspace/panel/panel_parts.h"
#include "workspace/panel/panel_slider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace app::workspace {

namespace {

// The same in every language.
const QString kTitle = QStringLiteral("ÁUDIO");
const QString kMuted = QStringLiteral("Sem áudio");
const QString kSoundOn = QStringLiteral("Áudio ativo");

// Zero or less is off, 0.39 is down, and 0.4 itself already counts as up.
QString levelGlyphFor(double volume)
{
    if (volume <= 0) {
        return QStringLiteral("volume_off");
    }
    return volume < 0.4 ? QStringLiteral("volume_down") : QStringLiteral("volume_up");
}

} // namespace

AudioSection::AudioSection(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(panel::sectionTitle(kTitle, this));

    m_muteRow = new panel::TapBox(
        [this] {
            // Works on a copy because the call may lead back to refresh(), which overwrites
            // m_target while the member function would still be running on it. The slider
            // callbacks copy for the same reason.
            const PanelTarget target = m_target;
            target.toggleMute();
        },
        this);
    m_muteRow->setObjectName(QStringLiteral("muteRow"));
    // The #muteRow selector must match the object name set above; it keeps the border and
    // background off the child widgets.
    m_muteRow->setStyleSheet(QStringLiteral("#muteRow { background: %1; border: 1px solid %2; border-radius: 8px; }")
                                 .arg(kit::theme().color(kit::ColorToken::FieldFill).name(),
                                      kit::theme().color(kit::ColorToken::Border).name()));
    auto* muteLayout = new QHBoxLayout(m_muteRow);
    muteLayout->setContentsMargins(12, 10, 12, 10);
    muteLayout->setSpacing(10);
    m_speaker = panel::glyph(QStringLiteral("volume_off"), 16, kit::ColorToken::TextSecondary, m_muteRow);
    muteLayout->addWidget(m_speaker);
    m_muteText = new kit::TextLabel(kMuted, kit::TextStyle{12, 500, 0, kit::ColorToken::TextPrimary}, m_muteRow);
    muteLayout->addWidget(m_muteText, 1);
    m_switch = new panel::SwitchDrawing(m_muteRow);
    muteLayout->addWidget(m_switch);
    column->addWidget(m_muteRow);

    auto* volumeRow = new QWidget();
    auto* volumeLayout = new QHBoxLayout(volumeRow);
    volumeLayout->setContentsMargins(0, 0, 0, 0);
    volumeLayout->setSpacing(8);
    // The name is kept beside the label because the label's text is what kit::materialIcon()
    // returns, which levelGlyph() could not turn back into a name.
    m_levelGlyphName = QStringLiteral("volume_up");
    m_levelGlyph = panel::glyph(m_levelGlyphName, 16, kit::ColorToken::TextSecondary, volumeRow);
    volumeLayout->addWidget(m_levelGlyph);
    m_slider = new PanelSlider(0.0, 1.0, 100, volumeRow);
    m_slider->setOnChanged([this](double v) {
        const PanelTarget target = m_target;
        target.changeVolume(v);
    });
    m_slider->setOnChangeEnd([this](double v) {
        const PanelTarget target = m_target;
        target.endVolume(v);
    });
    volumeLayout->addWidget(m_slider, 1);
    m_volume =
        new kit::TextLabel(QStringLiteral("100%"), kit::TextStyle{11, 500, 0, kit::ColorToken::TextPrimary}, volumeRow);
    m_volume->setFont(panel::monoFont(11));
    // A fixed width with right alignment keeps the slider from changing length between "5%" and
    // "100%".
    m_volume->setFixedWidth(34);
    m_volume->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    volumeLayout->addWidget(m_volume);
    m_volumeWrapper = new kit::SizeWrapper(volumeRow, true, Qt::Vertical, this);
    column->addWidget(m_volumeWrapper);
}

void AudioSection::refresh(const PanelTarget& target)
{
    // Stored before the video test, so the callbacks never keep acting on an earlier target. For a
    // target without video the widgets keep their old contents until the next video rewrites them.
    m_target = target;
    if (!target.video()) {
        hide();
        return;
    }
    const bool muted = target.muted();
    const double volume = target.volume();
    m_speaker->setText(kit::materialIcon(muted ? QStringLiteral("volume_off") : QStringLiteral("volume_up")));
    m_muteText->setText(muted ? kMuted : kSoundOn);
    m_switch->setOn(!muted);
    m_levelGlyphName = levelGlyphFor(volume);
    m_levelGlyph->setText(kit::materialIcon(m_levelGlyphName));
    m_slider->setValue(volume);
    // Clamped, then rounded: 0.356 shows 36%, 1.2 shows 100%. A volume of 0.004 shows 0% beside
    // the "volume_down" glyph, since the glyph goes by the unrounded value.
    m_volume->setText(QStringLiteral("%1%").arg(std::lround(std::clamp(volume, 0.0, 1.0) * 100)));
    m_volumeWrapper->setExpanded(!muted);
    show();
}

QString AudioSection::muteText() const
{
    return m_muteText->text();
}
bool AudioSection::switchOn() const
{
    return m_switch->isOn();
}
bool AudioSection::volumeRowShown() const
{
    // Reads the wrapper's state, not visibility on screen, so it can stay true while the whole
    // section is hidden.
    return m_volumeWrapper->isExpanded();
}
QString AudioSection::volumeText() const
{
    return m_volume->text();
}

} // namespace app::workspace
