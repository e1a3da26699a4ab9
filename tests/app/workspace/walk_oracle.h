#pragma once

// What each monitor must show after a step of the workspace walk, worked out from the saved state and the monitor
// list alone, and the check of it against a grab of the root window.
#include "host/video/video_layout.h"
#include "workspace/monitor_model.h"
#include "workspace/saved_wallpaper_state.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace app::testing::walk {

// A test medium: a grid of cells, every cell of every medium a colour of its own, so a pixel of the screen tells
// which file and which part of it lies there.
struct Medium {
    QString path;
    bool video = false;
    QSize size;
    int columns = 3, rows = 2;
    std::vector<QRgb> cells; // row by row

    [[nodiscard]] QImage picture() const
    {
        QImage image(size, QImage::Format_RGB32);
        QPainter painter(&image);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                painter.fillRect(QRectF(c * double(size.width()) / columns, r * double(size.height()) / rows,
                                        double(size.width()) / columns, double(size.height()) / rows),
                                 QColor(cells[r * columns + c]));
        return image;
    }
    // The cell colour at a point of the medium; none near a cell edge (scaling and chroma blur them).
    [[nodiscard]] std::optional<QRgb> colourAt(double x, double y, double margin) const
    {
        if (x < margin || y < margin || x > size.width() - margin || y > size.height() - margin)
            return std::nullopt;
        const double cw = double(size.width()) / columns, ch = double(size.height()) / rows;
        const double fx = std::fmod(x, cw), fy = std::fmod(y, ch);
        if (fx < margin || cw - fx < margin || fy < margin || ch - fy < margin)
            return std::nullopt;
        return cells[int(y / ch) * columns + int(x / cw)];
    }
};

// Colours three levels apart on every channel (near-black left out: it is the uncovered canvas).
inline std::vector<QRgb> Palette()
{
    std::vector<QRgb> out;
    const int levels[] = {20, 120, 220};
    for (int r : levels)
        for (int g : levels)
            for (int b : levels)
                if (r + g + b > 60)
                    out.push_back(qRgb(r, g, b));
    return out;
}

inline bool Close(QRgb a, QRgb b, int tolerance = 45)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
        std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// What one monitor must show: the file placed over the target (the monitor, or the merged group's bounding
// rectangle), by mode, zoom and offsets. `placed` false: only which file (what a resized monitor keeps).
struct Shows {
    QString path;
    bool video = false;
    QRect target;
    QString mode;
    double zoom = 1.0;
    int offsetX = 0, offsetY = 0;
    bool spanning = false;
    bool placed = true;

    [[nodiscard]] std::string text() const
    {
        std::ostringstream out;
        out << (video ? "video " : "picture ") << FileName(path) << " " << mode.toStdString() << " zoom " << zoom
            << " offset " << offsetX << "," << offsetY << " over " << target.x() << "," << target.y() << " "
            << target.width() << "x" << target.height() << (spanning ? " (spanning the group)" : "")
            << (placed ? "" : " (file only)");
        return out.str();
    }
    static std::string FileName(const QString& path) { return path.section('/', -1).toStdString(); }
};

inline QRect RectOf(const workspace::MonitorModel& m)
{
    return {m.left, m.top, m.width, m.height};
}

// The whole expectation: per monitor index what it shows (absent: not known, left unchecked), and how many
// video players the process runs.
struct Expectation {
    std::map<int, Shows> monitors;
    int players = 0;

    [[nodiscard]] std::string text() const
    {
        std::ostringstream out;
        for (const auto& [index, shows] : monitors)
            out << "  monitor " << index << ": " << shows.text() << "\n";
        out << "  players: " << players << "\n";
        return out.str();
    }
};

// A merged group spans the bounding rectangle of its members with the global file, zoom and offsets, stretched;
// every other monitor shows its own stored config on its own rectangle. `stale`: monitors resized since their
// wallpaper was last sent, which keep their file but not a placement the oracle can know.
inline Expectation Expect(const workspace::SavedWallpaperState& saved,
                          const std::vector<workspace::MonitorModel>& monitors, const std::set<int>& stale)
{
    Expectation e;
    const int count = static_cast<int>(monitors.size());
    std::vector<int> group;
    if (saved.mergedConfig && saved.mergedConfig->size() >= 2) {
        const auto& indices = saved.mergedConfig->monitorIndices;
        if (std::all_of(indices.begin(), indices.end(), [count](int i) { return i < count; }))
            group = indices;
    }
    const QString groupPath = saved.path.value_or(QString());
    const bool groupShown = !group.empty() && !groupPath.isEmpty();
    if (groupShown) {
        QRect box;
        for (int i : group)
            box = box.united(RectOf(monitors[i]));
        for (int i : group) {
            Shows s{groupPath,       saved.isVideo, box,           QStringLiteral("Stretch"),
                    saved.zoomLevel, saved.offsetX, saved.offsetY, true,
                    !stale.count(i)};
            e.monitors[i] = s;
        }
        if (saved.isVideo)
            ++e.players;
    }
    for (int i = 0; i < count; ++i) {
        if (groupShown && std::count(group.begin(), group.end(), i))
            continue;
        const auto* config = saved.perMonitorConfigs.find(i);
        if (!config || !config->hasPath() || config->type == workspace::MonitorConfig::kTypeNone)
            continue;
        e.monitors[i] = Shows{config->path,   config->isVideo(), RectOf(monitors[i]), config->mode,
                              config->zoom,   config->offsetX,   config->offsetY,     false,
                              !stale.count(i)};
        if (config->isVideo())
            ++e.players;
    }
    return e;
}

// Where the medium lies for a placement, as a function from a screen point to a medium point (none: the point
// is on uncovered canvas, or too near an edge to tell).
struct Candidate {
    QRectF destination; // screen coordinates
    QRectF sourcePart;  // the part of the medium shown there, in medium pixels
};

// Stills: "Stretch" stretches over the target or (a plain whole-desktop span) covers it; any other mode covers.
// The zoom stays centred and the offsets move the picture.
inline std::vector<Candidate> StillCandidates(const Medium& medium, const Shows& s)
{
    std::vector<Candidate> out;
    const double W = s.target.width(), H = s.target.height(), w = medium.size.width(), h = medium.size.height();
    const auto add = [&](bool stretch) {
        double dw = W, dh = H, x = 0, y = 0;
        if (!stretch) {
            const double scale = std::max(W / w, H / h);
            dw = std::floor(scale * w);
            dh = std::floor(scale * h);
            x = std::trunc((W - dw) / 2);
            y = std::trunc((H - dh) / 2);
        }
        if (std::abs(s.zoom - 1.0) >= 0.001) {
            const double zw = std::floor(dw * s.zoom), zh = std::floor(dh * s.zoom);
            x += (dw - zw) / 2;
            y += (dh - zh) / 2;
            dw = zw;
            dh = zh;
        }
        out.push_back({QRectF(s.target.x() + x + s.offsetX, s.target.y() + y + s.offsetY, dw, dh), QRectF(0, 0, w, h)});
    };
    if (s.mode == QLatin1String("Stretch"))
        add(true);
    add(false);
    return out;
}

inline std::vector<Candidate> VideoCandidates(const Medium& medium, const Shows& s)
{
    const auto layout = host::ComputeVideoLayout(
        {static_cast<std::uint32_t>(medium.size.width()), static_cast<std::uint32_t>(medium.size.height())},
        s.target.width(), s.target.height(), s.mode.toStdString(), s.zoom, s.offsetX, s.offsetY);
    if (!layout)
        return {};
    const auto& d = layout->destination;
    const auto& src = layout->source;
    return {{QRectF(s.target.x() + d.left, s.target.y() + d.top, d.right - d.left, d.bottom - d.top),
             QRectF(src.left * medium.size.width(), src.top * medium.size.height(),
                    (src.right - src.left) * medium.size.width(), (src.bottom - src.top) * medium.size.height())}};
}

// Sample points of a monitor: a 16 x 10 grid, inset from the edges.
inline std::vector<QPoint> Samples(const QRect& monitor)
{
    std::vector<QPoint> out;
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 10; ++j)
            out.emplace_back(monitor.left() + monitor.width() * (2 * i + 1) / 32,
                             monitor.top() + monitor.height() * (2 * j + 1) / 20);
    return out;
}

// Empty when the grab shows what the monitor must show; else a description of what differs.
inline std::string Mismatch(const QImage& shot, const QRect& monitor, const Shows& s, const Medium& medium,
                            const std::vector<Medium>& all)
{
    const auto points = Samples(monitor);
    // Videos lose some saturation to their encoding; cells still differ by 100 on some channel.
    const int tolerance = s.video ? 60 : 45;
    if (!s.placed) {
        int own = 0, other = 0;
        for (const QPoint& p : points) {
            const QRgb seen = shot.pixel(p);
            for (const Medium& m : all)
                for (QRgb c : m.cells)
                    if (Close(seen, c, tolerance))
                        (m.path == medium.path ? own : other)++;
        }
        if (own >= 10 && other * 10 <= own)
            return {};
        return "shows " + std::to_string(own) + " points of its file and " + std::to_string(other) + " of another";
    }
    std::string best;
    for (const Candidate& c : s.video ? VideoCandidates(medium, s) : StillCandidates(medium, s)) {
        const double scaleX = c.destination.width() / c.sourcePart.width();
        const double scaleY = c.destination.height() / c.sourcePart.height();
        const double margin = std::max(4.0, 6.0 / std::min(scaleX, scaleY));
        int checked = 0, wrong = 0;
        std::ostringstream first;
        for (const QPoint& p : points) {
            const double x = p.x() + 0.5, y = p.y() + 0.5;
            const QRectF& d = c.destination;
            if (std::abs(x - d.left()) < 6 || std::abs(x - d.right()) < 6 || std::abs(y - d.top()) < 6 ||
                std::abs(y - d.bottom()) < 6)
                continue;
            std::optional<QRgb> expected;
            if (!d.contains(x, y)) {
                expected = qRgb(0, 0, 0);
            } else {
                expected = medium.colourAt(c.sourcePart.left() + (x - d.left()) / scaleX,
                                           c.sourcePart.top() + (y - d.top()) / scaleY, margin);
            }
            if (!expected)
                continue;
            ++checked;
            const QRgb seen = shot.pixel(p);
            if (Close(seen, *expected, tolerance))
                continue;
            if (wrong++ < 3)
                first << "(" << p.x() << "," << p.y() << ") " << QColor(seen).name().toStdString() << " not "
                      << QColor(*expected).name().toStdString() << "; ";
        }
        // Points near an edge are left out, so a wrong point is a wrong placement, not noise: a small zoom
        // moves only a few of them.
        if (checked >= 10 && wrong * 25 <= checked)
            return {};
        std::ostringstream out;
        out << wrong << " of " << checked << " points wrong: " << first.str();
        if (best.empty())
            best = out.str();
    }
    return best.empty() ? std::string("nothing to compare") : best;
}

} // namespace app::testing::walk
