/*
 * Tells a video by the end of its name alone, without opening the file: "CLIP.MP4" counts as one,
 * "clip.mp4.png" does not.
 */
#include "kit/core/video_file_name.h"

#include <QStringList>

#include <algorithm>

namespace app::kit {

bool isVideoFileName(const QString& path)
{
    static const QStringList kVideo{QStringLiteral(".mp4"), QStringLiteral(".avi"),  QStringLiteral(".mov"),
                                    QStringLiteral(".wmv"), QStringLiteral(".webm"), QStringLiteral(".mkv")};
    return std::any_of(kVideo.begin(), kVideo.end(),
                       [&](const QString& extension) { return path.endsWith(extension, Qt::CaseInsensitive); });
}

} // namespace app::kit
