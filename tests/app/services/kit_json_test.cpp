/*
 * Pins down how the JSON kit parses, writes and reads values, using text and values built in place
 * without a server. Parsing and writing are checked separately and then together, so that a
 * written document reads back equal. The distinction between integers and reals runs through
 * parser, writer, text form and typed readers, and has to survive in each of them.
 */
#include "kit/json.h"
#include "kit/json_read.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using app::kit::JsonArray;
using app::kit::JsonObject;
using app::kit::JsonValue;

// A fraction or an exponent makes a number real, even when its value is whole, as in 5.0 and 1e2.
// 4289956095 is beyond a signed 32-bit integer but stays exact, while the 24-digit number does not
// fit 64 bits and becomes a real.
TEST(KitJson, ParsesKindsAndKeepsIntegersApartFromReals)
{
    const JsonValue doc = app::kit::parseJson(
        R"({"i":5,"r":5.0,"e":1e2,"neg":-0,"big":4289956095,"huge":123456789012345678901234,"s":"a\"\\\/\n\u00e9\ud83d\ude00","t":true,"f":false,"n":null,"l":[1,[2]],"o":{}})");
    const JsonObject& o = doc.toObject();
    EXPECT_TRUE(o.value("i").isInteger());
    EXPECT_EQ(o.value("i").toInteger(), 5);
    EXPECT_TRUE(o.value("r").isReal());
    EXPECT_TRUE(o.value("e").isReal());
    EXPECT_EQ(o.value("big").toInteger(), 4289956095LL);
    EXPECT_TRUE(o.value("huge").isReal());
    EXPECT_EQ(o.value("s").toString(), QString::fromUtf8("a\"\\/\n\xC3\xA9\xF0\x9F\x98\x80"));
    EXPECT_TRUE(o.value("t").toBool());
    EXPECT_TRUE(o.value("n").isNull());
    EXPECT_EQ(o.value("l").toArray().size(), 2u);
    EXPECT_TRUE(o.value("o").isObject());
}

TEST(KitJson, RejectsMalformedText)
{
    // Covers cut-off input, trailing commas, leading zeros, a raw tab inside a string, bad escapes
    // and text after the first value. 1e999 is valid grammar but too large for a double, so it is
    // refused too.
    for (const char* text : {"", " ", "{", "{\"a\":1", "{\"a\" 1}", "[1,]", "{\"a\":1,}", "01", "1.", ".5", "-", "1e",
                             "tru", "nul", "\"abc", "\"\t\"", "\"\\x\"", "\"\\u12\"", "{} {}", "[1] x", "{'a':1}",
                             "NaN", "Infinity", "1e999"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW((void)app::kit::parseJson(QByteArray(text)), app::kit::JsonParseError);
    }
    // Deep nesting is refused rather than exhausting the stack.
    EXPECT_THROW((void)app::kit::parseJson(QByteArray(100000, '[')), app::kit::JsonParseError);
}

TEST(KitJson, WritesCompactTextInMemberOrderAndReadsItBack)
{
    JsonObject object{{"zeta", 1}, {"alpha", 2.0}, {"mid", JsonArray{JsonValue(), true, "x\u0001y"}}};
    object.set("zeta", 3); // replaces in place
    object.set("new", QString::fromUtf8("\xF0\x9F\x98\x80"));
    const QByteArray text = app::kit::toCompactJson(object);
    // The replaced zeta keeps its first place and the new member goes last. The control character
    // is escaped, while the emoji stays as raw UTF-8.
    EXPECT_EQ(text, QByteArray("{\"zeta\":3,\"alpha\":2.0,\"mid\":[null,true,\"x\\u0001y\"],\"new\":\"\xF0\x9F\x98\x80\"}"));
    EXPECT_EQ(app::kit::parseJson(text), JsonValue(object));
    // The writer keeps the ".0" of 2.0; written as 2, it would read back as an integer.
    EXPECT_TRUE(app::kit::parseJson(text).toObject().value("alpha").isReal());
}

// JSON has no notation for NaN or infinity, and the check also reaches values nested in an array.
TEST(KitJson, RefusesToWriteNonFiniteNumbers)
{
    EXPECT_THROW((void)app::kit::toCompactJson(JsonValue(std::numeric_limits<double>::quiet_NaN())), app::kit::Failure);
    EXPECT_THROW((void)app::kit::toCompactJson(JsonValue(JsonArray{JsonValue(INFINITY)})), app::kit::Failure);
}

// A top-level string loses its quotes, but one inside a list keeps them. Reals are written from
// their value, so 1.10 gives 1.1.
TEST(KitJson, TextForm)
{
    const struct {
        const char* json;
        const char* text;
    } cases[] = {
        {R"("abc")", "abc"}, {"12", "12"},          {"1.10", "1.1"},     {"2.0", "2.0"},
        {"true", "true"},    {"null", "null"},      {"[1,\"a\"]", "[1,\"a\"]"}, {R"({"b":1,"a":2})", R"({"b":1,"a":2})"},
        {"-0.5", "-0.5"},    {"1e21", "1e+21"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(app::kit::textForm(app::kit::parseJson(c.json)), QString::fromUtf8(c.text));
    }
}

TEST(KitJson, StrictReadersTreatNullAsAbsentAndRefuseOtherTypes)
{
    const JsonObject o = app::kit::parseJson(R"({"s":"x","i":5,"r":5.0,"b":true,"n":null,"o":{},"l":[]})").toObject();
    EXPECT_EQ(app::kit::optionalText(o, "s"), QString("x"));
    EXPECT_EQ(app::kit::optionalText(o, "n"), std::nullopt);
    EXPECT_EQ(app::kit::optionalText(o, "missing"), std::nullopt);
    EXPECT_EQ(app::kit::optionalInteger(o, "i"), 5);
    // An integer is accepted where a number is wanted, but not the reverse: reading 5.0 as an
    // integer throws below.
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
    // The same call was already required to throw above, so this block only has to check that the
    // message names the key.
    try {
        (void)app::kit::optionalText(o, "i");
    } catch (const app::kit::JsonTypeError& e) {
        EXPECT_TRUE(e.message().contains("\"i\"")) << e.message().toStdString();
    }
}
