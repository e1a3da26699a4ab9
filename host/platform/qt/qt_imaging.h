#pragma once

#include "host/platform/file_system.h"
#include "host/platform/imaging.h"

namespace host::platform {

// Imaging over QImageReader and QPainter; files are found through the file system's local paths.
// Decodes only the part of the source that lands on the canvas, at the size it is drawn when that is smaller
// than the source (JPEG pictures straight into the canvas as they decode); writes 32-bit BMP files itself.
class QtImaging final : public Imaging {
public:
    explicit QtImaging(FileSystem& files);

    bool startup() override { return true; }
    void shutdown() override {}
    std::unique_ptr<SourceImage> load(std::u16string_view path) override;
    bool renderToBmp(const SourceImage& source, Size canvas, DrawRect destination,
                     std::u16string_view bmpPath) override;

private:
    FileSystem& m_files;
};

} // namespace host::platform
