#pragma once

#include "kit/widgets/animation.h"

#include "shell/splash_screen.h"
#include "ui/route_stack.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace app::frame {

// The root's view state for the whole run: both flags go from false to true once and never back.
class AppRootState : public QObject {
    Q_OBJECT
public:
    explicit AppRootState(QObject* parent = nullptr) : QObject(parent) { }

    [[nodiscard]] bool updateDismissed() const { return m_updateDismissed; }
    void setUpdateDismissed();
    [[nodiscard]] bool splashDone() const { return m_splashDone; }
    void setSplashDone();

signals:
    void changed();

private:
    bool m_updateDismissed = false;
    bool m_splashDone = false;
};

// The screens the gates choose from. Tests give their own; the module gives the real pages.
struct RootScreens {
    std::function<QWidget*(std::function<void()> onContinue)> update;
    std::function<QWidget*()> login;
    std::function<QWidget*()> terms;
    std::function<QWidget*()> shell;
    // The start-up sequence run under the splash.
    std::function<QCoro::Task<>()> startServices;
};

[[nodiscard]] RootScreens defaultRootScreens();

// The root of everything the user sees: the theme and language follow the settings, the splash covers the
// start-up, then three gates (update, sign-in, terms) choose between the update page, the login page, the terms
// page and the main shell. A gate that keeps its branch keeps the screen and its view state.
class AppRoot : public QWidget {
    Q_OBJECT
public:
    enum class Screen { Splash, Update, Login, Terms, Shell };

    explicit AppRoot(RootScreens screens = defaultRootScreens(), QWidget* parent = nullptr);
    ~AppRoot() override;

    [[nodiscard]] AppRootState& state() { return m_state; }
    [[nodiscard]] Screen screen() const { return m_screen; }
    // The widget of the gated screen (null while the splash shows).
    [[nodiscard]] QWidget* screenWidget() const;
    [[nodiscard]] RouteStack* routes() const { return m_routes; }

    // The screen the gates choose now (Splash until the start-up ended).
    [[nodiscard]] Screen decideScreen() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void start();
    QCoro::Task<> startServices();
    void evaluateGates();
    void crossFadeFromSplash();
    void applyStockStyleOnce();

    RootScreens m_screens;
    AppRootState m_state;
    Screen m_screen = Screen::Splash;
    QPointer<SplashScreen> m_splash;
    QPointer<RouteStack> m_routes;
    kit::Animation m_fade;
    // The cross-fade's pictures while it runs.
    QPointer<QWidget> m_fadeLayer;
    bool m_started = false;
    bool m_styled = false;
};

} // namespace app::frame
