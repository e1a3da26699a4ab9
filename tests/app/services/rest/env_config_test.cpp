/*
 * Checks how key=value text becomes settings, and how those settings become the addresses the
 * program uses. EnvConfig::parse is tested on text alone; load and setValues fill the EnvConfig
 * singleton, and the AppConfig getters then answer from it. Tests that touch the singleton run on
 * the ServicesTest fixture, which makes singletons anew, so values set in one test do not reach
 * the next. The address rules are tested by calling normaliseServerAddress directly with a
 * fallback.
 */
#include "rest_test_support.h"

#include "kit/core/log.h"
#include "services/rest/app_config.h"
#include "services/rest/env_config.h"

using app::services::EnvConfig;
using app::services::AppConfig::normaliseServerAddress;

namespace app::testing {
namespace {

// One input holds a case per rule. A line splits at its first "=", so QUOTED keeps "with = sign".
// Quotes go only as a matching pair, so MISMATCH keeps both of its marks. A repeated key takes the
// last value.
TEST(EnvConfigParse, ReadsKeyValueLinesLikeAShellFile)
{
    const auto values = EnvConfig::parse("# comment\r\n\r\n  API_BASE_URL =  http://a:1/  \r\n"
                                         "QUOTED=\"with = sign\"\nSINGLE='x'\nMISMATCH=\"y'\nNOEQUALS\n=nokey\n"
                                         "EMPTY=\nTWICE=1\nTWICE=2");
    EXPECT_EQ(values.value("API_BASE_URL"), "http://a:1/");
    EXPECT_EQ(values.value("QUOTED"), "with = sign");
    EXPECT_EQ(values.value("SINGLE"), "x");
    EXPECT_EQ(values.value("MISMATCH"), "\"y'");
    EXPECT_TRUE(values.contains("EMPTY"));
    EXPECT_EQ(values.value("EMPTY"), "");
    EXPECT_EQ(values.value("TWICE"), "2");
    EXPECT_FALSE(values.contains("NOEQUALS"));
    EXPECT_FALSE(values.contains(""));
    // API_BASE_URL, QUOTED, SINGLE, MISMATCH, EMPTY and TWICE: the comment, the blank line,
    // NOEQUALS and "=nokey" add no entry.
    EXPECT_EQ(values.size(), 6);
}

class EnvConfigLoad : public ServicesTest { };

TEST_F(EnvConfigLoad, MissingOrEmptyAssetGivesNoKeysAndTheDefaultBaseUrl)
{
    const QString empty = m_dir.filePath("empty.env");
    writeFile(empty, "\n  \n");
    // The third path is a folder, which exists but cannot be read as a file.
    for (const QString& path : {m_dir.filePath("absent.env"), empty, m_dir.path()}) {
        SCOPED_TRACE(path.toStdString());
        // A stale value goes in first, so the test fails if a load that returns false leaves the
        // old keys in place.
        EnvConfig::instance().setValues({{"API_BASE_URL", "https://stale.example"}});
        EXPECT_FALSE(runTask(EnvConfig::instance().load(path)));
        EXPECT_TRUE(EnvConfig::instance().values().isEmpty());
        EXPECT_EQ(services::AppConfig::apiBaseUrl().url, "http://localhost:3000");
        EXPECT_TRUE(services::AppConfig::apiBaseUrl().usable());
    }
    const QString good = m_dir.filePath("good.env");
    writeFile(good, "API_BASE_URL=https://api.example.com/\n");
    EXPECT_TRUE(runTask(EnvConfig::instance().load(good)));
    EXPECT_EQ(services::AppConfig::apiBaseUrl().url, "https://api.example.com");
}

// A refused address still comes back in url, with usable() false and an error text, so each row
// checks both. Absent, empty and blank input take the fallback instead and are usable.
TEST(ServerAddress, BaseUrlRules)
{
    struct Case {
        std::optional<QString> raw;
        QString url;
        bool usable;
    };
    const Case cases[] = {
        {std::nullopt, "http://localhost:3000", true},
        {"", "http://localhost:3000", true},
        {"   ", "http://localhost:3000", true},
        {"  https://api.example.com/  ", "https://api.example.com", true},
        {"https://api.example.com/v1/", "https://api.example.com/v1", true},
        // Only one final "/" goes.
        {"https://api.example.com//", "https://api.example.com/", true},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080", true},
        {"http://127.9.9.9", "http://127.9.9.9", true},
        {"http://[::1]:3000/", "http://[::1]:3000", true},
        {"HTTP://LOCALHOST:3000", "HTTP://LOCALHOST:3000", true},
        // Plain http to another machine would carry passwords and tokens in the clear.
        {"http://api.example.com", "http://api.example.com", false},
        {"http://192.168.1.5:3000", "http://192.168.1.5:3000", false},
        {"ftp://api.example.com", "ftp://api.example.com", false},
        {"http://local host:3000", "http://local host:3000", false},
        {"api.example.com", "api.example.com", false},
        {"https://api.example.com/?x=1", "https://api.example.com/?x=1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw.value_or("<absent>").toStdString());
        const auto address = normaliseServerAddress(c.raw, "http://localhost:3000");
        EXPECT_EQ(address.url, c.url);
        EXPECT_EQ(address.usable(), c.usable) << address.error.toStdString();
    }
}

// With no values set, the getters give their defaults. Good values come back trimmed and, for the
// site address, without the final "/".
TEST_F(EnvConfigLoad, OtherAddressesComeFromTheAssetOrTheirDefaults)
{
    EXPECT_EQ(services::AppConfig::siteBaseUrl(), "http://localhost:3000");
    EXPECT_EQ(services::AppConfig::webmailHost(), services::AppConfig::defaultWebmailHost());
    EnvConfig::instance().setValues({{"SITE_BASE_URL", " https://dusklane.example/ "},
                                     {"WEBMAIL_HOST", "mail.example.org"},
                                     {"SUPPORT_EMAIL", "help@dusklane.example"},
                                     {"INSTAGRAM_URL", "https://instagram.example/dusklane"}});
    EXPECT_EQ(services::AppConfig::siteBaseUrl(), "https://dusklane.example");
    EXPECT_EQ(services::AppConfig::webmailHost(), "mail.example.org");
    EXPECT_EQ(services::AppConfig::supportEmail(), "help@dusklane.example");
    EXPECT_EQ(services::AppConfig::instagramUrl(), "https://instagram.example/dusklane");

    // Capturing starts before the bad values are set, so a message logged on setting or on reading
    // is counted.
    kit::LogCapture log;
    EnvConfig::instance().setValues({{"SITE_BASE_URL", "http://dusklane.example"},
                                     {"WEBMAIL_HOST", "evil.example/path?x="},
                                     {"SUPPORT_EMAIL", "no address"},
                                     {"INSTAGRAM_URL", "javascript:alert(1)"}});
    EXPECT_EQ(services::AppConfig::siteBaseUrl(), services::AppConfig::defaultSiteBaseUrl());
    EXPECT_EQ(services::AppConfig::webmailHost(), services::AppConfig::defaultWebmailHost());
    EXPECT_EQ(services::AppConfig::supportEmail(), services::AppConfig::defaultSupportEmail());
    EXPECT_EQ(services::AppConfig::instagramUrl(), services::AppConfig::defaultInstagramUrl());
    // One line for each of the four refused values. The next check makes sure that the refused
    // host itself is not copied into the log.
    EXPECT_EQ(log.lines().size(), 4);
    EXPECT_FALSE(log.contains("evil.example"));
}

} // namespace
} // namespace app::testing
