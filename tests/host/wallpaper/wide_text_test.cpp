/*
 * Pins down the conversions between UTF-8 and UTF-16 and the path helpers, above all what comes
 * out for malformed input.
 */
#include <gtest/gtest.h>

#include "host/wide_text.h"

namespace host {
namespace {

TEST(WideText, ConvertsBothWaysAndReplacesWhatDoesNotConvert)
{
    EXPECT_EQ(Utf8ToWide(""), u"");
    EXPECT_EQ(Utf8ToWide("C:\\Bilder\\Grüße 😀.jpg"), u"C:\\Bilder\\Grüße 😀.jpg");
    EXPECT_EQ(WideToUtf8(u"C:\\Bilder\\Grüße 😀.jpg"), "C:\\Bilder\\Grüße 😀.jpg");
    // Broken UTF-8: a stray continuation byte, a truncated sequence, an overlong form, an encoded surrogate.
    EXPECT_EQ(Utf8ToWide("a\x80"
                         "b"),
              u"a\uFFFDb");
    // Each byte of the broken sequence gives its own U+FFFD: two here, three for the surrogate
    // below.
    EXPECT_EQ(Utf8ToWide("a\xE2\x82"), u"a\uFFFD\uFFFD");
    EXPECT_EQ(Utf8ToWide("\xC0\xAF"), u"\uFFFD\uFFFD");
    EXPECT_EQ(Utf8ToWide("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");

    const std::u16string loneSurrogate = std::u16string(u"ab") + char16_t(0xD800) + u"c";
    // The literal is split because \xBD would otherwise take the c as another hex digit.
    EXPECT_EQ(WideToUtf8(loneSurrogate),
              "ab\xEF\xBF\xBD"
              "c");
    // The strict form gives an empty string on failure, the same result as for empty input.
    EXPECT_EQ(WideToUtf8Strict(loneSurrogate), "");
    EXPECT_EQ(WideToUtf8Strict(u"Grüße"), "Grüße");
    EXPECT_EQ(WideToUtf8Strict(u""), "");
}

TEST(WideText, NormalisesSlashesAndLowersPerCharacter)
{
    EXPECT_EQ(NormalizePath("C:/Pictures/a.jpg"), u"C:\\Pictures\\a.jpg");
    EXPECT_EQ(NormalizePath("D:\\mixed/Ä/b.png"), u"D:\\mixed\\Ä\\b.png");
    EXPECT_EQ(LowerWide(u"C:\\USERS\\ÄÖ\\DKL_X.BMP"), u"c:\\users\\äö\\dkl_x.bmp");
}

} // namespace
} // namespace host
