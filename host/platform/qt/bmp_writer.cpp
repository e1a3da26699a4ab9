#include "host/platform/qt/bmp_writer.h"

#include <QFile>
#include <QRandomGenerator>

#include <cstdio>

#include <array>
#include <cstdint>

namespace host::platform {

namespace {

void put16(char* p, std::uint16_t v)
{
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>(v >> 8);
}

void put32(char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}

} // namespace

bool writeBmp32(const QImage& image, const QString& filePath)
{
    if (image.isNull() || image.format() != QImage::Format_RGB32) {
        return false;
    }
    const std::uint64_t rowBytes = static_cast<std::uint64_t>(image.width()) * 4;
    const std::uint64_t pixelBytes = rowBytes * static_cast<std::uint64_t>(image.height());
    constexpr std::uint32_t kHeaderBytes = 14 + 40;
    if (pixelBytes + kHeaderBytes > 0xFFFFFFFFull) {
        return false;
    }

    std::array<char, kHeaderBytes> header{};
    header[0] = 'B';
    header[1] = 'M';
    put32(&header[2], static_cast<std::uint32_t>(kHeaderBytes + pixelBytes));
    put32(&header[10], kHeaderBytes);
    put32(&header[14], 40); // BITMAPINFOHEADER
    put32(&header[18], static_cast<std::uint32_t>(image.width()));
    put32(&header[22], static_cast<std::uint32_t>(image.height())); // positive: bottom-up rows
    put16(&header[26], 1);
    put16(&header[28], 32);
    put32(&header[30], 0); // BI_RGB
    put32(&header[34], static_cast<std::uint32_t>(pixelBytes));
    put32(&header[38], 2835); // 72 dpi
    put32(&header[42], 2835);

    // A bitmap may be the desktop's picture while it is rewritten under the same name: the new one goes to a
    // file beside it that replaces it only once whole, so a crash mid-write leaves the old picture. These are
    // temporary files, rewritten at every render, so they are not synced to the disk: a sync held the
    // wallpaper back by 0.1 to 0.5 s.
    QFile file;
    for (int attempt = 0; attempt < 8 && !file.isOpen(); ++attempt) {
        file.setFileName(filePath + QStringLiteral(".part-") +
                         QString::number(QRandomGenerator::global()->generate(), 36));
        file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    }
    if (!file.isOpen()) {
        return false;
    }
    const auto written = [&] {
        if (file.write(header.data(), header.size()) != static_cast<qint64>(header.size())) {
            return false;
        }
        // Format_RGB32 holds 0xFFRRGGBB words, which on a little-endian machine are the B, G, R, X bytes of a
        // 32-bit bitmap row, so rows go out as they are.
        static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
        for (int y = image.height() - 1; y >= 0; --y) {
            if (file.write(reinterpret_cast<const char*>(image.constScanLine(y)), static_cast<qint64>(rowBytes)) !=
                static_cast<qint64>(rowBytes)) {
                return false;
            }
        }
        return file.flush();
    }();
    file.close();
    const bool replaced = written && file.error() == QFileDevice::NoError &&
        std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(filePath).constData()) == 0;
    if (!replaced) {
        file.remove();
    }
    return replaced;
}

} // namespace host::platform
