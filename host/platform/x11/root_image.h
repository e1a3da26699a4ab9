#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace host::platform::x11 {

// Publishes a picture as the root window's background the way root-image setters do: a pixmap of the root's
// size made on a connection of its own that is kept after it closes (RetainPermanent), named in _XROOTPMAP_ID
// and ESETROOT_PMAP_ID, and the previous setter's pixmap freed. False when there is no X server.
bool PublishRootImage(const QString& displayName, const QImage& image);

// What the root properties name now, read back from the server as a picture (for checks and read-backs);
// nothing when no pixmap is set.
std::optional<QImage> ReadRootImage(const QString& displayName);

} // namespace host::platform::x11
