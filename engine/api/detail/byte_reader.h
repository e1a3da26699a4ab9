/*
 * Steps a cursor through bytes it does not own, so the buffer must outlive the reader. A failed
 * read leaves the cursor where it was, which lets a caller report the position of the fault.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

namespace engine::detail {

// Reads from a message without ever reading past its end: every read checks the bytes left first and reports
// false instead.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> data) : m_data(data) { }

    [[nodiscard]] bool byte(std::uint8_t& out)
    {
        if (m_pos >= m_data.size())
            return false;
        out = m_data[m_pos++];
        return true;
    }
    [[nodiscard]] bool bytes(void* out, std::size_t count)
    {
        // Compared with the bytes left, not as m_pos + count, which could wrap around for a huge
        // count.
        if (count > remaining())
            return false;
        if (count)
            std::memcpy(out, m_data.data() + m_pos, count);
        m_pos += count;
        return true;
    }
    template <class T>
    [[nodiscard]] bool scalar(T& out)
    {
        return bytes(&out, sizeof out);
    }
    [[nodiscard]] bool align(std::size_t alignment)
    {
        // Counted from the start of the span: at position 5 with alignment 8, 3 bytes are skipped
        // unread; at 8 none.
        const std::size_t rest = m_pos % alignment;
        return rest == 0 || skip(alignment - rest);
    }
    [[nodiscard]] bool skip(std::size_t count)
    {
        if (count > remaining())
            return false;
        m_pos += count;
        return true;
    }
    [[nodiscard]] std::size_t remaining() const { return m_data.size() - m_pos; }
    [[nodiscard]] std::size_t position() const { return m_pos; }
    [[nodiscard]] bool atEnd() const { return m_pos == m_data.size(); }

private:
    std::span<const std::uint8_t> m_data;
    // Stays at or below m_data.size(), so the subtraction in remaining() cannot wrap.
    std::size_t m_pos = 0;
};

} // namespace engine::detail
