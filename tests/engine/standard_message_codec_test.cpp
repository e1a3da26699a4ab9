/*
 * Pins down the binary message format from both sides: values must survive encoding and decoding,
 * and chosen values must give exact bytes. A message is a type byte followed by its content; sizes
 * take one byte or an escape with a wider field, and doubles and the wider typed lists are padded
 * to an offset counted from the start of the message. The later tests feed the decoder cut,
 * malformed and random input, which must end in an error with a text or in a value that encodes
 * again to stable bytes.
 */
#include "engine/api/standard_message_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using engine::StandardMessageCodec;
using engine::Value;
using engine::ValueKind;
using engine::ValueList;
using engine::ValueMap;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Encodes and decodes once. If decoding fails, the test is marked as failed with the decoder's
// message and a string takes the value's place, so the caller can go on comparing without reading
// an empty result.
Value roundTrip(const Value& value)
{
    std::string error;
    auto decoded = StandardMessageCodec::decode(StandardMessageCodec::encode(value), &error);
    EXPECT_TRUE(decoded) << error;
    return decoded ? *decoded : Value("<decode failed>");
}

// Joins byte runs in order, so that an expected message can be written as a hand-made header
// followed by repeated().
Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes repeated(std::size_t count, std::uint8_t byte)
{
    return Bytes(count, byte);
}

// One value holding every kind, with doubles and typed lists at odd offsets so that padding is exercised.
Value everyKind()
{
    // The map's keys are a string, an int32, null and a list: keys are encoded like other values
    // and may be of different kinds.
    return ValueList{
        Value(),
        true,
        false,
        std::int32_t{-7},
        std::int64_t{1} << 40,
        2.5,
        "text \xc3\xa9",
        std::vector<std::uint8_t>{1, 2, 3},
        std::vector<std::int32_t>{-1, 2},
        std::vector<std::int64_t>{3},
        std::vector<float>{1.5f},
        std::vector<double>{0.25, -8.0},
        ValueList{std::int32_t{1}, ValueList{}, 4.0},
        ValueMap{{"key", std::int32_t{1}},
                 {std::int32_t{2}, 3.0},
                 {Value(), ValueList{true}},
                 {ValueList{"nested"}, ValueMap{}}},
    };
}

} // namespace

TEST(StandardMessageCodec, RoundTripsEveryKind)
{
    // Longer than 65535, so its size needs the four-byte field.
    const std::string longText(70000, 'x');
    // The string lengths sit on the edges of the size field: 253 is the last to fit in one byte,
    // 254 the first to need the two-byte field, and 65535 the last to fit in that.
    const struct {
        const char* name;
        Value value;
    } cases[] = {
        {"null", Value()},
        {"true", true},
        {"false", false},
        {"int32 zero", std::int32_t{0}},
        {"int32 min", std::numeric_limits<std::int32_t>::min()},
        {"int32 max", std::numeric_limits<std::int32_t>::max()},
        {"int64 min", std::numeric_limits<std::int64_t>::min()},
        {"int64 max", std::numeric_limits<std::int64_t>::max()},
        {"double", 3.141592653589793},
        {"double negative zero", -0.0},
        {"double infinity", std::numeric_limits<double>::infinity()},
        {"double smallest", std::numeric_limits<double>::denorm_min()},
        {"empty string", ""},
        {"utf-8 string", "S\xc3\xa3o Paulo \xe2\x9c\x93"},
        {"string of 253", std::string(253, 'a')},
        {"string of 254", std::string(254, 'a')},
        {"string of 65535", std::string(65535, 'a')},
        {"string of 70000", longText},
        {"uint8 list", std::vector<std::uint8_t>{0, 127, 255}},
        {"empty uint8 list", std::vector<std::uint8_t>{}},
        {"int32 list", std::vector<std::int32_t>{std::numeric_limits<std::int32_t>::min(), 0, 7}},
        {"int64 list", std::vector<std::int64_t>{std::numeric_limits<std::int64_t>::max(), -1}},
        {"float32 list", std::vector<float>{1.25f, -0.5f}},
        {"float64 list", std::vector<double>{1e300, -2.5}},
        {"empty float64 list", std::vector<double>{}},
        {"large float64 list", std::vector<double>(300, 0.5)},
        {"empty list", ValueList{}},
        {"list of 300", ValueList(300, Value(std::int32_t{1}))},
        {"empty map", ValueMap{}},
        {"map with value keys",
         ValueMap{{std::int32_t{1}, "one"}, {"two", 2.0}, {Value(), false}, {ValueList{}, Value()}}},
        {"every kind", everyKind()},
        {"every kind after a byte", ValueList{true, everyKind(), "x", everyKind()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The final case holds everyKind() behind other values, so its padding differs from that
        // of the same value encoded alone.
        const Value decoded = roundTrip(c.value);
        EXPECT_EQ(decoded, c.value) << engine::debugString(decoded);
        EXPECT_EQ(decoded.kind(), c.value.kind());
    }
}

TEST(StandardMessageCodec, WritesExactBytes)
{
    // Type 7, the escape 254, then the length 254 as two bytes with the low one first: 254, 0.
    const Bytes text254 = concat({{7, 254, 254, 0}, repeated(254, 'a')});
    const Bytes text65535 = concat({{7, 254, 0xFF, 0xFF}, repeated(65535, 'c')});
    // One more than two bytes can hold: the escape 255 and then 65536 as four bytes, low byte
    // first, which is 00 00 01 00.
    const Bytes text65536 = concat({{7, 255, 0x00, 0x00, 0x01, 0x00}, repeated(65536, 'b')});
    // Sizes of lists and typed lists take the same escapes; an int64 list's padding follows the wide size field.
    const Bytes nulls254 = concat({{12, 254, 254, 0}, repeated(254, 0)});
    // The header is 10, 254, 254, 0, which is four bytes; four zeros fill up to offset 8, where
    // the first of the 254 eight-byte numbers begins.
    const Bytes wide254 = concat({{10, 254, 254, 0, 0, 0, 0, 0}, repeated(254 * 8, 0)});
    // Padding depends on the offset. A double at the start has its type at offset 0 and seven
    // zeros before its content at 8; after 12, 2, 1, 6 four zeros are enough. A single int32 or
    // int64 has no padding at all.
    const struct {
        const char* name;
        Value value;
        Bytes bytes;
    } cases[] = {
        {"null", Value(), {0}},
        {"true", true, {1}},
        {"false", false, {2}},
        {"int32", std::int32_t{1}, {3, 1, 0, 0, 0}},
        {"int64", std::int64_t{-2}, {4, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"double at the start", 1.0, {6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {"double right after a one-byte value",
         ValueList{true, 2.5},
         {12, 2, 1, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x04, 0x40}},
        {"string of 253", std::string(253, 'a'), concat({{7, 253}, repeated(253, 'a')})},
        {"string of 254", std::string(254, 'a'), text254},
        {"string of 65535", std::string(65535, 'c'), text65535},
        {"string of 65536", std::string(65536, 'b'), text65536},
        {"list of 254", ValueList(254, Value()), nulls254},
        {"int64 list of 254", std::vector<std::int64_t>(254, 0), wide254},
        {"utf-8 string", "\xc3\xa9", {7, 2, 0xC3, 0xA9}},
        {"map with an int32 key", ValueMap{{std::int32_t{1}, "a"}}, {13, 1, 3, 1, 0, 0, 0, 7, 1, 'a'}},
        {"uint8 list", std::vector<std::uint8_t>{1, 2}, {8, 2, 1, 2}},
        {"int32 list aligned to 4", std::vector<std::int32_t>{1, -1}, {9, 2, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"int64 list aligned to 8", std::vector<std::int64_t>{1}, {10, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"float32 list aligned to 4", std::vector<float>{1.0f}, {14, 1, 0, 0, 0, 0, 0x80, 0x3F}},
        {"float64 list aligned to 8",
         std::vector<double>{1.0},
         {11, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StandardMessageCodec::encode(c.value), c.bytes);
        // Decoding starts from the bytes written by hand, so an encoder and a decoder that share
        // the same mistake would not pass.
        auto decoded = StandardMessageCodec::decode(c.bytes);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, c.value);
    }
}

TEST(StandardMessageCodec, KeepsInt32Int64AndDoubleDistinct)
{
    const Value small(std::int32_t{5});
    const Value wide(std::int64_t{5});
    const Value real(5.0);
    // Equality looks at the kind as well as the number, so 5 as an int32 is not 5 as an int64 or a
    // double.
    EXPECT_NE(small, wide);
    EXPECT_NE(small, real);
    EXPECT_NE(wide, real);
    EXPECT_EQ(roundTrip(small).kind(), ValueKind::Int32);
    EXPECT_EQ(roundTrip(wide).kind(), ValueKind::Int64);
    EXPECT_EQ(roundTrip(real).kind(), ValueKind::Double);

    // As map keys the three are three different keys.
    ValueMap map;
    map.set(small, "int32");
    map.set(wide, "int64");
    map.set(real, "double");
    const Value decoded = roundTrip(map);
    const auto& back = decoded.get<ValueMap>();
    // Must hold before the lookups, which read through the result of find() without checking it.
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(*back.find(small), Value("int32"));
    EXPECT_EQ(*back.find(wide), Value("int64"));
    EXPECT_EQ(*back.find(real), Value("double"));
}

TEST(StandardMessageCodec, EveryPrefixOfAValidMessageIsAnError)
{
    // The long string adds a size escape and the last double adds padding, so that some cuts fall
    // inside those too.
    const Bytes whole = StandardMessageCodec::encode(ValueList{everyKind(), std::string(300, 'z'), 1.0});
    ASSERT_TRUE(StandardMessageCodec::decode(whole));
    // Starts at 0, so empty input counts as an error as well. The outer list states its number of
    // values up front, and any shorter message leaves something missing.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        // A copy of exactly that length, so the sanitizer sees any read past it.
        const Bytes prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        std::string error;
        EXPECT_FALSE(StandardMessageCodec::decode(prefix, &error)) << "prefix of " << length << " bytes";
        EXPECT_FALSE(error.empty());
    }
}

TEST(StandardMessageCodec, RejectsMalformedInput)
{
    // Each pair 12, 1 opens a list with a single value, which is the next list; the final 0 is a
    // null in the innermost one.
    Bytes tooDeep;
    for (int i = 0; i < 300; ++i)
        tooDeep.insert(tooDeep.end(), {12, 1});
    tooDeep.push_back(0);
    Bytes deepEnough;
    for (int i = 0; i < 200; ++i)
        deepEnough.insert(deepEnough.end(), {12, 1});
    deepEnough.push_back(0);
    // The same shape with 200 levels is accepted, which shows that the 300 levels below are
    // refused for their depth and not for their form.
    ASSERT_TRUE(StandardMessageCodec::decode(deepEnough));

    // The claimed sizes are far beyond the bytes that follow. 0x7FFFFFFF doubles, for instance,
    // would take about 16 GiB, and the byte count no longer fits in 32 bits, so the size has to be
    // checked without overflowing. In the trailing byte case a complete null is followed by one
    // byte too many.
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"unknown type 5", {5}},
        {"unknown type 15", {15, 0, 0, 0}},
        {"unknown type 255", {255}},
        {"list claiming 4 billion values", {12, 255, 0xFF, 0xFF, 0xFF, 0xFF, 0}},
        {"map claiming more entries than bytes", {13, 3, 0, 0, 0, 0, 0}},
        {"string longer than the message", {7, 254, 0x00, 0x01, 'a'}},
        {"string claiming 4 GiB", {7, 255, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}},
        {"float64 list longer than the message", {11, 255, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"size escape cut short", {7, 254, 1}},
        {"map key without value", {13, 1, 0}},
        {"trailing byte", {0, 0}},
        {"nesting deeper than 256", tooDeep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(StandardMessageCodec::decode(c.bytes, &error));
        // The caller must also get a reason, not just an empty result.
        EXPECT_FALSE(error.empty());
    }
}

TEST(StandardMessageCodec, RandomBytesNeverCrashAndWhatDecodesEncodesStably)
{
    // Biased towards type bytes and size escapes so that decoding gets deep into the input.
    const std::uint8_t interesting[] = {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 254, 255};
    // A fixed seed gives the same sequence of random numbers on every run, so a failing round can
    // be repeated.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> length(0, 64);
    std::uniform_int_distribution<int> pick(0, 3);
    std::uniform_int_distribution<int> byte(0, 255);
    // The distribution includes its upper bound, hence the minus one. The elements are single
    // bytes, so sizeof is also their number.
    std::uniform_int_distribution<int> interestingIndex(0, sizeof interesting - 1);
    int decodedCount = 0;
    for (int round = 0; round < 50000; ++round) {
        Bytes input(static_cast<std::size_t>(length(random)));
        // pick gives 0 to 3, so three bytes out of four on average come from the list above and
        // the rest can be any value.
        for (auto& b : input)
            b = pick(random) ? interesting[interestingIndex(random)] : static_cast<std::uint8_t>(byte(random));
        std::string error;
        const auto decoded = StandardMessageCodec::decode(input, &error);
        if (!decoded) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        ++decodedCount;
        const Bytes again = StandardMessageCodec::encode(*decoded);
        const auto redecoded = StandardMessageCodec::decode(again);
        ASSERT_TRUE(redecoded);
        // The encoded forms are compared and not the values, because random input can hold a NaN,
        // which does not equal itself. The input is not compared with the first encoding; what
        // must hold is that a second pass changes nothing.
        EXPECT_EQ(StandardMessageCodec::encode(*redecoded), again);
    }
    // Without this the test would also pass if the decoder refused all input and the checks after
    // the continue were never reached.
    EXPECT_GT(decodedCount, 0);
}
