#pragma once

#include "host/platform/file_system.h"
#include "host/platform/imaging.h"

namespace host::platform {

// Imaging over QImageReader and libjpeg with bicubic scaling of our own (BicubicResampler); files are found
// through the file system's local paths. Decodes only the part of the source that lands on the canvas (JPEG
// pictures at the DCT scale that still covers the drawn size, row batches fed to the scaling as they decode);
// writes 32-bit BMP files itself. A large JPEG is decoded in bands of rows on several threads. Several bitmaps of one source come from one decode.
class QtImaging final : public Imaging {
public:
    // decodeThreads: the decoders a JPEG may be cut between (0: one a core this process may use, at most 8).
    explicit QtImaging(FileSystem& files, int decodeThreads = 0);

    bool startup() override { return true; }
    void shutdown() override { }
    std::unique_ptr<SourceImage> load(std::u16string_view path) override;
    bool renderToBmp(const SourceImage& source, Size canvas, DrawRect destination,
                     std::u16string_view bmpPath) override;
    std::vector<bool> renderToBmps(const SourceImage& source, const std::vector<BmpTarget>& targets) override;

private:
    FileSystem& m_files;
    int m_threads;
};

} // namespace host::platform
