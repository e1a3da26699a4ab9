#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace engine::detail {

static_assert(std::endian::native == std::endian::little, "the standard encoding is written in host byte order");

// Appends to a buffer whose capacity the codec reserved up front, so writing never reallocates per byte.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<std::uint8_t>& out) : m_out(out) { }

    void byte(std::uint8_t b) { m_out.push_back(b); }
    void bytes(const void* data, std::size_t count)
    {
        if (count == 0)
            return;
        const auto* p = static_cast<const std::uint8_t*>(data);
        m_out.insert(m_out.end(), p, p + count);
    }
    template <class T>
    void scalar(T v)
    {
        bytes(&v, sizeof v);
    }
    // Zero padding up to a multiple of `alignment` from the start of the message.
    void align(std::size_t alignment)
    {
        const std::size_t rest = m_out.size() % alignment;
        if (rest)
            m_out.insert(m_out.end(), alignment - rest, 0);
    }
    [[nodiscard]] std::size_t position() const { return m_out.size(); }

private:
    std::vector<std::uint8_t>& m_out;
};

} // namespace engine::detail
