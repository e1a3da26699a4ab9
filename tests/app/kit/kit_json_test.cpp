/*
 * Tests parsing, writing and typed reading of JSON. Text becomes a Json value that keeps integers
 * apart from reals and members in their order; toCompactJson turns it back, and several tests run
 * the round trip. The optional readers then take members out of an object, giving an empty result
 * for absent or null and throwing for a wrong type. Parse, write and type errors are checked
 * through separate exception types.
 */
#include "kit/core/json.h"
#include "kit/core/json_read.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using app::kit::Json;
using app::kit::JsonKind;
using app::kit::jsonKind;

TEST(KitJson, ParsesKindsAndKeepsIntegersApartFromReals)
{
    // In a raw string the compiler leaves the backslashes alone, so the escapes are decoded by the
    // parser under test.
    const Json o = app::kit::parseJson(
        R"({"i":5,"r":5.0,"e":1e2,"neg":-0,"big":4289956095,"huge":123456789012345678901234,"s":"a\"\\\/\n\u00e9\ud83d\ude00","t":true,"f":false,"n":null,"l":[1,[2]],"o":{}})");
    EXPECT_EQ(jsonKind(o["i"]), JsonKind::Integer);
    EXPECT_EQ(app::kit::optionalInteger(o, "i"), 5);
    // A fraction or an exponent makes a number real even when its value is whole; a bare minus
    // zero stays an integer.
    EXPECT_EQ(jsonKind(o["r"]), JsonKind::Real);
    EXPECT_EQ(jsonKind(o["e"]), JsonKind::Real);
    EXPECT_EQ(jsonKind(o["neg"]), JsonKind::Integer);
    // This value is above the signed 32-bit maximum of 2147483647, so it would be damaged by a
    // reader that goes through int.
    EXPECT_EQ(app::kit::optionalInteger(o, "big"), 4289956095LL);
    // Too large for 64 bits, so the number falls back to a real instead of being refused or
    // wrapped.
    EXPECT_EQ(jsonKind(o["huge"]), JsonKind::Real);
    // The escape pair d83d, de00 joins into the single code point U+1F600, which is four bytes in
    // UTF-8.
    EXPECT_EQ(app::kit::toQString(o["s"]), QString::fromUtf8("a\"\\/\n\xC3\xA9\xF0\x9F\x98\x80"));
    EXPECT_TRUE(o["t"].get<bool>());
    EXPECT_EQ(jsonKind(o["n"]), JsonKind::Null);
    EXPECT_EQ(o["l"].size(), 2u);
    EXPECT_EQ(jsonKind(o["o"]), JsonKind::Object);
}

TEST(KitJson, RejectsMalformedText)
{
    // Covers cut-off input, trailing commas, number forms JSON does not allow, a raw tab inside a
    // text, an unknown escape and a second value after the first. The last case is well formed but
    // too large for a double, and is refused rather than read as infinity.
    for (const char* text : {"",        " ",         "{",     "{\"a\":1", "{\"a\" 1}", "[1,]", "{\"a\":1,}", "01",
                             "1.",      ".5",        "-",     "1e",       "tru",       "nul",  "\"abc",      "\"\t\"",
                             "\"\\x\"", "\"\\u12\"", "{} {}", "[1] x",    "{'a':1}",   "NaN",  "Infinity",   "1e999"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW((void)app::kit::parseJson(QByteArray(text)), app::kit::JsonParseError);
    }
    // Deep nesting is refused rather than exhausting the stack.
    EXPECT_THROW((void)app::kit::parseJson(QByteArray(100000, '[')), app::kit::JsonParseError);
    // These brackets are balanced, so depth is the one reason for refusal. Together with the
    // accepted 500 below this puts the limit between 500 and 599 levels.
    EXPECT_THROW((void)app::kit::parseJson(QByteArray(600, '[') + QByteArray(600, ']')), app::kit::JsonParseError);
    EXPECT_NO_THROW((void)app::kit::parseJson(QByteArray(500, '[') + QByteArray(500, ']')));
    // Brackets inside texts are no nesting.
    EXPECT_NO_THROW((void)app::kit::parseJson("[\"" + QByteArray(1000, '[') + "\\\"\"]"));
}

TEST(KitJson, RefusesInvalidUtf8AndUnpairedSurrogates)
{
    // The raw bytes are in turn an impossible byte, a lead byte without its follower, an overlong
    // form, an encoded surrogate and a code point above U+10FFFF. The escapes are halves that
    // stand alone, are followed by something else or come in reverse order. Member names are held
    // to the same rules as values.
    for (const char* text : {"\"\xFF\"", "\"a\xC3\"", "\"\xC0\xAF\"", "\"\xED\xA0\x80\"", "\"\xF4\x90\x80\x80\"",
                             "{\"\xFE\":1}", "\"\\ud800\"", "\"\\udc00\"", "\"\\ud83dx\"", "\"\\ud83d\\u0041\"",
                             "\"\\ude00\\ud83d\"", "{\"k\\ud800\":1}"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW((void)app::kit::parseJson(QByteArray(text)), app::kit::JsonParseError);
    }
    // Well-formed multi-byte text and paired escapes are kept as they are.
    EXPECT_EQ(app::kit::toQString(app::kit::parseJson("\"\xE2\x82\xAC\\ud83d\\ude00\"")),
              QString::fromUtf8("\xE2\x82\xAC\xF0\x9F\x98\x80"));
}

TEST(KitJson, BuildsLargeObjectsInLinearTime)
{
    // 100 000 members would take minutes with a search of the earlier keys per insertion.
    QByteArray text = "{";
    for (int i = 0; i < 100000; ++i) {
        // Only the first member goes without a leading comma: k0, then a comma and k1, and so on.
        text += (i ? ",\"k" : "\"k") + QByteArray::number(i) + "\":" + QByteArray::number(i);
    }
    text += "}";
    const Json big = app::kit::parseJson(text);
    EXPECT_EQ(big.size(), 100000u);
    EXPECT_EQ(big.begin().key(), "k0");
    // Equal text proves that the insertion order survives; sorted names would put k10 before k2.
    EXPECT_EQ(app::kit::toCompactJson(big), text);
}

TEST(KitJson, WritesCompactTextInMemberOrderAndReadsItBack)
{
    Json object{{"zeta", 1}, {"alpha", 2.0}, {"mid", Json::array({nullptr, true, "x\u0001y"})}};
    object["zeta"] = 3; // replaces in place
    object["new"] = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QByteArray text = app::kit::toCompactJson(object);
    // The control character is written as an escape while the emoji stays as plain UTF-8. The real
    // keeps its .0, without which it would come back as an integer.
    EXPECT_EQ(text,
              QByteArray("{\"zeta\":3,\"alpha\":2.0,\"mid\":[null,true,\"x\\u0001y\"],\"new\":\"\xF0\x9F\x98\x80\"}"));
    EXPECT_EQ(app::kit::parseJson(text), object);
    EXPECT_EQ(jsonKind(app::kit::parseJson(text)["alpha"]), JsonKind::Real);
    // A later duplicate member replaces the earlier one in its place.
    EXPECT_EQ(app::kit::toCompactJson(app::kit::parseJson(R"({"a":1,"b":2,"a":3})")), QByteArray(R"({"a":3,"b":2})"));
}

TEST(KitJson, RefusesToWriteNonFiniteNumbers)
{
    // JSON has no notation for these values, so writing fails instead of putting out something a
    // parser would reject. The next check shows that a value nested in an object and an array is
    // found too.
    EXPECT_THROW((void)app::kit::toCompactJson(Json(std::numeric_limits<double>::quiet_NaN())), app::kit::Failure);
    EXPECT_THROW((void)app::kit::toCompactJson(Json{{"l", Json::array({INFINITY})}}), app::kit::Failure);
    // Text that is not UTF-8 cannot be written either.
    EXPECT_THROW((void)app::kit::toCompactJson(Json(std::string("\xFF"))), app::kit::Failure);
}

TEST(KitJson, TextForm)
{
    // A text loses its quotes, while arrays and objects become compact JSON. Reals take their
    // shortest form but keep a .0 when whole, so 1.10 gives 1.1 and 2.0 stays 2.0.
    const struct {
        const char* json;
        const char* text;
    } cases[] = {
        {R"("abc")", "abc"},
        {"12", "12"},
        {"1.10", "1.1"},
        {"2.0", "2.0"},
        {"true", "true"},
        {"null", "null"},
        {"[1,\"a\"]", "[1,\"a\"]"},
        {R"({"b":1,"a":2})", R"({"b":1,"a":2})"},
        {"-0.5", "-0.5"},
        {"1e21", "1e+21"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(app::kit::textForm(app::kit::parseJson(c.json)), QString::fromUtf8(c.text));
    }
}

TEST(KitJson, StrictReadersTreatNullAsAbsentAndRefuseOtherTypes)
{
    const Json o =
        app::kit::parseJson(R"({"s":"x","i":5,"r":5.0,"b":true,"n":null,"o":{},"l":[],"u":18446744073709551615})");
    EXPECT_EQ(app::kit::optionalText(o, "s"), QString("x"));
    EXPECT_EQ(app::kit::optionalText(o, "n"), std::nullopt);
    EXPECT_EQ(app::kit::optionalText(o, "missing"), std::nullopt);
    EXPECT_EQ(app::kit::optionalInteger(o, "i"), 5);
    // Reading as a number accepts an integer and widens it; reading as an integer does not accept
    // a real, not even 5.0.
    EXPECT_EQ(app::kit::optionalNumber(o, "i"), 5.0);
    EXPECT_EQ(app::kit::optionalNumber(o, "r"), 5.0);
    EXPECT_TRUE(app::kit::optionalObject(o, "o").has_value());
    EXPECT_TRUE(app::kit::optionalArray(o, "l").has_value());

    EXPECT_THROW((void)app::kit::optionalText(o, "i"), app::kit::JsonTypeError);
    EXPECT_THROW((void)app::kit::optionalInteger(o, "r"), app::kit::JsonTypeError); // 5.0 is no integer
    EXPECT_THROW((void)app::kit::optionalBool(o, "s"), app::kit::JsonTypeError);
    EXPECT_THROW((void)app::kit::optionalNumber(o, "b"), app::kit::JsonTypeError);
    EXPECT_THROW((void)app::kit::optionalObject(o, "l"), app::kit::JsonTypeError);
    EXPECT_THROW((void)app::kit::optionalArray(o, "o"), app::kit::JsonTypeError);
    EXPECT_THROW((void)app::kit::optionalInteger(o, "u"), app::kit::JsonTypeError); // beyond 64-bit signed
    // A value that is not an object has no members, so the lookup gives null instead of throwing.
    EXPECT_EQ(app::kit::presentMember(Json::array({1}), "s"), nullptr);
    // Caught by hand to look at the message, which has to name the member. This block would pass
    // if nothing were thrown; the same call above already checks that it throws.
    try {
        (void)app::kit::optionalText(o, "i");
    } catch (const app::kit::JsonTypeError& e) {
        EXPECT_TRUE(e.message().contains("\"i\"")) << e.message().toStdString();
    }
}
