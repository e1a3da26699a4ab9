/*
 * Builds the parts of a multipart upload for tests: a one-colour PNG made in memory, plain form
 * fields and the file part.
 */
#pragma once

#include <QBuffer>
#include <QImage>

#include <httplib.h>

#include <string>

namespace dusklane::devserver::test {

inline std::string pngBytes(int width = 64, int height = 36)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

inline httplib::MultipartFormData field(const std::string& name, const std::string& value)
{
    // An empty file name and type make this a plain field rather than a file.
    return {name, value, "", ""};
}

inline httplib::MultipartFormData filePart(const std::string& fileName, const std::string& bytes,
                                           const std::string& type = "image/png")
{
    return {"file", bytes, fileName, type};
}

} // namespace dusklane::devserver::test
