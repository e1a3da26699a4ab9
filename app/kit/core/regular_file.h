#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace app::kit::blocking {

// The whole content of `path` when it is a regular file (links followed); nothing for a folder, a FIFO, a
// device or a socket, and when it cannot be read. Never waits on the file: opening a FIFO or a device would
// hold the calling thread for good. Any thread.
[[nodiscard]] std::optional<QByteArray> readRegularFile(const QString& path);

} // namespace app::kit::blocking
