/*
 * Holds the log prefix, the comparison form of paths and the filling of a new monitor config.
 */
#include "workspace/detail/wallpaper_service_parts.h"

#include "kit/core/log.h"

namespace app::workspace::detail {

void serviceLog(const QString& text)
{
    kit::logLine(QStringLiteral("[WallpaperService] ") + text);
}

QString normalized(const QString& path)
{
    // "C:/Walls/Sea.JPG" and "c:\walls\sea.jpg" both become the latter. The result is for
    // comparing, not for opening a file.
    QString text = path;
    text.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return text.toLower();
}

MonitorConfig freshConfig(int index, bool isVideo, const QString& path, const QString& mode,
                          const QString& thumbnailUrl)
{
    MonitorConfig config;
    config.monitorIndex = index;
    config.type = isVideo ? MonitorConfig::kTypeVideo : MonitorConfig::kTypeImage;
    config.path = path;
    config.mode = mode;
    config.thumbnailUrl = thumbnailUrl;
    return config;
}

} // namespace app::workspace::detail
