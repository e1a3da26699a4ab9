#pragma once

#include "engine/api/plugins/video_output.h"
#include "engine/api/plugins/video_playback_libraries.h"
#include "engine/api/plugins/web_view.h"

namespace engine {

// Plugins the host registers whose work the module never asks for here (the cards show still images only, and
// no page embeds a web page). Each is published so the module finds it, and each says it offers nothing: it is
// not available and every call fails.

class UnofferedVideoPlaybackLibraries final : public VideoPlaybackLibraries {
public:
    [[nodiscard]] bool available() const override { return false; }
    [[nodiscard]] std::string version() const override { return {}; }
};

class UnofferedVideoOutput final : public VideoOutput {
public:
    [[nodiscard]] bool available() const override { return false; }
    [[nodiscard]] std::unique_ptr<VideoPlayer> createPlayer(QWidget*) override { return nullptr; }
};

class UnofferedWebView final : public WebView {
public:
    [[nodiscard]] bool available() const override { return false; }
    [[nodiscard]] QWidget* createView(const std::string&, QWidget*) override { return nullptr; }
};

} // namespace engine
