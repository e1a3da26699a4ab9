#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace app::kit {

// File-system operations of the UI module. The disk work runs on the thread pool; the coroutines resume on the
// UI thread. Failures raise kit::Failure with a readable message.

[[nodiscard]] QCoro::Task<bool> fileExists(QString path);
// For one of the module's own data files: false when nothing is there (a first run), true for a regular file
// (links followed); raises kit::Failure naming what is there instead (a folder, a link to nothing, a FIFO), so
// that the loader logs it and moves it aside like a file that does not parse.
[[nodiscard]] QCoro::Task<bool> ownFileExists(QString path);
// The whole file.
[[nodiscard]] QCoro::Task<QByteArray> readWholeFile(QString path);
// Creates the folder with all missing parents; an existing folder is kept.
[[nodiscard]] QCoro::Task<> createFolders(QString path);
[[nodiscard]] QCoro::Task<> deleteFile(QString path);

// Keeps a data file that failed to load from being overwritten: renames it to "<path>.bad-<yyyyMMdd-HHmmss>"
// (a counter is added when that name is taken), logs the new name under `component`, and gives it. Gives an
// empty text when the file is gone or could not be moved (also logged); never raises.
QCoro::Task<QString> moveAside(QString path, QString component);

// Blocking forms for code that already runs off the UI thread.
namespace blocking {
[[nodiscard]] QByteArray readWholeFile(const QString& path, QString* error);
// Replaces the file atomically: a temporary file in the same folder, flushed to the disk, renamed over `path`.
// A reader sees the old content or the new one, never a torn file, even if the process dies mid-write.
// A missing parent folder is created first.
[[nodiscard]] bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* error);
// Creates the folder (0700, parents as needed), or checks that an existing one is a real folder (no link) of this
// account and restricts it to 0700. False with the reason otherwise.
[[nodiscard]] bool preparePrivateFolder(const QString& folder, QString* error);
} // namespace blocking

} // namespace app::kit
