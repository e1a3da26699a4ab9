#pragma once

#include <QString>

#include "host/platform/x11/desktops/desktop_background.h"

namespace host::platform::x11 {

// Where a desktop keeps its background in GSettings (GNOME and the desktops that grew from it).
struct BackgroundKeys {
    QString desktop; // its name, for messages
    QString schema;
    QString picture;          // the picture's key
    bool pictureIsUri = true; // a file: URI; otherwise a plain path
    QString
        darkPicture; // the dark style's picture, where there is one; its failure is ignored (older releases lack it)
    QString options; // the placement key, with GNOME's value names (zoom, scaled, stretched, ...)
    bool hasNone = true; // "none" is a placement value; otherwise no picture is only the empty picture key
};

// One picture for the whole desktop, written with the settings tool. Each write is waited for, so that a
// missing schema or a settings service that refuses is a failure.
class GSettingsBackground final : public DesktopBackground {
public:
    explicit GSettingsBackground(BackgroundKeys keys) : m_keys(std::move(keys)) { }

    [[nodiscard]] QString name() const override { return m_keys.desktop; }
    [[nodiscard]] bool perMonitor() const override { return false; }
    [[nodiscard]] bool spans() const override { return true; }
    bool show(const std::vector<BackgroundPicture>& pictures) override;

private:
    BackgroundKeys m_keys;
};

} // namespace host::platform::x11
