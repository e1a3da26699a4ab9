/*
 * Builds a centred card with a link to the terms, a tick row and two buttons, and runs the calls
 * behind them. Two flags drive the page: m_accepted (ticked) and m_busy (an accept call is under
 * way). Methods that change a flag call apply(), which carries both to the widgets. accept() and
 * signOut() are coroutines on the authentication service, started from clicks. Texts are not set
 * while building but in retranslate(), which runs at the end of the constructor and on a language
 * change.
 */
#include "frame/accounts/terms_gate_page.h"

#include "frame/accounts/account_screen_parts.h"
#include "kit/core/liveness.h"
#include "kit/widgets/text_label.h"
#include "services/accounts/auth_service.h"
#include "ui/account_controls.h"
#include "ui/app_snack_bar.h"
#include "ui/external_link.h"
#include "ui/full_window_screen.h"
#include "ui/view_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace app::frame {

namespace {
using services::LocalizedText;

// Each entry holds the English, Portuguese and Spanish wording in that order; retranslate() picks
// one through viewLocalizations().
constexpr LocalizedText kTitle{"Terms of Use", "Termos de Uso", "Términos de Uso"};
constexpr LocalizedText kExplanation{
    "Before continuing, you need to read and accept our Terms of Use. They outline your rights, responsibilities, and "
    "how we handle user-uploaded content.",
    "Antes de continuar, você precisa ler e aceitar nossos Termos de Uso. Eles descrevem seus direitos, "
    "responsabilidades e como lidamos com o conteúdo enviado por usuários.",
    "Antes de continuar, debe leer y aceptar nuestros Términos de Uso. Estos describen sus derechos, "
    "responsabilidades y cómo manejamos el contenido enviado por los usuarios."};
constexpr LocalizedText kRead{"Read Terms of Use", "Ler Termos de Uso", "Leer Términos de Uso"};
constexpr LocalizedText kConfirmation{
    "I confirm that I have read and agree to the Terms of Use and Privacy Policy.",
    "Confirmo que li e concordo com os Termos de Uso e Política de Privacidade.",
    "Confirmo que he leído y acepto los Términos de Uso y la Política de Privacidad."};
constexpr LocalizedText kSignOut{"Cancel and sign out", "Cancelar e sair", "Cancelar y cerrar sesión"};
constexpr LocalizedText kAccept{"I Have Read and Accept", "Eu Li e Aceito", "He Leído y Acepto"};
constexpr int kCardMaxWidth = 480;
} // namespace

TermsGatePage::TermsGatePage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TermsGatePage"));
    auto* content = new QWidget();
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch(1);

    auto* card = new AccountCard(kCardMaxWidth, content);
    card->setObjectName(QStringLiteral("TermsCard"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(40, 40, 40, 40);
    column->setSpacing(0);
    column->addWidget(new AccentBadge(QStringLiteral("gavel"), 64, true, card), 0, Qt::AlignHCenter);
    column->addSpacing(24);
    m_title = new kit::TextLabel(kit::TextStyle{24, 700, -0.3, kit::ColorToken::TextPrimary}, card);
    m_title->setAlignment(Qt::AlignCenter);
    column->addWidget(m_title);
    column->addSpacing(12);
    m_explanation = new kit::TextLabel(kit::TextStyle{14, 400, 0.0, kit::ColorToken::TextSecondary}, card);
    m_explanation->setAlignment(Qt::AlignCenter);
    m_explanation->setWordWrap(true);
    column->addWidget(m_explanation);
    column->addSpacing(28);

    m_read = new AccountButton(QString(),
                               {.kind = AccountButton::Kind::Outlined,
                                .height = 46,
                                .glyph = QStringLiteral("open_in_new"),
                                .label = kit::TextStyle{14, 600, 0.0, kit::ColorToken::TextSecondary}},
                               card);
    m_read->setObjectName(QStringLiteral("ReadTermsButton"));
    column->addWidget(m_read);
    column->addSpacing(24);

    m_row = new QWidget(card);
    m_row->setObjectName(QStringLiteral("TermsConfirmationRow"));
    m_row->setCursor(Qt::PointingHandCursor);
    // The row is a plain widget without a clicked signal, so its clicks are caught in
    // eventFilter().
    m_row->installEventFilter(this);
    auto* row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_box = new CheckMark(20, m_row);
    row->addWidget(m_box, 0, Qt::AlignTop);
    m_confirmation = new kit::TextLabel(kit::TextStyle{13, 400, 0.0, kit::ColorToken::TextPrimary}, m_row);
    m_confirmation->setWordWrap(true);
    // Lets a click on the sentence fall through to the row, so that it ticks the box as well.
    m_confirmation->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_confirmation, 1);
    column->addWidget(m_row);
    column->addSpacing(32);

    auto* bottom = new QHBoxLayout();
    bottom->setSpacing(12);
    m_signOut = new AccountButton(QString(),
                                  {.kind = AccountButton::Kind::Text,
                                   .height = 46,
                                   .label = kit::TextStyle{14, 500, 0.0, kit::ColorToken::TextSecondary}},
                                  card);
    m_signOut->setObjectName(QStringLiteral("TermsSignOutButton"));
    bottom->addWidget(m_signOut);
    bottom->addStretch(1);
    m_accept = new AccountButton(QString(),
                                 {.kind = AccountButton::Kind::Filled,
                                  .height = 46,
                                  .ringColor = QColor::fromRgba(kit::palette::kWhite),
                                  .disabledOpacity = 0.3},
                                 card);
    m_accept->setObjectName(QStringLiteral("TermsAcceptButton"));
    bottom->addWidget(m_accept);
    column->addLayout(bottom);

    outer->addWidget(centredColumn(card, content));
    outer->addStretch(1);

    auto* screen = new FullWindowScreen(content, false, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen);

    card->setFixedWidth(kCardMaxWidth);
    connect(m_read, &QAbstractButton::clicked, this, [this] { openTermsOfUse(QPointer<QWidget>(this)); });
    // The tasks returned by signOut() and accept() are dropped here: a QCoro coroutine goes on
    // running without its task object.
    connect(m_signOut, &QAbstractButton::clicked, this, [this] { signOut(); });
    connect(m_accept, &QAbstractButton::clicked, this, [this] { accept(); });
    // Comes last because it writes to the widgets created above and, through apply(), gives them
    // their first state: box clear, accept button disabled.
    retranslate();
}

// Ignored while a call runs, so the tick cannot be withdrawn after accept() has started.
void TermsGatePage::toggleAccepted()
{
    if (m_busy) {
        return;
    }
    m_accepted = !m_accepted;
    apply();
}

// Sends the acceptance if the box is ticked and no call is running. m_busy is set before the first
// suspension, so a second click finds it set and returns. The result is empty on success and holds
// the error text on failure.
QCoro::Task<> TermsGatePage::accept()
{
    if (!m_accepted || m_busy) {
        co_return;
    }
    m_busy = true;
    apply();
    // The page can be destroyed while the call is awaited; the guard, taken before the await,
    // tells afterwards whether members may still be touched.
    kit::LivenessGuard guard(this);
    auto task = services::AuthService::instance().acceptTerms();
    const std::optional<QString> result = co_await std::move(task);
    // On success the gate replaces this page; until then it stays busy.
    if (!guard || !result) {
        co_return;
    }
    // Reached on failure with the page still alive: the buttons come back, the tick is kept, and
    // the user can try again.
    m_busy = false;
    apply();
    showAppSnackBar(QPointer<QWidget>(this), *result, QColor::fromRgba(kit::palette::kLightRed));
}

// Blocked while accept() is running. After the await it uses nothing of the page, hence no
// liveness guard as in accept().
QCoro::Task<> TermsGatePage::signOut()
{
    if (m_busy) {
        co_return;
    }
    auto task = services::AuthService::instance().logout();
    co_await std::move(task);
}

void TermsGatePage::retranslate()
{
    const auto texts = viewLocalizations(this);
    m_title->setText(texts.text(kTitle));
    m_explanation->setText(texts.text(kExplanation));
    m_read->setText(texts.text(kRead));
    m_confirmation->setText(texts.text(kConfirmation));
    m_signOut->setText(texts.text(kSignOut));
    m_accept->setText(texts.text(kAccept));
    // The card has a fixed width: give the wrapping texts the height they need at it.
    m_explanation->setMinimumHeight(m_explanation->heightForWidth(kCardMaxWidth - 80));
    // 480 less the card's two margins of 40 leaves 400 for the explanation; the confirmation loses
    // another 32 to the 20 px box and the 12 px spacing, which leaves 368.
    m_confirmation->setMinimumHeight(m_confirmation->heightForWidth(kCardMaxWidth - 80 - 32));
    apply();
}

// The one place where m_accepted and m_busy reach the controls. Accepting needs a tick and no
// running call; signing out needs just the latter.
void TermsGatePage::apply()
{
    m_box->setChecked(m_accepted);
    m_signOut->setEnabled(!m_busy);
    m_accept->setEnabled(m_accepted && !m_busy);
    m_accept->setBusy(m_busy);
    m_row->setCursor(m_busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void TermsGatePage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

bool TermsGatePage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_row && event->type() == QEvent::MouseButtonRelease) {
        // Releases of other buttons are passed on to the base class.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            toggleAccepted();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace app::frame
