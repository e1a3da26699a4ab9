#pragma once

#include "catalogue/creator/upload_item.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace app::kit {
class TextLabel;
}

namespace app::catalogue {

class CreatorPageController;
class UploadDetailsCard;

// "WALLPAPER DETAILS" and one UploadDetailsCard per queued file, 12 apart; hidden (no space at all) while the
// queue is empty. A card stays the same widget for as long as its file is queued, so typing is never interrupted.
class UploadDetailsSection : public QWidget {
    Q_OBJECT
public:
    explicit UploadDetailsSection(CreatorPageController& controller, QWidget* parent = nullptr);

    [[nodiscard]] QList<UploadDetailsCard*> cards() const;
    [[nodiscard]] kit::TextLabel* label() const { return m_label; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    CreatorPageController& m_controller;
    kit::TextLabel* m_label = nullptr;
    QVBoxLayout* m_cardsColumn = nullptr;
    QHash<const UploadItem*, QPointer<UploadDetailsCard>> m_cards;
    QList<QPointer<UploadDetailsCard>> m_order;
};

} // namespace app::catalogue
