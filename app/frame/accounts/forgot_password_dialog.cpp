/*
 * Asks for an e-mail address and requests a password-reset mail for it, staying open until the
 * request is accepted or the user leaves. send() validates, marks the dialog busy, awaits the
 * service and then either finishes with the address or stores the error. The busy flag, the error
 * text and the validator flag are the whole state, and apply() turns them into what the widgets
 * show, so a change to them has to be followed by apply(). retranslate() sets the fixed texts and
 * ends in apply() as well.
 */
#include "frame/accounts/forgot_password_dialog.h"

#include "frame/accounts/account_screen_parts.h"
#include "frame/accounts/account_texts.h"
#include "kit/core/liveness.h"
#include "kit/style/fonts.h"
#include "kit/widgets/text_label.h"
#include "services/accounts/auth_service.h"
#include "services/accounts/validators.h"
#include "ui/account_controls.h"
#include "ui/error_banner.h"
#include "ui/view_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace app::frame {

namespace {
using services::LocalizedText;
using namespace account_texts;

constexpr LocalizedText kTitle{"Forgot password?", "Esqueceu a senha?", "¿Olvidó su contraseña?"};
constexpr LocalizedText kExplanation{
    "Enter your email address to receive password reset instructions.",
    "Insira seu endereço de e-mail para receber as instruções de redefinição de senha.",
    "Ingrese su dirección de correo electrónico para recibir las instrucciones de restablecimiento de contraseña."};
constexpr LocalizedText kCancel{"Cancel", "Cancelar", "Cancelar"};
constexpr LocalizedText kSend{"Send", "Enviar", "Enviar"};
constexpr int kWidth = 380;
} // namespace

ForgotPasswordDialog::ForgotPasswordDialog(const QString& email, QWidget* parent) : kit::OverlayDialog(parent)
{
    setObjectName(QStringLiteral("ForgotPasswordDialog"));
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);

    auto* header = new QHBoxLayout();
    header->setSpacing(12);
    header->addWidget(new AccentBadge(QStringLiteral("lock_reset"), 40, false, this));
    m_title = new kit::TextLabel(kit::TextStyle{18, 700, 0.0, kit::ColorToken::TextPrimary}, this);
    header->addWidget(m_title, 1);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("ForgotCloseButton"));
    close->setCursor(Qt::PointingHandCursor);
    close->setFixedSize(28, 28);
    close->setFont(kit::iconFont(16));
    close->setText(kit::materialIcon(QStringLiteral("close")));
    // The radius of 14 is half the 28 px button, which makes the hover background a circle. The
    // placeholders take the normal and the disabled text colour, in that order.
    close->setStyleSheet(
        QStringLiteral("QToolButton { border: none; border-radius: 14px; color: %1; background: transparent; }"
                       "QToolButton:hover { background: rgba(255, 255, 255, 20); }"
                       "QToolButton:disabled { color: %2; }")
            .arg(kit::theme().color(kit::ColorToken::TextSecondary).name(),
                 kit::theme().color(kit::ColorToken::TextTertiary).name()));
    m_close = close;
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);
    column->addSpacing(16);

    m_explanation = new kit::TextLabel(kit::TextStyle{13, 400, 0.0, kit::ColorToken::TextSecondary}, this);
    m_explanation->setWordWrap(true);
    column->addWidget(m_explanation);
    column->addSpacing(20);

    // Starts without a message; apply() keeps it hidden until a request has failed.
    m_banner = new ErrorBanner(QString(), this);
    column->addWidget(m_banner);
    column->addSpacing(12);
    m_email = new AccountField(QStringLiteral("mail_outline"), this);
    m_email->setObjectName(QStringLiteral("ForgotEmailField"));
    m_email->edit()->setText(email);
    column->addWidget(m_email);
    column->addSpacing(24);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(12);
    buttons->addStretch(1);
    m_cancel = new AccountButton(QString(),
                                 {.kind = AccountButton::Kind::Outlined,
                                  .height = 42,
                                  .label = kit::TextStyle{13, 500, 0.0, kit::ColorToken::TextSecondary}},
                                 this);
    m_cancel->setObjectName(QStringLiteral("ForgotCancelButton"));
    buttons->addWidget(m_cancel);
    m_send = new AccountButton(QString(),
                               {.kind = AccountButton::Kind::Filled,
                                .height = 42,
                                .ringDiameter = 16,
                                .ringColor = QColor::fromRgba(kit::palette::kWhite),
                                .label = kit::TextStyle{13, 700, 0.0, kit::ColorToken::OnAccent}},
                               this);
    m_send->setObjectName(QStringLiteral("ForgotSendButton"));
    buttons->addWidget(m_send);
    column->addLayout(buttons);

    connect(m_close, &QAbstractButton::clicked, this, &ForgotPasswordDialog::dismiss);
    connect(m_cancel, &QAbstractButton::clicked, this, &ForgotPasswordDialog::dismiss);
    // The lambda drops the returned task. A QCoro task starts running when it is called and
    // carries on without its handle, so send() itself must cope with the dialog going away.
    connect(m_send, &QAbstractButton::clicked, this, [this] { send(); });
    connect(m_email, &AccountField::submitted, this, [this] { send(); });
    // Has to come after the widgets are created, because it and the apply() at its end dereference
    // nearly all of them.
    retranslate();
    m_email->edit()->setFocus();
}

QCoro::Task<> ForgotPasswordDialog::send()
{
    // The button and the field's submit signal both lead here, so the flag keeps a second request
    // from starting while one is under way.
    if (m_busy) {
        co_return;
    }
    // Surrounding blanks are dropped before the check, and the trimmed form is also what is sent
    // and returned. Input of blanks alone becomes empty and is rejected.
    const QString email = m_email->text().trimmed();
    // Recomputed on each attempt, so a corrected address removes the field's error at the next
    // apply().
    m_validatorFailed = email.isEmpty() || !services::Validators::isValidEmail(email);
    if (m_validatorFailed) {
        apply();
        co_return;
    }
    // Set before the co_await, since the event loop runs on while the coroutine is suspended and
    // further clicks can arrive.
    m_busy = true;
    m_errorText.reset();
    apply();
    kit::LivenessGuard guard(this);
    auto task = services::AuthService::instance().requestPasswordReset(email);
    const std::optional<QString> result = co_await std::move(task);
    // The guard is tested first because isFinished() and the members may be touched only while the
    // dialog exists. A dialog that was dismissed during the wait still exists but has already
    // ended, and must not finish a second time.
    if (!guard || isFinished()) {
        co_return;
    }
    // No value means the request was accepted; a value is the error text for the banner.
    if (!result) {
        finish(QVariant(email));
        co_return;
    }
    // Reached only after a failure. Clearing the flag makes the controls usable again, so the user
    // can correct the address and retry.
    m_busy = false;
    m_errorText = result;
    apply();
}

void ForgotPasswordDialog::retranslate()
{
    const auto texts = viewLocalizations(this);
    m_title->setText(texts.text(kTitle));
    m_explanation->setText(texts.text(kExplanation));
    m_email->setHint(texts.text(kEmailHint));
    m_cancel->setText(texts.text(kCancel));
    m_send->setText(texts.text(kSend));
    // The field's error is a translated text too, and apply() looks it up again in the new
    // language.
    apply();
}

// Derives the widgets' state from the members without regard to what changed, so it can be called
// again at no harm.
void ForgotPasswordDialog::apply()
{
    m_banner->setVisible(m_errorText.has_value());
    if (m_errorText) {
        m_banner->setMessage(*m_errorText);
    }
    m_email->setError(m_validatorFailed ? std::optional<QString>(viewLocalizations(this).text(kEmailError))
                                        : std::nullopt);
    m_email->setEnabled(!m_busy);
    m_close->setEnabled(!m_busy);
    m_cancel->setEnabled(!m_busy);
    m_send->setEnabled(!m_busy);
    m_send->setBusy(m_busy);
    // The banner and the field's error line come and go, which changes the height needed; the
    // width stays fixed at 380.
    adjustSize();
}

void ForgotPasswordDialog::changeEvent(QEvent* event)
{
    kit::OverlayDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

void ForgotPasswordDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kit::theme().color(kit::ColorToken::Border), 1.0));
    painter.setBrush(kit::theme().color(kit::ColorToken::Card));
    // Inset by half a pixel so the 1 px border lies inside the widget: across the 380 px width the
    // path runs from 0.5 to 379.5.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

} // namespace app::frame
