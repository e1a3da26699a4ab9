#include "catalogue/collection_navigation.h"

#include "frame/route_stack.h"
#include "frame/sub_page_stack.h"
#include "kit/log.h"

namespace app::catalogue {

void pushCataloguePage(const QWidget* context, QWidget* page)
{
    if (auto* stack = frame::SubPageStack::of(context)) {
        stack->push(page);
        return;
    }
    if (auto* routes = frame::RouteStack::of(context)) {
        routes->push(page);
        return;
    }
    kit::logLine(QStringLiteral("[catalogue] No page stack to open a page on"));
    delete page;
}

void closeCataloguePage(const QWidget* page)
{
    if (auto* stack = frame::SubPageStack::of(page->parentWidget())) {
        if (stack->top() == page) {
            stack->pop();
        }
        return;
    }
    if (auto* routes = frame::RouteStack::of(page)) {
        if (routes->top() == page) {
            routes->pop();
        }
    }
}

} // namespace app::catalogue
