/*
 * Shows either the normal layout of sidebar, page stack and caption, or a small mini window, and
 * moves the native window between the two shapes. The state object drives it: a change of page or
 * mode emits a signal, and the shell updates or rebuilds its widgets in response. Entering mini
 * mode swaps the layout first and then resizes the window, while leaving restores the window first
 * and then swaps the layout. Both are coroutines with a delay in the middle, so they check that
 * the shell still exists before going on.
 */
#include "shell/main_shell.h"

#include "engine/api/plugin_registry.h"
#include "engine/api/plugins/window_control.h"
#include "kit/core/clock.h"
#include "kit/core/liveness.h"
#include "kit/core/log.h"
#include "kit/style/theme.h"
#include "services/app/module_plugins.h"
#include "shell/page_stack.h"
#include "shell/sidebar.h"
#include "ui/window_caption_bar.h"

#include <QHBoxLayout>
#include <QPainter>

namespace app::frame {

namespace {
using namespace std::chrono_literals;

constexpr int kPageCount = 9;
// The mini mode button shows on these two pages only, and the favourites page also supplies a
// playlist to the mini window.
constexpr int kLibraryPage = 2;
constexpr int kFavoritesPage = 3;
constexpr int kMiniButtonMargin = 32;
constexpr int kCaptionHeight = 32;

// The three widths are equal, so in mini mode only the height can vary, from 480 to 2000.
constexpr QSize kMiniSize{340, 540};
constexpr QSize kMiniMinimum{340, 480};
constexpr QSize kMiniMaximum{340, 2000};
constexpr QSize kNormalMinimum{800, 600};
constexpr QSize kNormalMaximum{32768, 32768};

void logShell(const QString& line)
{
    kit::logLine(QStringLiteral("[MainShell] ") + line);
}

// One window-control step of a mini-mode sequence: a failure is logged and ends the sequence.
bool windowStep(bool done, const char* sequence, const char* what)
{
    // The result is passed through unchanged; it is the short-circuit chains in the callers that
    // stop the remaining steps.
    if (!done) {
        logShell(QStringLiteral("%1 stopped: %2 failed").arg(QLatin1String(sequence), QLatin1String(what)));
    }
    return done;
}
} // namespace

void MainShellState::setPageIndex(int index)
{
    if (index == m_pageIndex) {
        return;
    }
    // Stored before the signal goes out, because the handlers read the new value back from the
    // state.
    m_pageIndex = index;
    emit pageIndexChanged(index);
}

void MainShellState::setMiniMode(bool on)
{
    if (on == m_isMiniMode) {
        return;
    }
    m_isMiniMode = on;
    emit miniModeChanged(on);
}

MainShell::MainShell(ShellPages pages, QWidget* parent) : QWidget(parent), m_pages(std::move(pages))
{
    setObjectName(QStringLiteral("MainShell"));
    // Page indexes run from 0 to 8. Missing factories become empty ones, for which the page stack
    // makes a blank widget.
    m_pages.pages.resize(kPageCount);
    connect(&m_state, &MainShellState::pageIndexChanged, this, [this](int index) {
        // Both pointers are null in mini mode. A page chosen then is only stored, and the next
        // normal layout starts on it.
        if (m_sidebar) {
            m_sidebar->setPageIndex(index);
        }
        if (m_pageStack) {
            m_pageStack->setIndex(index);
        }
        // The mini mode button's visibility depends on the page, so it is worked out again here.
        placeOverlays();
    });
    connect(&m_state, &MainShellState::miniModeChanged, this, [this] { showLayout(); });
    showLayout();
}

MainShell::~MainShell() = default;

void MainShell::selectPage(int index)
{
    if (index < 0 || index >= kPageCount) {
        return;
    }
    m_state.setPageIndex(index);
}

void MainShell::clearLayout()
{
    // The whole subtree goes: pages, sidebar and their view state.
    for (QPointer<QWidget>* part : {&m_normal, &m_miniView, &m_caption, &m_miniButton}) {
        // Deleting clears each QPointer, and those to the sidebar and page stack too, since both
        // are children of the normal layout. Later null checks rely on this.
        if (*part) {
            delete part->data();
        }
    }
}

void MainShell::showLayout()
{
    clearLayout();
    if (m_state.isMiniMode()) {
        buildMiniLayout();
    } else {
        buildNormalLayout();
    }
    placeOverlays();
    update();
}

void MainShell::buildNormalLayout()
{
    m_normal = new QWidget(this);
    m_normal->setObjectName(QStringLiteral("ShellNormalLayout"));
    m_sidebar = new Sidebar([this](int index) { selectPage(index); }, m_normal);
    m_sidebar->setPageIndex(m_state.pageIndex());
    // Only the current page is built now; the stack builds each other page when it is first
    // selected.
    m_pageStack = new PageStack(m_state.pageIndex(), m_pages.pages, m_normal);
    // A row: the page takes what the sidebar leaves, at once on every step of the sidebar's width.
    auto* row = new QHBoxLayout(m_normal);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_sidebar);
    row->addWidget(m_pageStack, 1);
    m_normal->show();
    m_sidebar->show();
    m_pageStack->show();

    // A child of the shell rather than of the normal layout, so that it can be raised above the
    // pages. The mini layout has none.
    m_caption = new WindowCaptionBar(this);
    m_caption->show();
    if (m_pages.miniModeButton) {
        // Queued: entering deletes the button that is still handling its click.
        m_miniButton = m_pages.miniModeButton([this] {
            QMetaObject::invokeMethod(
                this, [this] { enterMiniMode(); }, Qt::QueuedConnection);
        });
        if (m_miniButton) {
            m_miniButton->setParent(this);
        }
    }
}

void MainShell::buildMiniLayout()
{
    if (!m_pages.miniMode) {
        m_miniView = new QWidget(this);
    } else {
        // Queued for the same reason: leaving deletes the mini window.
        m_miniView = m_pages.miniMode(MiniModeRequest{m_state.miniPlaylist, [this] {
                                                          QMetaObject::invokeMethod(
                                                              this, [this] { leaveMiniMode(); }, Qt::QueuedConnection);
                                                      }});
        m_miniView->setParent(this);
    }
    m_miniView->setObjectName(m_miniView->objectName().isEmpty() ? QStringLiteral("MiniModeView")
                                                                 : m_miniView->objectName());
    m_miniView->show();
}

void MainShell::placeOverlays()
{
    // Runs after every rebuild, page change and resize, and places whichever parts exist in the
    // current mode.
    const QRect area = rect();
    if (m_normal) {
        m_normal->setGeometry(area);
    }
    if (m_miniView) {
        m_miniView->setGeometry(area);
    }
    if (m_caption) {
        m_caption->setGeometry(0, 0, area.width(), kCaptionHeight);
        m_caption->raise();
    }
    if (m_miniButton) {
        const bool shown = m_state.pageIndex() == kLibraryPage || m_state.pageIndex() == kFavoritesPage;
        const QSize size = m_miniButton->sizeHint().isValid() ? m_miniButton->sizeHint() : QSize(48, 48);
        // Anchored to the bottom right corner: in a 1000 by 700 shell, a 48 by 48 button goes to x
        // 920 (1000 - 32 - 48) and y 620.
        m_miniButton->setGeometry(area.width() - kMiniButtonMargin - size.width(),
                                  area.height() - kMiniButtonMargin - size.height(), size.width(), size.height());
        m_miniButton->setVisible(shown);
        m_miniButton->raise();
    }
}

void MainShell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
}

void MainShell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kit::theme().color(kit::ColorToken::Frame));
}

engine::WindowControl* MainShell::windowControl() const
{
    // Looked up on each call and possibly null, so callers must handle a run without window
    // control.
    engine::PluginRegistry* registry = services::pluginRegistry();
    return registry ? registry->find<engine::WindowControl>() : nullptr;
}

QCoro::Task<> MainShell::enterMiniMode()
{
    if (m_state.isMiniMode()) {
        co_return;
    }
    // The shell can be destroyed during the delay below; no member may be touched after it until
    // the guard is checked.
    kit::LivenessGuard guard(this);
    engine::WindowControl* window = windowControl();
    if (window) {
        // Read before any step changes the window, since leaving restores exactly these bounds.
        const auto bounds = window->bounds();
        m_state.savedSize = QSize(bounds.width, bounds.height);
        m_state.savedPosition = QPoint(bounds.x, bounds.y);
    }
    // Must be settled before mini mode is switched on, because that call builds the mini window at
    // once and hands it this playlist. From other pages it gets none.
    if (m_state.pageIndex() == kFavoritesPage && m_pages.installedVisibleFavorites) {
        m_state.miniPlaylist = m_pages.installedVisibleFavorites();
    } else {
        m_state.miniPlaylist.reset();
    }
    m_state.setMiniMode(true);

    // Lets the event loop run with the mini layout in place before the window is resized.
    co_await kit::clock().delay(50ms);
    if (!guard) {
        co_return;
    }
    window = windowControl();
    if (!window) {
        logShell(QStringLiteral("No window control; the window keeps its size"));
        co_return;
    }
    const auto step = [](bool done, const char* what) { return windowStep(done, "Entering mini mode", what); };
    // The minimum is lowered before the maximum: the normal minimum width of 800 would otherwise
    // exceed the new maximum of 340. A failed step ends the sequence but leaves mini mode on.
    if (!step(window->setResizable(true), "resizable") ||
        !step(window->setMinimumSize(kMiniMinimum.width(), kMiniMinimum.height()), "minimum size") ||
        !step(window->setMaximumSize(kMiniMaximum.width(), kMiniMaximum.height()), "maximum size") ||
        !step(window->setSize(kMiniSize.width(), kMiniSize.height()), "size") ||
        !step(window->setMaximizable(false), "maximizable")) {
        co_return;
    }
    if (m_state.savedSize && m_state.savedPosition) {
        // The right edge stays where it was.
        step(window->setPosition(m_state.savedPosition->x() + m_state.savedSize->width() - kMiniSize.width(),
                                 m_state.savedPosition->y()),
             "position");
    }
}

QCoro::Task<> MainShell::leaveMiniMode()
{
    if (!m_state.isMiniMode()) {
        co_return;
    }
    kit::LivenessGuard guard(this);
    if (engine::WindowControl* window = windowControl()) {
        const auto step = [](bool done, const char* what) { return windowStep(done, "Leaving mini mode", what); };
        // The reverse order to entering: the maximum is raised first, so that the minimum of 800
        // does not exceed the mini maximum of 340.
        bool ok = step(window->setResizable(true), "resizable") && step(window->setMaximizable(true), "maximizable") &&
            step(window->setMaximumSize(kNormalMaximum.width(), kNormalMaximum.height()), "maximum size") &&
            step(window->setMinimumSize(kNormalMinimum.width(), kNormalMinimum.height()), "minimum size");
        // Geometry that was not saved, as when there was no window control on entry, is skipped
        // and does not count as a failure.
        if (ok && m_state.savedSize) {
            ok = step(window->setSize(m_state.savedSize->width(), m_state.savedSize->height()), "size");
        }
        if (ok && m_state.savedPosition) {
            ok = step(window->setPosition(m_state.savedPosition->x(), m_state.savedPosition->y()), "position");
        }
        // Mini mode stays on and the saved geometry is kept, so a later call can try again.
        if (!ok) {
            co_return;
        }
        // The mini window's "Always on Top" must not outlive it.
        window->setAlwaysOnTop(false);
    }
    co_await kit::clock().delay(100ms);
    if (!guard) {
        co_return;
    }
    // Reached without window control too, so the layout still returns to normal. The saved
    // geometry is dropped only here, once it has been used.
    m_state.savedSize.reset();
    m_state.savedPosition.reset();
    m_state.setMiniMode(false);
}

} // namespace app::frame
