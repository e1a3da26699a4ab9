#pragma once

#include <QCoroTask>

namespace app::services {

// The host's launch-at-sign-in entry, as the settings reach it. The channel client implements it; the settings
// only call it when the user changes the switch, never at start-up. A failure raises.
class LaunchAtStartupPort {
public:
    virtual ~LaunchAtStartupPort() = default;
    virtual QCoro::Task<> setLaunchOnStartup(bool enable) = 0;
};

} // namespace app::services
