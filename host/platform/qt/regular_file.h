#pragma once

#include <QFile>
#include <QString>

#include <memory>

namespace host::platform {

// Opens `file` for reading when it is a regular file (symbolic links followed); null for a folder, a FIFO, a
// device or a socket. The open itself never waits: a FIFO without a writer or a device that never answers
// would otherwise hold the calling thread in open() or read() for good.
[[nodiscard]] std::unique_ptr<QFile> OpenRegularFile(const QString& file);

// Whether `file` is a regular file (links followed), from its metadata alone: nothing is opened, so nothing can
// wait, and readers that count opens see none.
[[nodiscard]] bool IsRegularFile(const QString& file);

} // namespace host::platform
