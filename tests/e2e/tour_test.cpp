// A tour of the real program as a new user takes it, in English, Portuguese and Spanish: every gate (splash,
// update gate with a newer version published, sign-in, terms) and every shell page, with the dialogs they open,
// driven with real clicks and keys. On each screen the grab of the real window must show something (not one flat
// colour) and each main control must be what the window draws at its centre.

#include "program_fixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <thread>
#include <vector>

namespace {

using namespace e2e;

// A screen and its main controls (object names; a name ending in "*" is the first shown widget of that prefix).
struct Screen {
    const char* name;
    std::vector<const char*> controls;
};

const Screen kUpdateGate{"update_gate", {"UpdatePage", "UpdateMainButton", "UpdateContinueButton", "CaptionClose"}};
const Screen kSignIn{"sign_in",
                     {"LoginEmailField", "LoginPasswordField", "RememberMe", "ForgotPasswordLink", "SignInButton",
                      "CreateAccountLink", "SupportLink", "LanguageCode_en", "LanguageCode_pt", "LanguageCode_es"}};
const Screen kForgotPassword{"forgot_password",
                             {"ForgotEmailField", "ForgotCancelButton", "ForgotSendButton", "ForgotCloseButton"}};
const Screen kTerms{"terms", {"ReadTermsButton", "TermsConfirmationRow", "TermsSignOutButton", "TermsAcceptButton"}};
const Screen kHome{"home", {"DisplayLayoutMap", "MonitorTile0", "MonitorTile1", "MonitorTile2", "MergeDisplaysButton"}};
const Screen kMerge{"merge_dialog", {"MergeMonitorRow0", "MergeMonitorRow1", "MergeMonitorRow2", "MergeButton"}};
const Screen kMerged{"home_merged", {"DisplayLayoutMap", "unmergeButton", "merged"}};
const Screen kExplore{"explore",
                      {"ExplorePage", "SearchFieldInput", "CollectionTile", "CategoryChip", "ExploreSortTabs"}};
const Screen kDetails{"details_dialog", {"DetailsTitle", "DetailsClose", "DetailsLibraryButton", "DetailsApplyButton"}};
const Screen kMonitorPicker{"monitor_picker",
                            {"SelectMonitorOption0", "SelectMonitorOption1", "SelectMonitorAll", "SelectMonitorClose"}};
const Screen kLibrary{"library", {"LibraryPage", "PageHeaderTitle"}};
const Screen kFavorites{"favorites", {"FavoritesPage", "PageHeaderTitle"}};
const Screen kCreator{"creator", {"UploadDropZone", "PageHeaderTitle"}};
const Screen kHelp{"help", {"ContactOption_0", "ContactOption_1", "ContactOption_2", "PageHeaderTitle"}};
const Screen kSettings{"settings", {"SettingsPage", "SettingsLanguageBox", "CompactSidebarSwitch", "AccentSwatch0"}};
const Screen kAccount{"account", {"AccountPage", "ProfileAvatar", "EditProfileButton", "LogOutButton"}};
const Screen kUpdatePage{"update_page", {"UpdateMainButton"}};

// Shell pages by index, for the sidebar.
constexpr int kHomePage = 0, kExplorePage = 1, kLibraryPage = 2, kFavoritesPage = 3, kCreatorPage = 4, kHelpPage = 5,
              kSettingsPage = 6, kAccountPage = 7, kUpdatePageIndex = 8;

class Tour : public ProgramTest {
protected:
    [[nodiscard]] std::string manifestVersion() const override { return "99.0.0"; }

    // The control of that name (or the first of that prefix, for a name ending in "*") among `shown`.
    static std::optional<UiElement> among(const std::vector<UiElement>& shown, const QString& name)
    {
        const bool prefix = name.endsWith(QLatin1Char('*'));
        const QString key = prefix ? name.chopped(1) : name;
        for (const UiElement& element : shown) {
            if (element.kind == QLatin1String("widget") &&
                (prefix ? element.name.startsWith(key) : element.name == key))
                return element;
        }
        return std::nullopt;
    }

    // What keeps a control from being seen whole: empty when it is shown inside the window, drawn at full strength
    // (no fade left) and on top at its centre.
    static std::string fault(const UiElement& window, const std::optional<UiElement>& control)
    {
        if (!control)
            return "is not shown";
        if (!window.rect.contains(control->rect))
            return "is cut by the window's edge";
        if (!control->onTop)
            return "is covered at its centre";
        if (control->opacity < 100)
            return "is still fading in";
        return {};
    }

    // A control that reaches past the window's top or bottom edge (on a page that scrolls) is brought into view
    // with the wheel over it, as a user would; false when it does not come into view.
    bool scrollIntoView(const QString& name, const UiElement& window)
    {
        for (int notch = 0; notch < 12; ++notch) {
            const auto control = among(program->elements(), name);
            if (!control)
                return false;
            const bool below = control->rect.bottom() > window.rect.bottom();
            const bool above = control->rect.top() < window.rect.top();
            if (below == above) // inside, or taller than the window
                return !below;
            const int y = std::clamp(control->centre().y(), window.rect.top() + 40, window.rect.bottom() - 40);
            if (!program->click(QPoint(control->centre().x(), y), below ? 5 : 4))
                return false;
            // The glide of the wheel has ended.
            if (!(name.endsWith(QLatin1Char('*')) ? program->waitForWidgetPrefix(name.chopped(1), kStep)
                                                  : program->waitForWidget(name, kStep)))
                return false;
        }
        return false;
    }

    // Every control shown whole inside the window, drawn on top at its centre at full strength; the window's grab
    // not one flat colour, nor any control's part of it. A control out of view on a page that scrolls is first
    // scrolled into view (and checked in a grab of its own). The grab goes to DUSKLANE_SHOTS_DIR as
    // tour_<screen>_<language>.png.
    ::testing::AssertionResult showsScreen(const Screen& screen, const QString& language)
    {
        // The first control settled (no fade or slide left).
        const QString first = QString::fromLatin1(screen.controls.front());
        const auto anchor = first.endsWith(QLatin1Char('*')) ? program->waitForWidgetPrefix(first.chopped(1), kStep)
                                                             : program->waitForWidget(first, kStep);
        if (!anchor)
            return ::testing::AssertionFailure() << screen.name << ": " << screen.controls.front() << " is not shown";
        const auto window = program->find(QStringLiteral("window"), QStringLiteral("QMainWindow"));
        if (!window)
            return ::testing::AssertionFailure() << "no main window";
        // Those in view, then one by one those that need scrolling.
        std::vector<std::vector<const char*>> groups(1);
        for (const char* name : screen.controls) {
            const auto control = among(program->elements(), QString::fromLatin1(name));
            const bool outOfView =
                control && (control->rect.top() < window->rect.top() || control->rect.bottom() > window->rect.bottom());
            (outOfView ? groups.emplace_back() : groups.front()).push_back(name);
        }
        for (std::size_t group = 0; group < groups.size(); ++group) {
            if (groups[group].empty())
                continue;
            if (group > 0 && !scrollIntoView(QString::fromLatin1(groups[group].front()), *window))
                return ::testing::AssertionFailure()
                    << screen.name << ": " << groups[group].front() << " does not come into view with the wheel";
            std::vector<UiElement> shown;
            std::string problem;
            const bool ready = Eventually(
                [&] {
                    shown = program->elements();
                    for (const char* name : groups[group]) {
                        const std::string why = fault(*window, among(shown, QString::fromLatin1(name)));
                        if (!why.empty()) {
                            problem = std::string(name) + " " + why;
                            return false;
                        }
                    }
                    return true;
                },
                kStep);
            if (!ready)
                return ::testing::AssertionFailure() << screen.name << ": " << problem;
            const QImage grab = stillGrab(window->rect);
            const QString dir = qEnvironmentVariable("DUSKLANE_SHOTS_DIR");
            if (!dir.isEmpty()) {
                QDir().mkpath(dir);
                const QString part = group == 0 ? QString() : QStringLiteral("_%1").arg(group);
                grab.save(QStringLiteral("%1/tour_%2%3_%4.png").arg(dir, QLatin1String(screen.name), part, language));
            }
            if (colours(grab, grab.rect()) < 8)
                return ::testing::AssertionFailure() << screen.name << ": the window shows one flat colour";
            for (const char* name : groups[group]) {
                const auto control = among(shown, QString::fromLatin1(name));
                if (colours(grab, control->rect.translated(-window->rect.topLeft())) < 2)
                    return ::testing::AssertionFailure() << screen.name << ": " << name << " is one flat colour";
            }
        }
        return ::testing::AssertionSuccess();
    }

    // The window's grab once two in a row agree (fades over; a pulsing icon or a spinner is allowed): a loaded
    // program can draw later than its geometry file says.
    [[nodiscard]] QImage stillGrab(QRect rect) const
    {
        QImage last = display->screenshot().copy(rect);
        for (int attempt = 0; attempt < 20; ++attempt) {
            std::this_thread::sleep_for(250ms);
            QImage now = display->screenshot().copy(rect);
            const bool same = difference(last, now) < 1.0;
            last = std::move(now);
            if (same)
                break;
        }
        return last;
    }

    // Mean difference (0..255) of two grabs at a small size.
    static double difference(const QImage& a, const QImage& b)
    {
        const QImage x = a.scaled(160, 90).convertToFormat(QImage::Format_RGB32);
        const QImage y = b.scaled(160, 90).convertToFormat(QImage::Format_RGB32);
        double sum = 0;
        for (int row = 0; row < 90; ++row) {
            for (int col = 0; col < 160; ++col) {
                const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
                sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            }
        }
        return sum / (160.0 * 90.0 * 3.0);
    }

    // Distinct colours on a grid of sample points of `rect` (a few hundred points at most).
    static int colours(const QImage& image, QRect rect)
    {
        rect &= image.rect();
        QSet<QRgb> seen;
        const int step = std::max(1, std::max(rect.width(), rect.height()) / 40);
        for (int y = rect.top(); y <= rect.bottom(); y += step) {
            for (int x = rect.left(); x <= rect.right(); x += step)
                seen.insert(image.pixel(x, y));
        }
        return static_cast<int>(seen.size());
    }

    // A sidebar item by page index: the top group from the area's top edge, the bottom group (the creator panel
    // only for creators) from its bottom edge, 50 px each.
    ::testing::AssertionResult openPage(int index, bool creator)
    {
        const auto area = program->waitForWidget(QStringLiteral("SidebarItemArea"), kStep);
        if (!area)
            return ::testing::AssertionFailure() << "no sidebar";
        int y = 0;
        if (index <= kFavoritesPage) {
            y = area->rect.top() + index * 50 + 25;
        } else {
            std::vector<int> bottom{kHelpPage, kUpdatePageIndex, kSettingsPage, kAccountPage};
            if (creator)
                bottom.insert(bottom.begin(), kCreatorPage);
            const auto at = std::find(bottom.begin(), bottom.end(), index);
            const int fromEnd = static_cast<int>(bottom.end() - at);
            y = area->rect.top() + area->rect.height() - fromEnd * 50 + 25;
        }
        if (!program->click(QPoint(area->rect.left() + std::min(area->rect.width() / 2, 36), y)))
            return ::testing::AssertionFailure() << program->error().toStdString();
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult signIn(const char* email, const char* password)
    {
        if (auto result = typeInto(QStringLiteral("LoginEmailField"), QString::fromLatin1(email), false); !result)
            return result;
        if (auto result = typeInto(QStringLiteral("LoginPasswordField"), QString::fromLatin1(password), true); !result)
            return result;
        return clickWidget(QStringLiteral("SignInButton"));
    }

    ::testing::AssertionResult gone(const QString& name)
    {
        if (Eventually([&] { return !program->widget(name); }, kStep))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << name.toStdString() << " stays";
    }

    // Splash, then the update gate; "Continue with current version" leads on.
    void passUpdateGate(const QString& language)
    {
        ASSERT_TRUE(program->start()) << program->error().toStdString();
        const auto next = program->waitForWidget(QStringLiteral("UpdateContinueButton"), kStart);
        ASSERT_TRUE(next) << why();
        EXPECT_EQ(next->text,
                  language == QLatin1String("pt")       ? QStringLiteral("Continuar com a versão atual")
                      : language == QLatin1String("es") ? QString::fromUtf8("Continuar con la versión actual")
                                                        : QStringLiteral("Continue with current version"));
        ASSERT_TRUE(gone(QStringLiteral("SplashScreen"))) << why();
        if (const auto page = program->widget(QStringLiteral("UpdatePage")))
            program->activate(page->window);
        EXPECT_TRUE(showsScreen(kUpdateGate, language)) << why();
        ASSERT_TRUE(clickWidget(QStringLiteral("UpdateContinueButton"))) << why();
        ASSERT_TRUE(gone(QStringLiteral("UpdateContinueButton"))) << why();
    }

    // What the screen shows where the control is now.
    [[nodiscard]] QImage look(const QString& name) const
    {
        const auto control = program->widget(name);
        return control ? display->screenshot().copy(control->rect) : QImage();
    }

    // Done when the control says `text` and the screen shows it drawn anew where it was `before`.
    ::testing::AssertionResult repainted(const QString& name, const QString& text, const QImage& before)
    {
        std::optional<UiElement> control;
        const bool says = Eventually([&] { return (control = program->widget(name)) && control->text == text; }, kStep);
        if (!says)
            return ::testing::AssertionFailure() << name.toStdString() << " does not say " << text.toStdString();
        if (!Eventually([&] { return look(name) != before; }, kStep))
            return ::testing::AssertionFailure() << name.toStdString() << " says " << text.toStdString()
                                                 << " but the screen still shows what it drew before";
        return ::testing::AssertionSuccess();
    }

    // The sign-in page in `language` and its forgot-password dialog (closed with Cancel).
    void visitSignIn(const QString& language)
    {
        const QImage before = look(QStringLiteral("SignInButton"));
        ASSERT_TRUE(clickWidget(QStringLiteral("LanguageCode_") + language)) << why();
        ASSERT_TRUE(repainted(QStringLiteral("SignInButton"), signInText(language), before)) << why();
        EXPECT_TRUE(showsScreen(kSignIn, language)) << why();
        ASSERT_TRUE(clickWidget(QStringLiteral("ForgotPasswordLink"))) << why();
        EXPECT_TRUE(showsScreen(kForgotPassword, language)) << why();
        ASSERT_TRUE(clickWidget(QStringLiteral("ForgotCancelButton"))) << why();
        ASSERT_TRUE(gone(QStringLiteral("ForgotPasswordDialog"))) << why();
    }

    static QString signInText(const QString& language)
    {
        return language == QLatin1String("pt") ? QStringLiteral("Entrar")
            : language == QLatin1String("es")  ? QString::fromUtf8("Iniciar Sesión")
                                               : QStringLiteral("Sign In");
    }

    // Every page of the shell and the dialogs they open.
    void visitShell(const QString& language, bool creator)
    {
        ASSERT_TRUE(program->waitForWidget(QStringLiteral("Sidebar"), kStep)) << why();

        // Home, the merge dialog: two rows, "Merge"; then "Unmerge".
        ASSERT_TRUE(openPage(kHomePage, creator)) << why();
        EXPECT_TRUE(showsScreen(kHome, language)) << why();
        ASSERT_TRUE(clickWidget(QStringLiteral("MergeDisplaysButton"))) << why();
        EXPECT_TRUE(showsScreen(kMerge, language)) << why();
        ASSERT_TRUE(clickWidget(QStringLiteral("MergeMonitorRow0"))) << why();
        ASSERT_TRUE(clickWidget(QStringLiteral("MergeMonitorRow1"))) << why();
        ASSERT_TRUE(Eventually(
            [&] {
                const auto merge = program->widget(QStringLiteral("MergeButton"));
                return merge && merge->enabled;
            },
            kStep))
            << "two rows chosen, Merge stays off\n"
            << why();
        ASSERT_TRUE(clickWidget(QStringLiteral("MergeButton"))) << why();
        ASSERT_TRUE(gone(QStringLiteral("MergeMonitorRow0"))) << why();
        EXPECT_TRUE(showsScreen(kMerged, language)) << why();
        ASSERT_TRUE(clickWidget(QStringLiteral("unmergeButton"))) << why();
        ASSERT_TRUE(program->waitForWidget(QStringLiteral("MergeDisplaysButton"), kStep)) << "not unmerged\n" << why();

        // Explore, a wallpaper's details; once it is in the library, "Set as Wallpaper" and the monitor picker,
        // after which Esc closes the details.
        ASSERT_TRUE(openPage(kExplorePage, creator)) << why();
        EXPECT_TRUE(showsScreen(kExplore, language)) << why();
        const auto card = visibleCard();
        ASSERT_TRUE(card) << why();
        ASSERT_TRUE(program->click(*card)) << program->error().toStdString();
        EXPECT_TRUE(showsScreen(kDetails, language)) << why();
        const auto apply = program->waitForWidget(QStringLiteral("DetailsApplyButton"), kStep);
        ASSERT_TRUE(apply) << why();
        if (!apply->enabled) {
            ASSERT_TRUE(clickWidget(QStringLiteral("DetailsLibraryButton"))) << why();
        }
        ASSERT_TRUE(Eventually(
            [&] {
                const auto button = program->widget(QStringLiteral("DetailsApplyButton"));
                return button && button->enabled;
            },
            kStep))
            << "the download did not finish\n"
            << why();
        ASSERT_TRUE(clickWidget(QStringLiteral("DetailsApplyButton"))) << why();
        EXPECT_TRUE(showsScreen(kMonitorPicker, language)) << why();
        ASSERT_TRUE(clickWidget(QStringLiteral("SelectMonitorOption1"))) << why();
        ASSERT_TRUE(gone(QStringLiteral("SelectMonitorDialog"))) << why();
        ASSERT_TRUE(program->key(QStringLiteral("Escape"))) << program->error().toStdString();
        ASSERT_TRUE(gone(QStringLiteral("WallpaperDetailsDialog"))) << "Esc after the monitor picker\n" << why();

        for (const auto& [index, screen] : {std::pair{kLibraryPage, &kLibrary}, std::pair{kFavoritesPage, &kFavorites},
                                            std::pair{kHelpPage, &kHelp}, std::pair{kUpdatePageIndex, &kUpdatePage}}) {
            ASSERT_TRUE(openPage(index, creator)) << why();
            EXPECT_TRUE(showsScreen(*screen, language)) << why();
        }
        if (creator) {
            ASSERT_TRUE(openPage(kCreatorPage, creator)) << why();
            EXPECT_TRUE(showsScreen(kCreator, language)) << why();
        }
        ASSERT_TRUE(openPage(kAccountPage, creator)) << why();
        EXPECT_TRUE(showsScreen(kAccount, language)) << why();
        ASSERT_TRUE(openPage(kSettingsPage, creator)) << why();
        EXPECT_TRUE(showsScreen(kSettings, language)) << why();
    }

    // On Settings: the compact sidebar on and off again; the page follows the sidebar's width each time.
    void toggleCompactSidebar(const QString& language)
    {
        for (const bool compact : {true, false}) {
            ASSERT_TRUE(clickWidget(QStringLiteral("CompactSidebarSwitch"))) << why();
            ASSERT_TRUE(Eventually(
                [&] {
                    const auto sidebar = program->widget(QStringLiteral("Sidebar"));
                    const auto page = program->widget(QStringLiteral("PageStack"));
                    return sidebar && page && (sidebar->rect.width() == (compact ? 72 : 250)) &&
                        page->rect.left() == sidebar->rect.right() + 1;
                },
                kStep))
                << "the page does not follow the " << (compact ? "compact" : "full") << " sidebar\n"
                << why();
            if (compact) {
                EXPECT_TRUE(showsScreen(Screen{"settings_compact", {"SettingsPage", "CompactSidebarSwitch"}}, language))
                    << why();
            }
        }
    }

    // The name editor of the account page saves on each of its three triggers, with real input.
    void renameThreeWays()
    {
        ASSERT_TRUE(openPage(kAccountPage, false)) << why();
        const struct {
            const char* name;
            const char* how;
        } ways[] = {{"Tour Enter", "enter"}, {"Tour Check", "check"}, {"Tour Outside", "e-mail line"}};
        for (const auto& way : ways) {
            SCOPED_TRACE(way.how);
            ASSERT_TRUE(clickWidget(QStringLiteral("EditProfileButton"))) << why();
            ASSERT_TRUE(clickWidget(QStringLiteral("ProfileNameEditor"))) << why();
            ASSERT_TRUE(program->key(QStringLiteral("ctrl+a")) && program->type(QString::fromLatin1(way.name)))
                << program->error().toStdString();
            ASSERT_TRUE(Eventually(
                [&] {
                    const auto editor = program->widget(QStringLiteral("ProfileNameEditor"));
                    return editor && editor->text == QString::fromLatin1(way.name);
                },
                kStep))
                << why();
            const std::string how = way.how;
            if (how == "enter") {
                ASSERT_TRUE(program->key(QStringLiteral("Return"))) << program->error().toStdString();
            } else if (how == "check") {
                ASSERT_TRUE(clickWidget(QStringLiteral("ProfileSaveButton"))) << why();
            } else {
                ASSERT_TRUE(clickWidget(QStringLiteral("ProfileEmail"))) << why();
            }
            EXPECT_TRUE(Eventually(
                [&] {
                    const auto name = program->widget(QStringLiteral("ProfileName"));
                    return name && name->text == QString::fromLatin1(way.name) &&
                        !program->widget(QStringLiteral("ProfileNameEditor"));
                },
                kStep))
                << "the name was not saved\n"
                << why();
        }
    }

    // The language for the next start, chosen in the settings' list with the keyboard once the list is open;
    // done when the page's title is in it.
    void chooseLanguage(int stepsDown, const QString& title)
    {
        const QImage before = look(QStringLiteral("PageHeaderTitle"));
        ASSERT_TRUE(clickWidget(QStringLiteral("SettingsLanguageBox"))) << why();
        ASSERT_TRUE(Eventually(
            [&] {
                for (const UiElement& element : program->elements()) {
                    if (element.kind == QLatin1String("window") && element.name.contains(QLatin1String("ComboBox")))
                        return true;
                }
                return false;
            },
            kStep))
            << "the language list did not open\n"
            << why();
        for (int i = 0; i < std::abs(stepsDown); ++i)
            ASSERT_TRUE(program->key(stepsDown > 0 ? QStringLiteral("Down") : QStringLiteral("Up")));
        ASSERT_TRUE(program->key(QStringLiteral("Return")));
        ASSERT_TRUE(repainted(QStringLiteral("PageHeaderTitle"), title, before)) << "the language did not change\n"
                                                                                 << why();
    }
};

// English: the gates (terms also seen in Portuguese and Spanish, then refused there), the whole shell, the three
// ways of saving a new name. Portuguese and Spanish: the gate again after a restart, the shell; signing out and in
// as another user who changes the sidebar, the accent and the language keeps the monitors on the map.
TEST_F(Tour, EveryGatePageAndDialogInThreeLanguages)
{
    passUpdateGate(QStringLiteral("en"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(program->waitForWidget(QStringLiteral("LoginPage"), kStep)) << why();
    if (const auto page = program->widget(QStringLiteral("LoginPage")))
        program->activate(page->window);

    // The terms in Portuguese and Spanish, refused; then in English, accepted.
    for (const QString& language : {QStringLiteral("pt"), QStringLiteral("es"), QStringLiteral("en")}) {
        visitSignIn(language);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(signIn(kUserEmail, kUserPassword)) << why();
        ASSERT_TRUE(program->waitForWidget(QStringLiteral("TermsAcceptButton"), kStep)) << why();
        EXPECT_TRUE(showsScreen(kTerms, language)) << why();
        if (language != QLatin1String("en")) {
            ASSERT_TRUE(clickWidget(QStringLiteral("TermsSignOutButton"))) << why();
            ASSERT_TRUE(program->waitForWidget(QStringLiteral("LoginPage"), kStep)) << why();
        }
    }
    ASSERT_TRUE(acceptTerms()) << why();

    visitShell(QStringLiteral("en"), false);
    ASSERT_FALSE(HasFatalFailure());
    toggleCompactSidebar(QStringLiteral("en"));
    renameThreeWays();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(openPage(kSettingsPage, false)) << why();
    chooseLanguage(1, QString::fromUtf8("Configurações")); // English, Português, Español
    ASSERT_FALSE(HasFatalFailure());
    program->stop();

    // Portuguese, then Spanish: the gate after a restart (still signed in), the shell; then another user.
    const struct {
        const char* language;
        const char* email;
        const char* password;
    } rounds[] = {{"pt", kCreatorEmail, kCreatorPassword}, {"es", kAdminEmail, kAdminPassword}};
    for (const auto& round : rounds) {
        const QString language = QString::fromLatin1(round.language);
        SCOPED_TRACE(round.language);
        passUpdateGate(language);
        ASSERT_FALSE(HasFatalFailure());
        const bool creator = language == QLatin1String("es"); // the creator signed in in the round before
        visitShell(language, creator);
        ASSERT_FALSE(HasFatalFailure());

        ASSERT_TRUE(openPage(kAccountPage, creator)) << why();
        ASSERT_TRUE(clickWidget(QStringLiteral("LogOutButton"))) << why();
        ASSERT_TRUE(program->waitForWidget(QStringLiteral("LoginPage"), kStep)) << why();
        ASSERT_TRUE(signIn(round.email, round.password)) << why();
        ASSERT_TRUE(program->waitForWidget(QStringLiteral("Sidebar"), kStep)) << why();
        ASSERT_TRUE(openPage(kSettingsPage, true)) << why();
        toggleCompactSidebar(language);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(clickWidget(QStringLiteral("AccentSwatch0"))) << why();
        if (language == QLatin1String("pt"))
            chooseLanguage(1, QString::fromUtf8("Configuración"));
        else
            chooseLanguage(-2, QStringLiteral("Settings"));
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(openPage(kHomePage, true)) << why();
        Screen home = kHome;
        home.name = "home_after_changes";
        EXPECT_TRUE(showsScreen(home, language)) << "the map after another user's changes\n" << why();
        program->stop();
    }
}

} // namespace
