/*
 * Builds the sign-in screen and keeps its widgets in step with a LoginFormController. Typed text
 * is pushed to the controller, the user's actions call its methods, and its changed signal comes
 * back to apply(), which redraws from the controller and the service singletons. Changes of the
 * settings and a session that cannot be remembered lead to apply() too. retranslate() sets the
 * fixed texts and then calls apply(), so the widgets and the resend notice must exist before it
 * first runs.
 */
#include "frame/accounts/login_page.h"

#include "frame/accounts/account_screen_parts.h"
#include "frame/accounts/account_texts.h"
#include "frame/accounts/forgot_password_dialog.h"
#include "frame/accounts/language_selector.h"
#include "frame/accounts/register_page.h"
#include "frame/accounts/resend_success_notice.h"
#include "frame/accounts/support_footer.h"
#include "kit/core/liveness.h"
#include "kit/widgets/overlay_host.h"
#include "kit/widgets/snack_bar.h"
#include "services/rest/api_client.h"
#include "services/settings/settings_controller.h"
#include "ui/account_controls.h"
#include "ui/error_banner.h"
#include "ui/field_label.h"
#include "ui/full_window_screen.h"
#include "ui/page_scroll_body.h"
#include "ui/route_navigation.h"
#include "ui/view_localizations.h"
#include "ui/wrap_row.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace app::frame {

namespace {
using services::LocalizedText;
using namespace account_texts;

constexpr LocalizedText kTitle{"Welcome Back", "Bem-vindo de Volta", "Bienvenido de Nuevo"};
constexpr LocalizedText kSubtitle{"Enter your details to access your collection",
                                  "Insira seus dados para acessar sua coleção",
                                  "Ingrese sus datos para acceder a su colección"};
constexpr LocalizedText kPasswordError{"Password is required", "Senha é obrigatória", "La contraseña es obligatoria"};
constexpr LocalizedText kRemember{"Remember me", "Lembrar de mim", "Recordar datos"};
constexpr LocalizedText kForgot{"Forgot password?", "Esqueceu a senha?", "¿Olvidó su contraseña?"};
constexpr LocalizedText kSignIn{"Sign In", "Entrar", "Iniciar Sesión"};
constexpr LocalizedText kQuestion{"Don't have an account?", "Não tem uma conta?", "¿No tiene una cuenta?"};
constexpr LocalizedText kCreate{"Create an Account", "Criar uma Conta", "Crear una Cuenta"};
constexpr LocalizedText kResetSent{
    "Password reset email sent. Please check your inbox.",
    "E-mail de redefinição de senha enviado. Verifique sua caixa de entrada.",
    "Correo electrónico de restablecimiento de contraseña enviado. Por favor, revise su bandeja de entrada."};

// Shown while no keyring answers: "Remember me" cannot work, and the reason must not be guessed from the log.
constexpr LocalizedText kNoKeyring{
    "This session can't be remembered: no keyring (for example gnome-keyring) answers on this desktop, and sign-in "
    "tokens are kept only in a keyring, never in a plain file.",
    "Esta sessão não pode ser lembrada: nenhum chaveiro (por exemplo, o gnome-keyring) responde nesta área de "
    "trabalho, e os tokens de acesso só são guardados num chaveiro, nunca num arquivo comum.",
    "Esta sesión no se puede recordar: ningún llavero (por ejemplo, gnome-keyring) responde en este escritorio, y "
    "los tokens de acceso solo se guardan en un llavero, nunca en un archivo normal."};

constexpr int kCardMaxWidth = 420;
// Tight enough that the whole page, language selector included, fits the default 1280 x 720 window; smaller
// windows scroll. The top leaves the caption strip free.
constexpr int kTopPadding = 40;
constexpr int kHeaderGap = 24;
constexpr int kSelectorGap = 20;
constexpr int kBottomPadding = 16;
constexpr std::chrono::milliseconds kSuccessSnack{3000};
} // namespace

LoginPage::LoginPage(QWidget* parent) : QWidget(parent), m_controller(new LoginFormController(this))
{
    setObjectName(QStringLiteral("LoginPage"));

    m_content = new QWidget();
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // This stretch and the one at the end of the column share the spare height, which centres the
    // page vertically in a tall window.
    column->addStretch(1);
    m_header = new AccountScreenHeader(m_content);
    // The heading may grow 100 px wider than the card, to 520, before its title and subtitle wrap.
    m_header->setMaximumWidth(kCardMaxWidth + 100);
    column->addWidget(centredColumn(m_header, m_content));
    column->addSpacing(kHeaderGap);

    m_card = new AccountCard(kCardMaxWidth, m_content);
    m_card->setObjectName(QStringLiteral("LoginCard"));
    auto* card = new QVBoxLayout(m_card);
    // The card's margins are not set here: resizeEvent() chooses them from the width of the page.
    card->setSpacing(0);

    // Banner and resend button share a box that carries the 24 px gap below them, so hiding the
    // box removes the gap as well and the form moves up.
    m_statusBox = new QWidget(m_card);
    m_statusBox->setObjectName(QStringLiteral("LoginStatusBox"));
    auto* status = new QVBoxLayout(m_statusBox);
    status->setContentsMargins(0, 0, 0, 24);
    status->setSpacing(12);
    m_banner = new ErrorBanner(QString(), m_statusBox);
    status->addWidget(m_banner);
    m_resend = new AccountButton(QString(), {.kind = AccountButton::Kind::AccentOutlined, .height = 44}, m_statusBox);
    m_resend->setObjectName(QStringLiteral("ResendButton"));
    status->addWidget(m_resend);
    card->addWidget(m_statusBox);

    m_emailLabel = new FieldLabel(QString(), m_card);
    card->addWidget(m_emailLabel);
    card->addSpacing(8);
    m_email = new AccountField(QStringLiteral("mail_outline"), m_card);
    m_email->setObjectName(QStringLiteral("LoginEmailField"));
    card->addWidget(m_email);
    card->addSpacing(20);
    m_passwordLabel = new FieldLabel(QString(), m_card);
    card->addWidget(m_passwordLabel);
    card->addSpacing(8);
    m_password = new AccountField(QStringLiteral("lock_outline"), m_card);
    m_password->setObjectName(QStringLiteral("LoginPasswordField"));
    m_password->setHint(QString::fromUtf8(kPasswordHint));
    m_password->enableEye();
    card->addWidget(m_password);
    card->addSpacing(16);

    // The two ends of the row stack onto two lines when a long language or a large text scale leaves no room.
    auto* remember = new WrapRow(WrapRow::Arrangement::Apart, 8, m_card);
    remember->setObjectName(QStringLiteral("RememberRow"));
    m_rememberRow = new QWidget(remember);
    m_rememberRow->setObjectName(QStringLiteral("RememberMe"));
    m_rememberRow->setCursor(Qt::PointingHandCursor);
    // The row is a plain widget without a clicked signal, so the page watches its mouse events in
    // eventFilter().
    m_rememberRow->installEventFilter(this);
    auto* tapRow = new QHBoxLayout(m_rememberRow);
    tapRow->setContentsMargins(0, 0, 0, 0);
    tapRow->setSpacing(8);
    m_rememberBox = new CheckMark(18, m_rememberRow);
    tapRow->addWidget(m_rememberBox);
    m_rememberLabel = new kit::TextLabel(kit::TextStyle{13, 400, 0.0, kit::ColorToken::TextSecondary}, m_rememberRow);
    // Lets mouse events pass through the text to the row, where the event filter is installed, so
    // a click on the words counts as well as one beside them.
    m_rememberLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    tapRow->addWidget(m_rememberLabel);
    remember->addWidget(m_rememberRow);
    m_forgot = new LinkText(QString(), kit::TextStyle{13, 500, 0.0, kit::ColorToken::TextPrimary}, false, remember);
    m_forgot->setObjectName(QStringLiteral("ForgotPasswordLink"));
    remember->addWidget(m_forgot);
    card->addWidget(remember);
    // Takes up room only while apply() finds that the session cannot be remembered. Its 10 px top
    // margin belongs to the label, so the gap disappears with it.
    m_keyringNotice = new kit::TextLabel(kit::TextStyle{12, 400, 0.0, kit::ColorToken::TextSecondary}, m_card);
    m_keyringNotice->setObjectName(QStringLiteral("KeyringNotice"));
    m_keyringNotice->setWordWrap(true);
    m_keyringNotice->setContentsMargins(0, 10, 0, 0);
    card->addWidget(m_keyringNotice);
    card->addSpacing(28);

    m_signIn = new AccountButton(QString(), {.kind = AccountButton::Kind::Filled, .height = 50}, m_card);
    m_signIn->setObjectName(QStringLiteral("SignInButton"));
    card->addWidget(m_signIn);
    card->addSpacing(24);

    // One centred line, or the question above the link where the line does not fit.
    auto* createRow = new WrapRow(WrapRow::Arrangement::Centred, 6, m_card);
    createRow->setObjectName(QStringLiteral("CreateAccountRow"));
    m_question = new kit::TextLabel(kit::TextStyle{13, 400, 0.0, kit::ColorToken::TextSecondary}, createRow);
    createRow->addWidget(m_question);
    m_create = new LinkText(QString(), kit::TextStyle{13, 700, 0.0, kit::ColorToken::TextPrimary}, true, createRow);
    m_create->setObjectName(QStringLiteral("CreateAccountLink"));
    createRow->addWidget(m_create);
    card->addWidget(createRow);
    card->addSpacing(24);
    card->addWidget(new SupportFooter(m_card));

    column->addWidget(centredColumn(m_card, m_content));
    column->addSpacing(kSelectorGap);
    column->addWidget(new LanguageSelector(m_content), 0, Qt::AlignHCenter);
    column->addStretch(1);
    m_card->setMinimumWidth(0);

    auto* body = PageScrollBody::centred(m_content, QMargins(24, kTopPadding, 24, kBottomPadding));
    body->setObjectName(QStringLiteral("LoginScrollBody"));
    makeTransparent(body);
    auto* screen = new FullWindowScreen(body, true, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen);

    // textChanged also fires for changes made by code, not just for typing, so the controller's
    // copy follows the field even when it is cleared. Both start empty, so no first copy is
    // needed.
    connect(m_email->edit(), &QLineEdit::textChanged, m_controller, &LoginFormController::setEmail);
    connect(m_password->edit(), &QLineEdit::textChanged, m_controller, &LoginFormController::setPassword);
    connect(m_email, &AccountField::touched, m_controller, &LoginFormController::markEmailTouched);
    connect(m_email, &AccountField::submitted, this, &LoginPage::signIn);
    connect(m_password, &AccountField::submitted, this, &LoginPage::signIn);
    connect(m_password, &AccountField::eyeClicked, m_controller, &LoginFormController::togglePasswordVisibility);
    connect(m_signIn, &QAbstractButton::clicked, this, &LoginPage::signIn);
    // The returned task is dropped and the coroutine runs on by itself; it checks that the
    // controller still exists when the answer arrives. Repeated clicks are turned away there as
    // well.
    connect(m_resend, &QAbstractButton::clicked, m_controller, [this] { m_controller->resendConfirmation(); });
    connect(m_forgot, &LinkText::clicked, this, [this] { openForgotPassword(); });
    connect(m_create, &LinkText::clicked, this, &LoginPage::openRegister);
    // The first callback tells whether a mail was just sent again, the second clears that marker.
    // Clearing emits no changed(), so it does not lead back into apply() and from there to another
    // schedule().
    m_resendNotice = new ResendSuccessNotice(
        this, [c = m_controller] { return c->status() == QString::fromLatin1(kResendSuccess); },
        [c = m_controller] { c->clearStatusQuietly(); });
    // Connected once the widgets and the notice exist, since apply() uses them without null
    // checks.
    connect(m_controller, &LoginFormController::changed, this, &LoginPage::apply);
    connect(&services::SettingsController::instance(), &services::SettingsController::changed, this, &LoginPage::apply);
    connect(&services::ApiClient::instance(), &services::ApiClient::sessionCannotBeRemembered, this, &LoginPage::apply);

    retranslate();
    apply();
}

// The controller is a child of the page and is still alive while this body runs, so clearing the
// field also reaches it through textChanged and empties the password it holds.
LoginPage::~LoginPage()
{
    // The fields' buffers go with the page; clear them first so no password text outlives it in a widget.
    m_password->edit()->clear();
}

void LoginPage::signIn()
{
    // The controller knows no languages, so the messages are looked up here and passed in. The
    // password message stands for an empty field; the e-mail message covers both an empty and a
    // malformed address.
    const auto texts = viewLocalizations(this);
    m_controller->signIn(texts.text(kEmailError), texts.text(kPasswordError));
}

void LoginPage::toggleRememberMe()
{
    auto& settings = services::SettingsController::instance();
    // The setting itself is the state of the box: its current value is read, inverted and written
    // back, and the widget keeps no choice of its own.
    settings.setRememberMe(!settings.rememberMe());
    // Asks for a redraw through the controller's signal, so the box is updated by apply() like the
    // rest of the page.
    m_controller->notify();
}

void LoginPage::openRegister()
{
    pushRoute(this, new RegisterPage());
}

QCoro::Task<> LoginPage::openForgotPassword()
{
    // The dialog can stay open for any length of time, and the page may be destroyed meanwhile;
    // the guard makes that visible after the wait.
    kit::LivenessGuard guard(this);
    // Starts with the address already typed on this page, so the user need not enter it twice.
    auto* dialog = new ForgotPasswordDialog(m_controller->email().trimmed());
    // A click on the barrier closes the dialog like Cancel does, and the await then yields no
    // value.
    auto shown = kit::OverlayHost::of(this).showDialog(
        dialog, {.barrierDismissible = true, .barrierColor = kit::palette::withOpacity(kit::palette::kBlack, 0.54)});
    const std::optional<QVariant> result = co_await std::move(shown);
    // The guard comes first because isVisible() needs a living page. No result means the dialog
    // was left without an accepted request, and a hidden page should not announce anything over
    // whatever has taken its place.
    if (!guard || !result || !isVisible()) {
        co_return;
    }
    // The text is looked up after the wait, so it matches the language in use at that moment.
    kit::OverlayHost::of(this).snackBars().show(viewLocalizations(this).text(kResetSent),
                                                QColor::fromRgba(kit::palette::kGreen), kSuccessSnack);
}

void LoginPage::retranslate()
{
    const auto texts = viewLocalizations(this);
    m_header->setTexts(texts.text(kTitle), texts.text(kSubtitle));
    m_resend->setText(texts.text(kResendButton));
    m_emailLabel->setText(texts.text(kEmailLabel));
    m_email->setHint(texts.text(kEmailHint));
    m_passwordLabel->setText(texts.text(kPasswordLabel));
    m_rememberLabel->setText(texts.text(kRemember));
    m_keyringNotice->setText(texts.text(kNoKeyring));
    m_forgot->setText(texts.text(kForgot));
    m_signIn->setText(texts.text(kSignIn));
    m_question->setText(texts.text(kQuestion));
    m_create->setText(texts.text(kCreate));
    // The error lines under the fields are translated too, but depend on the form's state, so
    // apply() sets them.
    apply();
}

// Redraws from the present state without asking what changed, which is why several unrelated
// signals can share it. It must not emit the controller's changed() itself, or it would call
// itself again.
void LoginPage::apply()
{
    const LoginFormController& c = *m_controller;
    const auto texts = viewLocalizations(this);

    const std::optional<QString> shown = c.displayedStatus();
    // Hiding the box also hides the resend button inside it, whatever the visibility set for the
    // button below.
    m_statusBox->setVisible(shown.has_value());
    if (shown) {
        m_banner->setMessage(*shown);
    }
    // True after a sign-in was refused for an unconfirmed address; the banner above then shows the
    // matching sentence.
    m_resend->setVisible(c.showResend());
    m_resend->setBusy(c.isResending());
    m_resend->setEnabled(!c.isResending());

    // A validator message of the last Sign In stands; otherwise the live line of a touched field.
    std::optional<QString> emailError;
    // Only the presence of the stored message counts. The text is looked up afresh, so an error
    // already on show changes with the language.
    if (c.emailValidatorError()) {
        emailError = texts.text(kEmailError);
    } else if (c.emailTouched() && !c.isEmailValid()) {
        emailError = texts.text(kEmailError);
    }
    m_email->setError(emailError);
    // The password has no live check: its error appears and goes only with a Sign In attempt.
    m_password->setError(c.passwordValidatorError() ? std::optional<QString>(texts.text(kPasswordError))
                                                    : std::nullopt);
    m_password->setObscured(c.obscurePassword());

    m_rememberBox->setChecked(services::SettingsController::instance().rememberMe());
    // Asked again on each redraw; sessionCannotBeRemembered is connected to apply(), so the notice
    // can also appear while the page is open.
    m_keyringNotice->setVisible(!services::ApiClient::instance().canRememberSession());
    m_signIn->setBusy(c.isLoading());
    // Blocks the button during a request. Enter in a field still reaches signIn(), where the
    // controller's own loading test stops it.
    m_signIn->setEnabled(!c.isLoading());

    // Called on each redraw, also when there is nothing to announce; the callbacks given in the
    // constructor let the notice tell the cases apart.
    m_resendNotice->schedule();
}

void LoginPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

void LoginPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // 48 is the sum of the 24 px side margins of the scroll body, so this is the width left for
    // the content.
    const int available = width() - 48;
    // A page 648 wide leaves 600 and gets the roomy 40 px padding; at 647 it leaves 599 and drops
    // to 24.
    const int padding = available >= 600 ? 40 : 24;
    // Margins are set only when they differ, which avoids a new layout pass on each step of a
    // resize. The second test looks at the layout itself, so the padding is also applied when the
    // remembered number matches but the layout still has other margins.
    if (padding != m_cardPadding || m_card->layout()->contentsMargins().left() != padding) {
        m_cardPadding = padding;
        m_card->layout()->setContentsMargins(padding, padding, padding, padding);
    }
}

bool LoginPage::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees events of the watched row before the row does; the name check limits the
    // toggle to that widget.
    if (event->type() == QEvent::MouseButtonRelease && watched->objectName() == QLatin1String("RememberMe")) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            toggleRememberMe();
            // Stops the release here, so the row does not handle it as well. Other buttons and
            // events take the normal path.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace app::frame
