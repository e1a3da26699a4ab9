#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace host::platform::x11 {

class X11Connection;

// Publishes a picture as the root window's background the way root-image setters do: a pixmap of the root's
// size made on a connection of its own that is kept after it closes (RetainPermanent), named in _XROOTPMAP_ID
// and ESETROOT_PMAP_ID, and the previous setter's pixmap freed. False when there is no X server.
bool PublishRootImage(const QString& displayName, const QImage& image);

// True while _XROOTPMAP_ID names a pixmap that still exists: some setter's picture (ours or another's) is up.
bool RootImageShown(const X11Connection& connection);

// What the root properties name now, read back from the server as a picture (for checks and read-backs);
// nothing when no pixmap is set.
std::optional<QImage> ReadRootImage(const QString& displayName);

} // namespace host::platform::x11
