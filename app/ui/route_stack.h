#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

namespace app::frame {

// Full-window routes above a first route: the app root's gate screen at the bottom, then pages pushed over it
// (the register wizard, the full-screen help page). Only the top route is shown; the ones below keep their view
// state. A pushed route fades in. The stack owns its routes.
class RouteStack : public QWidget {
    Q_OBJECT
public:
    explicit RouteStack(QWidget* parent = nullptr);

    // The nearest route stack holding `context` (null when there is none).
    [[nodiscard]] static RouteStack* of(const QWidget* context);

    // Replaces the first route (the old one is deleted) and pops every route above it.
    void setFirst(QWidget* page);
    void push(QWidget* page);
    // Deletes the top route (later, so a route may pop itself from its own handler); never the first.
    void pop();
    void popToFirst();

    [[nodiscard]] int depth() const { return static_cast<int>(m_routes.size()); }
    [[nodiscard]] bool canPop() const { return depth() > 1; }
    [[nodiscard]] QWidget* first() const;
    [[nodiscard]] QWidget* top() const;

signals:
    void routesChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showTop(bool fade);
    // Hides and deletes the top route (later) and forgets it.
    void dropTop();

    std::vector<QPointer<QWidget>> m_routes;
};

} // namespace app::frame
