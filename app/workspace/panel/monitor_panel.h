#pragma once

#include "workspace/merged_display_config.h"
#include "workspace/monitor_model.h"
#include "workspace/panel/panel_target.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace app::frame {
class PageScrollBody;
}

namespace app::workspace {

class AudioSection;
class MonitorPanelHeader;
class PlaybackSpeedSection;
class PositionSection;
class WallpaperModeSection;
class ZoomSection;

// The home page's side panel (350 wide): what one target shows, the merged group, one monitor of several or the
// only monitor. A header over the sections mode, position, playback speed, audio and zoom, in a scrolling column;
// a hidden section takes no room. No state of its own: every change of the wallpaper service refreshes it in place
// (a slider being dragged stays the same widget).
class MonitorPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 350;

    struct Inputs {
        MonitorModel monitor;
        int index = 0;          // the group's smallest index while merged
        bool showClose = false; // several monitors and no group
        bool merged = false;
        std::optional<MergedDisplayConfig> mergedGroup;
        std::vector<MonitorModel> monitors;
        std::function<void()> onClose;
        std::function<void()> onUnmerge;
    };

    explicit MonitorPanel(Inputs inputs, QWidget* parent = nullptr);

    // New inputs from the home page (same target, new monitor list or group).
    void setInputs(Inputs inputs);
    [[nodiscard]] const Inputs& inputs() const { return m_inputs; }
    [[nodiscard]] const PanelTarget& target() const { return m_target; }

    [[nodiscard]] MonitorPanelHeader* header() const { return m_header; }
    [[nodiscard]] WallpaperModeSection* modeSection() const { return m_mode; }
    [[nodiscard]] PositionSection* positionSection() const { return m_position; }
    [[nodiscard]] PlaybackSpeedSection* speedSection() const { return m_speed; }
    [[nodiscard]] AudioSection* audioSection() const { return m_audio; }
    [[nodiscard]] ZoomSection* zoomSection() const { return m_zoom; }
    // The sections on show, top to bottom.
    [[nodiscard]] std::vector<QWidget*> shownSections() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    Inputs m_inputs;
    PanelTarget m_target;
    frame::PageScrollBody* m_body = nullptr;
    MonitorPanelHeader* m_header = nullptr;
    WallpaperModeSection* m_mode = nullptr;
    PositionSection* m_position = nullptr;
    PlaybackSpeedSection* m_speed = nullptr;
    AudioSection* m_audio = nullptr;
    ZoomSection* m_zoom = nullptr;
};

} // namespace app::workspace
