#include "ui_entry.h"

#include "engine/api/first_frame.h"
#include "engine/api/plugin_registry.h"
#include "engine/api/plugins/window_control.h"
#include "kit/core/log.h"
#include "kit/core/replies_in_flight.h"
#include "services/app/module_plugins.h"
#include "services/rest/env_config.h"

#include <QDir>
#include <QTimer>

namespace app {

namespace {
constexpr int kMinimumWidth = 800;
constexpr int kMinimumHeight = 600;

void logEntry(const QString& line)
{
    kit::logLine(QStringLiteral("[UiEntry] ") + line);
}
} // namespace

UiEntryView::UiEntryView(QString assetsFolder, std::function<QWidget*()> makeRoot, QWidget* parent,
                         std::chrono::milliseconds readyTimeout)
    : QWidget(parent), m_assetsFolder(std::move(assetsFolder)), m_makeRoot(std::move(makeRoot)),
      m_readyTimeout(readyTimeout)
{
    setObjectName(QStringLiteral("dusklaneRootView"));
    // The host shows the window after the first frame: there is none until the window is styled and the root in.
    engine::deferFirstFrame(*this);
    // The host fills the plugin registry right after the entry point returned: start on the next turn.
    QTimer::singleShot(0, this, [this] { main(); });
}

UiEntryView::~UiEntryView()
{
    // The program's loop has ended: requests still on their way would never finish.
    kit::abortRepliesInFlight();
}

QCoro::Task<> UiEntryView::main()
{
    QPointer<UiEntryView> self(this);
    // A missing or unreadable .env is ignored: the services use their defaults.
    auto loading = services::EnvConfig::instance().load(QDir(m_assetsFolder).filePath(QStringLiteral(".env")));
    co_await std::move(loading);
    if (!self) {
        co_return;
    }
    engine::PluginRegistry* registry = services::pluginRegistry();
    engine::WindowControl* window = registry ? registry->find<engine::WindowControl>() : nullptr;
    if (!window) {
        // Without window control the window is shown by the host as it is; the root still mounts.
        logEntry(QStringLiteral("No window-control facility; the window keeps the host's appearance"));
        mountRoot();
        co_return;
    }
    window->waitUntilReadyToShow([self, window] {
        if (!self) {
            return;
        }
        self->configureWindow(*window);
        self->showWindow(*window);
        self->mountRoot();
    });
    // A window that never gets ready would keep the program invisible for good: after a while the root mounts
    // anyway and the host shows the window as it made it. The timer goes with the view, so nothing waits at exit.
    QTimer::singleShot(m_readyTimeout, this, [this] {
        if (!m_root) {
            logEntry(QStringLiteral("The window was not ready to be styled after %1 ms; shown as the host made it")
                         .arg(m_readyTimeout.count()));
            mountRoot();
        }
    });
}

void UiEntryView::configureWindow(engine::WindowControl& window)
{
    const auto check = [](bool done, const char* what) {
        if (!done) {
            logEntry(QStringLiteral("Window option not applied: %1").arg(QLatin1String(what)));
        }
    };
    check(window.setFrameless(true), "hidden title bar");
    if (window.isFullScreen()) {
        check(window.setFullScreen(false), "leave full screen");
    }
    if (window.isMaximized()) {
        check(window.unmaximize(), "leave maximised");
    }
    if (window.isMinimized()) {
        check(window.restore(), "restore");
    }
    check(window.center(), "centre");
    check(window.setMinimumSize(kMinimumWidth, kMinimumHeight), "minimum size");
    check(window.setBackgroundColor(0x00000000), "transparent background");
    check(window.setSkipTaskbar(false), "shown in the taskbar");
}

void UiEntryView::showWindow(engine::WindowControl& window)
{
    if (window.isMinimized() && !window.restore()) {
        logEntry(QStringLiteral("The window could not be restored before showing it"));
    }
    if (!window.show()) {
        logEntry(QStringLiteral("The window could not be shown"));
    }
    if (!window.focus()) {
        logEntry(QStringLiteral("The window could not take the keyboard focus"));
    }
}

void UiEntryView::mountRoot()
{
    if (m_root || !m_makeRoot) {
        return;
    }
    m_root = m_makeRoot();
    m_root->setParent(this);
    m_root->setGeometry(rect());
    m_root->show();
    engine::allowFirstFrame(*this);
}

void UiEntryView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_root) {
        m_root->setGeometry(rect());
    }
}

} // namespace app
