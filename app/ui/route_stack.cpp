/*
 * Keeps a stack of pages as child widgets, of which the last is visible. Every change edits the
 * list, then calls showTop() to bring geometry and visibility in line, and then emits
 * routesChanged. Entries are guarded pointers, so a page destroyed elsewhere leaves a null entry
 * that the next showTop() removes.
 */
#include "ui/route_stack.h"

#include "kit/widgets/animation.h"
#include "kit/widgets/show_hide.h"

namespace app::frame {

RouteStack::RouteStack(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RouteStack"));
}

RouteStack* RouteStack::of(const QWidget* context)
{
    // The search starts at the parent, so passing a RouteStack finds the one around it, not
    // itself.
    for (QWidget* widget = context ? context->parentWidget() : nullptr; widget; widget = widget->parentWidget()) {
        if (auto* stack = qobject_cast<RouteStack*>(widget)) {
            return stack;
        }
    }
    return nullptr;
}

QWidget* RouteStack::first() const
{
    return m_routes.empty() ? nullptr : m_routes.front().data();
}

QWidget* RouteStack::top() const
{
    return m_routes.empty() ? nullptr : m_routes.back().data();
}

void RouteStack::setFirst(QWidget* page)
{
    // Emits routesChanged itself when it removes something, so listeners can hear the signal twice
    // in one setFirst() call.
    popToFirst();
    // Passing the page that is already first keeps it alive; passing null deletes the old one and
    // leaves the stack empty.
    if (!m_routes.empty() && m_routes.front() != page) {
        if (QWidget* old = m_routes.front()) {
            old->hide();
            old->deleteLater();
        }
        m_routes.clear();
    }
    if (m_routes.empty() && page) {
        page->setParent(this);
        m_routes.emplace_back(page);
    }
    showTop(false);
    emit routesChanged();
}

void RouteStack::push(QWidget* page)
{
    if (!page) {
        return;
    }
    page->setParent(this);
    m_routes.emplace_back(page);
    showTop(true);
    emit routesChanged();
}

void RouteStack::pop()
{
    if (m_routes.size() <= 1) {
        return;
    }
    dropTop();
    // Only push() fades; a route uncovered by a pop appears at once.
    showTop(false);
    emit routesChanged();
}

void RouteStack::dropTop()
{
    if (QWidget* page = m_routes.back()) {
        // Deletion waits for the event loop, so the page is hidden now to vanish immediately.
        page->hide();
        page->deleteLater();
    }
    m_routes.pop_back();
}

void RouteStack::popToFirst()
{
    if (m_routes.size() <= 1) {
        return;
    }
    // Leaves exactly one entry: with four routes, three are dropped from the top down, and the
    // first is shown once at the end.
    while (m_routes.size() > 1) {
        dropTop();
    }
    showTop(false);
    emit routesChanged();
}

void RouteStack::showTop(bool fade)
{
    // Routes deleted behind our back drop out.
    std::erase_if(m_routes, [](const QPointer<QWidget>& route) { return route.isNull(); });
    for (std::size_t i = 0; i < m_routes.size(); ++i) {
        QWidget* route = m_routes[i];
        // The stack has no layout, so it sizes its pages itself, here and in resizeEvent().
        route->setGeometry(rect());
        // With three routes only index 2 satisfies 2 + 1 == 3 and is shown.
        route->setVisible(i + 1 == m_routes.size());
    }
    QWidget* shown = top();
    if (!shown) {
        return;
    }
    shown->raise();
    if (fade) {
        kit::fadeIn(shown);
    }
}

void RouteStack::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (const auto& route : m_routes) {
        // An entry can still be null here, since only showTop() clears out destroyed pages.
        if (route) {
            route->setGeometry(rect());
        }
    }
}

} // namespace app::frame
