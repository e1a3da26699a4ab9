#pragma once

#include <QImage>

#include <filesystem>
#include <string>
#include <vector>

namespace dusklane::devserver {

struct StillSizes {
    int fullWidth, fullHeight;
    int previewWidth;
    int thumbWidth;
};

// A generated picture: gradients and soft shapes, different for every seed.
[[nodiscard]] QImage paintDemoImage(int width, int height, int seed);
// JPEG at the width, keeping the aspect ratio. False when it can't be written.
bool saveScaled(const QImage& image, int width, const std::filesystem::path& target);

// Runs a program with an argument vector (no shell), output discarded. True on exit status 0.
bool runTool(const std::vector<std::string>& argv);
[[nodiscard]] bool ffmpegAvailable();
// A short looping clip from one of ffmpeg's generated sources.
bool makeDemoClip(const std::filesystem::path& target, int width, int height, int seconds, int seed);
// One frame of a video as an image file (PNG by extension).
bool extractFrame(const std::filesystem::path& video, const std::filesystem::path& target);

enum class MediaKind { Jpeg, Png, Webp, Mp4, Unknown };
// By the first bytes of the file.
[[nodiscard]] MediaKind sniffMedia(const std::filesystem::path& file);

} // namespace dusklane::devserver
