#pragma once

#include "engine/api/plugins/plugin_facility.h"
#include "engine/api/plugins/plugin_names.h"

#include <memory>
#include <string>

class QWidget;

namespace engine {

// One video player drawing into a widget of the module's view (previews in pages).
class VideoPlayer {
public:
    virtual ~VideoPlayer() = default;

    // The widget the video is drawn into; owned by the player.
    [[nodiscard]] virtual QWidget* widget() const = 0;
    virtual void open(const std::string& url, bool loop) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void setMuted(bool muted) = 0;
    virtual void setVolume(double volume) = 0; // 0..1
};

class VideoOutput : public PluginFacility {
public:
    static constexpr std::string_view kRegistrationName = kVideoOutputPlugin;

    // Null when no player can be made.
    [[nodiscard]] virtual std::unique_ptr<VideoPlayer> createPlayer(QWidget* parent) = 0;
};

} // namespace engine
