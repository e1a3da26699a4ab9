/*
 * Holds the sign-up wizard's typed texts, judges them and runs the two account requests, with no
 * widget code. Texts are stored as typed; names and addresses are trimmed only where they are
 * judged or sent, passwords not at all. Setters, toggles and requests report through changed(),
 * and a step move emits stepChanged() just before it. submit() and resendConfirmation() raise a
 * busy flag, wait for AuthService and, if the controller still exists, write their outcome into
 * the shared m_status or the awaiting flag.
 */
#include "frame/accounts/register_form_controller.h"

#include "frame/accounts/login_form_controller.h"
#include "kit/core/liveness.h"
#include "services/accounts/auth_service.h"
#include "services/accounts/validators.h"

namespace app::frame {

namespace {
// Overwrites the characters before dropping them, because clear() alone gives up the buffer
// without changing what it holds.
void wipe(QString& text)
{
    text.fill(QChar(u'\0'));
    text.clear();
}
} // namespace

RegisterFormController::RegisterFormController(QObject* parent) : QObject(parent)
{ }

RegisterFormController::~RegisterFormController()
{
    wipe(m_password);
    wipe(m_confirmPassword);
}

void RegisterFormController::setName(const QString& text)
{
    m_name = text;
    emit changed();
}

// A change counts as a touch, and the mark method sends the one changed(), so the setter must
// store the text first.
void RegisterFormController::setEmail(const QString& text)
{
    m_email = text;
    markEmailTouched();
}

void RegisterFormController::setConfirmEmail(const QString& text)
{
    m_confirmEmail = text;
    markConfirmEmailTouched();
}

void RegisterFormController::setPassword(const QString& text)
{
    m_password = text;
    markPasswordTouched();
}

void RegisterFormController::setConfirmPassword(const QString& text)
{
    m_confirmPassword = text;
    markConfirmPasswordTouched();
}

void RegisterFormController::markEmailTouched()
{
    m_emailTouched = true;
    emit changed();
}

void RegisterFormController::markConfirmEmailTouched()
{
    m_confirmEmailTouched = true;
    emit changed();
}

void RegisterFormController::markPasswordTouched()
{
    m_passwordTouched = true;
    emit changed();
}

void RegisterFormController::markConfirmPasswordTouched()
{
    m_confirmPasswordTouched = true;
    emit changed();
}

bool RegisterFormController::hasMinLength(const QString& password)
{
    // size() counts UTF-16 units, so a character outside the basic plane, such as an emoji, counts
    // as two.
    return password.size() >= 8;
}

// Only A to Z count: "Éclair" fails, "Eclair" passes.
bool RegisterFormController::hasUppercase(const QString& password)
{
    for (const QChar c : password) {
        if (c.unicode() >= u'A' && c.unicode() <= u'Z') {
            return true;
        }
    }
    return false;
}

bool RegisterFormController::hasSpecialCharacter(const QString& password)
{
    const QStringView specials(kSpecialCharacters);
    for (const QChar c : password) {
        if (specials.contains(c)) {
            return true;
        }
    }
    return false;
}

bool RegisterFormController::hasMinLength() const
{
    return hasMinLength(m_password);
}

bool RegisterFormController::hasUppercase() const
{
    return hasUppercase(m_password);
}

bool RegisterFormController::hasSpecialCharacter() const
{
    return hasSpecialCharacter(m_password);
}

bool RegisterFormController::passwordRulesMet() const
{
    return hasMinLength() && hasUppercase() && hasSpecialCharacter();
}

// Two empty passwords match, so callers pair this with passwordRulesMet(), which refuses an empty
// one.
bool RegisterFormController::passwordsMatch() const
{
    return m_password == m_confirmPassword;
}

bool RegisterFormController::isEmailValid() const
{
    return services::Validators::isValidEmail(m_email.trimmed());
}

bool RegisterFormController::emailsMatch() const
{
    return m_email.trimmed().toLower() == m_confirmEmail.trimmed().toLower();
}

bool RegisterFormController::isStepValid(int step) const
{
    switch (step) {
    case 0:
        return !m_name.trimmed().isEmpty();
    case 1:
        return isEmailValid() && emailsMatch();
    case 2:
        return passwordRulesMet() && passwordsMatch();
    // The review step has no field of its own to judge; submit() checks the terms.
    default:
        return true;
    }
}

void RegisterFormController::setStep(int step, bool forward)
{
    // Written before stepChanged(), whose listener reads forward() to choose the direction of the
    // switch.
    m_forward = forward;
    m_step = step;
    emit stepChanged(step);
    emit changed();
}

void RegisterFormController::nextStep()
{
    if (m_step < 3) {
        setStep(m_step + 1, true);
    }
}

void RegisterFormController::previousStep()
{
    if (m_step > 0) {
        setStep(m_step - 1, false);
    }
}

void RegisterFormController::goToStep(int step)
{
    if (step != m_step) {
        // From the review (3) to the name (0), 3 < 0 is false, so the move runs backwards.
        setStep(step, m_step < step);
    }
}

// Refusals are tested in order: a running request ends silently, then missing terms, then the
// passwords. The two messages come in already translated, so no wording lives here.
QCoro::Task<> RegisterFormController::submit(QString termsMessage, QString mismatchMessage)
{
    if (m_isLoading) {
        co_return;
    }
    if (!m_agreedToTerms) {
        m_status = termsMessage;
        emit changed();
        co_return;
    }
    if (!passwordRulesMet() || !passwordsMatch()) {
        m_status = mismatchMessage;
        emit changed();
        co_return;
    }
    m_isLoading = true;
    m_status.reset();
    emit changed();
    // The controller may be destroyed while the coroutine waits; past the co_await no member may
    // be touched until the guard has been tested.
    kit::LivenessGuard guard(this);
    auto task = services::AuthService::instance().registerUser(m_name.trimmed(), m_email.trimmed(), m_password);
    const std::optional<QString> result = co_await std::move(task);
    if (!guard) {
        co_return;
    }
    m_isLoading = false;
    // A registration whose sign-in is refused until the address is confirmed waits for the confirmation too.
    if (result &&
        (*result == QLatin1String(services::AuthService::kEmailConfirmationRequired) ||
         *result == QLatin1String(services::AuthService::kEmailNotConfirmed))) {
        // m_status stays empty here, so this outcome shows no error. An empty result takes neither
        // branch and leaves it empty too.
        m_awaitingConfirmation = true;
    } else if (result) {
        m_status = result;
    }
    emit changed();
}

QCoro::Task<> RegisterFormController::resendConfirmation()
{
    const QString email = m_email.trimmed();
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
    // Success travels as the kResendSuccess marker in the same field as error texts, so whoever
    // shows status() must tell the two apart.
    m_status = result ? *result : QString::fromLatin1(kResendSuccess);
    emit changed();
}

void RegisterFormController::toggleTerms()
{
    m_agreedToTerms = !m_agreedToTerms;
    emit changed();
}

void RegisterFormController::togglePasswordVisibility()
{
    m_obscurePassword = !m_obscurePassword;
    emit changed();
}

void RegisterFormController::toggleConfirmVisibility()
{
    m_obscureConfirm = !m_obscureConfirm;
    emit changed();
}

} // namespace app::frame
