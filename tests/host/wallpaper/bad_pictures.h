#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

namespace host::test {

// Files that claim to be pictures but cannot be shown: small fixtures that stand for what users meet.
struct BadPicture {
    std::string name; // file name, with the extension the picture claims
    QByteArray bytes;
};

inline std::uint32_t pngCrc(const QByteArray& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void putBigEndian(QByteArray& bytes, qsizetype at, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * (size - 1 - i))) & 0xFF);
}

inline QByteArray encoded(const char* format)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(qRgb(200, 120, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A PNG whose header declares width x height (its pixel data is a 64 x 48 picture's).
inline QByteArray pngDeclaring(std::uint32_t width, std::uint32_t height)
{
    QByteArray png = encoded("PNG");
    // Signature (8), IHDR length (4) and type (4), then width and height; the chunk's CRC follows its 13 bytes.
    putBigEndian(png, 16, width, 4);
    putBigEndian(png, 20, height, 4);
    putBigEndian(png, 29, pngCrc(png.mid(12, 17)), 4);
    return png;
}

// A JPEG whose frame header declares width x height.
inline QByteArray jpegDeclaring(std::uint16_t width, std::uint16_t height)
{
    QByteArray jpeg = encoded("JPEG");
    for (qsizetype i = 2; i + 9 < jpeg.size(); ++i) {
        if (static_cast<std::uint8_t>(jpeg[i]) == 0xFF && static_cast<std::uint8_t>(jpeg[i + 1]) == 0xC0) {
            // Marker (2), length (2), precision (1), then height and width.
            putBigEndian(jpeg, i + 5, height, 2);
            putBigEndian(jpeg, i + 7, width, 2);
            break;
        }
    }
    return jpeg;
}

// A picture bomb: a real, flat 16000 x 16000 PNG of a few dozen KB, inside the pixel limit, whose decode would
// take a gigabyte (1 bit a pixel keeps making it cheap).
inline QByteArray flatPng(int width, int height)
{
    QImage image(width, height, QImage::Format_Mono);
    image.fill(0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline std::vector<BadPicture> badPictures()
{
    QByteArray junk("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20);
    std::uint32_t seed = 12345;
    for (int i = 0; i < 4000; ++i) {
        seed = seed * 1103515245u + 12345u;
        junk.append(static_cast<char>((seed >> 16) & 0xFF));
    }
    return {
        {"junk.jpg", junk},                        // a JPEG header, then junk
        {"huge.png", pngDeclaring(30000, 30000)},  // over what a reader may allocate
        {"huge.jpg", jpegDeclaring(65500, 65500)}, // the largest size a JPEG can declare
        {"empty.png", QByteArray()},
        {"text.png", QByteArray("not a picture at all\n")},
        {"bomb.png", flatPng(16000, 16000)},
    };
}

} // namespace host::test
