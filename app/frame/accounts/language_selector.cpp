/*
 * Shows the language codes as clickable labels and marks the current one. A click goes from
 * eventFilter() to SettingsController, and the controller's changed signal brings it back to
 * refresh(), which restyles the labels. The selector therefore keeps no current language of its
 * own and also follows changes made elsewhere.
 */
#include "frame/accounts/language_selector.h"

#include "services/settings/settings_controller.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>

namespace app::frame {

namespace {
const char* const kLanguages[] = {"en", "pt", "es"};
constexpr const char* kLanguageProperty = "languageCode";
} // namespace

LanguageSelector::LanguageSelector(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LanguageSelector"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_label = new kit::TextLabel(m_style.label, this);
    m_label->setObjectName(QStringLiteral("LanguageSelectorLabel"));
    row->addWidget(m_label);
    bool first = true;
    for (const char* language : kLanguages) {
        // A separator goes before each code but the first, which gives EN | PT | ES with none at
        // the ends.
        if (!first) {
            row->addSpacing(m_style.separatorGap);
            auto* separator = new kit::TextLabel(QStringLiteral("|"), m_style.code, this);
            separator->setObjectName(QStringLiteral("LanguageSelectorSeparator"));
            row->addWidget(separator);
            row->addSpacing(m_style.separatorGap);
        }
        first = false;
        auto* code = new kit::TextLabel(QString::fromLatin1(language).toUpper(), m_style.code, this);
        code->setObjectName(QStringLiteral("LanguageCode_") + QString::fromLatin1(language));
        // Keeps the lower-case code on the label, so lookups and clicks do not depend on the
        // upper-case text shown.
        code->setProperty(kLanguageProperty, QString::fromLatin1(language));
        code->setCursor(Qt::PointingHandCursor);
        code->installEventFilter(this);
        row->addWidget(code);
        m_codes.append(code);
    }
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    connect(&services::SettingsController::instance(), &services::SettingsController::changed, this,
            &LanguageSelector::refresh);
    refresh();
}

kit::TextLabel* LanguageSelector::codeLabel(const QString& language) const
{
    for (kit::TextLabel* code : m_codes) {
        // The comparison is exact: "pt" finds its label, while "PT" or an unlisted language ends
        // in nullptr.
        if (code->property(kLanguageProperty).toString() == language) {
            return code;
        }
    }
    return nullptr;
}

void LanguageSelector::refresh()
{
    const QString current = services::SettingsController::instance().languageCode();
    // Every language other than English gets the Portuguese and Spanish word, which is the same in
    // both.
    m_label->setText(current == QLatin1String("en") ? QStringLiteral("Language: ") : QStringLiteral("Idioma: "));
    for (kit::TextLabel* code : m_codes) {
        code->setTextStyle(code->property(kLanguageProperty).toString() == current ? m_style.currentCode
                                                                                   : m_style.code);
    }
}

bool LanguageSelector::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* code = qobject_cast<QWidget*>(watched);
        // Qt delivers the release to the label that was pressed, even if the pointer has left it.
        // The position test lets the user cancel a click by dragging away.
        if (mouse->button() == Qt::LeftButton && code && code->rect().contains(mouse->position().toPoint())) {
            services::SettingsController::instance().setLanguage(code->property(kLanguageProperty).toString());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace app::frame
