// The real program's mini window on the test display, driven with real clicks: its options menu, entry by entry.

#include "program_fixture.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace e2e;

class MiniModeProgram : public e2e::ProgramTest {
protected:
    // The options menu is shown (it is absent from the geometry once its fade-out ends).
    [[nodiscard]] bool menuShown() const { return program->widget(QStringLiteral("MiniOptionsMenu")).has_value(); }

    // A switch is on when its thumb, in the accent colour, sits at its right end (off, the dark track is there).
    [[nodiscard]] bool switchIsOn(const QRect& rect) const
    {
        const QColor right = display->screenshot().pixelColor(rect.right() - rect.height() / 2, rect.center().y());
        return qGray(right.rgb()) > 90;
    }

    ::testing::AssertionResult openMenu()
    {
        if (!clickWidget(QStringLiteral("MiniSettingsButton")))
            return ::testing::AssertionFailure() << "no settings button";
        if (!Eventually([&] { return menuShown(); }, kStep))
            return ::testing::AssertionFailure() << "the menu did not open";
        // The pointer rests on the button past the fade-in (180 ms) and past the 600 ms after which a tooltip would
        // open, over the menu's first row.
        std::this_thread::sleep_for(900ms);
        return ::testing::AssertionSuccess();
    }
};

// Signed in, from the Library page into mini mode; every entry of the options menu chosen with the mouse: the
// switches flip and keep the menu open (a tap inside never closes it), "Minimize window" and "Expand app" close
// it. The first entry, "Always on Top", is clicked after the pointer rested on the settings button.
TEST_F(MiniModeProgram, EveryOptionsMenuEntryChosenWithTheMouse)
{
    ASSERT_TRUE(program->start()) << program->error().toStdString();
    const auto email = program->waitForWidget(QStringLiteral("LoginEmailField/QLineEdit"), kStart);
    ASSERT_TRUE(email) << why();
    ASSERT_TRUE(Eventually([&] { return !program->widget(QStringLiteral("SplashScreen")); }, kStep)) << why();
    program->activate(email->window);
    ASSERT_TRUE(typeInto(QStringLiteral("LoginEmailField"), QString::fromLatin1(kUserEmail), false)) << why();
    ASSERT_TRUE(typeInto(QStringLiteral("LoginPasswordField"), QString::fromLatin1(kUserPassword), true)) << why();
    ASSERT_TRUE(clickWidget(QStringLiteral("SignInButton"))) << why();
    ASSERT_TRUE(program->waitForWidget(QStringLiteral("TermsAcceptButton"), kStep)) << why();
    ASSERT_TRUE(acceptTerms()) << why();
    ASSERT_TRUE(program->waitForWidget(QStringLiteral("Sidebar"), kStep)) << why();
    ASSERT_TRUE(clickTopSidebarItem(2)) << why();
    ASSERT_TRUE(program->waitForWidget(QStringLiteral("LibraryPage"), kStep)) << why();
    ASSERT_TRUE(clickWidget(QStringLiteral("MiniModeButton"))) << why();
    ASSERT_TRUE(program->waitForWidget(QStringLiteral("MiniMode"), kStep)) << why();
    shot(QStringLiteral("mini_mode"));

    // Each entry clicked right after the settings button, as a user does. The switches flip and keep the menu
    // open; a tap on a switch's row does nothing; "Minimize window" and "Expand app" close the menu.
    struct Case {
        const char* entry;
        bool staysOpen;
        const char* onTopAfter; // the state of the "Always on Top" switch after the click
    };
    for (const Case& c : {Case{"MiniMenuAlwaysOnTopSwitch", true, "on"}, Case{"MiniMenuAutoplaySwitch", true, "on"},
                          Case{"MiniMenuAlwaysOnTopRow", true, "on"}, Case{"MiniMenuMinimizeRow", false, nullptr},
                          Case{"MiniMenuExpandRow", false, nullptr}}) {
        SCOPED_TRACE(c.entry);
        if (!menuShown()) {
            ASSERT_TRUE(openMenu()) << why();
        }
        const auto entry = program->waitForWidget(QString::fromLatin1(c.entry), kStep);
        ASSERT_TRUE(entry) << why();
        ASSERT_TRUE(entry->onTop) << why();
        // A row with a switch is clicked on its label, away from the switch.
        const bool row = QString::fromLatin1(c.entry).endsWith(QLatin1String("AlwaysOnTopRow"));
        ASSERT_TRUE(program->click(row ? QPoint(entry->rect.x() + 40, entry->centre().y()) : entry->centre()))
            << program->error().toStdString();
        if (c.staysOpen) {
            std::this_thread::sleep_for(1s);
            EXPECT_TRUE(menuShown()) << why();
            shot(QStringLiteral("mini_menu_after_") + QString::fromLatin1(c.entry));
            const auto onTopSwitch = program->widget(QStringLiteral("MiniMenuAlwaysOnTopSwitch"));
            ASSERT_TRUE(onTopSwitch) << why();
            EXPECT_EQ(switchIsOn(onTopSwitch->rect), QByteArray(c.onTopAfter) == "on") << why();
            if (QByteArray(c.entry) == "MiniMenuAutoplaySwitch") {
                const auto autoplaySwitch = program->widget(QStringLiteral("MiniMenuAutoplaySwitch"));
                ASSERT_TRUE(autoplaySwitch) << why();
                EXPECT_TRUE(switchIsOn(autoplaySwitch->rect)) << why();
            }
        } else {
            EXPECT_TRUE(Eventually([&] { return !menuShown(); }, kStep)) << "the menu stays open\n" << why();
        }
        if (QByteArray(c.entry) == "MiniMenuMinimizeRow") {
            // Back from the task bar: the menu is still closed.
            program->activate(entry->window);
            std::this_thread::sleep_for(1s);
            EXPECT_FALSE(menuShown()) << why();
        }
    }
    EXPECT_TRUE(Eventually([&] { return program->widget(QStringLiteral("Sidebar")).has_value(); }, kStep)) << why();
    EXPECT_FALSE(program->widget(QStringLiteral("MiniMode"))) << why();
}

} // namespace
