/*
 * Builds the contact options and opens prepared mails as web addresses in the browser. A mail
 * option and the typed suggestion run alike: the texts are read, a busy mark is set, a short wait
 * passes, then openMailCompose has mailComposeUrl pack subject and body into one address for the
 * launcher. The marks m_openingIndex and m_isSendingSuggestion are separate, so each flow shuts
 * out a second run of itself but not of the other. After a wait, a QPointer tells whether the
 * controller still exists before a member is touched.
 */
#include "services/app/help_controller.h"

#include "kit/core/async.h"
#include "kit/core/clock.h"
#include "kit/core/failure.h"
#include "kit/core/log.h"
#include "services/accounts/auth_service.h"
#include "services/app/url_launcher.h"
#include "services/rest/app_config.h"
#include "services/settings/app_localizations.h"
#include "services/settings/system_info.h"

#include <QPointer>
#include <QUrl>

namespace app::services {

namespace {

// Font Awesome's Instagram glyph; Material Icons' lightbulb and bug glyphs.
constexpr char32_t kInstagramGlyph = 0xF16D;
constexpr char32_t kSuggestionGlyph = 0xE90F;
constexpr char32_t kBugGlyph = 0xE868;
// A QRgb is laid out as AARRGGBB; the leading FF is full opacity, and fromRgba() keeps that alpha
// where this is used.
constexpr QRgb kInstagramColor = 0xFFE1306C;

constexpr char kInstagramTitle[] = "dusklane";

// The three texts of each LocalizedText go by position: English, Portuguese, Spanish.
constexpr LocalizedText kInstagramDescription{
    "Follow us on Instagram for updates and support.",
    "Siga no Instagram para novidades e suporte.",
    "Síguenos en Instagram para novedades y soporte.",
};
constexpr LocalizedText kSuggestionTitle{
    "Suggestion for new category or wallpaper",
    "Sugestão de nova categoria ou wallpaper",
    "Sugerencia de nueva categoría o fondo",
};
constexpr LocalizedText kSuggestionDescription{
    "Would like to suggest a specific theme, style or wallpaper.",
    "Gostaria de sugerir um tema, estilo ou wallpaper específico.",
    "Me gustaría sugerir un tema, estilo o fondo de pantalla específico.",
};
constexpr LocalizedText kSuggestionSubject{
    "[Suggestion] New category or wallpaper",
    "[Sugestão] Nova categoria ou wallpaper",
    "[Sugerencia] Nueva categoría o fondo de pantalla",
};
constexpr LocalizedText kSuggestionBody{
    "Hello team!\n\nMy suggestion for the app is:\n[Describe your idea here]\n\n👉 Tip: Feel free to attach "
    "screenshots or videos to this email! This helps us better understand your suggestion.\n\n---\n",
    "Olá equipe!\n\nMinha sugestão para o aplicativo é:\n[Descreva sua ideia aqui]\n\n👉 Dica: Sinta-se à vontade "
    "para anexar prints ou vídeos neste email! Isso nos ajuda a entender melhor a sua sugestão.\n\n---\n",
    "¡Hola equipo!\n\nMi sugerencia para la app es:\n[Describa su idea aquí]\n\n👉 Consejo: ¡No dude en adjuntar "
    "capturas de pantalla o videos a este correo electrónico! Esto nos ayuda a entender mejor su sugerencia.\n\n"
    "---\n",
};
constexpr LocalizedText kBugTitle{
    "Report a bug",
    "Reportar um bug",
    "Informar de un error",
};
constexpr LocalizedText kBugDescription{
    "Found an unexpected behavior or crash in the app.",
    "Encontrou um comportamento inesperado ou falha no aplicativo.",
    "Encontró un comportamiento inesperado o la aplicación se cerró.",
};
constexpr LocalizedText kBugSubject{
    "[Bug] Issue in Dusklane",
    "[Bug] Problema no Dusklane",
    "[Error] Problema en Dusklane",
};
constexpr LocalizedText kBugBody{
    "Hello team!\n\nI found the following issue in the app:\n[Describe what is happening here]\n\n👉 Important "
    "tip: Please attach screenshots or videos of this error to the email! This helps us identify and solve the "
    "problem much faster.\n\n---\n",
    "Olá equipe!\n\nEncontrei o seguinte problema no aplicativo:\n[Descreva o que está acontecendo aqui]\n\n👉 Dica "
    "importante: Por favor, anexe prints ou vídeos deste erro no email! Isso nos auxilia a identificar e resolver o "
    "problema muito mais rápido.\n\n---\n",
    "¡Hola equipo!\n\nEncontré el siguiente problema en la aplicación:\n[Describa qué está sucediendo aquí]\n\n👉 "
    "Consejo importante: ¡Por favor, adjunte capturas de pantalla o videos de este error en el correo! Esto nos "
    "ayuda a identificar y resolver el problema mucho más rápido.\n\n---\n",
};
constexpr LocalizedText kContactSubject{
    "[Contact] Dusklane",
    "[Contato] Dusklane",
    "[Contacto] Dusklane",
};
// QString::arg() puts the system text in place of %1, so each language must keep that marker; a
// text without it would go out with no system named.
constexpr LocalizedText kMailFooter{
    "Hello, Dusklane team!\n\n[Describe your question, issue, or suggestion here]\n\n👉 Tip: If reporting an issue "
    "or suggesting something visual, attach files (video/screenshot) to this email. It helps us a lot!\n\n---\n"
    "System information:\n- OS: %1\n- App: Dusklane\n",
    "Olá, equipe Dusklane!\n\n[Descreva sua dúvida, problema ou sugestão aqui]\n\n👉 Dica: Se for relatar um "
    "problema ou sugerir algo visual, anexe arquivos (vídeo/print) neste email. Isso nos ajuda muito!\n\n---\n"
    "Informações do sistema:\n- OS: %1\n- App: Dusklane\n",
    "¡Hola, equipo de Dusklane!\n\n[Describa su pregunta, problema o sugerencia aquí]\n\n👉 Consejo: Si informa un "
    "problema o sugiere algo visual, adjunte archivos (video/captura de pantalla) a este correo. ¡Nos ayuda "
    "mucho!\n\n---\nInformación del sistema:\n- SO: %1\n- App: Dusklane\n",
};

// application/x-www-form-urlencoded as the composer reads it: letters, digits and "-._~" stay, a space is "+",
// every other byte of the UTF-8 text is %XX.
QString formEncoded(const QString& value)
{
    // The order matters: a "+" in the text is already %2B and a "%" already %25 when the spaces
    // are turned into "+", so the three cannot be confused. "a b+c" becomes "a%20b%2Bc" and then
    // "a+b%2Bc".
    QByteArray encoded = QUrl::toPercentEncoding(value);
    encoded.replace("%20", "+");
    return QString::fromLatin1(encoded);
}

} // namespace

HelpController::HelpController(QObject* parent) : QObject(parent)
{ }

// Positions depend on the sign-in state: with a user the bug report is at index 2, without one at
// index 1. openContactOption builds the list again, so the index it is given must come from a list
// made in the same state.
QList<HelpTopicModel> HelpController::getContactOptions(const QObject* context) const
{
    const AppLocalizations strings = AppLocalizations::of(context);
    QList<HelpTopicModel> options;

    HelpTopicModel instagram;
    instagram.icon = kInstagramGlyph;
    instagram.color = QColor::fromRgba(kInstagramColor);
    instagram.title = QString::fromUtf8(kInstagramTitle);
    instagram.description = strings.text(kInstagramDescription);
    instagram.isLink = true;
    instagram.url = AppConfig::instagramUrl();
    options.append(instagram);

    if (AuthService::instance().currentUser()) {
        HelpTopicModel suggestion;
        suggestion.icon = kSuggestionGlyph;
        suggestion.title = strings.text(kSuggestionTitle);
        suggestion.description = strings.text(kSuggestionDescription);
        suggestion.subject = strings.text(kSuggestionSubject);
        suggestion.body = strings.text(kSuggestionBody);
        options.append(suggestion);
    }

    HelpTopicModel bug;
    bug.icon = kBugGlyph;
    bug.title = strings.text(kBugTitle);
    bug.description = strings.text(kBugDescription);
    bug.subject = strings.text(kBugSubject);
    bug.body = strings.text(kBugBody);
    options.append(bug);
    return options;
}

// sendSuggestion does the same in two steps, because it must read the template before its wait and
// has the system text only after it.
QString HelpController::mailFooter(const QObject* context, const QString& system) const
{
    return AppLocalizations::of(context).text(kMailFooter).arg(system);
}

void HelpController::setOpeningIndex(int index)
{
    // Setting the same value again emits nothing, so a listener hears real changes only.
    if (index == m_openingIndex) {
        return;
    }
    // Stored before the signal, so a slot that calls openingIndex() already sees the new value.
    m_openingIndex = index;
    emit openingIndexChanged(index);
}

void HelpController::setSendingSuggestion(bool sending)
{
    if (sending == m_isSendingSuggestion) {
        return;
    }
    m_isSendingSuggestion = sending;
    emit isSendingSuggestionChanged(sending);
}

QCoro::Task<> HelpController::openContactOption(int index, const QObject* context)
{
    // The mark doubles as a lock. Nothing suspends between this check and setOpeningIndex() below,
    // so two calls on the UI thread cannot both get through.
    if (m_openingIndex != -1) {
        co_return;
    }
    // `context` is used here, before the first await, and not again; the object may be destroyed
    // during the wait.
    const QList<HelpTopicModel> options = getContactOptions(context);
    if (index < 0 || index >= options.size()) {
        co_return;
    }
    const HelpTopicModel option = options.at(index);
    // This branch returns before the mark is set, so opening a link emits no openingIndexChanged.
    if (option.isLink && option.url && !option.url->isEmpty()) {
        UrlLauncher::instance().open(*option.url);
        co_return;
    }
    // The coroutine can outlive the controller. The guard turns null when the controller is
    // destroyed, and has to be made while `this` is still known to exist.
    QPointer guard(this);
    setOpeningIndex(index);
    try {
        auto waiting = kit::clock().delay(kOpenDelay);
        co_await std::move(waiting);
        // The page (and this controller with it) may have closed meanwhile: then nothing opens.
        if (guard) {
            openMailCompose(option.body, option.subject);
        }
    } catch (const std::exception& error) {
        kit::logLine(QStringLiteral("[HelpController] Erro ao abrir email: ") + kit::errorText(error));
    }
    // Reached after a normal end and after a logged std::exception alike. If the mark stayed set,
    // each later call would return at the first check.
    if (guard) {
        setOpeningIndex(-1);
    }
}

QCoro::Task<> HelpController::sendSuggestion(const QObject* context)
{
    if (m_isSendingSuggestion) {
        co_return;
    }
    QPointer guard(this);
    setSendingSuggestion(true);
    try {
        // The typed text and the strings are taken before the first await: edits made during the
        // wait do not reach this mail, and `context` is not needed afterwards.
        const QString text = m_suggestionText.trimmed();
        const AppLocalizations strings = AppLocalizations::of(context);
        const QString subject = strings.text(kContactSubject);
        const QString footer = strings.text(kMailFooter);
        // The system's release file is read off the UI thread while the wait runs.
        auto describing = kit::runInThreadPool(systemDescription);
        auto waiting = kit::clock().delay(kOpenDelay);
        co_await std::move(waiting);
        // The read and the wait overlap, so the longer one sets the total: a read of 100 ms still
        // gives about 400 ms, one of 600 ms about 600 ms.
        const QString system = co_await std::move(describing);
        // The system text is filled in before the typed text is added, so a "%1" typed by the user
        // stays as typed.
        QString body = footer.arg(system);
        if (guard) {
            // Without typed text the template stands alone, with no blank lines in front; "Hi"
            // gives "Hi", an empty line, then the template.
            if (!text.isEmpty()) {
                body = text + QStringLiteral("\n\n") + body;
            }
            openMailCompose(body, subject);
        }
    } catch (const std::exception& error) {
        kit::logLine(QStringLiteral("[HelpController] Erro ao abrir email: ") + kit::errorText(error));
    }
    if (guard) {
        setSendingSuggestion(false);
    }
}

QString HelpController::mailComposeUrl(const QString& body, const QString& subject)
{
    QString text = body;
    // The literal is three characters, two backslashes and an "n"; one backslash with an "n" is
    // left alone. This has to come before the encoding, which turns each backslash into %5C. A
    // line break then goes out as %0A.
    text.replace(QStringLiteral("\\\\n"), QStringLiteral("\n"));
    // Each value is encoded on its own, so a "&" or "=" inside it cannot begin another parameter.
    // The English bug subject becomes "%5BBug%5D+Issue+in+Dusklane".
    return QStringLiteral("https://") + AppConfig::webmailHost() + QStringLiteral("/mail/?view=cm&fs=1&to=") +
        formEncoded(AppConfig::supportEmail()) + QStringLiteral("&su=") + formEncoded(subject) +
        QStringLiteral("&body=") + formEncoded(text);
}

void HelpController::openMailCompose(const QString& body, const QString& subject)
{
    try {
        // A refused launch and a thrown one both end in the log. Nothing is returned, so the two
        // coroutines carry on and clear their marks as after a success.
        if (!UrlLauncher::instance().open(mailComposeUrl(body, subject))) {
            kit::logLine(QStringLiteral("[HelpController] Não foi possível abrir o email."));
        }
    } catch (const std::exception& error) {
        kit::logLine(QStringLiteral("[HelpController] Erro ao abrir email: ") + kit::errorText(error));
    }
}

} // namespace app::services
