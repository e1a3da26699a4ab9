#include "host/platform/qt/bicubic_resampler.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include <sched.h>

namespace host::platform {

namespace {

constexpr double kCubicA = -0.5;
constexpr std::int32_t kOne = 1 << kCubicWeightBits;

double Cubic(double x)
{
    x = std::abs(x);
    if (x < 1.0) {
        return ((kCubicA + 2.0) * x - (kCubicA + 3.0)) * x * x + 1.0;
    }
    if (x < 2.0) {
        return ((kCubicA * x - 5.0 * kCubicA) * x + 8.0 * kCubicA) * x - 4.0 * kCubicA;
    }
    return 0.0;
}

std::uint32_t Clamp8(std::int32_t value)
{
    const std::int32_t v = (value + (kOne >> 1)) >> kCubicWeightBits;
    return static_cast<std::uint32_t>(std::clamp(v, 0, 255));
}

} // namespace

CubicAxis::CubicAxis(int from, int to, int first, int count)
{
    const double ratio = double(from) / double(to);
    const double widen = std::max(1.0, ratio); // a shrink looks at every source pixel it covers
    const double support = 2.0 * widen;
    m_sourceBegin = from;
    m_sourceEnd = 0;
    std::vector<double> raw;
    for (int i = first; i < first + count; ++i) {
        const double centre = (i + 0.5) * ratio - 0.5;
        const int lo = static_cast<int>(std::floor(centre - support)) + 1;
        const int hi = static_cast<int>(std::ceil(centre + support)) - 1;
        // Taps past an edge fold onto the edge pixel.
        const int begin = std::clamp(lo, 0, from - 1), end = std::clamp(hi, 0, from - 1) + 1;
        raw.assign(static_cast<std::size_t>(end - begin), 0.0);
        double sum = 0.0;
        for (int j = lo; j <= hi; ++j) {
            const double w = Cubic((j - centre) / widen);
            raw[static_cast<std::size_t>(std::clamp(j, 0, from - 1) - begin)] += w;
            sum += w;
        }
        m_start.push_back(begin);
        m_taps.push_back(end - begin);
        m_offset.push_back(static_cast<int>(m_weights.size()));
        std::int32_t total = 0;
        std::size_t largest = 0;
        for (std::size_t t = 0; t < raw.size(); ++t) {
            const auto w = static_cast<std::int32_t>(std::lround(raw[t] / sum * kOne));
            m_weights.push_back(w);
            total += w;
            if (std::abs(raw[t]) > std::abs(raw[largest])) {
                largest = t;
            }
        }
        m_weights[m_weights.size() - raw.size() + largest] += kOne - total; // exactly one, so flat stays flat
        m_sourceBegin = std::min(m_sourceBegin, begin);
        m_sourceEnd = std::max(m_sourceEnd, end);
    }
    if (m_start.empty()) {
        m_sourceBegin = m_sourceEnd = 0;
    }
}

int WorkerThreads()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int cores = sched_getaffinity(0, sizeof(allowed), &allowed) == 0
        ? CPU_COUNT(&allowed)
        : static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores, 1, 8);
}

void ParallelRanges(int count, int grain, const std::function<void(int, int)>& body)
{
    if (count <= 0) {
        return;
    }
    const int workers = std::clamp(std::min(WorkerThreads(), count / std::max(grain, 1)), 1, 8);
    if (workers == 1) {
        body(0, count);
        return;
    }
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(workers - 1));
    const auto range = [&](int w) { return std::pair{count * w / workers, count * (w + 1) / workers}; };
    for (int w = 1; w < workers; ++w) {
        const auto [begin, end] = range(w);
        threads.emplace_back([&body, begin, end] { body(begin, end); });
    }
    const auto [begin, end] = range(0);
    body(begin, end);
    for (auto& thread : threads) {
        thread.join();
    }
}

namespace {

// Where a wanted canvas pixel lies inside the drawn picture: less than its drawn length, however far the
// picture reaches.
int Inside(int wanted, int drawn)
{
    return static_cast<int>(std::int64_t{wanted} - drawn);
}

} // namespace

BicubicResampler::BicubicResampler(QSize picture, DrawRect drawn, QRect wanted)
    : m_columns(picture.width(), drawn.width, Inside(wanted.left(), drawn.x), wanted.width()),
      m_rows(picture.height(), drawn.height, Inside(wanted.top(), drawn.y), wanted.height()), m_wanted(wanted)
{
    m_horizontal.reset(
        new std::uint32_t[std::size_t(m_rows.sourceEnd() - m_rows.sourceBegin()) * std::size_t(wanted.width())]);
}

QRect BicubicResampler::sourceRect() const
{
    return QRect(QPoint(m_columns.sourceBegin(), m_rows.sourceBegin()),
                 QPoint(m_columns.sourceEnd() - 1, m_rows.sourceEnd() - 1));
}

void BicubicResampler::addRows(int y, int rows, const std::uint8_t* first, qsizetype stride)
{
    ParallelRanges(rows, 8,
                   [&](int begin, int end) { resampleRows(y + begin, end - begin, first + stride * begin, stride); });
    m_rowsFed = std::max(m_rowsFed, y - m_rows.sourceBegin() + rows);
}

void BicubicResampler::resampleRows(int y, int rows, const std::uint8_t* first, qsizetype stride)
{
    const int width = m_wanted.width();
    const int left = m_columns.sourceBegin();
    const int base = y - m_rows.sourceBegin();
    for (int r = 0; r < rows; ++r) {
        const auto* source = reinterpret_cast<const std::uint32_t*>(first + stride * r);
        std::uint32_t* out = m_horizontal.get() + std::size_t(base + r) * std::size_t(width);
        for (int k = 0; k < width; ++k) {
            const std::uint32_t* p = source + (m_columns.start(k) - left);
            const std::int32_t* w = m_columns.weights(k);
            std::int32_t b = 0, g = 0, red = 0;
            for (int t = 0, n = m_columns.taps(k); t < n; ++t) {
                const std::uint32_t px = p[t];
                b += w[t] * std::int32_t(px & 0xFFu);
                g += w[t] * std::int32_t((px >> 8) & 0xFFu);
                red += w[t] * std::int32_t((px >> 16) & 0xFFu);
            }
            out[k] = 0xFF000000u | (Clamp8(red) << 16) | (Clamp8(g) << 8) | Clamp8(b);
        }
    }
}

void BicubicResampler::finish(QImage& canvas) const
{
    const int width = m_wanted.width();
    const int top = m_rows.sourceBegin();
    // Detached once here: scanLine() on a shared image would copy it, from several threads at once.
    std::uint8_t* bits = canvas.bits();
    const qsizetype stride = canvas.bytesPerLine();
    ParallelRanges(m_rows.count(), 4, [&](int begin, int end) {
        std::vector<std::int32_t> sums(std::size_t(width) * 3);
        for (int k = begin; k < end; ++k) {
            std::fill(sums.begin(), sums.end(), 0);
            const std::int32_t* w = m_rows.weights(k);
            for (int t = 0, n = m_rows.taps(k); t < n; ++t) {
                const std::uint32_t* row =
                    m_horizontal.get() + std::size_t(m_rows.start(k) - top + t) * std::size_t(width);
                const std::int32_t weight = w[t];
                std::int32_t* s = sums.data();
                for (int x = 0; x < width; ++x, s += 3) {
                    const std::uint32_t px = row[x];
                    s[0] += weight * std::int32_t(px & 0xFFu);
                    s[1] += weight * std::int32_t((px >> 8) & 0xFFu);
                    s[2] += weight * std::int32_t((px >> 16) & 0xFFu);
                }
            }
            auto* out = reinterpret_cast<std::uint32_t*>(bits + stride * (m_wanted.top() + k)) + m_wanted.left();
            const std::int32_t* s = sums.data();
            for (int x = 0; x < width; ++x, s += 3) {
                out[x] = 0xFF000000u | (Clamp8(s[2]) << 16) | (Clamp8(s[1]) << 8) | Clamp8(s[0]);
            }
        }
    });
}

} // namespace host::platform
