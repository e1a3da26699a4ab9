/*
 * Keeps one card per queued item in a column that follows the controller's queue. A change of
 * items() runs refresh(), which finds cards by the address of their item, reuses those it finds,
 * creates the missing ones and retires the rest. m_cards serves that lookup and m_order holds the
 * queue order that cards() reports; both are replaced together at the end of a pass.
 */
#include "catalogue/creator/upload_details_section.h"

#include "catalogue/creator/creator_page_controller.h"
#include "catalogue/creator/creator_panel_texts.h"
#include "catalogue/creator/upload_details_card.h"
#include "kit/widgets/text_label.h"
#include "ui/view_localizations.h"

#include <QEvent>
#include <QVBoxLayout>

namespace app::catalogue {

UploadDetailsSection::UploadDetailsSection(CreatorPageController& controller, QWidget* parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("UploadDetailsSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_label = new kit::TextLabel(kit::TextStyle{11, 600, 1.5, kit::ColorToken::TextSecondary});
    column->addWidget(m_label);
    column->addSpacing(16);
    m_cardsColumn = new QVBoxLayout();
    m_cardsColumn->setSpacing(12);
    column->addLayout(m_cardsColumn);
    m_label->setText(frame::viewLocalizations(this).text(creator_texts::kDetailsLabel));
    connect(&m_controller.items(), &kit::ObservableSignal::changed, this, &UploadDetailsSection::refresh);
    refresh();
}

QList<UploadDetailsCard*> UploadDetailsSection::cards() const
{
    QList<UploadDetailsCard*> list;
    // A QPointer turns null when its card is destroyed, so such entries are skipped.
    for (const auto& card : m_order) {
        if (card) {
            list.append(card);
        }
    }
    return list;
}

void UploadDetailsSection::refresh()
{
    const auto& queue = m_controller.items().value();
    QHash<const UploadItem*, QPointer<UploadDetailsCard>> kept;
    QList<QPointer<UploadDetailsCard>> order;
    for (const auto& item : queue) {
        // value() gives a null pointer for an unknown item, so a new item and a card that was
        // destroyed both lead to a new card.
        QPointer<UploadDetailsCard> card = m_cards.value(item.get());
        if (card) {
            card->refresh();
        } else {
            card = new UploadDetailsCard(m_controller, item);
        }
        kept.insert(item.get(), card);
        order.append(card);
    }
    for (auto it = m_cards.begin(); it != m_cards.end(); ++it) {
        if (!kept.contains(it.key()) && it.value()) {
            // deleteLater() waits for the event loop; hiding first takes the card off the screen
            // and out of the layout's space at once.
            it.value()->hide();
            it.value()->deleteLater();
        }
    }
    m_cards = kept;
    m_order = order;
    for (int i = 0; i < order.size(); ++i) {
        // Only misplaced cards move; a new card has index -1. If A leaves A, B, C, then B goes to
        // 0 and C to 1, which leaves the hidden A last until it is deleted.
        if (m_cardsColumn->indexOf(order[i]) != i) {
            m_cardsColumn->removeWidget(order[i]);
            m_cardsColumn->insertWidget(i, order[i]);
        }
        order[i]->show();
    }
    setVisible(!queue.empty());
}

void UploadDetailsSection::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        m_label->setText(frame::viewLocalizations(this).text(creator_texts::kDetailsLabel));
    }
}

} // namespace app::catalogue
