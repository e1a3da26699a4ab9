#include "accounts_test_support.h"

#include "services/accounts/validators.h"

namespace app::testing {
namespace {

using services::Validators;

struct EmailCase {
    const char* text;
    bool valid;
};

constexpr EmailCase kEmailCases[] = {
    {"user@dusklane.test", true},
    {"  user@dusklane.test \t", true}, // surrounding white space is removed first
    {"first.last-name_2@mail.example.com", true},
    {"a@b.co", true},
    {"x@my_host.example.org", true}, // "_" in a domain part (\w)
    {"x@sub-domain.example.info", true},
    {".dots..anywhere.@example.com", true}, // the pattern does not care where the dots are
    {"USER@EXAMPLE.COM", true},
    {"user@localhost", false},       // the domain needs a full stop
    {"user@example.museum", false},  // last part longer than 4 characters
    {"user@example.c", false},       // last part shorter than 2
    {"user+tag@example.com", false}, // "+" is not in the local part's class
    {"user@@example.com", false},
    {"@example.com", false},
    {"user@.com", false},
    {"user name@example.com", false},
    {"usér@example.com", false},  // \w is ASCII only
    {"user@example.com\n", true}, // trimmed: the line break goes with the white space
    {"user@example.com\nx", false},
    {"", false},
};

TEST(ValidatorsTest, EmailRulesOnATableOfForms)
{
    for (const auto& c : kEmailCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Validators::isValidEmail(QString::fromUtf8(c.text)), c.valid);
    }
    EXPECT_FALSE(Validators::emailPattern().match(QStringLiteral("user@example.com\n")).hasMatch())
        << "the pattern itself is anchored at the very end";
}

class ValidatorsServerTest : public AccountsTest { };

// Every address the sign-up page lets through is one the back end registers.
TEST_F(ValidatorsServerTest, EveryAcceptedFormRegistersOnTheDevBackEnd)
{
    startSession();
    int n = 0;
    for (const auto& c : kEmailCases) {
        if (!c.valid) {
            continue;
        }
        SCOPED_TRACE(c.text);
        // A fresh address of the same form per case.
        const QString email =
            QString::fromUtf8(c.text).trimmed().replace(QStringLiteral("@"), QStringLiteral("%1@").arg(n++));
        ASSERT_TRUE(Validators::isValidEmail(email));
        const auto result =
            runTask(auth().registerUser(QStringLiteral("Form Tester"), email, QStringLiteral("a-password-123")));
        EXPECT_EQ(result, QString::fromLatin1(services::AuthService::kEmailConfirmationRequired));
    }
}

} // namespace
} // namespace app::testing
