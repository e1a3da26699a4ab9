#include "catalogue/collections/collection_navigation.h"

#include "kit/core/log.h"
#include "kit/style/theme.h"
#include "ui/route_stack.h"
#include "ui/window_caption_bar.h"

#include <QPainter>
#include <QVBoxLayout>

namespace app::catalogue {

namespace {

// A catalogue page as a full-window route: the page on the window background, the window's caption strip above it
// (only the strip takes the pointer, the rest of its holder lets it through).
class CatalogueRoute : public QWidget {
public:
    explicit CatalogueRoute(QWidget* page)
    {
        setObjectName(QStringLiteral("CatalogueRoute"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(page);
        m_caption = new frame::WindowCaptionBar(this);
        m_caption->raise();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        m_caption->setGeometry(0, 0, width(), frame::WindowCaptionBar::kHeight);
        m_caption->raise();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), kit::theme().color(kit::ColorToken::Window));
    }

private:
    frame::WindowCaptionBar* m_caption = nullptr;
};

} // namespace

void pushCataloguePage(const QWidget* context, QWidget* page)
{
    if (auto* routes = frame::RouteStack::of(context)) {
        routes->push(new CatalogueRoute(page));
        return;
    }
    kit::logLine(QStringLiteral("[catalogue] No page stack to open a page on"));
    delete page;
}

void closeCataloguePage(const QWidget* page)
{
    if (auto* routes = frame::RouteStack::of(page)) {
        QWidget* top = routes->top();
        if (top != nullptr && (top == page || top->isAncestorOf(page)) && routes->canPop()) {
            routes->pop();
        }
    }
}

} // namespace app::catalogue
