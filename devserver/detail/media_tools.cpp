/*
 * Makes and inspects demo media. paintDemoImage draws a still from a seed and saveScaled writes it
 * at a given width. Clips and video frames come from ffmpeg, started through runTool, which blocks
 * until the program ends and reports only success or failure. sniffMedia tells file kinds apart by
 * content and not by name.
 */
#include "devserver/detail/media_tools.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <fstream>

extern char** environ;

namespace dusklane::devserver {

namespace {

// Small deterministic generator so the same seed always paints the same picture.
struct Rng {
    // Must not be zero: the shifts and xors would then return zero forever.
    std::uint32_t state;
    std::uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Gives 0 to 0.9999 in steps of 1/10000, never 1.
    double unit() { return (next() % 10000) / 10000.0; }
};

QColor hsv(double h, double s, double v)
{
    // Dropping the whole part wraps the hue around the colour circle, so 1.08 becomes 0.08. The
    // hue passed in must not be negative.
    return QColor::fromHsvF(static_cast<float>(h - static_cast<int>(h)), static_cast<float>(s), static_cast<float>(v));
}

} // namespace

QImage paintDemoImage(int width, int height, int seed)
{
    // The multiplication spreads neighbouring seeds apart, and the added 1 keeps seed 0 from
    // giving a zero state. The picture depends on the order of the draws below, so an added or
    // moved rng call changes the images of existing seeds.
    Rng rng{static_cast<std::uint32_t>(seed) * 2654435761u + 1u};
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double hue = rng.unit();
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, hsv(hue, 0.7, 0.25));
    sky.setColorAt(0.6, hsv(hue + 0.08, 0.6, 0.65));
    sky.setColorAt(1, hsv(hue + 0.15, 0.5, 0.9));
    p.fillRect(image.rect(), sky);

    for (int i = 0; i < 6; ++i) {
        const double x = rng.unit() * width, y = rng.unit() * height * 0.7;
        const double r = (0.08 + rng.unit() * 0.25) * width;
        QRadialGradient glow(x, y, r);
        QColor c = hsv(hue + 0.3 * rng.unit(), 0.5, 1.0);
        c.setAlphaF(0.45f);
        glow.setColorAt(0, c);
        // The same colour at zero alpha, so the glow fades out without shifting its tint.
        c.setAlphaF(0.0f);
        glow.setColorAt(1, c);
        p.fillRect(image.rect(), glow);
    }
    // Layered hills in front.
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath hills;
        // At height 1000 the layers start at 620, 740 and 860, and their peaks rise up to 180
        // above that. Later layers lie lower and are darker, so they look nearer.
        const double base = height * (0.62 + 0.12 * layer);
        hills.moveTo(0, height);
        hills.lineTo(0, base);
        const int steps = 8;
        for (int s = 1; s <= steps; ++s)
            hills.lineTo(width * s / steps, base - rng.unit() * height * 0.18);
        hills.lineTo(width, height);
        hills.closeSubpath();
        p.fillPath(hills, hsv(hue + 0.55, 0.5, 0.35 - 0.1 * layer));
    }
    // The painter must let go of the image before it is returned.
    p.end();
    return image;
}

bool saveScaled(const QImage& image, int width, const std::filesystem::path& target)
{
    const QImage scaled = image.width() == width ? image : image.scaledToWidth(width, Qt::SmoothTransformation);
    // The format is named, so the target's extension does not decide it.
    return scaled.save(QString::fromStdString(target.string()), "JPG", 88);
}

// argv must hold at least the program name, which is looked up in PATH.
bool runTool(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    // The pointers borrow the strings in argv, which outlive the call; the spawn interface wants
    // char* but does not change the text.
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    int status = 0;
    // Waiting also reaps the child, so no zombie is left. A signal that interrupts the wait is no
    // failure, so it starts again.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool ffmpegAvailable()
{
    // Tried once per process and then remembered, so an ffmpeg installed later is noticed only
    // after a restart.
    static const bool available = runTool({"ffmpeg", "-hide_banner", "-version"});
    return available;
}

bool makeDemoClip(const std::filesystem::path& target, int width, int height, int seconds, int seed)
{
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    static const std::array<const char*, 4> sources = {
        "mandelbrot=size=%s:rate=25",
        "life=size=%s:rate=25:mold=10:ratio=0.1:death_color=#1b1040:life_color=#b388ff",
        "cellauto=size=%s:rate=25:rule=110",
        "testsrc2=size=%s:rate=25",
    };
    // Seed 6 picks entry 2, as 6 % 4 is 2. The unsigned cast keeps the index in range for a
    // negative seed too.
    std::string source = sources[static_cast<std::size_t>(seed) % sources.size()];
    source.replace(source.find("%s"), 2, size);
    // Written beside the target and renamed at the end, so a half-written clip never appears under
    // the final name. The ending stays .mp4 because ffmpeg picks the container by it.
    const std::string tmp = target.string() + ".part.mp4";
    std::vector<std::string> argv = {
        "ffmpeg", "-hide_banner",          "-loglevel", "error",   "-y",  "-f",        "lavfi",     "-i", source,
        "-t",     std::to_string(seconds), "-pix_fmt",  "yuv420p", "-an", "-movflags", "+faststart"};
    auto withCodec = [&](std::vector<std::string> codec) {
        auto a = argv;
        a.insert(a.end(), codec.begin(), codec.end());
        a.push_back(tmp);
        return a;
    };
    // The second encoder runs only if the first fails, for example in an ffmpeg built without
    // libx264. The -y flag lets it overwrite what the first try left.
    const bool ok = runTool(withCodec({"-c:v", "libx264", "-preset", "veryfast", "-crf", "28"})) ||
        runTool(withCodec({"-c:v", "mpeg4", "-q:v", "5"}));
    std::error_code ec;
    if (!ok) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    std::filesystem::rename(tmp, target, ec);
    return !ec;
}

bool extractFrame(const std::filesystem::path& video, const std::filesystem::path& target)
{
    return runTool({"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-i", video.string(), "-frames:v", "1",
                    target.string()});
}

MediaKind sniffMedia(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::array<unsigned char, 12> h{};
    in.read(reinterpret_cast<char*>(h.data()), h.size());
    // A missing or unreadable file also ends here, with nothing read.
    if (in.gcount() < 12)
        return MediaKind::Unknown;
    if (h[0] == 0xFF && h[1] == 0xD8 && h[2] == 0xFF)
        return MediaKind::Jpeg;
    if (std::memcmp(h.data(), "\x89PNG\r\n\x1a\n", 8) == 0)
        return MediaKind::Png;
    // Bytes 4 to 7 hold the RIFF size, which varies, so they are skipped.
    if (std::memcmp(h.data(), "RIFF", 4) == 0 && std::memcmp(h.data() + 8, "WEBP", 4) == 0)
        return MediaKind::Webp;
    // An MP4 file opens with a box whose first four bytes are its length; the type follows at
    // offset 4.
    if (std::memcmp(h.data() + 4, "ftyp", 4) == 0)
        return MediaKind::Mp4;
    return MediaKind::Unknown;
}

} // namespace dusklane::devserver
