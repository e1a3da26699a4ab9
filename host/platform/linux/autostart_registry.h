#pragma once

#include <QString>

#include "host/platform/registry.h"

namespace host::platform::linux_desktop {

// The current user's registry with the Run key mapped to the desktop's autostart entries: a value "<Name>" is
// the file <folder>/<name in lower case>.desktop, whose Exec line starts the program the value names. Every
// other key comes from the base registry.
class AutostartRegistry final : public Registry {
public:
    // folder: the autostart folder; empty: $XDG_CONFIG_HOME/autostart (~/.config/autostart).
    explicit AutostartRegistry(Registry& base, QString folder = {});

    std::unique_ptr<RegistryKey> openCurrentUser(std::u16string_view subkey, Access access) override;

    [[nodiscard]] const QString& folder() const { return m_folder; }

private:
    Registry& m_base;
    QString m_folder;
};

} // namespace host::platform::linux_desktop
