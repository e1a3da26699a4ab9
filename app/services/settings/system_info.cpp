/*
 * Builds the version and system texts; getSystemInfo() reads the product name on the thread pool,
 * so its caller is not held up.
 */
#include "services/settings/system_info.h"

#include "kit/core/async.h"

#include <QSysInfo>

namespace app::services {

QString applicationVersion()
{
    return QStringLiteral(DUSKLANE_APP_VERSION);
}

QString systemDescription()
{
    return QStringLiteral("%1, %2 %3")
        .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion());
}

QCoro::Task<SystemInfo> getSystemInfo()
{
    auto read = [] { return QSysInfo::prettyProductName(); };
    auto reading = kit::runInThreadPool(std::move(read));
    SystemInfo info;
    info.operatingSystem = co_await std::move(reading);
    const QString version = applicationVersion();
    // "1.2.0" becomes "V1.2.0", while an empty version stays empty rather than showing a lone V.
    info.appVersion = version.isEmpty() ? QString() : QStringLiteral("V") + version;
    co_return info;
}

} // namespace app::services
