#pragma once

#include <QImage>
#include <QString>

namespace host::platform {

// Writes a QImage of Format_RGB32 as a bottom-up 32-bit BI_RGB bitmap file (the layout GDI+ writes for a
// 32bpp RGB bitmap). False when the image has another format or the file cannot be written whole; the
// file at the path is then left as it was.
bool writeBmp32(const QImage& image, const QString& filePath);

} // namespace host::platform
