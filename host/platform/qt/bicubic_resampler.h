#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "host/platform/imaging.h"

namespace host::platform {

// One axis of a high-quality bicubic resampling: the Keys cubic (a = -0.5), widened by the shrink factor when
// shrinking so that every source pixel counts. Output pixel i of the drawn length `to` samples the source at
// (i + 0.5) * from / to - 0.5; taps past the picture's edge take the edge pixel. Weights are fixed point with
// kCubicWeightBits fraction bits and sum to exactly one.
class CubicAxis {
public:
    // from: the picture's length in source pixels; to: its drawn length; wanted outputs: [first, first + count)
    // in drawn coordinates (0 = the picture's first drawn pixel).
    CubicAxis(int from, int to, int first, int count);

    [[nodiscard]] int count() const { return static_cast<int>(m_start.size()); }
    // The source pixels the wanted outputs read: [sourceBegin, sourceEnd).
    [[nodiscard]] int sourceBegin() const { return m_sourceBegin; }
    [[nodiscard]] int sourceEnd() const { return m_sourceEnd; }
    // Output k of the wanted ones reads source pixels [start(k), start(k) + taps(k)) with weights(k).
    [[nodiscard]] int start(int k) const { return m_start[static_cast<std::size_t>(k)]; }
    [[nodiscard]] int taps(int k) const { return m_taps[static_cast<std::size_t>(k)]; }
    [[nodiscard]] const std::int32_t* weights(int k) const
    {
        return m_weights.data() + m_offset[static_cast<std::size_t>(k)];
    }

    // Whether every weight fits 16 bits (for the vector passes).
    [[nodiscard]] bool fits16() const { return m_fits16; }

private:
    std::vector<int> m_start, m_taps, m_offset;
    std::vector<std::int32_t> m_weights;
    int m_sourceBegin = 0, m_sourceEnd = 0;
    bool m_fits16 = true;
};

inline constexpr int kCubicWeightBits = 14;

// Draws a picture into part of a canvas with bicubic scaling, rows and columns separately: source rows are
// fed in order, each turned at once into a row of the wanted width (so the picture itself need not be held
// whole), and finish() mixes those rows into the canvas. Both passes run on several threads.
class BicubicResampler {
public:
    // picture: the source's size; drawn: where the whole picture lands on the canvas (it may reach far past it);
    // wanted: the canvas pixels to write (inside drawn and the canvas).
    BicubicResampler(QSize picture, DrawRect drawn, QRect wanted);

    // The part of the picture that the wanted pixels read.
    [[nodiscard]] QRect sourceRect() const;
    // Source rows [y, y + rows) in picture coordinates, inside sourceRect() and following the rows fed before;
    // `first` points at pixel (sourceRect().left(), y), one row every `stride` bytes, 32-bit 0xffRRGGBB pixels.
    void addRows(int y, int rows, const std::uint8_t* first, qsizetype stride);
    // The rows pass of source rows [y, y + rows) on the calling thread alone, in any order: several threads may
    // each give other rows at once. They count as fed once markFed() has been told how many there were.
    void resampleRows(int y, int rows, const std::uint8_t* first, qsizetype stride);
    // After resampleRows() on other threads (all finished): `rows` more rows have been fed.
    void markFed(int rows) { m_rowsFed += rows; }
    // Whether every row of sourceRect() has been fed.
    [[nodiscard]] bool complete() const { return m_rowsFed == m_rows.sourceEnd() - m_rows.sourceBegin(); }
    // Writes the wanted pixels into the canvas (a 32-bit RGB image holding `wanted`).
    void finish(QImage& canvas) const;

private:
    CubicAxis m_columns, m_rows;
    QRect m_wanted;
    int m_rowsFed = 0;
    // One row of the wanted width per source row; left untouched until fed, so that its pages are first
    // touched by the threads that fill them.
    std::unique_ptr<std::uint32_t[]> m_horizontal;
};

// The threads a drawing may use: the cores this process may run on, at most 8.
int WorkerThreads();

// Runs body(begin, end) over [0, count) split across WorkerThreads() threads, on this thread alone when the
// work is small.
void ParallelRanges(int count, int grain, const std::function<void(int, int)>& body);

} // namespace host::platform
