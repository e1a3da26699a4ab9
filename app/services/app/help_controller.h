#pragma once

#include "services/app/help_topic_model.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>

namespace app::services {

// The logic behind one help page: the contact options in the page's language, and the prepared mails, which are
// opened in the web-mail composer in the browser (the program sends no mail itself). Each help page makes its
// own controller and keeps it for its life. UI thread only.
class HelpController : public QObject {
    Q_OBJECT
public:
    // Waited before a prepared mail is opened.
    static constexpr std::chrono::milliseconds kOpenDelay{400};

    explicit HelpController(QObject* parent = nullptr);

    // A suggestion mail is being opened.
    [[nodiscard]] bool isSendingSuggestion() const { return m_isSendingSuggestion; }
    // The contact option being opened; -1 when none.
    [[nodiscard]] int openingIndex() const { return m_openingIndex; }
    // The suggestion typed on the page; the page's field writes it here.
    [[nodiscard]] const QString& suggestionText() const { return m_suggestionText; }
    void setSuggestionText(const QString& text) { m_suggestionText = text; }

    // Instagram, the suggestion mail (only while a user is signed in) and the bug report, in the language of
    // `context`'s strings object; built anew on every call.
    [[nodiscard]] QList<HelpTopicModel> getContactOptions(const QObject* context) const;
    // A link opens in the browser at once; a mail option marks itself opening, waits 400 ms, opens the composer and
    // clears the mark. Ignored while an option is opening.
    QCoro::Task<> openContactOption(int index, const QObject* context);
    // The typed text (trimmed) above the template of the language, after 400 ms; ignored while one is being sent.
    // The typed text stays.
    QCoro::Task<> sendSuggestion(const QObject* context);
    // The suggestion template of `context`'s language, naming `system` (systemDescription()) as the one it runs on.
    [[nodiscard]] QString mailFooter(const QObject* context, const QString& system) const;
    // Opens the composer with the support address, the subject and the body. Failures are logged only.
    void openMailCompose(const QString& body, const QString& subject);

    // https://<web-mail host>/mail/?view=cm&fs=1&to=..&su=..&body=.., form-encoded (UTF-8, a space as "+"); every
    // literal backslash-backslash-n of the body is a line break first.
    [[nodiscard]] static QString mailComposeUrl(const QString& body, const QString& subject);

signals:
    void isSendingSuggestionChanged(bool sending);
    void openingIndexChanged(int index);

private:
    void setOpeningIndex(int index);
    void setSendingSuggestion(bool sending);

    bool m_isSendingSuggestion = false;
    int m_openingIndex = -1;
    QString m_suggestionText;
};

} // namespace app::services
