#pragma once

#include "workspace/monitor_config.h"

#include <QString>

#include <optional>
#include <vector>

namespace app::workspace {

// What the monitor panel edits and where its sections read and write: the merged group, one monitor of several, or
// the only monitor. Taken from the wallpaper service at each rebuild of the panel; the handlers change the state
// through the service's setters first and then start the host call (never awaited: the client logs its failures).
struct PanelTarget {
    static constexpr int kMinOffset = -500;
    static constexpr int kMaxOffset = 500;
    static constexpr double kMinSpeed = 0.25;
    static constexpr double kMaxSpeed = 2.0;
    static constexpr double kMinZoom = 0.5;
    static constexpr double kMaxZoom = 3.0;
    static constexpr double kUnmuteVolume = 0.5;

    int index = 0;
    bool merged = false;
    bool several = false; // two or more monitors
    MonitorConfig config; // the target configuration: configFor(index)

    [[nodiscard]] static PanelTarget current(int index, bool merged);

    // The video controls show: with several monitors the target configuration is a video, else the global state.
    [[nodiscard]] bool video() const;
    // The position section's wallpaper; none disables the section.
    [[nodiscard]] std::optional<QString> positionPath() const;
    [[nodiscard]] int offsetX() const;
    [[nodiscard]] int offsetY() const;
    [[nodiscard]] double speed() const;
    [[nodiscard]] bool muted() const;
    [[nodiscard]] double volume() const;
    [[nodiscard]] double zoom() const;

    // Position.
    void storeOffsets(int x, int y) const;
    void applyOffsets() const;
    // Playback speed: every change is stored and sent.
    void changeSpeed(double speed) const;
    // Audio: slider changes store, the end of a drag stores and sends; the mute row toggles.
    void changeVolume(double volume) const;
    void endVolume(double volume) const;
    void toggleMute() const;
    // Zoom.
    void storeZoom(double zoom) const;
    void applyZoom(double zoom) const;
    // Clamped and brought to one decimal, then stored and sent (the - and + buttons).
    void stepZoom(double zoom) const;
    // The percentage's tap: back to 100 %.
    void resetZoom() const;

private:
    // The merged group and the only monitor keep the globals; a monitor of several its own configuration.
    [[nodiscard]] bool usesGlobals() const { return merged || !several; }
    // The merged group's members, to which its zoom and offsets go; empty for any other target.
    [[nodiscard]] std::vector<int> groupMembers() const;
};

} // namespace app::workspace
