#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/platform/geometry.h"

namespace host::platform {

// A source picture opened for drawing. Its pixels may be decoded only when it is drawn, so that the
// decoder can produce just the part and the size that are needed.
class SourceImage {
public:
    virtual ~SourceImage() = default;
    [[nodiscard]] virtual Size size() const = 0; // width and height in pixels, both > 0
};

// Where the whole source is drawn on the canvas: origin and size, which may reach past the canvas.
struct DrawRect {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const DrawRect&, const DrawRect&) = default;
};

// One bitmap to render: canvas size, where the source lands on it, the file to write.
struct BmpTarget {
    Size canvas;
    DrawRect destination;
    std::u16string bmpPath;
};

// Still-image drawing (GDI+): decode, draw into a canvas, save as BMP. Platform thread only.
class Imaging {
public:
    virtual ~Imaging() = default;

    virtual bool startup() = 0; // GdiplusStartup
    virtual void shutdown() = 0;

    // Opens any decodable picture (PNG, JPEG, BMP, WebP, ...) at a Windows path, without colour
    // management; null when the file is missing or not a picture.
    [[nodiscard]] virtual std::unique_ptr<SourceImage> load(std::u16string_view path) = 0;

    // Draws the whole source into destination on a canvas of the given size (32 bits per pixel, opaque
    // black where nothing is drawn, high-quality scaling, clipped to the canvas) and writes it as a 32-bit BMP
    // file at a Windows path. False when it cannot be drawn or written.
    virtual bool renderToBmp(const SourceImage& source, Size canvas, DrawRect destination,
                             std::u16string_view bmpPath) = 0;

    // Several bitmaps of one source, each as renderToBmp draws and writes it; an imaging that can serves them all
    // from one decode. Whether each was written, in order.
    virtual std::vector<bool> renderToBmps(const SourceImage& source, const std::vector<BmpTarget>& targets)
    {
        std::vector<bool> written;
        for (const auto& target : targets)
            written.push_back(renderToBmp(source, target.canvas, target.destination, target.bmpPath));
        return written;
    }
};

} // namespace host::platform
