#pragma once

#include "engine/api/plugins/video_output.h"
#include "engine/api/plugins/video_playback_libraries.h"
#include "engine/api/plugins/web_view.h"

namespace host::platform::linux_desktop {

// Plugins the host registers whose work the module never asks for here (the cards show still images only, and
// no page embeds a web page). Each is published so the module finds it, and each says it offers nothing: it is
// not available and every call fails.

class UnofferedVideoPlaybackLibraries final : public engine::VideoPlaybackLibraries {
public:
    [[nodiscard]] bool available() const override { return false; }
    [[nodiscard]] std::string version() const override { return {}; }
};

class UnofferedVideoOutput final : public engine::VideoOutput {
public:
    [[nodiscard]] bool available() const override { return false; }
    [[nodiscard]] std::unique_ptr<engine::VideoPlayer> createPlayer(QWidget*) override { return nullptr; }
};

class UnofferedWebView final : public engine::WebView {
public:
    [[nodiscard]] bool available() const override { return false; }
    [[nodiscard]] QWidget* createView(const std::string&, QWidget*) override { return nullptr; }
};

} // namespace host::platform::linux_desktop
