/*
 * Checks the codec that turns method calls and their replies into bytes and back. Expected bytes
 * are written out by hand in places, since a round trip alone would pass if encoder and decoder
 * shared the same mistake. The decoders are then fed cut-off and malformed input, where they must
 * return no value and fill in the error text. One nested value serves as arguments, result and
 * error details.
 */
#include "engine/api/standard_method_codec.h"

#include <gtest/gtest.h>

using engine::MethodCall;
using engine::MethodError;
using engine::MethodReply;
using engine::StandardMethodCodec;
using engine::Value;
using engine::ValueList;
using engine::ValueMap;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Mixes an integer, a string, doubles and a bool inside a map inside a list, so cutting its
// encoding short stops the decoder at many different places, the padding before a double among
// them.
const Value kLayout = ValueList{
    ValueMap{{"monitorIndex", std::int32_t{1}}, {"type", "video"}, {"zoom", 1.5}, {"isMuted", true}, {"volume", 0.75}}};

// `emptyIsValid` skips length 0 for envelopes, because an empty reply is the valid "not
// implemented" answer. The whole input itself is never tried.
void expectEveryShorterPrefixFails(const Bytes& whole, bool emptyIsValid, bool (*decodes)(const Bytes&, std::string&))
{
    for (std::size_t length = emptyIsValid ? 1 : 0; length < whole.size(); ++length) {
        const Bytes prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        // Fresh for each prefix, so a message left by an earlier failure can't satisfy the check
        // below.
        std::string error;
        EXPECT_FALSE(decodes(prefix, error)) << "prefix of " << length << " bytes";
        EXPECT_FALSE(error.empty());
    }
}

// Gives the call decoder the signature shared with `decodesEnvelope`, so both fit the same
// function pointer.
bool decodesCall(const Bytes& bytes, std::string& error)
{
    return StandardMethodCodec::decodeMethodCall(bytes, &error).has_value();
}

bool decodesEnvelope(const Bytes& bytes, std::string& error)
{
    return StandardMethodCodec::decodeEnvelope(bytes, &error).has_value();
}

} // namespace

TEST(StandardMethodCodec, CallRoundTripAndBytes)
{
    const MethodCall call{"applyPerMonitorLayout", ValueMap{{"layout", kLayout}}};
    const auto decoded = StandardMethodCodec::decodeMethodCall(StandardMethodCodec::encodeMethodCall(call));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->method, call.method);
    EXPECT_EQ(decoded->arguments, call.arguments);

    // Name, then the arguments; the double's padding counts from the start of the whole call.
    EXPECT_EQ(StandardMethodCodec::encodeMethodCall({"m", Value()}), (Bytes{7, 1, 'm', 0}));
    // Four bytes come before the padding, so four zeros bring the double to offset 8.
    EXPECT_EQ(StandardMethodCodec::encodeMethodCall({"m", 1.0}),
              (Bytes{7, 1, 'm', 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
}

TEST(StandardMethodCodec, ReplyEnvelopes)
{
    EXPECT_EQ(StandardMethodCodec::encodeSuccessEnvelope(std::int32_t{7}), (Bytes{0, 3, 7, 0, 0, 0}));
    // The leading status byte counts towards alignment too: two bytes, then six zeros, and the
    // double starts at offset 8.
    EXPECT_EQ(StandardMethodCodec::encodeSuccessEnvelope(1.5),
              (Bytes{0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}));
    // Status 1, then code, message and details in that order; a string is 7, its length and its
    // characters.
    EXPECT_EQ(StandardMethodCodec::encodeErrorEnvelope({"E", "m", Value()}), (Bytes{1, 7, 1, 'E', 7, 1, 'm', 0}));

    const struct {
        const char* name;
        MethodReply reply;
        Bytes bytes;
    } cases[] = {
        {"success", MethodReply::success(kLayout), StandardMethodCodec::encodeSuccessEnvelope(kLayout)},
        {"success null", MethodReply::success(Value()), StandardMethodCodec::encodeSuccessEnvelope(Value())},
        {"error with details",
         MethodReply::failure({"ERROR", "Monitor index out of range", ValueMap{{"index", std::int32_t{7}}}}),
         StandardMethodCodec::encodeErrorEnvelope(
             {"ERROR", "Monitor index out of range", ValueMap{{"index", std::int32_t{7}}}})},
        {"error with a null message", MethodReply::failure({"ERROR", "", Value()}),
         Bytes{1, 7, 5, 'E', 'R', 'R', 'O', 'R', 0, 0}},
        {"not implemented is the empty reply", MethodReply::notImplemented(),
         StandardMethodCodec::encodeNotImplemented()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto decoded = StandardMethodCodec::decodeEnvelope(c.bytes, &error);
        ASSERT_TRUE(decoded) << error;
        EXPECT_EQ(*decoded, c.reply);
    }
    EXPECT_TRUE(StandardMethodCodec::encodeNotImplemented().empty());
}

TEST(StandardMethodCodec, TruncatedAndMalformedInputIsAnError)
{
    expectEveryShorterPrefixFails(
        StandardMethodCodec::encodeMethodCall({"setWallpaper", ValueMap{{"layout", kLayout}}}), false, decodesCall);
    expectEveryShorterPrefixFails(StandardMethodCodec::encodeSuccessEnvelope(kLayout), true, decodesEnvelope);
    expectEveryShorterPrefixFails(StandardMethodCodec::encodeErrorEnvelope({"ERROR", "failed", kLayout}), true,
                                  decodesEnvelope);

    // Several rows are well formed up to one fault: `{7, 1, 'm', 0}` is a complete call, and one
    // more byte must make it fail. A null message is accepted, a null code is not.
    const struct {
        const char* name;
        Bytes bytes;
        bool (*decodes)(const Bytes&, std::string&);
    } cases[] = {
        {"call whose name is not a string", {3, 1, 0, 0, 0, 0}, decodesCall},
        {"call with trailing bytes", {7, 1, 'm', 0, 0}, decodesCall},
        {"call with an unknown type", {7, 1, 'm', 5}, decodesCall},
        {"unknown envelope", {2, 0}, decodesEnvelope},
        {"success with trailing bytes", {0, 0, 0}, decodesEnvelope},
        {"error code not a string", {1, 0, 0, 0}, decodesEnvelope},
        {"error message neither string nor null", {1, 7, 1, 'E', 1, 0}, decodesEnvelope},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(c.decodes(c.bytes, error));
        EXPECT_FALSE(error.empty());
    }
}
