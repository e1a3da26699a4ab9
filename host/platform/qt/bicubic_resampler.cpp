#include "host/platform/qt/bicubic_resampler.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include <sched.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// Two 16-bit weights side by side in each 32-bit lane, as _mm_madd_epi16 takes them.
__m128i PairWeights(std::int32_t a, std::int32_t b)
{
    return _mm_set1_epi32(
        static_cast<int>((static_cast<std::uint32_t>(a) & 0xFFFFu) | (static_cast<std::uint32_t>(b) << 16)));
}

// Four pixels' B, G, R, X sums to four 0xffRRGGBB pixels, rounded and clamped as Clamp8 does.
__m128i PackSums(__m128i p0, __m128i p1, __m128i p2, __m128i p3)
{
    const __m128i half = _mm_set1_epi32(kOne >> 1);
    const auto round = [&](__m128i v) { return _mm_srai_epi32(_mm_add_epi32(v, half), kCubicWeightBits); };
    const __m128i low = _mm_packs_epi32(round(p0), round(p1));
    const __m128i high = _mm_packs_epi32(round(p2), round(p3));
    return _mm_or_si128(_mm_packus_epi16(low, high), _mm_set1_epi32(static_cast<int>(0xFF000000u)));
}
#endif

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
        for (std::size_t t = m_weights.size() - raw.size(); t < m_weights.size(); ++t) {
            m_fits16 = m_fits16 && m_weights[t] >= INT16_MIN && m_weights[t] <= INT16_MAX;
        }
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
        int k = 0;
#if defined(__SSE2__)
        // The same sums as below, two taps of the four channels at a time.
        if (m_columns.fits16()) {
            const __m128i zero = _mm_setzero_si128();
            const auto pixel = [&](int at) {
                const std::uint32_t* p = source + (m_columns.start(at) - left);
                const std::int32_t* w = m_columns.weights(at);
                const int n = m_columns.taps(at);
                __m128i sum = zero;
                int t = 0;
                for (; t + 1 < n; t += 2) {
                    __m128i two = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + t)), zero);
                    two = _mm_unpacklo_epi16(two, _mm_srli_si128(two, 8)); // b0 b1 g0 g1 r0 r1 x0 x1
                    sum = _mm_add_epi32(sum, _mm_madd_epi16(two, PairWeights(w[t], w[t + 1])));
                }
                if (t < n) {
                    const __m128i one =
                        _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p[t])), zero), zero);
                    sum = _mm_add_epi32(sum, _mm_madd_epi16(one, PairWeights(w[t], 0)));
                }
                return sum;
            };
            for (; k + 4 <= width; k += 4) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k),
                                 PackSums(pixel(k), pixel(k + 1), pixel(k + 2), pixel(k + 3)));
            }
        }
#endif
        for (; k < width; ++k) {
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
#if defined(__SSE2__)
    const int vectorEnd = m_rows.fits16() ? width & ~3 : 0; // pixels [0, vectorEnd) four at a time
#else
    const int vectorEnd = 0;
#endif
    ParallelRanges(m_rows.count(), 4, [&](int begin, int end) {
        std::vector<std::int32_t> sums(std::size_t(width - vectorEnd) * 3);
        for (int k = begin; k < end; ++k) {
            const std::int32_t* w = m_rows.weights(k);
            const int n = m_rows.taps(k);
            const std::uint32_t* firstRow =
                m_horizontal.get() + std::size_t(m_rows.start(k) - top) * std::size_t(width);
            auto* out = reinterpret_cast<std::uint32_t*>(bits + stride * (m_wanted.top() + k)) + m_wanted.left();
#if defined(__SSE2__)
            // The same sums as below, two taps of four pixels at a time.
            const __m128i zero = _mm_setzero_si128();
            for (int x = 0; x < vectorEnd; x += 4) {
                __m128i p0 = zero, p1 = zero, p2 = zero, p3 = zero;
                for (int t = 0; t < n; t += 2) {
                    const std::uint32_t* a = firstRow + std::size_t(t) * std::size_t(width) + x;
                    const __m128i upper = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
                    const __m128i lower =
                        t + 1 < n ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + width)) : zero;
                    const __m128i weights = PairWeights(w[t], t + 1 < n ? w[t + 1] : 0);
                    const __m128i upperLow = _mm_unpacklo_epi8(upper, zero), lowerLow = _mm_unpacklo_epi8(lower, zero);
                    const __m128i upperHigh = _mm_unpackhi_epi8(upper, zero),
                                  lowerHigh = _mm_unpackhi_epi8(lower, zero);
                    p0 = _mm_add_epi32(p0, _mm_madd_epi16(_mm_unpacklo_epi16(upperLow, lowerLow), weights));
                    p1 = _mm_add_epi32(p1, _mm_madd_epi16(_mm_unpackhi_epi16(upperLow, lowerLow), weights));
                    p2 = _mm_add_epi32(p2, _mm_madd_epi16(_mm_unpacklo_epi16(upperHigh, lowerHigh), weights));
                    p3 = _mm_add_epi32(p3, _mm_madd_epi16(_mm_unpackhi_epi16(upperHigh, lowerHigh), weights));
                }
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), PackSums(p0, p1, p2, p3));
            }
#endif
            if (vectorEnd == width) {
                continue;
            }
            std::fill(sums.begin(), sums.end(), 0);
            for (int t = 0; t < n; ++t) {
                const std::uint32_t* row = firstRow + std::size_t(t) * std::size_t(width);
                const std::int32_t weight = w[t];
                std::int32_t* s = sums.data();
                for (int x = vectorEnd; x < width; ++x, s += 3) {
                    const std::uint32_t px = row[x];
                    s[0] += weight * std::int32_t(px & 0xFFu);
                    s[1] += weight * std::int32_t((px >> 8) & 0xFFu);
                    s[2] += weight * std::int32_t((px >> 16) & 0xFFu);
                }
            }
            const std::int32_t* s = sums.data();
            for (int x = vectorEnd; x < width; ++x, s += 3) {
                out[x] = 0xFF000000u | (Clamp8(s[2]) << 16) | (Clamp8(s[1]) << 8) | Clamp8(s[0]);
            }
        }
    });
}

} // namespace host::platform
