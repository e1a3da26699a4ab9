/*
 * Shows one installed wallpaper at a time and lets the user step through the list, apply the shown
 * one and open an options menu. The state sits in observables, and the constructor connects their
 * changes to the visible parts: a new index or a changed library leads to rebuildContent, and the
 * flags drive the fade, the menu and the window control. The list is recomputed at each use, so
 * the index is fitted to a fresh count before it is used. Stepping and applying are coroutines
 * that test a liveness guard before they touch the window again after a wait.
 */
#include "mini/mini_mode.h"

#include "engine/api/plugins/window_control.h"
#include "kit/core/clock.h"
#include "kit/core/liveness.h"
#include "kit/core/log.h"
#include "kit/style/theme.h"
#include "kit/widgets/show_hide.h"
#include "mini/mini_empty_state.h"
#include "mini/mini_options_menu.h"
#include "mini/mini_title_bar.h"
#include "mini/mini_wallpaper_view.h"
#include "services/accounts/user_storage.h"
#include "services/app/module_plugins.h"
#include "services/library/installed_controller.h"
#include "workspace/monitor_controller.h"
#include "workspace/wallpaper_actions.h"
#include "workspace/wallpaper_service.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace app::catalogue {

namespace {
void logApplyError(const QString& error)
{
    kit::logLine(QStringLiteral("[MiniMode] Erro ao definir wallpaper: ") + error);
}

// Looked up anew at each call, and callers test the result for null before using it.
engine::WindowControl* windowControl()
{
    return services::facility<engine::WindowControl>();
}
} // namespace

MiniMode::MiniMode(std::function<void()> onExpand, std::optional<std::vector<services::WallpaperModel>> playlist,
                   QWidget* parent)
    : QWidget(parent), m_onExpand(std::move(onExpand)), m_playlist(std::move(playlist))
{
    setObjectName(QStringLiteral("MiniMode"));
    // Set before the connections below exist, so no rebuild starts while the content host and the
    // menu are still null. The first build and the first placement are called by hand at the end
    // of the constructor.
    m_currentIndex.set(findInitialIndex());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_titleBar = new MiniTitleBar(
        m_menuOpen,
        [this] {
            if (m_onExpand) {
                m_onExpand();
            }
        },
        this);
    m_titleBar->installEventFilter(this);
    column->addWidget(m_titleBar);
    m_contentHost = new QWidget(this);
    auto* hostLayout = new QVBoxLayout(m_contentHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    hostLayout->setSpacing(0);
    column->addWidget(m_contentHost, 1);

    // The menu takes the two flags by reference, so its switches and this window share one state.
    // The connection on m_alwaysOnTop below therefore reacts to a change from either side.
    m_menu = new MiniOptionsMenu(
        m_alwaysOnTop, m_autoplay, [this] { expand(); }, [this] { minimize(); });
    m_menuWrapper = new kit::FadeWrapper(m_menu, false, this);
    m_menuWrapper->setObjectName(QStringLiteral("MiniOptionsMenuFade"));
    // Closed (also while it fades out), the menu's place lets clicks through to the title bar below it.
    m_menuWrapper->setAttribute(Qt::WA_TransparentForMouseEvents, true);

    connect(&m_currentIndex, &kit::ObservableSignal::changed, this, &MiniMode::rebuildContent);
    // The list is computed from the library, so a download or a removal shows at once (also with a playlist).
    connect(&services::InstalledController::instance().installedWallpapers(), &kit::ObservableSignal::changed, this,
            &MiniMode::rebuildContent);
    // m_view is null while the empty state shows. A view made during a step gets the flag through
    // its constructor instead.
    connect(&m_switching, &kit::ObservableSignal::changed, this, [this] {
        if (m_view) {
            m_view->setSwitching(m_switching.value());
        }
    });
    // The wrapper is placed before the fade starts, so it opens at the right spot for the present
    // size. Mouse handling flips at once, without waiting for the 180 ms of the fade.
    connect(&m_menuOpen, &kit::ObservableSignal::changed, this, [this] {
        placeMenu();
        m_menuWrapper->setAttribute(Qt::WA_TransparentForMouseEvents, !m_menuOpen.value());
        m_menuWrapper->setShown(m_menuOpen.value(), kit::Transition::Animated, kMenuFade, kit::curves::easeInOut());
    });
    connect(&m_alwaysOnTop, &kit::ObservableSignal::changed, this, [this] {
        if (auto* control = windowControl()) {
            control->setAlwaysOnTop(m_alwaysOnTop.value());
        }
    });
    rebuildContent();
    placeMenu();
}

MiniMode::~MiniMode() = default;

std::vector<services::WallpaperModel> MiniMode::items() const
{
    const auto& installed = services::InstalledController::instance();
    if (!m_playlist) {
        return installed.installedWallpapers().value();
    }
    // Keeps the order of the playlist and drops what is not installed: A, B, C without B gives A,
    // C, so C moves from index 2 to 1. An index is therefore valid just for the list it was
    // checked against.
    std::vector<services::WallpaperModel> kept;
    for (const auto& wallpaper : *m_playlist) {
        if (installed.isInstalled(wallpaper)) {
            kept.push_back(wallpaper);
        }
    }
    return kept;
}

int MiniMode::findInitialIndex() const
{
    const auto& monitors = workspace::MonitorController::instance().monitors();
    // Monitor 0 stands in when no monitor is marked as primary, and also when the list of monitors
    // is empty.
    int primary = 0;
    for (int i = 0; i < static_cast<int>(monitors.size()); ++i) {
        if (monitors[i].isPrimary) {
            primary = i;
            break;
        }
    }
    const auto& service = workspace::WallpaperService::instance();
    const workspace::MonitorConfig* config = service.monitorConfigs().find(primary);
    // The service's current path is used when the primary monitor has no config. A config with an
    // empty path does not fall back to it, and an empty path skips the search, so the first item
    // is chosen.
    const QString path = config ? config->path : service.currentPath().value_or(QString());
    const auto list = items();
    if (list.empty()) {
        return 0;
    }
    int index = 0;
    if (!path.isEmpty()) {
        QString norm = path.toLower();
        norm.replace(QLatin1Char('\\'), QLatin1Char('/'));
        for (int i = 0; i < static_cast<int>(list.size()); ++i) {
            // Both sides are in lower case, and the hashed id may stand anywhere in the path, as a
            // folder or as a file name. The picture is a second way to match, used when there is a
            // config. The first hit in list order wins.
            const bool fileMatches = norm.contains(services::UserStorage::hashName(list[i].id).toLower());
            const bool pictureMatches = config && config->thumbnailUrl == list[i].thumbnailUrl;
            if (fileMatches || pictureMatches) {
                index = i;
                break;
            }
        }
    }
    return std::clamp(index, 0, static_cast<int>(list.size()) - 1);
}

void MiniMode::rebuildContent()
{
    const auto list = items();
    auto* layout = static_cast<QVBoxLayout*>(m_contentHost->layout());
    // The old widget leaves the layout at once but is deleted from the event loop, so code of its
    // own that is still running keeps a live object. The pointers are cleared by hand, because a
    // QPointer stays set until the real deletion and the tests below rely on null.
    const auto drop = [&] {
        for (QWidget* old : {static_cast<QWidget*>(m_view.data()), static_cast<QWidget*>(m_empty.data())}) {
            if (old) {
                old->hide();
                layout->removeWidget(old);
                old->deleteLater();
            }
        }
        m_view = nullptr;
        m_empty = nullptr;
    };
    if (list.empty()) {
        if (m_empty) {
            return;
        }
        drop();
        m_builtFor.reset();
        m_empty = new MiniEmptyState(
            [this] {
                if (m_onExpand) {
                    m_onExpand();
                }
            },
            m_contentHost);
        layout->addWidget(m_empty);
        m_empty->show();
        return;
    }
    const int count = static_cast<int>(list.size());
    // A removal can leave the stored index past the end: index 4 with 3 items left shows item 2.
    // The stored value is not changed here.
    const int shown = std::clamp(m_currentIndex.value(), 0, count - 1);
    // A library change that leaves this key as it was keeps the present view. Going from 3 items
    // to 4 with the same one shown rebuilds nothing, while going from 1 to 2 does.
    const std::pair<QString, bool> key{list[shown].id, count > 1};
    if (m_view && m_builtFor == key) {
        return;
    }
    drop();
    m_builtFor = key;
    // During a step the index changes while m_switching is still true, so the new view must start
    // with the present value of the flag. The later change to false reaches it through the
    // constructor's connection.
    m_view = new MiniWallpaperView(
        list[shown], m_switching.value(), m_autoplay, [this] { previous(); }, [this] { next(); },
        [this](services::WallpaperModel wallpaper) { applyCurrent(std::move(wallpaper)); }, count, m_contentHost);
    layout->addWidget(m_view);
    m_view->show();
}

MiniWallpaperView* MiniMode::wallpaperView() const
{
    return m_view.data();
}

MiniEmptyState* MiniMode::emptyState() const
{
    return m_empty.data();
}

bool MiniMode::menuShown() const
{
    return m_menuWrapper->isShown();
}

void MiniMode::placeMenu()
{
    // The wrapper covers the shadow too, so it is wider than the box by kShadow on both sides and
    // starts kShadow further left and up. In a window 300 px wide, the visible box ends at 286.
    const int menuWidth = MiniOptionsMenu::kWidth + 2 * MiniOptionsMenu::kShadow;
    const int menuHeight =
        m_menu->hasHeightForWidth() ? m_menu->heightForWidth(menuWidth) : m_menu->sizeHint().height();
    const int boxRight = width() - kMenuRight;
    m_menuWrapper->setGeometry(boxRight - MiniOptionsMenu::kWidth - MiniOptionsMenu::kShadow,
                               kMenuTop - MiniOptionsMenu::kShadow, menuWidth, menuHeight);
    m_menuWrapper->raise();
}

void MiniMode::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeMenu();
}

void MiniMode::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kit::theme().color(kit::ColorToken::Window));
}

void MiniMode::mousePressEvent(QMouseEvent* event)
{
    // A click that no control took closes the menu.
    m_menuOpen.set(false);
    event->accept();
}

bool MiniMode::eventFilter(QObject* watched, QEvent* event)
{
    // The title bar takes presses for moving the window; a press on it still closes the menu.
    if (watched == m_titleBar && event->type() == QEvent::MouseButtonPress) {
        // The press is not swallowed: the base filter returns false, so the title bar still
        // handles it.
        m_menuOpen.set(false);
    }
    return QWidget::eventFilter(watched, event);
}

void MiniMode::expand()
{
    // Closed before the callback, so no member is touched once the callback has returned.
    m_menuOpen.set(false);
    if (m_onExpand) {
        m_onExpand();
    }
}

void MiniMode::minimize()
{
    m_menuOpen.set(false);
    if (auto* control = windowControl()) {
        control->minimize();
    }
}

QCoro::Task<> MiniMode::next()
{
    return switchItem(1);
}

QCoro::Task<> MiniMode::previous()
{
    return switchItem(-1);
}

QCoro::Task<> MiniMode::switchItem(int step)
{
    if (items().empty()) {
        co_return;
    }
    // The window can be destroyed during either wait while this coroutine lives on, so the guard
    // is tested before members are used again.
    kit::LivenessGuard guard(this);
    m_switching.set(true);
    m_menuOpen.set(false);
    co_await kit::clock().delay(kFadeOutWait);
    if (!guard) {
        co_return;
    }
    // Counted again, as the library may have changed during the wait. With nothing left, the index
    // stays and the step just ends its fade.
    const int count = static_cast<int>(items().size());
    if (count > 0) {
        const int index = m_currentIndex.value();
        // In C++ the remainder keeps the sign of the dividend, hence the added count: from index 0
        // back by 1 among 5 items, -1 + 5 gives 4. The change signal then leads to rebuildContent,
        // while the old view is faded out.
        m_currentIndex.set(((index + step) % count + count) % count);
    }
    co_await kit::clock().delay(kFadeInWait);
    if (!guard) {
        co_return;
    }
    m_switching.set(false);
}

QCoro::Task<> MiniMode::applyCurrent(services::WallpaperModel wallpaper)
{
    // The wallpaper is a by-value parameter and so lives in the coroutine across the waits,
    // whatever happens to the list or the view.
    kit::LivenessGuard guard(this);
    try {
        auto picking = workspace::WallpaperActions::pickMonitor(QPointer<QWidget>(this));
        std::optional<int> choice = co_await std::move(picking);
        // This is the last use of the window. What follows works on the wallpaper and the shared
        // services, so the later waits need no further test.
        if (!guard) {
            logApplyError(QStringLiteral("the mini window is gone"));
            co_return;
        }
        // An empty choice has two meanings: with two or more monitors the user cancelled, with
        // fewer there was nothing to choose and the work goes on.
        if (!choice && workspace::MonitorController::instance().monitorCount() >= 2) {
            co_return; // the picker was closed
        }
        // A negative number is no monitor index. It becomes the same empty choice that a single
        // monitor gives.
        if (choice && *choice < 0) {
            choice.reset();
        }
        auto lookup = services::InstalledController::instance().getLocalPath(wallpaper);
        const std::optional<QString> localPath = co_await std::move(lookup);
        auto applying = workspace::WallpaperService::instance().apply(wallpaper, localPath, choice);
        co_await std::move(applying);
    } catch (const std::exception& error) {
        // The view's callback drops the returned task, so an exception leaving this coroutine
        // would reach no handler there. It ends in the log instead.
        logApplyError(QString::fromUtf8(error.what()));
    } catch (...) {
        logApplyError(QStringLiteral("unknown error"));
    }
}

} // namespace app::catalogue
