#pragma once

#include "host/platform/x11/desktops/desktop_background.h"

namespace host::platform::x11 {

// XFCE's xfdesktop draws each monitor's backdrop, one per workspace, from its xfconf properties
// (/backdrop/screen<S>/monitor<output>/workspace<W>/last-image and image-style); it follows them as they
// change. Written over xfconf's D-Bus interface on the session bus.
class XfceBackdrop final : public DesktopBackground {
public:
    [[nodiscard]] QString name() const override { return QStringLiteral("XFCE"); }
    [[nodiscard]] bool perMonitor() const override { return true; }
    [[nodiscard]] bool spans() const override { return true; }
    // Every workspace of each monitor takes that monitor's picture. A picture for all monitors alike also goes
    // to the monitors xfdesktop lists under names of its own.
    bool show(const std::vector<BackgroundPicture>& pictures) override;
};

} // namespace host::platform::x11
