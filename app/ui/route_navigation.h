#pragma once

class QWidget;

namespace app::frame {

// The account pages' moves on the window's full-window routes (the app root's route stack): push a route over the
// one holding `context`, pop the top one, or go back to the first. Each does nothing when `context` is not under a
// route stack.
void pushRoute(const QWidget* context, QWidget* page);
void popRoute(const QWidget* context);
void popToFirstRoute(const QWidget* context);
// `context` is on a route above the first one (the route can be popped).
[[nodiscard]] bool isOnPoppableRoute(const QWidget* context);
// `context` is on the top route.
[[nodiscard]] bool isOnTopRoute(const QWidget* context);

} // namespace app::frame
