/*
 * Stacks a backdrop, the content and an optional caption bar over the same area. Stacking order
 * decides both what is seen and what gets the pointer.
 */
#include "ui/full_window_screen.h"

#include "ui/grid_backdrop_painter.h"
#include "ui/window_caption_bar.h"

#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace app::frame {

FullWindowScreen::FullWindowScreen(QWidget* content, bool captionBar, QWidget* parent)
    : QWidget(parent), m_content(content)
{
    setObjectName(QStringLiteral("FullWindowScreen"));
    auto* stack = new QStackedLayout(this);
    // StackAll keeps all layers visible; the default mode would show only the current one.
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->setContentsMargins(0, 0, 0, 0);
    auto* backdrop = new GridBackdrop(this);
    stack->addWidget(backdrop);
    stack->addWidget(content);
    if (captionBar) {
        auto* holder = new QWidget(this);
        holder->setObjectName(QStringLiteral("CaptionHolder"));
        holder->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        auto* column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new WindowCaptionBar(holder));
        column->addStretch(1);
        stack->addWidget(holder);
        // Only the strip itself takes the pointer; the rest of the holder lets it through to the content.
        holder->setMask(QRegion(0, 0, 100000, WindowCaptionBar::kHeight));
        holder->raise();
    }
    // The order matters: raising the content puts it above the backdrop but also above the
    // caption, which therefore has to be raised after it.
    content->raise();
    if (captionBar) {
        findChild<QWidget*>(QStringLiteral("CaptionHolder"))->raise();
    }
}

void makeTransparent(QWidget* scrollArea)
{
    if (auto* area = qobject_cast<QScrollArea*>(scrollArea)) {
        area->setFrameShape(QFrame::NoFrame);
        area->setAutoFillBackground(false);
        area->viewport()->setAutoFillBackground(false);
        // QScrollArea::setWidget turns background filling on for its widget, so call this after
        // the widget is set.
        if (area->widget()) {
            area->widget()->setAutoFillBackground(false);
        }
    }
}

} // namespace app::frame
