#pragma once

#include "kit/style/styles.h"
#include "kit/widgets/text_label.h"

#include <QWidget>

namespace app::frame {

// "Language: EN | PT | ES" ("Idioma: " in Portuguese and Spanish), #525252 12 px, the current language's code white
// and semi-bold. A click on a code sets that language in SettingsController; the selector follows every change of
// the controller.
class LanguageSelector : public QWidget {
    Q_OBJECT
public:
    explicit LanguageSelector(QWidget* parent = nullptr);

    [[nodiscard]] kit::TextLabel* label() const { return m_label; }
    // "en", "pt" or "es".
    [[nodiscard]] kit::TextLabel* codeLabel(const QString& language) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    kit::LanguageSelectorStyle m_style;
    kit::TextLabel* m_label = nullptr;
    QList<kit::TextLabel*> m_codes;
};

} // namespace app::frame
