#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace app::catalogue::detail {

// The host facilities of the creator panel, found in the module's plugin registry.

// The file-open dialog with several files and one filter of `extensions`: the chosen paths, empty when the user
// cancelled. Raises kit::Failure when the host offers no file dialog.
QCoro::Task<QStringList> pickUploadFiles(QStringList extensions);

// A JPEG still of a video at `destination`: true when it was written. Raises kit::Failure when the host offers
// no video thumbnails.
QCoro::Task<bool> makeVideoStill(QString videoPath, QString destination, int width, int height, int quality);

// Where the still of a video goes: "thumb_<hash of the path>_<microseconds since the epoch>.jpg" in a folder of
// this process's own (mode 0700) under the temporary folder, so no other account can plant a file there.
[[nodiscard]] QString stillPathFor(const QString& videoPath);

} // namespace app::catalogue::detail
