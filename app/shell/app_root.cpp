#include "shell/app_root.h"

#include "kit/core/log.h"
#include "kit/images/image_loader.h"
#include "kit/style/fonts.h"
#include "kit/style/stock_style.h"
#include "kit/style/theme.h"
#include "services/accounts/auth_service.h"
#include "services/app/update_service.h"
#include "services/settings/app_localizations.h"
#include "services/settings/settings_controller.h"
#include "shell/splash_screen.h"
#include "ui/language_scope.h"
#include "ui/route_stack.h"
#include "ui/theme_binding.h"

#include <QPainter>
#include <QTimer>

#include <exception>

namespace app::frame {

namespace {
using namespace std::chrono_literals;
constexpr auto kStartWithoutFrame = 500ms;
} // namespace

void AppRootState::setUpdateDismissed()
{
    if (!m_updateDismissed) {
        m_updateDismissed = true;
        emit changed();
    }
}

void AppRootState::setSplashDone()
{
    if (!m_splashDone) {
        m_splashDone = true;
        emit changed();
    }
}

AppRoot::AppRoot(RootScreens screens, QWidget* parent)
    : QWidget(parent), m_screens(std::move(screens)), m_fade(0.0, this)
{
    setObjectName(QStringLiteral("AppRoot"));
    setWindowTitle(QStringLiteral("Dusklane"));
    bindThemeToSettings();
    installLanguageScope(this);
    // The style sheet names the text font, which loads off the UI thread: the splash needs neither, so the sheet
    // comes once the fonts are in, or before the first gated screen if that comes first.
    kit::whenFontsLoaded(this, [this] { applyStockStyleOnce(); });

    m_routes = new RouteStack(this);
    m_routes->hide();
    m_splash = new SplashScreen(this);
    m_splash->show();

    connect(&services::UpdateService::instance(), &services::UpdateService::changed, this, [this] { evaluateGates(); });
    connect(&services::AuthService::instance(), &services::AuthService::currentUserChanged, this,
            [this] { evaluateGates(); });
    connect(&m_state, &AppRootState::changed, this, [this] { evaluateGates(); });

    // The start-up sequence is not awaited here. It runs from the first turn of the event loop after the root
    // exists; in a shown window, from the turn after the splash is first painted: its first steps (the settings
    // file, the keyring's client library) would otherwise hold up the window's first frame.
    connect(m_splash, &SplashScreen::firstPainted, this, [this] { QTimer::singleShot(0, this, [this] { start(); }); });
    QTimer::singleShot(0, this, [this] {
        if (m_splash && !m_splash->painted() && window()->isVisible()) {
            // A window that is never exposed (mapped under others) still starts.
            QTimer::singleShot(kStartWithoutFrame, this, [this] { start(); });
            return;
        }
        start();
    });
}

void AppRoot::start()
{
    if (!m_started) {
        m_started = true;
        startServices();
    }
}

AppRoot::~AppRoot() = default;

void AppRoot::applyStockStyleOnce()
{
    if (!m_styled) {
        m_styled = true;
        kit::applyStockStyle(this);
    }
}

QWidget* AppRoot::screenWidget() const
{
    return m_screen == Screen::Splash || !m_routes ? nullptr : m_routes->first();
}

QCoro::Task<> AppRoot::startServices()
{
    QPointer<AppRoot> self(this);
    if (m_screens.startServices) {
        try {
            auto running = m_screens.startServices();
            co_await std::move(running);
        } catch (const std::exception& error) {
            // An escaped error must not keep the splash up for the run.
            kit::logLine(
                QStringLiteral("[AppRoot] Start-up ended with an error: %1").arg(QString::fromUtf8(error.what())));
        }
    }
    if (!self) {
        co_return;
    }
    m_state.setSplashDone();
}

AppRoot::Screen AppRoot::decideScreen() const
{
    if (!m_state.splashDone()) {
        return Screen::Splash;
    }
    if (services::UpdateService::instance().updateAvailable() && !m_state.updateDismissed()) {
        return Screen::Update;
    }
    const auto& user = services::AuthService::instance().currentUser();
    if (!user) {
        return Screen::Login;
    }
    if (!user->termsAcceptedAt) {
        return Screen::Terms;
    }
    return Screen::Shell;
}

void AppRoot::evaluateGates()
{
    const Screen next = decideScreen();
    if (next == m_screen) {
        return;
    }
    const bool fromSplash = m_screen == Screen::Splash;
    m_screen = next;
    if (next != Screen::Splash) {
        applyStockStyleOnce();
    }
    QWidget* page = nullptr;
    switch (next) {
    case Screen::Splash:
        return;
    case Screen::Update:
        if (m_screens.update) {
            QPointer<AppRoot> self(this);
            page = m_screens.update([self] {
                if (self) {
                    self->m_state.setUpdateDismissed();
                }
            });
        }
        break;
    case Screen::Login:
        page = m_screens.login ? m_screens.login() : nullptr;
        break;
    case Screen::Terms:
        page = m_screens.terms ? m_screens.terms() : nullptr;
        break;
    case Screen::Shell:
        page = m_screens.shell ? m_screens.shell() : nullptr;
        break;
    }
    if (!page) {
        page = new QWidget();
    }
    // A branch change closes every route above the gate (the register wizard, the full-screen help).
    m_routes->setFirst(page);
    if (fromSplash) {
        crossFadeFromSplash();
    }
}

namespace {

// The splash going out and the gated tree coming in, as two still pictures over both.
class CrossFadeLayer : public QWidget {
public:
    CrossFadeLayer(QPixmap outgoing, QPixmap incoming, QWidget* parent)
        : QWidget(parent), m_outgoing(std::move(outgoing)), m_incoming(std::move(incoming))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void setOpacities(double outgoing, double incoming)
    {
        m_outgoingOpacity = outgoing;
        m_incomingOpacity = incoming;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), kit::theme().color(kit::ColorToken::Window));
        painter.setOpacity(m_outgoingOpacity);
        painter.drawPixmap(0, 0, m_outgoing);
        painter.setOpacity(m_incomingOpacity);
        painter.drawPixmap(0, 0, m_incoming);
    }

private:
    QPixmap m_outgoing;
    QPixmap m_incoming;
    double m_outgoingOpacity = 1.0;
    double m_incomingOpacity = 0.0;
};

} // namespace

void AppRoot::crossFadeFromSplash()
{
    m_routes->setGeometry(rect());
    m_routes->show();
    m_routes->raise();
    if (kit::animationDurationFactor() <= 0.0 || !m_splash) {
        delete m_splash.data();
        return;
    }
    // 600 ms: the gated tree comes in on the standard curve while the splash goes out on an ease-in. Both are
    // painted from still pictures by one layer above them: an opacity effect on the live tree lets a child that
    // repaints itself meanwhile (the "Remember me" box ticking) reach the window at full strength, ahead of the rest.
    auto* layer = new CrossFadeLayer(m_splash->grab(), m_routes->grab(), this);
    layer->setGeometry(rect());
    layer->show();
    layer->raise();
    m_fadeLayer = layer;
    const QEasingCurve in = kit::curves::standard();
    const QEasingCurve out = kit::curves::cubic(0.42, 0.0, 1.0, 1.0);
    connect(&m_fade, &kit::Animation::valueChanged, this, [this, in, out](double t) {
        if (m_fadeLayer) {
            static_cast<CrossFadeLayer*>(m_fadeLayer.data())
                ->setOpacities(1.0 - out.valueForProgress(t), in.valueForProgress(t));
        }
    });
    connect(&m_fade, &kit::Animation::finished, this, [this] {
        delete m_fadeLayer.data();
        if (m_splash) {
            // Its animations end with it.
            m_splash->deleteLater();
        }
    });
    m_fade.start(0.0, 1.0, kit::durations::kCrossFade, kit::curves::linear());
}

void AppRoot::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The window went to the tray (or was minimised): the pictures decoded for the pages come back from their
    // files or the network cache when it shows again, and meanwhile their memory is given back.
    if (!window()->isVisible() || window()->isMinimized()) {
        kit::ImageLoader::instance().clearCache();
    }
}

void AppRoot::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_routes) {
        m_routes->setGeometry(rect());
    }
    if (m_splash) {
        m_splash->setGeometry(rect());
    }
    if (m_fadeLayer) {
        m_fadeLayer->setGeometry(rect());
    }
}

} // namespace app::frame
