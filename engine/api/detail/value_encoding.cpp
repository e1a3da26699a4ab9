/*
 * Turns a tree of values into tagged bytes and back. Encoding has two halves that walk the tree
 * alike: one only adds up positions to find the exact size, the other writes. Decoding recurses
 * through the same layout with one reader and one error text shared by all levels. Padding depends
 * on the position in the whole message, so a layout change has to be made in the measuring,
 * writing and reading code together.
 */
#include "engine/api/detail/value_encoding.h"

#include <limits>
#include <stdexcept>

namespace engine::detail {

namespace {

// These tags are the first byte of every encoded value, so renumbering one breaks the exchange
// with the other side. 5 has no entry and is refused by the decoder as an unknown type.
enum Type : std::uint8_t {
    kNull = 0,
    kTrue = 1,
    kFalse = 2,
    kInt32 = 3,
    kInt64 = 4,
    kFloat64 = 6,
    kString = 7,
    kUint8List = 8,
    kInt32List = 9,
    kInt64List = 10,
    kFloat64List = 11,
    kList = 12,
    kMap = 13,
    kFloat32List = 14,
};

// A first size byte below 254 is the size itself. 254 announces a 16-bit size after it, and 255 a
// 32-bit one.
constexpr std::uint8_t kSize16 = 254;
constexpr std::uint8_t kSize32 = 255;

// The widest size field has 32 bits; a larger count throws here instead of being cut off silently
// by the cast in writeSize().
std::size_t checkedSize(std::size_t count)
{
    if (count > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("value too large for the standard encoding");
    }
    return count;
}

// Must choose the same widths as writeSize(): 253 takes 1 byte, 254 and 65535 take 3, and 65536
// takes 5.
std::size_t sizeFieldBytes(std::size_t count)
{
    checkedSize(count);
    return count < kSize16 ? 1 : count <= 0xFFFF ? 3 : 5;
}

// With alignment 8, position 13 becomes 16 and 16 stays 16.
std::size_t alignUp(std::size_t pos, std::size_t alignment)
{
    const std::size_t rest = pos % alignment;
    return rest ? pos + alignment - rest : pos;
}

// `pos` is already past the type byte. Three int32 items with pos 1: the size byte leads to 2,
// padding to 4, and 12 bytes of data end at 16. An empty list is padded too, as in
// writeTypedList().
template <class T>
std::size_t typedListEnd(std::size_t pos, const std::vector<T>& items)
{
    pos += sizeFieldBytes(items.size());
    return alignUp(pos, sizeof(T)) + items.size() * sizeof(T);
}

// Returns the position just after `value` when its type byte is at `pos`. Working with absolute
// positions instead of lengths is what makes the padding inside nested values come out right.
std::size_t valueEnd(const Value& value, std::size_t pos)
{
    pos += 1;
    switch (value.kind()) {
    case ValueKind::Null:
    case ValueKind::Bool:
        return pos;
    case ValueKind::Int32:
        return pos + 4;
    case ValueKind::Int64:
        // Unlike a double, an int64 is not padded: starting at 0 it ends at 9, while a double
        // starting at 0 ends at 16.
        return pos + 8;
    case ValueKind::Double:
        return alignUp(pos, 8) + 8;
    case ValueKind::String: {
        const auto& text = value.get<std::string>();
        return pos + sizeFieldBytes(text.size()) + text.size();
    }
    case ValueKind::Uint8List:
        return typedListEnd(pos, value.get<std::vector<std::uint8_t>>());
    case ValueKind::Int32List:
        return typedListEnd(pos, value.get<std::vector<std::int32_t>>());
    case ValueKind::Int64List:
        return typedListEnd(pos, value.get<std::vector<std::int64_t>>());
    case ValueKind::Float32List:
        return typedListEnd(pos, value.get<std::vector<float>>());
    case ValueKind::Float64List:
        return typedListEnd(pos, value.get<std::vector<double>>());
    case ValueKind::List: {
        const auto& items = value.get<ValueList>();
        pos += sizeFieldBytes(items.size());
        for (const auto& item : items) {
            pos = valueEnd(item, pos);
        }
        return pos;
    }
    case ValueKind::Map: {
        const auto& map = value.get<ValueMap>();
        pos += sizeFieldBytes(map.size());
        for (const auto& [key, item] : map) {
            // The key is measured first because the item begins where the key ends, and its
            // padding depends on that position.
            pos = valueEnd(item, valueEnd(key, pos));
        }
        return pos;
    }
    }
    return pos;
}

void writeSize(ByteWriter& writer, std::size_t count)
{
    checkedSize(count);
    if (count < kSize16) {
        writer.byte(static_cast<std::uint8_t>(count));
    } else if (count <= 0xFFFF) {
        writer.byte(kSize16);
        writer.scalar(static_cast<std::uint16_t>(count));
    } else {
        writer.byte(kSize32);
        writer.scalar(static_cast<std::uint32_t>(count));
    }
}

// Padding comes after the size, so the first item starts at a multiple of its own size from the
// start of the message. The items are then copied as one block in host byte order.
template <class T>
void writeTypedList(ByteWriter& writer, std::uint8_t type, const std::vector<T>& items)
{
    writer.byte(type);
    writeSize(writer, items.size());
    writer.align(sizeof(T));
    writer.bytes(items.data(), items.size() * sizeof(T));
}

// Reads one value tree by recursion. A failure at any level returns an empty optional, and each
// enclosing level passes it on at once, so no partly filled list or map gets out.
class Decoder {
public:
    Decoder(ByteReader& reader, std::string& error) : m_reader(reader), m_error(error) { }

    // `depth` is the number of lists and maps around this value.
    std::optional<Value> value(int depth)
    {
        // Kept because reading the type byte moves the reader on, and the unknown type error
        // should name the byte of the tag itself.
        const std::size_t start = m_reader.position();
        std::uint8_t type = 0;
        if (!m_reader.byte(type)) {
            return fail("truncated: a value was expected");
        }
        switch (type) {
        case kNull:
            return Value();
        case kTrue:
            return Value(true);
        case kFalse:
            return Value(false);
        case kInt32:
            return scalar<std::int32_t>();
        case kInt64:
            return scalar<std::int64_t>();
        case kFloat64: {
            if (!m_reader.align(8)) {
                return fail("truncated double");
            }
            return scalar<double>();
        }
        case kString: {
            auto count = size();
            if (!count) {
                // size() has already recorded the error.
                return std::nullopt;
            }
            // Checked before the string is allocated: a size field of 5 bytes can claim almost 4
            // GiB in a very short message.
            if (*count > m_reader.remaining()) {
                return fail("truncated string");
            }
            std::string text(*count, '\0');
            if (!m_reader.bytes(text.data(), *count)) {
                return fail("truncated string");
            }
            return Value(std::move(text));
        }
        case kUint8List:
            return typedList<std::uint8_t>();
        case kInt32List:
            return typedList<std::int32_t>();
        case kInt64List:
            return typedList<std::int64_t>();
        case kFloat32List:
            return typedList<float>();
        case kFloat64List:
            return typedList<double>();
        case kList: {
            // The outermost list has depth 0, so 256 nested containers are accepted and the 257th,
            // at depth 256, is refused. Plain values at that depth still decode.
            if (depth >= kMaxNesting) {
                return fail("nesting too deep");
            }
            auto count = size();
            if (!count) {
                return std::nullopt;
            }
            // Every value takes at least one byte: a larger count cannot be real, and must not be reserved.
            if (*count > m_reader.remaining()) {
                return fail("truncated list");
            }
            ValueList items;
            items.reserve(*count);
            for (std::size_t i = 0; i < *count; ++i) {
                auto item = value(depth + 1);
                if (!item) {
                    return std::nullopt;
                }
                items.push_back(std::move(*item));
            }
            return Value(std::move(items));
        }
        case kMap: {
            if (depth >= kMaxNesting) {
                return fail("nesting too deep");
            }
            auto count = size();
            if (!count) {
                return std::nullopt;
            }
            // An entry takes at least two bytes, one for the key and one for the item. With 5
            // bytes left, a count of 3 is refused before anything is reserved.
            if (*count > m_reader.remaining() / 2) {
                return fail("truncated map");
            }
            ValueMap map;
            map.reserve(*count);
            for (std::size_t i = 0; i < *count; ++i) {
                auto key = value(depth + 1);
                if (!key) {
                    return std::nullopt;
                }
                auto item = value(depth + 1);
                if (!item) {
                    return std::nullopt;
                }
                // Entries are added in message order, and keys are not compared here.
                map.append(std::move(*key), std::move(*item));
            }
            return Value(std::move(map));
        }
        default:
            return fail("unknown type " + std::to_string(type) + " at byte " + std::to_string(start));
        }
    }

private:
    // Only the first failure is recorded, so `error` has to be empty when decoding starts. The
    // empty optional it returns lets callers report and leave in one statement.
    std::optional<Value> fail(const std::string& what)
    {
        if (m_error.empty()) {
            m_error = what + " (byte " + std::to_string(m_reader.position()) + ")";
        }
        return std::nullopt;
    }

    // Reverses writeSize(), but does not insist on the shortest form: 254 followed by a 16-bit 10
    // is read as 10.
    std::optional<std::size_t> size()
    {
        std::uint8_t first = 0;
        if (!m_reader.byte(first)) {
            fail("truncated size");
            return std::nullopt;
        }
        if (first < kSize16) {
            return first;
        }
        if (first == kSize16) {
            std::uint16_t v = 0;
            if (!m_reader.scalar(v)) {
                fail("truncated size");
                return std::nullopt;
            }
            return v;
        }
        std::uint32_t v = 0;
        if (!m_reader.scalar(v)) {
            fail("truncated size");
            return std::nullopt;
        }
        return v;
    }

    template <class T>
    std::optional<Value> scalar()
    {
        T v{};
        if (!m_reader.scalar(v)) {
            return fail("truncated number");
        }
        return Value(v);
    }

    template <class T>
    std::optional<Value> typedList()
    {
        auto count = size();
        if (!count) {
            return std::nullopt;
        }
        // Alignment goes first, because the padding must not count as item data. Dividing avoids
        // an overflow that count * sizeof(T) could have: with 20 bytes left, at most 2 doubles fit
        // and a count of 3 is refused.
        if (!m_reader.align(sizeof(T)) || *count > m_reader.remaining() / sizeof(T)) {
            return fail("truncated typed list");
        }
        std::vector<T> items(*count);
        if (!m_reader.bytes(items.data(), *count * sizeof(T))) {
            return fail("truncated typed list");
        }
        return Value(std::move(items));
    }

    ByteReader& m_reader;
    std::string& m_error;
};

} // namespace

// The offset changes the result: a double takes 16 bytes at offset 0 but only 9 at offset 7, where
// its data needs no padding.
std::size_t encodedSize(const Value& value, std::size_t offset)
{
    return valueEnd(value, offset) - offset;
}

// Appends to whatever the writer already holds. The bytes added must match what encodedSize()
// returns for the writer's position before the call.
void writeValue(ByteWriter& writer, const Value& value)
{
    switch (value.kind()) {
    case ValueKind::Null:
        writer.byte(kNull);
        break;
    case ValueKind::Bool:
        writer.byte(value.get<bool>() ? kTrue : kFalse);
        break;
    case ValueKind::Int32:
        writer.byte(kInt32);
        writer.scalar(value.get<std::int32_t>());
        break;
    case ValueKind::Int64:
        writer.byte(kInt64);
        writer.scalar(value.get<std::int64_t>());
        break;
    case ValueKind::Double:
        writer.byte(kFloat64);
        // Padding follows the type byte, so it is the number, not the tag, that lies on a multiple
        // of 8.
        writer.align(8);
        writer.scalar(value.get<double>());
        break;
    case ValueKind::String: {
        const auto& text = value.get<std::string>();
        writer.byte(kString);
        writeSize(writer, text.size());
        writer.bytes(text.data(), text.size());
        break;
    }
    case ValueKind::Uint8List:
        writeTypedList(writer, kUint8List, value.get<std::vector<std::uint8_t>>());
        break;
    case ValueKind::Int32List:
        writeTypedList(writer, kInt32List, value.get<std::vector<std::int32_t>>());
        break;
    case ValueKind::Int64List:
        writeTypedList(writer, kInt64List, value.get<std::vector<std::int64_t>>());
        break;
    case ValueKind::Float32List:
        writeTypedList(writer, kFloat32List, value.get<std::vector<float>>());
        break;
    case ValueKind::Float64List:
        writeTypedList(writer, kFloat64List, value.get<std::vector<double>>());
        break;
    case ValueKind::List: {
        const auto& items = value.get<ValueList>();
        writer.byte(kList);
        writeSize(writer, items.size());
        for (const auto& item : items) {
            writeValue(writer, item);
        }
        break;
    }
    case ValueKind::Map: {
        const auto& map = value.get<ValueMap>();
        writer.byte(kMap);
        writeSize(writer, map.size());
        for (const auto& [key, item] : map) {
            writeValue(writer, key);
            writeValue(writer, item);
        }
        break;
    }
    }
}

// Reads a single value and leaves the reader just after it. Bytes that follow are not an error
// here; a caller expecting the end has to check atEnd().
std::optional<Value> readValue(ByteReader& reader, std::string& error)
{
    Decoder decoder(reader, error);
    return decoder.value(0);
}

} // namespace engine::detail
