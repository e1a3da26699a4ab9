/*
 * Builds a fixed-width column of a header and five sections and keeps it in step with the stored
 * wallpaper state. Inputs arrive through the constructor or setInputs, and both end in refresh, as
 * does the service's changed signal. refresh derives a single PanelTarget and hands it to the
 * sections, so they all describe the same monitor or group.
 */
#include "workspace/panel/monitor_panel.h"

#include "kit/style/theme.h"
#include "ui/page_scroll_body.h"
#include "workspace/monitor_controller.h"
#include "workspace/panel/audio_section.h"
#include "workspace/panel/monitor_panel_header.h"
#include "workspace/panel/playback_speed_section.h"
#include "workspace/panel/position_section.h"
#include "workspace/panel/wallpaper_mode_section.h"
#include "workspace/panel/zoom_section.h"
#include "workspace/wallpaper_service.h"

#include <QPainter>
#include <QVBoxLayout>

namespace app::workspace {

MonitorPanel::MonitorPanel(Inputs inputs, QWidget* parent) : QWidget(parent), m_inputs(std::move(inputs))
{
    setFixedWidth(kWidth);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 0, 0, 0); // the left border line
    outer->setSpacing(0);

    auto* column = new QWidget();
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(28);
    // Both callbacks look up m_inputs at click time instead of copying the handlers, so a later
    // setInputs changes what the buttons do without rebuilding the header.
    m_header = new MonitorPanelHeader(
        [this] {
            if (m_inputs.onClose) {
                m_inputs.onClose();
            }
        },
        [this] {
            if (m_inputs.onUnmerge) {
                m_inputs.onUnmerge();
            }
        },
        column);
    layout->addWidget(m_header);
    m_mode = new WallpaperModeSection(column);
    m_position = new PositionSection(column);
    m_speed = new PlaybackSpeedSection(column);
    m_audio = new AudioSection(column);
    m_zoom = new ZoomSection(column);
    for (QWidget* section : std::initializer_list<QWidget*>{m_mode, m_position, m_speed, m_audio, m_zoom}) {
        layout->addWidget(section);
    }
    layout->addStretch(1);
    m_body = new frame::PageScrollBody(column, QMargins(24, 28, 24, 28), this);
    outer->addWidget(m_body);

    connect(&WallpaperService::instance(), &WallpaperService::changed, this, &MonitorPanel::refresh);
    // refresh dereferences the header and the five sections, so the first call has to come after
    // they are built.
    refresh();
}

void MonitorPanel::setInputs(Inputs inputs)
{
    m_inputs = std::move(inputs);
    refresh();
}

void MonitorPanel::refresh()
{
    m_header->setContent({.monitor = m_inputs.monitor,
                          .index = m_inputs.index,
                          .showClose = m_inputs.showClose,
                          .merged = m_inputs.merged,
                          .mergedGroup = m_inputs.mergedGroup,
                          .monitors = m_inputs.monitors});
    m_target = PanelTarget::current(m_inputs.index, m_inputs.merged);
    m_mode->refresh(m_target);
    m_position->refresh(m_target);
    m_speed->refresh(m_target);
    m_audio->refresh(m_target);
    m_zoom->refresh(m_target);
    // A monitor that went away while the panel is still up (the page drops it on its next build): nothing to edit.
    const int count = MonitorController::instance().monitorCount();
    // Valid indices run from 0 to count - 1: with two monitors, index 2 disables the panel. Qt
    // disables the children along with it, the header's buttons included.
    setEnabled(m_inputs.index >= 0 && m_inputs.index < count);
}

std::vector<QWidget*> MonitorPanel::shownSections() const
{
    std::vector<QWidget*> out;
    for (QWidget* section : std::initializer_list<QWidget*>{m_mode, m_position, m_speed, m_audio, m_zoom}) {
        // isHidden reads the section's own hidden flag, not whether it is on screen, so a section
        // still counts while the panel itself is not shown.
        if (!section->isHidden()) {
            out.push_back(section);
        }
    }
    return out;
}

void MonitorPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kit::theme().color(kit::ColorToken::Card));
    // Drawn over the card fill, in the one-pixel strip that the outer layout's left margin keeps
    // free of child widgets.
    painter.fillRect(QRect(0, 0, 1, height()), kit::theme().color(kit::ColorToken::Border));
}

} // namespace app::workspace
