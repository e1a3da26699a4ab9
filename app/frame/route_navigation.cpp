/*
 * Finds the route stack a widget belongs to and forwards navigation to it; without a stack the
 * queries answer false, pops do nothing and a pushed page is deleted.
 */
#include "frame/route_navigation.h"

#include <QWidget>

// The route stack belongs to the app root; until it is part of the build the pages stay where they are.
#if __has_include("frame/route_stack.h")
#include "frame/route_stack.h"
#define DUSKLANE_HAS_ROUTE_STACK 1
#endif

namespace app::frame {

#ifdef DUSKLANE_HAS_ROUTE_STACK
namespace {
// True for the route widget itself and for widgets at any depth inside it.
bool holds(const QWidget* route, const QWidget* context)
{
    return route && (route == context || route->isAncestorOf(context));
}
} // namespace

// The caller gives the page away: with no stack to take it, it is deleted here, so the pointer may
// be dangling after the call.
void pushRoute(const QWidget* context, QWidget* page)
{
    if (RouteStack* routes = RouteStack::of(context)) {
        routes->push(page);
    } else {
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
    // A page on the first route gets false even while other routes lie above it.
    return routes && routes->canPop() && !holds(routes->first(), context);
}

bool isOnTopRoute(const QWidget* context)
{
    const RouteStack* routes = RouteStack::of(context);
    return routes && holds(routes->top(), context);
}
#else
void pushRoute(const QWidget*, QWidget* page)
{
    delete page;
}
void popRoute(const QWidget*) {}
void popToFirstRoute(const QWidget*) {}
bool isOnPoppableRoute(const QWidget*)
{
    return false;
}
bool isOnTopRoute(const QWidget*)
{
    return false;
}
#endif

} // namespace app::frame
