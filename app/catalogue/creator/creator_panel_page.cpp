/*
 * Builds the creator panel: a fixed header above a scrolling column with the drop zone, the
 * details section and the queue bar. The page creates one controller and hands it by reference to
 * all three, so they work on the same queue and the controller has to outlive them. A language
 * change rewrites the header texts in place.
 */
#include "catalogue/creator/creator_panel_page.h"

#include "catalogue/creator/creator_page_controller.h"
#include "catalogue/creator/creator_panel_texts.h"
#include "catalogue/creator/upload_details_section.h"
#include "catalogue/creator/upload_drop_zone.h"
#include "catalogue/creator/upload_queue_bar.h"
#include "ui/page_header.h"
#include "ui/page_scroll_body.h"
#include "ui/view_localizations.h"

#include <QEvent>
#include <QVBoxLayout>

namespace app::catalogue {

CreatorPanelPage::CreatorPanelPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CreatorPanelPage"));
    // Made before the sections, whose constructors take it by reference.
    m_controller = new CreatorPageController(this);
    const auto texts = frame::viewLocalizations(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new frame::PageHeader(frame::PageHeader::Options{
        .title = texts.text(creator_texts::kPageTitle),
        .subtitle = texts.text(creator_texts::kPageSubtitle).arg(CreatorPageController::kMaxItems)});
    column->addWidget(m_header);

    auto* content = new QWidget();
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addSpacing(24);
    m_zone = new UploadDropZone(*m_controller);
    stack->addWidget(m_zone);
    stack->addSpacing(32);
    m_details = new UploadDetailsSection(*m_controller);
    stack->addWidget(m_details);
    stack->addSpacing(32);
    m_bar = new UploadQueueBar(*m_controller);
    stack->addWidget(m_bar);
    stack->addSpacing(40);
    stack->addStretch(1);
    m_body = new frame::PageScrollBody(content, QMargins(40, 0, 40, 40));
    column->addWidget(m_body, 1);
}

CreatorPanelPage::~CreatorPanelPage()
{
    // Work still on its way (uploads, stills, loads) ends without touching the queue; the views that read the
    // queue go before it.
    m_controller->dispose();
    // Left to QObject's own clean-up, children would go in order of creation, the controller
    // first.
    delete m_body;
    delete m_header;
}

void CreatorPanelPage::retranslate()
{
    const auto texts = frame::viewLocalizations(this);
    m_header->setTitle(texts.text(creator_texts::kPageTitle));
    // The text is fetched anew with its placeholder, so the limit of 100 has to be filled in
    // again.
    m_header->setSubtitle(texts.text(creator_texts::kPageSubtitle).arg(CreatorPageController::kMaxItems));
}

void CreatorPanelPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Other events need nothing beyond the base class handling above.
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

} // namespace app::catalogue
