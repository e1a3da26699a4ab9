// Where the video lands on the live desktop: a 4:3 clip of coloured cells with a band along each edge, placed
// by mode, zoom and offsets, read back from the screen and compared pixel by pixel with the placement's
// geometry (the part of the frame shown and the window rectangle it fills).
#include <QCoreApplication>
#include <QPainter>
#include <QProcess>

#include <sstream>

#include "host/platform/mpv/mpv_player.h"
#include "host/platform/x11/x11_window_system.h"
#include "host/video/video_layout.h"
#include "live_fixture.h"

namespace host::testing {
namespace {

using namespace std::chrono_literals;
using engine::ValueMap;

constexpr int kClipWidth = 640, kClipHeight = 480;
constexpr int kBand = 40; // the edge bands, in clip pixels
constexpr int kColumns = 4, kRows = 3;

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kTopBand = qRgb(250, 250, 250), kBottomBand = qRgb(250, 160, 190);
const QRgb kLeftBand = qRgb(240, 140, 20), kRightBand = qRgb(120, 40, 180);
const QRgb kCells[kRows][kColumns] = {
    {qRgb(220, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 220), qRgb(230, 230, 40)},
    {qRgb(40, 220, 220), qRgb(220, 40, 220), qRgb(128, 128, 128), qRgb(20, 110, 50)},
    {qRgb(130, 70, 20), qRgb(140, 200, 250), qRgb(200, 230, 130), qRgb(70, 20, 100)},
};

// The clip's colour at a clip pixel; nothing where chroma subsampling and scaling blur two colours together.
std::optional<QRgb> ClipColour(double x, double y, double margin)
{
    if (x < 0 || y < 0 || x >= kClipWidth || y >= kClipHeight)
        return std::nullopt;
    const auto near = [margin](double v, double edge) { return std::abs(v - edge) < margin; };
    if (near(y, kBand) || near(y, kClipHeight - kBand) || near(x, kBand) || near(x, kClipWidth - kBand))
        return std::nullopt;
    if (y < kBand)
        return kTopBand;
    if (y >= kClipHeight - kBand)
        return kBottomBand;
    if (x < kBand)
        return kLeftBand;
    if (x >= kClipWidth - kBand)
        return kRightBand;
    const double cellWidth = double(kClipWidth) / kColumns, cellHeight = double(kClipHeight) / kRows;
    for (int c = 1; c < kColumns; ++c)
        if (near(x, c * cellWidth))
            return std::nullopt;
    for (int r = 1; r < kRows; ++r)
        if (near(y, r * cellHeight))
            return std::nullopt;
    return kCells[int(y / cellHeight)][int(x / cellWidth)];
}

QImage ClipPicture()
{
    QImage picture(kClipWidth, kClipHeight, QImage::Format_RGB32);
    QPainter painter(&picture);
    const double cellWidth = double(kClipWidth) / kColumns, cellHeight = double(kClipHeight) / kRows;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            painter.fillRect(QRectF(c * cellWidth, r * cellHeight, cellWidth, cellHeight), QColor(kCells[r][c]));
    painter.fillRect(0, 0, kBand, kClipHeight, QColor(kLeftBand));
    painter.fillRect(kClipWidth - kBand, 0, kBand, kClipHeight, QColor(kRightBand));
    painter.fillRect(0, 0, kClipWidth, kBand, QColor(kTopBand));
    painter.fillRect(0, kClipHeight - kBand, kClipWidth, kBand, QColor(kBottomBand));
    return picture;
}

struct Placement {
    std::string mode;
    double zoom = 1.0;
    int offsetX = 0, offsetY = 0;
};

// What a window of the given rectangle (screen coordinates) must show at a screen point under the placement:
// the clip's colour, black outside the destination, nothing where the point is too close to an edge to say.
std::optional<QRgb> Expected(const QRect& window, const Placement& p, QPoint point)
{
    const auto layout = ComputeVideoLayout({kClipWidth, kClipHeight}, window.width(), window.height(), p.mode, p.zoom,
                                           p.offsetX, p.offsetY);
    if (!layout)
        return std::nullopt;
    const auto& s = layout->source;
    const auto& d = layout->destination;
    const double x = point.x() - window.x() + 0.5, y = point.y() - window.y() + 0.5;
    constexpr double kEdge = 4.0; // screen pixels
    if (std::abs(x - d.left) < kEdge || std::abs(x - d.right) < kEdge || std::abs(y - d.top) < kEdge ||
        std::abs(y - d.bottom) < kEdge)
        return std::nullopt;
    if (x < d.left || x >= d.right || y < d.top || y >= d.bottom)
        return kBlack;
    const double scaleX = (d.right - d.left) / ((s.right - s.left) * kClipWidth);
    const double scaleY = (d.bottom - d.top) / ((s.bottom - s.top) * kClipHeight);
    const double clipX = (s.left * kClipWidth) + (x - d.left) / scaleX;
    const double clipY = (s.top * kClipHeight) + (y - d.top) / scaleY;
    // Four clip pixels for chroma, or four screen pixels, whichever is more.
    return ClipColour(clipX, clipY, std::max(4.0, kEdge / std::min(scaleX, scaleY)));
}

// Every 23rd pixel of the monitor against the expectation; a description of the first mismatches, empty when
// the screen shows the placement.
std::string Mismatches(const QImage& shot, const QRect& monitor, const QRect& window, const Placement& p)
{
    std::ostringstream out;
    int wrong = 0, checked = 0;
    for (int y = monitor.top() + 3; y <= monitor.bottom(); y += 23) {
        for (int x = monitor.left() + 3; x <= monitor.right(); x += 23) {
            const auto expected = Expected(window, p, {x, y});
            if (!expected)
                continue;
            ++checked;
            const QRgb seen = shot.pixel(x, y);
            if (Near(seen, *expected, 60))
                continue;
            if (wrong++ < 4)
                out << "(" << x << "," << y << ") shows " << QColor(seen).name().toStdString() << ", expected "
                    << QColor(*expected).name().toStdString() << "; ";
        }
    }
    if (checked < 100)
        out << "only " << checked << " points to check";
    else if (wrong)
        out << wrong << " of " << checked << " points wrong";
    return out.str();
}

class VideoPlacementLive : public LiveDesktopTest {
protected:
    void SetUp() override
    {
        LiveDesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const QString still = folder.path() + "/cells.png";
        ASSERT_TRUE(ClipPicture().save(still));
        clip = folder.path() + "/cells.mp4";
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg",
                     {"-v", "error", "-loop", "1", "-framerate", "5", "-i", still, "-t", "20", "-pix_fmt", "yuv420p",
                      "-c:v", "mpeg4", "-q:v", "2", clip});
        ASSERT_TRUE(ffmpeg.waitForFinished(60000));
        ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    }

    // The players the process holds, one per render window that plays a video.
    std::size_t players()
    {
        std::size_t n = 0;
        for (const auto& c : session->contexts()) {
            auto engine = c->engine();
            n += dynamic_cast<platform::mpv::MpvPlayer*>(engine.get()) != nullptr;
        }
        return n;
    }

    QRect windowRect(const VideoPlayerContextPtr& context)
    {
        const auto rect = session->desktop.x11Windows()->windowRect(context->window.load());
        return rect ? QRect(rect->left, rect->top, rect->width(), rect->height()) : QRect();
    }

    bool playing(std::size_t count)
    {
        std::size_t n = 0;
        for (const auto& c : session->contexts())
            n += c->playing;
        return n == count;
    }

    // Waits until the screen shows the placement on every monitor given (with the window each sits in).
    void expectShown(const std::vector<std::pair<QRect, QRect>>& monitorsAndWindows, const Placement& p,
                     const std::string& what)
    {
        std::string last;
        const bool shown = Eventually(
            [&] {
                const QImage shot = display->screenshot();
                last.clear();
                for (const auto& [monitor, window] : monitorsAndWindows)
                    if (auto m = Mismatches(shot, monitor, window, p); !m.empty())
                        last += "monitor at " + std::to_string(monitor.x()) + "," + std::to_string(monitor.y()) + ": " +
                            m + " ";
                return last.empty();
            },
            10s);
        EXPECT_TRUE(shown) << what << ": " << last;
    }

    QString clip;
};

const QRect kFirst{0, 0, 1920, 1080};
const QRect kMonitors[] = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}, {0, 1080, 1366, 768}};

// On the 1920 x 1080 monitor: "Fill" crops the clip's top and bottom bands away, "Fit" puts black bars at the
// sides, "Stretch" shows the whole clip over the whole monitor; zoom and offsets, as the monitor panel sends
// them, move and scale the picture.
TEST_F(VideoPlacementLive, OneMonitorShowsEachModeZoomAndOffset)
{
    auto& live = startWithVideoOutput("gpu,x11");
    ASSERT_EQ(live.module.call("setVideoWallpaperForMonitor",
                               ValueMap{{"path", clip.toStdString()}, {"monitorIndex", 0}, {"mode", "Fill"}}),
              Ok());
    ASSERT_TRUE(Eventually([&] { return playing(1); }, 15s));
    expectShown({{kFirst, kFirst}}, {"Fill"}, "Fill");
    {
        const QImage shot = display->screenshot();
        EXPECT_FALSE(Near(shot.pixel(960, 20), kTopBand)) << "Fill crops the top band";
        EXPECT_TRUE(Near(shot.pixel(20, 540), kLeftBand)) << "and keeps the whole width";
    }

    ASSERT_EQ(live.module.call("setWallpaperZoom", ValueMap{{"zoom", 2.0}, {"isVideo", true}}), Ok());
    ASSERT_EQ(live.module.call("setWallpaperOffset", ValueMap{{"offsetX", 300}, {"offsetY", 0}, {"isVideo", true}}),
              Ok());
    expectShown({{kFirst, kFirst}}, {"Fill", 2.0, 300, 0}, "Fill, zoom 2, moved 300 to the right");
    EXPECT_TRUE(Near(display->screenshot().pixel(150, 540), kBlack)) << "the strip uncovered by the offset";

    const Placement cases[] = {
        {"Fit", 1.0, 0, 0},     {"Fit", 0.5, -200, 100}, {"Stretch", 1.0, 0, 0},
        {"Stretch", 1.5, 0, 0}, {"Center", 3.0, 40, 0},
    };
    for (const auto& p : cases) {
        std::ostringstream what;
        what << p.mode << ", zoom " << p.zoom << ", offset " << p.offsetX << "," << p.offsetY;
        SCOPED_TRACE(what.str());
        ASSERT_EQ(live.module.call("setVideoWallpaperForMonitor",
                                   ValueMap{{"path", clip.toStdString()}, {"monitorIndex", 0}, {"mode", p.mode}}),
                  Ok());
        ASSERT_TRUE(Eventually([&] { return playing(1); }, 15s));
        ASSERT_EQ(live.module.call("setWallpaperZoom", ValueMap{{"zoom", p.zoom}, {"isVideo", true}}), Ok());
        ASSERT_EQ(live.module.call("setWallpaperOffset",
                                   ValueMap{{"offsetX", p.offsetX}, {"offsetY", p.offsetY}, {"isVideo", true}}),
                  Ok());
        expectShown({{kFirst, kFirst}}, p, what.str());
    }
    const QImage shot = display->screenshot();
    EXPECT_TRUE(Near(shot.pixel(960, 20), kTopBand)) << "the last case shows the whole clip, top band included";
}

// One video over every monitor: with "Fill" each monitor's window crops the clip for its own shape; with
// "Stretch" one window and one player span the merged canvas of all monitors, so each monitor shows its part
// of one picture, and zoom and offsets move that picture across the canvas.
TEST_F(VideoPlacementLive, AllMonitorsPerMonitorAndOnTheMergedCanvas)
{
    auto& live = startWithVideoOutput("gpu,x11");
    ASSERT_EQ(live.module.call("setVideoWallpaper", ValueMap{{"path", clip.toStdString()}, {"mode", "Fill"}}), Ok());
    ASSERT_TRUE(Eventually([&] { return playing(3); }, 15s));
    std::vector<std::pair<QRect, QRect>> own;
    for (const auto& m : kMonitors)
        own.emplace_back(m, m);
    expectShown(own, {"Fill"}, "Fill on every monitor");

    ASSERT_EQ(live.module.call("setVideoWallpaper", ValueMap{{"path", clip.toStdString()}, {"mode", "Stretch"}}), Ok());
    // One window and one player over the canvas.
    ASSERT_TRUE(Eventually([&] { return playing(1); }, 15s));
    const QRect canvas{0, 0, 3200, 1848};
    ASSERT_EQ(session->contexts().size(), 1u);
    EXPECT_EQ(players(), 1u);
    EXPECT_EQ(windowRect(session->contexts().front()), canvas);
    std::vector<std::pair<QRect, QRect>> spanning;
    for (const auto& m : kMonitors)
        spanning.emplace_back(m, canvas);
    expectShown(spanning, {"Stretch"}, "Stretch over the canvas");

    ASSERT_EQ(live.module.call("setWallpaperZoom", ValueMap{{"zoom", 1.25}, {"isVideo", true}}), Ok());
    ASSERT_EQ(live.module.call("setWallpaperOffset", ValueMap{{"offsetX", -250}, {"offsetY", 120}, {"isVideo", true}}),
              Ok());
    expectShown(spanning, {"Stretch", 1.25, -250, 120}, "Stretch over the canvas, zoom 1.25, moved");
}

// A video on the merged group of the first two monitors: one window over the group's bounding rectangle and one
// player, each member showing its part of one picture (the top band along the top of both, not a copy
// stretched to each); the third monitor keeps its own video; a member's own mute reaches the spanning player.
TEST_F(VideoPlacementLive, AVideoOnAMergedGroupSpansTheGroup)
{
    auto& live = startWithVideoOutput("gpu,x11");
    ASSERT_EQ(live.module.call("setVideoWallpaperForMonitor",
                               ValueMap{{"path", clip.toStdString()}, {"monitorIndex", 2}, {"mode", "Fill"}}),
              Ok());
    ASSERT_EQ(live.module.call("setVideoWallpaperForMonitor",
                               ValueMap{{"path", clip.toStdString()},
                                        {"monitorIndex", 0},
                                        {"monitorIndices", engine::ValueList{0, 1}},
                                        {"mode", "Stretch"}}),
              Ok());
    ASSERT_TRUE(Eventually([&] { return playing(2); }, 15s));
    EXPECT_EQ(players(), 2u) << "one for the group, one for the third monitor";
    const QRect group{0, 0, 3200, 1080};
    VideoPlayerContextPtr spanning;
    for (const auto& c : session->contexts())
        if (c->monitorIndex == 0)
            spanning = c;
    ASSERT_TRUE(spanning);
    EXPECT_EQ(windowRect(spanning), group);
    expectShown({{kMonitors[0], group}, {kMonitors[1], group}}, {"Stretch"}, "the group spanned");
    expectShown({{kMonitors[2], kMonitors[2]}}, {"Fill"}, "the third monitor on its own");
    EXPECT_FALSE(Near(display->screenshot().pixel(1950, 540), kLeftBand))
        << "no second copy starting at monitor 2's left edge";

    ASSERT_EQ(live.module.call("setVideoMutedForMonitor", ValueMap{{"muted", false}, {"monitorIndex", 1}}), Ok());
    auto* player = dynamic_cast<platform::mpv::MpvPlayer*>(spanning->engine().get());
    ASSERT_TRUE(player);
    EXPECT_TRUE(Eventually([&] { return player->muted() == false; }));
}

// Monitor 2 resized to 1600 x 900 while it plays: at the display change the host's render window takes the new
// rectangle (the module sends nothing for a same-count change) and the video is placed for it.
TEST_F(VideoPlacementLive, AResizedMonitorKeepsItsVideoOnItsNewRectangle)
{
    auto& live = startWithVideoOutput("gpu,x11");
    ASSERT_EQ(live.module.call("setVideoWallpaperForMonitor",
                               ValueMap{{"path", clip.toStdString()}, {"monitorIndex", 1}, {"mode", "Fill"}}),
              Ok());
    ASSERT_TRUE(Eventually([&] { return playing(1); }, 15s));
    expectShown({{kMonitors[1], kMonitors[1]}}, {"Fill"}, "Fill on monitor 2");

    ASSERT_TRUE(display->xrandr({"--output", "DUMMY1", "--mode", "1600x900"}));
    const QRect resized{1920, 0, 1600, 900};
    ASSERT_TRUE(Eventually([&] {
        QCoreApplication::processEvents();
        const auto reply = live.module.call("getMonitors");
        const auto& list = reply.result.get<engine::ValueList>();
        return list.size() == 3 &&
            list[1].get<ValueMap>().find(std::string_view("width"))->get<std::int32_t>() == resized.width();
    }));
    // What the main window does at its display-change tick.
    live.engines.video().FitRenderWindowsToMonitors();
    const auto window = live.contexts().front()->window.load();
    const auto rect = live.desktop.x11Windows()->windowRect(window);
    ASSERT_TRUE(rect.has_value());
    EXPECT_EQ(QRect(rect->left, rect->top, rect->width(), rect->height()), resized);
    expectShown({{resized, resized}}, {"Fill"}, "Fill on the resized monitor 2");
}

} // namespace
} // namespace host::testing
