/*
 * Registers the sign-in, sign-up, terms, help and account screens through the initialiser of a
 * namespace-scope constant. A build function makes the page with fixed demo data, and a prepare
 * step, where there is one, drives it through the page's own methods after it has been shown. The
 * sign-up pages come from wizardAt, which walks the form up to the wanted step, while pages that
 * need a user get a demo session put straight into AuthService.
 */
#include "screen_registry.h"

#include "ui/account_controls.h"
#include "frame/accounts/account_page.h"
#include "frame/help/contact_option_list.h"
#include "frame/help/help_page.h"
#include "frame/accounts/login_page.h"
#include "frame/accounts/register_page.h"
#include "frame/accounts/register_wizard_parts.h"
#include "frame/accounts/support_footer.h"
#include "frame/help/suggestion_form.h"
#include "frame/accounts/terms_gate_page.h"
#include "kit/core/assets.h"
#include "services/accounts/auth_service.h"
#include "services/app/help_controller.h"

#include <QLineEdit>
#include <QPlainTextEdit>

// The sign-in, sign-up, terms, forgot-password, help and account screens, each in its main states.
namespace {

using screenshots::ScreenContext;
using namespace app;

// The folder is a macro fixed at compile time. QStringLiteral takes only a literal, so the build
// must define the macro as a quoted string.
void useShippedAssets()
{
    kit::setAssetsFolder(QStringLiteral(DUSKLANE_ASSETS_DIR));
}

// Sets the session directly, without the login form. With termsAccepted false, termsAcceptedAt
// keeps its default, which is the state the terms gate screens use; with true it gets a fixed time
// that is the same in each run.
void signInDemoUser(bool termsAccepted)
{
    services::UserModel user;
    user.name = QStringLiteral("Ana Souza");
    user.email = QStringLiteral("ana.souza@dusklane.test");
    if (termsAccepted) {
        user.termsAcceptedAt = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    }
    services::AuthService::instance().setSessionForTests(user, QStringLiteral("user"));
}

// Walks the form up to `step`. The blocks add up: step 2 enters the name and goes on, mistypes and
// then corrects the e-mail, goes on again, and stops at two passwords that differ. The page has no
// parent here; buildScreen hands it to the window.
frame::RegisterPage* wizardAt(int step)
{
    useShippedAssets();
    auto* page = new frame::RegisterPage();
    page->nameField()->edit()->setText(QStringLiteral("Ana Souza"));
    if (step >= 1) {
        page->continueIfValid();
        page->emailField()->edit()->setText(QStringLiteral("ana.souza@dusklane.test"));
        // The last letter is missing, so step 1 is shown with two addresses that do not match.
        // Step 2 replaces this text before it goes on.
        page->confirmEmailField()->edit()->setText(QStringLiteral("ana.souza@dusklane.tes"));
    }
    if (step >= 2) {
        // Differs from the first address only in its capitals, so the wizard gets past this step
        // only if the page ignores case when it compares the two.
        page->confirmEmailField()->edit()->setText(QStringLiteral("Ana.Souza@dusklane.test"));
        page->continueIfValid();
        page->passwordField()->edit()->setText(QStringLiteral("sunset-lane"));
        // The two passwords differ, which is the state step 2 shows. Step 3 overwrites both with a
        // matching pair before it goes on.
        page->confirmPasswordField()->edit()->setText(QStringLiteral("sunset"));
    }
    if (step >= 3) {
        page->passwordField()->edit()->setText(QStringLiteral("Sunset-Lane9"));
        page->confirmPasswordField()->edit()->setText(QStringLiteral("Sunset-Lane9"));
        page->continueIfValid();
    }
    return page;
}

// The lambda runs during static initialisation, and its calls to addScreen are the whole point of
// the constant. Nothing outside refers to it, so this file must be linked in directly: a linker
// may leave an unreferenced object out of a static library.
const bool registered = [] {
    screenshots::addScreen({"accounts/login_page", {1280, 800}, [](ScreenContext&) -> QWidget* {
                                useShippedAssets();
                                return new frame::LoginPage();
                            }});
    screenshots::addScreen({"accounts/login_field_errors",
                            {1280, 800},
                            [](ScreenContext&) -> QWidget* {
                                useShippedAssets();
                                return new frame::LoginPage();
                            },
                            std::chrono::milliseconds(150),
                            [](ScreenContext&, QWidget* built) {
                                // `built` is the pointer the build function above returned, so the
                                // static cast holds only while both name the same page type. The
                                // other prepare steps here depend on the same match.
                                auto* page = static_cast<frame::LoginPage*>(built);
                                // The address has no dot in its domain and the password is left
                                // untouched, so signIn has both fields to complain about.
                                page->emailField()->edit()->setText(QStringLiteral("ana@dusklane"));
                                page->signIn();
                            }});
    screenshots::addScreen({"accounts/login_narrow", {560, 800}, [](ScreenContext&) -> QWidget* {
                                useShippedAssets();
                                return new frame::LoginPage();
                            }});
    screenshots::addScreen(
        {"accounts/forgot_password_dialog",
         {1280, 800},
         [](ScreenContext&) -> QWidget* {
             useShippedAssets();
             auto* page = new frame::LoginPage();
             page->emailField()->edit()->setText(QStringLiteral("  ana.souza@dusklane.test "));
             return page;
         },
         std::chrono::milliseconds(150),
         [](ScreenContext&, QWidget* built) { static_cast<frame::LoginPage*>(built)->openForgotPassword(); }});
    // Registers accounts/register_step0 to accounts/register_step3. The lambdas capture step by
    // value because they run long after the loop has ended, when a reference would dangle.
    for (int step = 0; step < 4; ++step) {
        screenshots::addScreen({QStringLiteral("accounts/register_step%1").arg(step),
                                {1280, 900},
                                [step](ScreenContext&) -> QWidget* { return wizardAt(step); },
                                std::chrono::milliseconds(200),
                                [step](ScreenContext&, QWidget* built) {
                                    // All four screens get this prepare step, but it does
                                    // something only on the last one, where the wizard has been
                                    // filled to its end.
                                    if (step == 3) {
                                        // Create Account before the box is ticked: the terms message.
                                        static_cast<frame::RegisterPage*>(built)->submit();
                                    }
                                }});
    }
    screenshots::addScreen({"accounts/register_verify_email",
                            {1280, 800},
                            [](ScreenContext&) -> QWidget* { return wizardAt(3); },
                            std::chrono::milliseconds(150),
                            [](ScreenContext&, QWidget* built) {
                                // The panel is swapped in by hand after the form has been filled.
                                // submit() is not called, so the screen needs no answer from a
                                // server.
                                auto* page = static_cast<frame::RegisterPage*>(built);
                                page->wizardCard()->hide();
                                page->verifyPanel()->show();
                            }});
    screenshots::addScreen(
        {"accounts/terms_gate",
         {1280, 800},
         [](ScreenContext&) -> QWidget* {
             // A user whose terms are still open. The prepare step ticks the box, and
             // accounts/terms_gate_unticked builds the same page without that step.
             signInDemoUser(false);
             return new frame::TermsGatePage();
         },
         std::chrono::milliseconds(150),
         [](ScreenContext&, QWidget* built) { static_cast<frame::TermsGatePage*>(built)->toggleAccepted(); }});
    screenshots::addScreen({"accounts/terms_gate_unticked", {1280, 800}, [](ScreenContext&) -> QWidget* {
                                signInDemoUser(false);
                                return new frame::TermsGatePage();
                            }});
    screenshots::addScreen({"accounts/help_page",
                            {1280, 900},
                            [](ScreenContext&) -> QWidget* {
                                signInDemoUser(true);
                                return new frame::HelpPage();
                            },
                            std::chrono::milliseconds(150),
                            [](ScreenContext&, QWidget* built) {
                                auto* page = static_cast<frame::HelpPage*>(built);
                                page->suggestionForm()->field()->setPlainText(
                                    QStringLiteral("A dark mode for the mini window"));
                            }});
    screenshots::addScreen({"accounts/help_opening_mail",
                            {1280, 900},
                            [](ScreenContext&) -> QWidget* {
                                signInDemoUser(true);
                                return new frame::HelpPage();
                            },
                            std::chrono::milliseconds(150),
                            [](ScreenContext&, QWidget* built) {
                                auto* page = static_cast<frame::HelpPage*>(built);
                                // Calls the controller directly instead of clicking through the
                                // page. Unlike accounts/help_page, nothing is typed into the
                                // suggestion form first.
                                page->controller().openContactOption(2, page);
                                page->controller().sendSuggestion(page);
                            }});
    screenshots::addScreen({"accounts/help_screen_signed_out", {1280, 800}, [](ScreenContext&) -> QWidget* {
                                // No demo session is set here, so the signed-out look relies on
                                // the reset buildScreen does before each screen.
                                useShippedAssets();
                                return frame::SupportFooter::makeHelpScreen();
                            }});
    screenshots::addScreen({"accounts/account_page", {1280, 720}, [](ScreenContext&) -> QWidget* {
                                signInDemoUser(true);
                                // The counts come from functions that return fixed numbers, so the
                                // page needs no stored favourites or installed wallpapers. The
                                // narrow screen below uses 3 and 41 in the same way.
                                frame::AccountCounters counters;
                                counters.favorites.count = [] { return 12; };
                                counters.installed.count = [] { return 7; };
                                return new frame::AccountPage(counters);
                            }});
    screenshots::addScreen(
        {"accounts/account_page_editing_narrow",
         {600, 720},
         [](ScreenContext&) -> QWidget* {
             signInDemoUser(true);
             frame::AccountCounters counters;
             counters.favorites.count = [] { return 3; };
             counters.installed.count = [] { return 41; };
             return new frame::AccountPage(counters);
         },
         std::chrono::milliseconds(150),
         [](ScreenContext&, QWidget* built) { static_cast<frame::AccountPage*>(built)->startEditing(); }});
    return true;
}();

} // namespace
