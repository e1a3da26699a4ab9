#pragma once

#include "host/platform/x11/desktops/desktop_background.h"

namespace host::platform::x11 {

// XFCE's xfdesktop draws each monitor's backdrop, one per workspace, from its xfconf properties
// (/backdrop/screen<S>/monitor<output>/workspace<W>/last-image and image-style); it follows them as they
// change. Written over xfconf's D-Bus interface on the session bus.
class XfceBackdrop final : public DesktopBackground {
public:
    // displayName: the X server xfdesktop draws on (empty: $DISPLAY).
    explicit XfceBackdrop(QString displayName = {}) : m_displayName(std::move(displayName)) { }

    [[nodiscard]] QString name() const override { return QStringLiteral("XFCE"); }
    [[nodiscard]] bool perMonitor() const override { return true; }
    [[nodiscard]] bool spans() const override { return true; }
    // Every workspace of each monitor takes that monitor's picture. A picture for all monitors alike also goes
    // to the monitors xfdesktop lists under names of its own.
    // Only values that change are written, the styles before the pictures, each time after xfdesktop has
    // drawn what changed on the workspace shown.
    bool show(const std::vector<BackgroundPicture>& pictures) override;

private:
    QString m_displayName;
};

} // namespace host::platform::x11
