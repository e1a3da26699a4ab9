/*
 * Builds the four-step sign-up screen and keeps it in line with its RegisterFormController. Typing
 * and clicks go to the controller; its changed() runs apply(), which rewrites the widgets' state
 * from it, and its stepChanged() runs showStep(), which switches the page and moves the focus. The
 * form card and the verify-your-email panel share one column, and apply() shows one of them at a
 * time. The page closes through closeRoute(), or through onUserChanged() once somebody is signed
 * in.
 */
#include "frame/accounts/register_page.h"

#include "frame/accounts/account_screen_parts.h"
#include "frame/accounts/account_texts.h"
#include "frame/accounts/language_selector.h"
#include "frame/accounts/login_form_controller.h"
#include "frame/accounts/register_wizard_parts.h"
#include "frame/accounts/resend_success_notice.h"
#include "frame/accounts/step_switcher.h"
#include "frame/accounts/support_footer.h"
#include "services/accounts/auth_service.h"
#include "ui/account_controls.h"
#include "ui/error_banner.h"
#include "ui/external_link.h"
#include "ui/field_label.h"
#include "ui/full_window_screen.h"
#include "ui/page_scroll_body.h"
#include "ui/route_navigation.h"
#include "ui/view_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace app::frame {

namespace {
using services::LocalizedText;
using namespace account_texts;

constexpr LocalizedText kTitle{"Join the Collective.", "Junte-se ao Coletivo.", "Únase al Colectivo."};
constexpr LocalizedText kSubtitle{
    "Access high-fidelity visual assets curated for the modern professional.",
    "Acesse recursos visuais de alta fidelidade curados para o profissional moderno.",
    "Acceda a activos visuales de alta fidelidad seleccionados para el profesional moderno."};
// Indexed by the controller's step, 0 to 3.
constexpr LocalizedText kStepTitles[] = {
    {"Your name", "Seu nome", "Tu nombre"},
    {"Email address", "Endereço de e-mail", "Dirección de correo"},
    {"Create your password", "Crie sua senha", "Crea tu contraseña"},
    {"Finish account", "Finalizar conta", "Finalizar cuenta"},
};
constexpr LocalizedText kNameLabel{"Full Name", "Nome Completo", "Nombre Completo"};
constexpr LocalizedText kNameHint{"Design Enthusiast", "Entusiasta de Design", "Entusiasta del Diseño"};
constexpr LocalizedText kConfirmEmailLabel{"Confirm email", "Confirmar e-mail", "Confirmar correo"};
constexpr LocalizedText kEmailsMismatch{"Emails do not match", "Os e-mails não coincidem", "Los correos no coinciden"};
// apply() pairs these by position with hasMinLength(), hasUppercase() and hasSpecialCharacter(),
// so the order is fixed. The 8 in the first text repeats the limit in the controller; change both
// together.
constexpr LocalizedText kRules[] = {
    {"At least 8 characters", "Mínimo 8 caracteres", "Al menos 8 caracteres"},
    {"Must contain at least one uppercase letter", "Deve conter pelo menos uma letra maiúscula",
     "Debe contener al menos una letra mayúscula"},
    {"Must contain at least one special character", "Deve conter pelo menos um caractere especial",
     "Debe contener al menos un carácter especial"},
};
constexpr LocalizedText kConfirmPasswordLabel{"Confirm Password", "Confirmar Senha", "Confirmar Contraseña"};
constexpr LocalizedText kPasswordsMismatch{"Passwords do not match", "As senhas não coincidem",
                                           "Las contraseñas no coinciden"};
constexpr LocalizedText kBack{"Back", "Voltar", "Atrás"};
constexpr LocalizedText kContinue{"Continue", "Continuar", "Continuar"};
constexpr LocalizedText kQuestion{"Already have an account?", "Já tem uma conta?", "¿Ya tiene una cuenta?"};
constexpr LocalizedText kLogIn{"Log In", "Entrar", "Iniciar Sesión"};
constexpr LocalizedText kReviewName{"Name", "Nome", "Nombre"};
constexpr LocalizedText kReviewEmail{"Email", "E-mail", "Correo"};
constexpr LocalizedText kEdit{"Edit", "Editar", "Editar"};
// The sentence is cut in three so that its middle can be a link. The row has no spacing between
// the parts, so the blanks at their edges are the only gaps between the words.
constexpr LocalizedText kTermsBefore{"I agree to the ", "Eu concordo com os ", "Acepto los "};
constexpr LocalizedText kTermsLink{"Terms of Use", "Termos de Uso", "Términos de Uso"};
constexpr LocalizedText kTermsAfter{" and Privacy Policy.", " e Política de Privacidade.",
                                    " y la Política de Privacidad."};
constexpr LocalizedText kCreate{"Create Account", "Criar Conta", "Crear Cuenta"};
constexpr LocalizedText kTermsRequired{"You must agree to the terms", "Você deve concordar com os termos",
                                       "Debe aceptar los términos"};
constexpr LocalizedText kVerifyTitle{"Verify your email", "Verifique seu e-mail", "Verifique su correo electrónico"};
constexpr LocalizedText kVerifyText{
    "We sent a confirmation link to your inbox. Click it to activate your account, then come back to sign in.",
    "Enviamos um link de confirmação para sua caixa de entrada. Clique nele para ativar sua conta e depois faça o "
    "login.",
    "Hemos enviado un enlace de confirmación a su bandeja de entrada. Haga clic en él para activar su cuenta, luego "
    "vuelva para iniciar sesión."};
constexpr LocalizedText kBackToLogin{"Back to Login", "Voltar ao Login", "Volver a Inicio de Sesión"};

// Shared by the header and the card, so both are capped at the same width.
constexpr int kCardMaxWidth = 520;

// Callers cast the page's layout() back to QVBoxLayout with static_cast, which checks nothing at
// run time, so the layout made here must stay of that type.
QWidget* stepPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return page;
}
} // namespace

// The controller is a child of the page, so it lives through the whole body of ~RegisterPage() and
// is deleted only with the other children in QWidget's destructor.
RegisterPage::RegisterPage(QWidget* parent) : QWidget(parent), m_controller(new RegisterFormController(this))
{
    setObjectName(QStringLiteral("RegisterPage"));
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Together with the equal stretch at the end of the column, this keeps the content vertically
    // centred when there is height to spare.
    column->addStretch(1);
    m_header = new AccountScreenHeader(content);
    m_header->setMaximumWidth(kCardMaxWidth);
    column->addWidget(centredColumn(m_header, content));
    column->addSpacing(40);

    m_card = new AccountCard(kCardMaxWidth, content);
    m_card->setObjectName(QStringLiteral("RegisterCard"));
    auto* card = new QVBoxLayout(m_card);
    card->setContentsMargins(32, 32, 32, 32);
    card->setSpacing(0);
    m_progress = new StepProgressHeader(m_card);
    card->addWidget(m_progress);
    card->addSpacing(28);

    m_switcher = new StepSwitcher(m_card);
    // Step 0: the name.
    QWidget* step0 = stepPage(m_switcher);
    m_nameLabel = new FieldLabel(QString(), step0);
    step0->layout()->addWidget(m_nameLabel);
    static_cast<QVBoxLayout*>(step0->layout())->addSpacing(8);
    m_name = new AccountField(QStringLiteral("person_outline"), step0);
    m_name->setObjectName(QStringLiteral("RegisterNameField"));
    step0->layout()->addWidget(m_name);
    // Step 1: the e-mail twice.
    QWidget* step1 = stepPage(m_switcher);
    auto* c1 = static_cast<QVBoxLayout*>(step1->layout());
    m_emailLabel = new FieldLabel(QString(), step1);
    c1->addWidget(m_emailLabel);
    c1->addSpacing(8);
    m_email = new AccountField(QStringLiteral("mail_outline"), step1);
    m_email->setObjectName(QStringLiteral("RegisterEmailField"));
    // Only a hint for input methods such as on-screen keyboards; what is typed is judged by
    // isEmailValid().
    m_email->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    c1->addWidget(m_email);
    c1->addSpacing(20);
    m_confirmEmailLabel = new FieldLabel(QString(), step1);
    c1->addWidget(m_confirmEmailLabel);
    c1->addSpacing(8);
    m_confirmEmail = new AccountField(QStringLiteral("mail_outline"), step1);
    m_confirmEmail->setObjectName(QStringLiteral("RegisterConfirmEmailField"));
    m_confirmEmail->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    c1->addWidget(m_confirmEmail);
    // Step 2: the password twice and its rules.
    QWidget* step2 = stepPage(m_switcher);
    auto* c2 = static_cast<QVBoxLayout*>(step2->layout());
    m_passwordLabel = new FieldLabel(QString(), step2);
    c2->addWidget(m_passwordLabel);
    c2->addSpacing(8);
    m_password = new AccountField(QStringLiteral("lock_outline"), step2);
    m_password->setObjectName(QStringLiteral("RegisterPasswordField"));
    // This hint is the same in each language, so it is set once here and left out of
    // retranslate().
    m_password->setHint(QString::fromUtf8(kPasswordHint));
    m_password->enableEye();
    c2->addWidget(m_password);
    m_rules = new PasswordRuleList(step2);
    c2->addSpacing(8);
    c2->addWidget(m_rules);
    c2->addSpacing(16);
    m_confirmPasswordLabel = new FieldLabel(QString(), step2);
    c2->addWidget(m_confirmPasswordLabel);
    c2->addSpacing(8);
    m_confirmPassword = new AccountField(QStringLiteral("lock_outline"), step2);
    m_confirmPassword->setObjectName(QStringLiteral("RegisterConfirmPasswordField"));
    m_confirmPassword->setHint(QString::fromUtf8(kPasswordHint));
    m_confirmPassword->enableEye();
    c2->addWidget(m_confirmPassword);
    // Step 3: the review.
    QWidget* step3 = stepPage(m_switcher);
    auto* c3 = static_cast<QVBoxLayout*>(step3->layout());
    m_banner = new ErrorBanner(QString(), step3);
    c3->addWidget(m_banner);
    c3->addSpacing(16);
    m_review = new ReviewSummaryCard(step3);
    c3->addWidget(m_review);
    c3->addSpacing(20);
    m_termsRow = new QWidget(step3);
    m_termsRow->setObjectName(QStringLiteral("RegisterTermsRow"));
    m_termsRow->setCursor(Qt::PointingHandCursor);
    // The row is a plain QWidget without a click signal, so eventFilter() turns a mouse release on
    // it into a toggle of the terms.
    m_termsRow->installEventFilter(this);
    auto* terms = new QHBoxLayout(m_termsRow);
    terms->setContentsMargins(0, 0, 0, 0);
    terms->setSpacing(0);
    m_termsBox = new CheckMark(18, m_termsRow);
    terms->addWidget(m_termsBox);
    terms->addSpacing(10);
    const kit::TextStyle termsText{13, 400, 0.0, kit::ColorToken::TextSecondary};
    m_termsBefore = new kit::TextLabel(termsText, m_termsRow);
    // Lets a click on the text fall through to the row, where the filter sees it. The link between
    // the two texts is left without this attribute, since it needs its own clicks to open the
    // terms.
    m_termsBefore->setAttribute(Qt::WA_TransparentForMouseEvents);
    terms->addWidget(m_termsBefore);
    m_termsLink = new LinkText(QString(), kit::TextStyle{13, 700, 0.0, kit::ColorToken::Accent}, false, m_termsRow);
    m_termsLink->setObjectName(QStringLiteral("RegisterTermsLink"));
    terms->addWidget(m_termsLink);
    m_termsAfter = new kit::TextLabel(termsText, m_termsRow);
    m_termsAfter->setAttribute(Qt::WA_TransparentForMouseEvents);
    terms->addWidget(m_termsAfter);
    terms->addStretch(1);
    c3->addWidget(m_termsRow);
    c3->addSpacing(24);
    m_create = new AccountButton(QString(), {.kind = AccountButton::Kind::Filled, .height = 50}, step3);
    m_create->setObjectName(QStringLiteral("CreateAccountButton"));
    c3->addWidget(m_create);

    // The order must match the controller's step numbers, because showStep() hands the step
    // straight to the switcher as the page to show.
    m_steps = {step0, step1, step2, step3};
    for (QWidget* step : m_steps) {
        m_switcher->addPage(step);
    }
    card->addWidget(m_switcher);

    m_navigation = new QWidget(m_card);
    auto* navigation = new QHBoxLayout(m_navigation);
    // The 28 pixels above the buttons are a margin of this widget rather than spacing in the card,
    // so they disappear with it on the review step.
    navigation->setContentsMargins(0, 28, 0, 0);
    navigation->setSpacing(12);
    m_back = new AccountButton(QString(),
                               {.kind = AccountButton::Kind::Outlined,
                                .height = 50,
                                .label = kit::TextStyle{14, 600, 0.5, kit::ColorToken::TextSecondary}},
                               m_navigation);
    m_back->setObjectName(QStringLiteral("RegisterBackButton"));
    navigation->addWidget(m_back);
    m_continue = new AccountButton(QString(), {.kind = AccountButton::Kind::Filled, .height = 50}, m_navigation);
    m_continue->setObjectName(QStringLiteral("RegisterContinueButton"));
    // With the only stretch in the row, Continue takes the width that Back leaves, and the whole
    // row on step 0, where Back is hidden.
    navigation->addWidget(m_continue, 1);
    card->addWidget(m_navigation);
    card->addSpacing(24);

    auto* logInRow = new QHBoxLayout();
    logInRow->setSpacing(6);
    logInRow->addStretch(1);
    m_question = new kit::TextLabel(kit::TextStyle{13, 400, 0.0, kit::ColorToken::TextSecondary}, m_card);
    logInRow->addWidget(m_question);
    m_logIn = new LinkText(QString(), kit::TextStyle{13, 700, 0.0, kit::ColorToken::TextPrimary}, true, m_card);
    m_logIn->setObjectName(QStringLiteral("LogInLink"));
    logInRow->addWidget(m_logIn);
    logInRow->addStretch(1);
    card->addLayout(logInRow);
    card->addSpacing(24);
    card->addWidget(new SupportFooter(m_card));
    column->addWidget(centredColumn(m_card, content));

    m_verify = new VerifyEmailPanel(content);
    m_verify->hide();
    column->addWidget(centredColumn(m_verify, content));
    column->addSpacing(32);
    column->addWidget(new LanguageSelector(content), 0, Qt::AlignHCenter);
    column->addStretch(1);

    auto* body = PageScrollBody::centred(content, QMargins(40, 40, 40, 40));
    body->setObjectName(QStringLiteral("RegisterScrollBody"));
    makeTransparent(body);
    auto* screen = new FullWindowScreen(body, true, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen);

    RegisterFormController* c = m_controller;
    // textChanged fires for changes made by code as well as for typing, so the controller also
    // follows the clear() calls in the destructor.
    connect(m_name->edit(), &QLineEdit::textChanged, c, &RegisterFormController::setName);
    connect(m_email->edit(), &QLineEdit::textChanged, c, &RegisterFormController::setEmail);
    connect(m_confirmEmail->edit(), &QLineEdit::textChanged, c, &RegisterFormController::setConfirmEmail);
    connect(m_password->edit(), &QLineEdit::textChanged, c, &RegisterFormController::setPassword);
    connect(m_confirmPassword->edit(), &QLineEdit::textChanged, c, &RegisterFormController::setConfirmPassword);
    connect(m_email, &AccountField::touched, c, &RegisterFormController::markEmailTouched);
    connect(m_confirmEmail, &AccountField::touched, c, &RegisterFormController::markConfirmEmailTouched);
    connect(m_password, &AccountField::touched, c, &RegisterFormController::markPasswordTouched);
    connect(m_confirmPassword, &AccountField::touched, c, &RegisterFormController::markConfirmPasswordTouched);
    connect(m_password, &AccountField::eyeClicked, c, &RegisterFormController::togglePasswordVisibility);
    connect(m_confirmPassword, &AccountField::eyeClicked, c, &RegisterFormController::toggleConfirmVisibility);
    // Submitting is connected for the last field of each of the first three steps. The first
    // e-mail and first password fields are left out, as another field follows them on their step.
    connect(m_name, &AccountField::submitted, this, &RegisterPage::continueIfValid);
    connect(m_confirmEmail, &AccountField::submitted, this, &RegisterPage::continueIfValid);
    connect(m_confirmPassword, &AccountField::submitted, this, &RegisterPage::continueIfValid);
    connect(m_continue, &QAbstractButton::clicked, this, &RegisterPage::continueIfValid);
    connect(m_back, &QAbstractButton::clicked, c, &RegisterFormController::previousStep);
    connect(m_review->editNameLink(), &LinkText::clicked, c, [c] { c->goToStep(0); });
    connect(m_review->editEmailLink(), &LinkText::clicked, c, [c] { c->goToStep(1); });
    // The QPointer turns null if the page is deleted, so the callee can tell whether its parent
    // widget still exists.
    connect(m_termsLink, &LinkText::clicked, this, [this] { openTermsOfUse(QPointer<QWidget>(this)); });
    connect(m_create, &QAbstractButton::clicked, this, &RegisterPage::submit);
    connect(m_logIn, &LinkText::clicked, this, &RegisterPage::closeRoute);
    connect(m_verify->backButton(), &QAbstractButton::clicked, this, &RegisterPage::closeRoute);
    connect(m_verify->resendButton(), &QAbstractButton::clicked, c, [c] { c->resendConfirmation(); });
    // The first function tells whether a resend has just succeeded; with no status the comparison
    // is simply false. The second drops that status without emitting changed(), so clearing it
    // does not start another apply().
    m_resendNotice = new ResendSuccessNotice(
        this, [c] { return c->status() == QString::fromLatin1(kResendSuccess); }, [c] { c->clearStatusQuietly(); });
    connect(c, &RegisterFormController::changed, this, &RegisterPage::apply);
    connect(c, &RegisterFormController::stepChanged, this, [this](int step) { showStep(step, true); });
    connect(&services::AuthService::instance(), &services::AuthService::currentUserChanged, this,
            &RegisterPage::onUserChanged);

    // Must come last: both calls end in apply(), which reaches into the fields, the buttons, the
    // verify panel and m_resendNotice, so all of them have to exist by now.
    retranslate();
    showStep(0, false);
}

// Clearing a filled field emits textChanged, which runs the controller's setter and, through
// changed(), apply(). That works here because the child widgets and the controller are still
// alive; they go later, in QWidget's destructor.
RegisterPage::~RegisterPage()
{
    m_password->edit()->clear();
    m_confirmPassword->edit()->clear();
}

// Reached from the Continue button and from a field's submit. The second does not pass through the
// button, so its disabled state is no guard and the step is judged again here. Step 3 needs the
// explicit limit, since isStepValid() answers true for it.
void RegisterPage::continueIfValid()
{
    if (m_controller->step() < 3 && m_controller->isStepValid(m_controller->step())) {
        m_controller->nextStep();
    }
}

// The messages are looked up at the click, in the language shown then. The returned task is not
// awaited: a QCoro task starts at once and runs on without its handle, and the outcome comes back
// through changed().
void RegisterPage::submit()
{
    const auto texts = viewLocalizations(this);
    m_controller->submit(texts.text(kTermsRequired), texts.text(kPasswordsMismatch));
}

void RegisterPage::closeRoute()
{
    // While another route lies above this page the call does nothing, so it cannot close that one
    // by mistake.
    if (isOnTopRoute(this)) {
        popRoute(this);
    }
}

void RegisterPage::onUserChanged()
{
    // The signal also reports a sign-out, which leaves no current user and must not move the page.
    // A hidden page leaves the routes alone too.
    if (!services::AuthService::instance().currentUser() || !isVisible()) {
        return;
    }
    // Goes back to the first route rather than one step, so whatever lay between it and this page
    // closes as well.
    popToFirstRoute(this);
}

// Runs inside the controller's stepChanged(), when step() and forward() already hold the new
// values. The switch is animated only if asked for and if the step differs from the one last
// shown: "Edit" on the review gives 3 to 0 with forward() false, an animated move back, while the
// constructor's call is instant.
void RegisterPage::showStep(int step, bool animated)
{
    const int previous = m_shownStep;
    m_shownStep = step;
    {
        // Hiding the old step moves the focus on by itself, and the switch then focuses the new step's first
        // field: neither counts as a touch (only a change or a click does).
        const QSignalBlocker b0(m_name), b1(m_email), b2(m_confirmEmail), b3(m_password), b4(m_confirmPassword);
        m_switcher->setCurrent(step, m_controller->forward(),
                               animated && previous != step ? kit::Transition::Animated : kit::Transition::Instant);
        focusFirstField();
    }
    // Called after the block above has ended, so the fields' signals are no longer held back when
    // their state is rewritten.
    apply();
}

void RegisterPage::focusFirstField()
{
    const int step = m_controller->step();
    // The review step has no field, so the focus is left where it is.
    AccountField* first = step == 0 ? m_name : step == 1 ? m_email : step == 2 ? m_password : nullptr;
    if (first) {
        // showEvent() comes here without the blockers of showStep(), so this method needs its own.
        // Inside showStep() the two nest: a QSignalBlocker restores the state it found, so the
        // outer block stays in force. It silences the field's own signals such as touched, not
        // those of the line edit inside it.
        const QSignalBlocker block(first);
        first->edit()->setFocus(Qt::OtherFocusReason);
    }
}

void RegisterPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The page is made before it is placed in the window, where a focus given in the constructor is lost.
    focusFirstField();
}

// Sets the texts that depend on the language alone, then leaves those that also depend on the
// form's state, such as the step title, the field errors and the password rules, to apply().
// Without that last call they would stay in the old language until the next change.
void RegisterPage::retranslate()
{
    const auto texts = viewLocalizations(this);
    m_header->setTexts(texts.text(kTitle), texts.text(kSubtitle));
    m_nameLabel->setText(texts.text(kNameLabel));
    m_name->setHint(texts.text(kNameHint));
    m_emailLabel->setText(texts.text(kEmailLabel));
    m_email->setHint(texts.text(kEmailHint));
    m_confirmEmailLabel->setText(texts.text(kConfirmEmailLabel));
    m_confirmEmail->setHint(texts.text(kEmailHint));
    m_passwordLabel->setText(texts.text(kPasswordLabel));
    m_confirmPasswordLabel->setText(texts.text(kConfirmPasswordLabel));
    m_review->setTexts(texts.text(kReviewName), texts.text(kReviewEmail), texts.text(kEdit));
    m_termsBefore->setText(texts.text(kTermsBefore));
    m_termsLink->setText(texts.text(kTermsLink));
    m_termsAfter->setText(texts.text(kTermsAfter));
    m_create->setText(texts.text(kCreate));
    m_back->setText(texts.text(kBack));
    m_continue->setText(texts.text(kContinue));
    m_question->setText(texts.text(kQuestion));
    m_logIn->setText(texts.text(kLogIn));
    m_verify->setTexts(texts.text(kVerifyTitle), texts.text(kVerifyText), texts.text(kBackToLogin),
                       texts.text(kResendButton));
    apply();
}

// Recomputes everything shown from the controller's present state, whatever the change was, so it
// can run any number of times and in any state. It must not call the controller's setters or
// toggles: they emit changed(), which would bring control straight back here.
void RegisterPage::apply()
{
    const RegisterFormController& c = *m_controller;
    const auto texts = viewLocalizations(this);
    const int step = c.step();

    m_card->setVisible(!c.awaitingConfirmation());
    m_verify->setVisible(c.awaitingConfirmation());
    m_verify->setResending(c.isResending());

    // The clamp keeps the index inside the four titles even if goToStep(), which checks no range,
    // is given another number.
    m_progress->setStep(step, texts.text(kStepTitles[std::clamp(step, 0, 3)]));
    m_navigation->setVisible(step != 3);
    // Step 0 has nothing to go back to. On step 3 the whole row is hidden, and the way back is
    // through the review's two edit links.
    m_back->setVisible(step == 1 || step == 2);
    m_continue->setEnabled(c.isStepValid(step));

    // Waits for the first touch, so a fresh form shows no error. From then on an emptied field
    // goes to the validator like any other text.
    m_email->setError(c.emailTouched() && !c.isEmailValid() ? std::optional<QString>(texts.text(kEmailError))
                                                            : std::nullopt);
    const bool judgeConfirm = c.confirmEmailTouched() && !c.confirmEmail().isEmpty();
    m_confirmEmail->setMark(!judgeConfirm         ? AccountField::Mark::None
                                : c.emailsMatch() ? AccountField::Mark::Match
                                                  : AccountField::Mark::Mismatch);
    m_confirmEmail->setError(judgeConfirm && !c.emailsMatch() ? std::optional<QString>(texts.text(kEmailsMismatch))
                                                              : std::nullopt);

    m_password->setObscured(c.obscurePassword());
    m_confirmPassword->setObscured(c.obscureConfirm());
    // The rule list appears with the first change or touch of the password, and from then on its
    // three lines follow the typing.
    m_rules->setVisible(c.passwordTouched());
    m_rules->setRules({{texts.text(kRules[0]), c.hasMinLength()},
                       {texts.text(kRules[1]), c.hasUppercase()},
                       {texts.text(kRules[2]), c.hasSpecialCharacter()}});
    // Shown only once the second password holds text, for the same reason as with the e-mails;
    // this field gets an error but no mark.
    const bool judgePassword = c.confirmPasswordTouched() && !c.confirmPassword().isEmpty() && !c.passwordsMatch();
    m_confirmPassword->setError(judgePassword ? std::optional<QString>(texts.text(kPasswordsMismatch)) : std::nullopt);

    // A successful resend uses the same status field but belongs to the notice below, so the
    // banner must leave it out or it would show the marker as an error.
    const bool showBanner = c.status() && *c.status() != QLatin1String(kResendSuccess);
    m_banner->setVisible(showBanner);
    if (showBanner) {
        m_banner->setMessage(*c.status());
    }
    // Trimmed just as submit() sends them, so the user reviews the exact values that will be
    // registered.
    m_review->setValues(c.name().trimmed(), c.email().trimmed());
    m_termsBox->setChecked(c.agreedToTerms());
    // Disabled only while a request runs. Without the agreed terms the button stays usable, and
    // submit() answers with the message for the banner.
    m_create->setEnabled(!c.isLoading());
    m_create->setBusy(c.isLoading());

    // Asked at each pass, because apply() is where a new status first becomes known to the page.
    m_resendNotice->schedule();
}

void RegisterPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Qt sends this event to widgets when a translator is installed or removed, so the page
    // changes language in place and keeps what was typed.
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

// Reacts to the release of the left button on the terms row. Returning true ends the event there;
// anything else goes on to the base class.
bool RegisterPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_termsRow && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        m_controller->toggleTerms();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace app::frame
