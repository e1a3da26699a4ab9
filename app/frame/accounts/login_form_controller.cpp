/*
 * Carries out sign-in and resending of the confirmation mail for a form, and holds the state the
 * page draws from. Both coroutines follow one pattern: check, set a busy flag, emit changed(),
 * await the service, then store the result and emit changed() again. The status holds either a
 * text for the user or a marker that displayedStatus() filters or translates.
 */
#include "frame/accounts/login_form_controller.h"

#include "kit/core/liveness.h"
#include "services/accounts/auth_service.h"
#include "services/accounts/validators.h"

namespace app::frame {

LoginFormController::LoginFormController(QObject* parent) : QObject(parent)
{ }

LoginFormController::~LoginFormController()
{
    // Leave no copy of the password behind in this object's buffer.
    m_password.fill(QChar(u'\0'));
    m_password.clear();
}

std::optional<QString> LoginFormController::displayedStatus() const
{
    // The resend marker is meant for the page's success notice, which reads it through status(),
    // so the status box must not show it.
    if (!m_status || *m_status == QLatin1String(kResendSuccess)) {
        return std::nullopt;
    }
    if (*m_status == QLatin1String(services::AuthService::kEmailNotConfirmed)) {
        return QString::fromUtf8(kNotConfirmedSentence);
    }
    return m_status;
}

bool LoginFormController::isEmailValid() const
{
    return services::Validators::isValidEmail(m_email.trimmed());
}

bool LoginFormController::validate(const QString& emailError, const QString& passwordError)
{
    const QString email = m_email.trimmed();
    // Both old messages go first, then both fields are checked, so one attempt can report two
    // errors and a corrected field loses its own.
    m_emailValidatorError.reset();
    m_passwordValidatorError.reset();
    if (email.isEmpty() || !services::Validators::isValidEmail(email)) {
        m_emailValidatorError = emailError;
    }
    if (m_password.isEmpty()) {
        m_passwordValidatorError = passwordError;
    }
    return !m_emailValidatorError && !m_passwordValidatorError;
}

QCoro::Task<> LoginFormController::signIn(QString emailError, QString passwordError)
{
    if (m_isLoading) {
        co_return;
    }
    if (!validate(emailError, passwordError)) {
        emit changed();
        co_return;
    }
    m_isLoading = true;
    m_status.reset();
    emit changed();
    kit::LivenessGuard guard(this);
    auto task = services::AuthService::instance().login(m_email.trimmed(), m_password);
    const std::optional<QString> result = co_await std::move(task);
    // The controller may have been destroyed during the wait, so no member may be touched before
    // this test.
    if (!guard) {
        co_return;
    }
    m_isLoading = false;
    // Resending is offered only for an unconfirmed account; success or another error withdraws an
    // earlier offer.
    if (result && *result == QLatin1String(services::AuthService::kEmailNotConfirmed)) {
        m_showResend = true;
    } else {
        m_showResend = false;
    }
    // Empty after a successful sign-in, otherwise the service's error or code.
    m_status = result;
    emit changed();
}

QCoro::Task<> LoginFormController::resendConfirmation()
{
    const QString email = m_email.trimmed();
    // An unusable address or a resend already under way ends quietly, without changed().
    if (email.isEmpty() || !services::Validators::isValidEmail(email) || m_isResending) {
        co_return;
    }
    m_isResending = true;
    m_status.reset();
    emit changed();
    kit::LivenessGuard guard(this);
    auto task = services::AuthService::instance().resendConfirmation(email);
    const std::optional<QString> result = co_await std::move(task);
    if (!guard) {
        co_return;
    }
    m_isResending = false;
    if (!result) {
        // Once the mail is sent the offer is withdrawn; after a failure it stays, so the user can
        // try again.
        m_showResend = false;
        m_status = QString::fromLatin1(kResendSuccess);
    } else {
        m_status = result;
    }
    emit changed();
}

void LoginFormController::togglePasswordVisibility()
{
    m_obscurePassword = !m_obscurePassword;
    emit changed();
}

void LoginFormController::markEmailTouched()
{
    m_emailTouched = true;
    emit changed();
}

} // namespace app::frame
