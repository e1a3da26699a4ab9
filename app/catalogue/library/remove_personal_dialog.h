#pragma once

#include "kit/widgets/overlay_host.h"
#include "services/settings/app_localizations.h"

class QPushButton;

namespace app::kit {
class TextLabel;
}

namespace app::catalogue {

// The question before an import is forgotten: "My Wallpapers" over "Remove this wallpaper from your library?",
// "Cancel" and "Remove". "Remove" starts forgetting the import and closes at once; the file stays on disk.
class RemovePersonalDialog : public kit::OverlayDialog {
    Q_OBJECT
public:
    static const services::LocalizedText kQuestion;
    static const services::LocalizedText kCancel;
    static const services::LocalizedText kRemove;

    explicit RemovePersonalDialog(QString importId, QWidget* parent = nullptr);

    [[nodiscard]] QPushButton* cancelButton() const { return m_cancel; }
    [[nodiscard]] QPushButton* removeButton() const { return m_remove; }
    [[nodiscard]] QString titleText() const;
    [[nodiscard]] QString questionText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_importId;
    kit::TextLabel* m_title = nullptr;
    kit::TextLabel* m_question = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_remove = nullptr;
};

} // namespace app::catalogue
