#pragma once

#include <QCoroTask>
#include <QString>

namespace app::services {

// The version of this build of the application ("2.2.2").
[[nodiscard]] QString applicationVersion();

struct SystemInfo {
    // The operating system's product name and version ("Debian GNU/Linux 12 (bookworm)").
    QString operatingSystem;
    // "V" + applicationVersion(); empty when the version is empty.
    QString appVersion;
};

// The system the program runs on, as support mails name it: the product name and the kernel ("Debian GNU/Linux
// 12 (bookworm), linux 6.1.0-18-amd64"). Reads the system's release file: call it off the UI thread.
[[nodiscard]] QString systemDescription();

// Read off the UI thread (the product name comes from the system's release file).
QCoro::Task<SystemInfo> getSystemInfo();

} // namespace app::services
