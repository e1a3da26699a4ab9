/*
 * Lets a page move between routes knowing only some widget inside it. Each function finds the
 * nearest route stack above that widget and forwards to it or queries it.
 */
#include "ui/route_navigation.h"

#include <QWidget>

#include "ui/route_stack.h"

namespace app::frame {

namespace {
bool holds(const QWidget* route, const QWidget* context)
{
    // isAncestorOf() is false for the widget itself, so the route's own page needs the comparison.
    return route && (route == context || route->isAncestorOf(context));
}
} // namespace

void pushRoute(const QWidget* context, QWidget* page)
{
    if (RouteStack* routes = RouteStack::of(context)) {
        routes->push(page);
    } else {
        // The caller has given the page away; with no stack to own it, it is deleted here and must
        // not be used after the call.
        delete page;
    }
}

void popRoute(const QWidget* context)
{
    if (RouteStack* routes = RouteStack::of(context); routes && routes->canPop()) {
        routes->pop();
    }
}

void popToFirstRoute(const QWidget* context)
{
    if (RouteStack* routes = RouteStack::of(context)) {
        routes->popToFirst();
    }
}

bool isOnPoppableRoute(const QWidget* context)
{
    const RouteStack* routes = RouteStack::of(context);
    // A context in the first route gives false even when other routes lie above it.
    return routes && routes->canPop() && !holds(routes->first(), context);
}

bool isOnTopRoute(const QWidget* context)
{
    const RouteStack* routes = RouteStack::of(context);
    return routes && holds(routes->top(), context);
}

} // namespace app::frame
