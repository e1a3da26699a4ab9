/*
 * Plays the part of the Windows window manager over Qt: windows are numbered records with a class,
 * a widget and a user value, and a window procedure gets their messages. Qt events on
 * HostMainWindow go straight to the procedure through send(), while timers, display changes and
 * posted messages wait in m_queue until getMessage() hands them out and dispatchMessage() passes
 * them on. One reserved id, kRemoteWindow, stands for a window of another instance, reached
 * through InstanceLink. A procedure may destroy its window during any message, so records are
 * looked up again after such calls.
 */
#include "host/platform/linux/qt_host_windows.h"

#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

#include "host/platform/linux/app_icon.h"
#include "host/platform/linux/instance_link.h"

namespace host::platform::linux_desktop {
namespace {

QString ToQString(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Calls back once on the turn after its window's first expose (the paint that expose makes is flushed by then),
// or after a while; goes with the receiver it is a child of.
class FrameShownWaiter final : public QObject {
public:
    FrameShownWaiter(QWindow* window, QObject* receiver, std::function<void()> run)
        : QObject(receiver), m_window(window), m_run(std::move(run))
    {
        window->installEventFilter(this);
        // The time limit and the expose both end in finish(); whichever comes first does the work.
        QTimer::singleShot(QtHostWindows::kFrameShownWaitMs, this, [this] { finish(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt also sends Expose when a window stops being exposed, hence the check of its state.
        if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed()) {
            m_window->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] { finish(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void finish()
    {
        if (!m_run) {
            return;
        }
        // The function is taken out before it runs, so the other timer finds nothing left to do.
        // Running it comes last because it may destroy the receiver, and this object with it.
        auto run = std::move(m_run);
        m_run = nullptr;
        deleteLater();
        run();
    }

    QPointer<QWindow> m_window;
    std::function<void()> m_run;
};

} // namespace

HostMainWindow::HostMainWindow(QtHostWindows& owner, WindowId id) : m_owner(owner), m_id(id)
{ }

void HostMainWindow::takeIcon(const QIcon& icon)
{
    // Kept until it can be applied: after the first frame for a visible window, at once for a
    // hidden one that already has its native window, and otherwise at the first show. A newer icon
    // replaces one still waiting.
    m_pendingIcon = icon;
    if (isVisible()) {
        takeIconWhenFrameShown();
    } else if (testAttribute(Qt::WA_WState_Created)) {
        setWindowIcon(std::exchange(m_pendingIcon, {}));
    }
    // Else the first show takes it (event()).
}

void HostMainWindow::wantAppIcon()
{
    m_wantsAppIcon = true;
    if (isVisible()) {
        askForAppIconWhenFrameShown();
    }
    // Else the first show asks for it (event()).
}

void HostMainWindow::askForAppIconWhenFrameShown()
{
    m_owner.whenFrameShown(m_id, this, [this] {
        // Several shows can queue several waits; the exchange lets only the first of them ask for
        // the icon.
        if (std::exchange(m_wantsAppIcon, false)) {
            m_owner.withAppIcon(this, [this](const QIcon& icon) { takeIcon(icon); });
        }
    });
}

void HostMainWindow::takeIconWhenFrameShown()
{
    m_owner.whenFrameShown(m_id, this, [this] {
        if (!m_pendingIcon.isNull()) {
            setWindowIcon(std::exchange(m_pendingIcon, {}));
        }
    });
}

void HostMainWindow::closeEvent(QCloseEvent* event)
{
    // The procedure decides; the window itself never closes on its own.
    event->ignore();
    // A procedure that passes this on to defWindowProc gets the window destroyed; one that handles
    // it itself can keep the window, for example hidden.
    m_owner.send(m_id, kWmClose);
}

void HostMainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Packed as Windows does, height in the upper 16 bits and width in the lower: 800 x 600 gives
    // (600 << 16) | 800 = 39322400. The mask keeps the width out of the height's bits.
    m_owner.send(m_id, kWmSize, 0, (static_cast<std::int64_t>(height()) << 16) | (width() & 0xFFFF));
}

void HostMainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Only gaining the activation is reported; losing it sends nothing.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        m_owner.send(m_id, kWmActivate, 1, 0);
    }
}

bool HostMainWindow::event(QEvent* event)
{
    if (event->type() == QEvent::Show && (m_wantsAppIcon || !m_pendingIcon.isNull())) {
        // From the next turn: show() has mapped the window by then.
        QTimer::singleShot(0, this, [this] {
            if (m_wantsAppIcon) {
                askForAppIconWhenFrameShown();
            }
            if (!m_pendingIcon.isNull()) {
                takeIconWhenFrameShown();
            }
        });
    }
    if (event->type() == QEvent::ApplicationFontChange) {
        m_owner.send(m_id, kWmFontChange);
    }
    return QMainWindow::event(event);
}

QtHostWindows::QtHostWindows(InstanceLink* link) : m_link(link)
{
    watchScreens();
    if (m_link) {
        InstanceLink::Server server;
        server.find = [this](const QString& title) -> std::optional<InstanceLink::WindowState> {
            // Looks at this process's windows only. findWindowByTitle would go on to ask the link,
            // which is where this request came from.
            const WindowId window = localWindowByTitle(title);
            if (!window) {
                return std::nullopt;
            }
            return InstanceLink::WindowState{isVisible(window), isIconic(window)};
        };
        server.show = [this](const QString& title, int command) {
            if (const WindowId window = localWindowByTitle(title)) {
                showWindow(window, static_cast<ShowCommand>(command));
            }
        };
        server.bringToFront = [this](const QString& title) {
            if (const WindowId window = localWindowByTitle(title)) {
                setForegroundWindow(window);
            }
        };
        m_link->setServer(std::move(server));
    }
}

QtHostWindows::~QtHostWindows()
{
    if (m_link) {
        // The server's functions capture this object, so they are taken back before anything is
        // torn down. The link therefore has to outlive this object.
        m_link->setServer({});
    }
    m_timers.clear();
    for (auto& [id, window] : m_windows) {
        // Adopted views are not deleted here: createWindow made the top-level windows, but
        // adoptView only recorded a widget made elsewhere.
        if (window.topLevel) {
            delete window.widget.data();
        }
    }
    // Windows destroyed earlier whose deleteLater has not run yet; for the rest the QPointer is
    // null and delete does nothing.
    for (auto& widget : m_destroyed) {
        delete widget.data();
    }
}

void QtHostWindows::watchScreens()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) {
        return;
    }
    const auto watch = [this](QScreen* screen) {
        // m_context as the receiver ties the connection to its lifetime, so the captured pointer
        // is not used after it is gone.
        QObject::connect(screen, &QScreen::geometryChanged, &m_context, [this] { broadcastDisplayChange(); });
        QObject::connect(screen, &QScreen::availableGeometryChanged, &m_context, [this] { broadcastDisplayChange(); });
    };
    for (QScreen* screen : QGuiApplication::screens()) {
        watch(screen);
    }
    QObject::connect(app, &QGuiApplication::screenAdded, &m_context, [this, watch](QScreen* screen) {
        watch(screen);
        broadcastDisplayChange();
    });
    QObject::connect(app, &QGuiApplication::screenRemoved, &m_context, [this] { broadcastDisplayChange(); });
    QObject::connect(app, &QGuiApplication::primaryScreenChanged, &m_context, [this] { broadcastDisplayChange(); });
}

void QtHostWindows::broadcastDisplayChange()
{
    for (const auto& [id, window] : m_windows) {
        if (window.topLevel) {
            // Posted, not sent: the procedure runs later from the message loop and cannot change
            // m_windows during this walk.
            postMessage({id, kWmDisplayChange, 32, 0});
        }
    }
}

void QtHostWindows::withAppIcon(QObject* receiver, std::function<void(const QIcon&)> use)
{
    if (!use) {
        return;
    }
    // Three cases: a finished icon is given at once, a running decode gets one more waiter, and
    // the first request starts the decode.
    if (m_appIconReady) {
        use(m_appIcon);
        return;
    }
    m_appIconWaiters.emplace_back(receiver, std::move(use));
    if (m_appIconDecoding) {
        return;
    }
    // The watcher also marks that decoding has begun; it is not reset, so the images are decoded
    // once.
    m_appIconDecoding = new QFutureWatcher<std::vector<QImage>>(&m_context);
    QObject::connect(m_appIconDecoding, &QFutureWatcherBase::finished, &m_context, [this] {
        m_appIcon = IconFromImages(m_appIconDecoding->result());
        // Set before the waiters run, so one that asks again is answered at once. The list is
        // moved out first for the same reason: a callback cannot change what is being walked.
        m_appIconReady = true;
        auto waiters = std::move(m_appIconWaiters);
        m_appIconWaiters.clear();
        for (auto& [target, give] : waiters) {
            // A receiver destroyed while the images were decoding is skipped.
            if (target) {
                give(m_appIcon);
            }
        }
    });
    // Started after the connection is made, so the finished signal cannot be missed. The worker
    // makes only images; the icon is put together in the handler above.
    m_appIconDecoding->setFuture(QtConcurrent::run(AppIconImages));
}

void QtHostWindows::whenFrameShown(WindowId window, QObject* receiver, std::function<void()> run)
{
    if (!run || !receiver) {
        return;
    }
    QWidget* shown = widget(window);
    QWindow* handle = shown ? shown->windowHandle() : nullptr;
    // With no frame to wait for (unknown, hidden or already exposed window) the function runs
    // inside this call, so callers must be ready for both timings.
    if (!shown || !shown->isVisible() || !handle || handle->isExposed()) {
        run();
        return;
    }
    new FrameShownWaiter(handle, receiver, std::move(run));
}

QtHostWindows::Window* QtHostWindows::find(WindowId window)
{
    const auto it = m_windows.find(window);
    // A record whose widget has been deleted elsewhere counts as no window, so callers may use
    // record->widget without checking it.
    return it == m_windows.end() || !it->second.widget ? nullptr : &it->second;
}

QWidget* QtHostWindows::widget(WindowId window) const
{
    const auto it = m_windows.find(window);
    return it == m_windows.end() ? nullptr : it->second.widget.data();
}

bool QtHostWindows::registerClass(const HostWindowClass& windowClass)
{
    // The first registration of a name wins; a second one changes nothing and returns false.
    return m_classes.emplace(windowClass.name, windowClass).second;
}

bool QtHostWindows::unregisterClass(std::u16string_view name)
{
    // A class stays while a window of it exists, since send() looks the procedure up by class name
    // for each message.
    for (const auto& [id, window] : m_windows) {
        if (window.className == name) {
            return false;
        }
    }
    return m_classes.erase(std::u16string(name)) > 0;
}

WindowId QtHostWindows::createWindow(std::u16string_view className, std::u16string_view title, std::uint32_t,
                                     Point position, Size size, std::int64_t creationParameter)
{
    const auto klass = m_classes.find(std::u16string(className));
    if (klass == m_classes.end()) {
        return 0;
    }
    const WindowId id = m_nextId++;
    auto* widget = new HostMainWindow(*this, id);
    widget->setAttribute(Qt::WA_DeleteOnClose, false);
    widget->setWindowTitle(ToQString(title));
    if (klass->second.iconResource) {
        widget->wantAppIcon();
    }
    widget->move(position.x, position.y);
    widget->resize(size.width, size.height);
    // The record goes in before the first message, so the procedure can already store its user
    // data and use the id while it handles kWmNcCreate.
    m_windows[id] = {std::u16string(className), widget, 0, true};

    const WindowProc proc = klass->second.proc;
    // A result of 0 refuses the window, which then goes without a kWmDestroy. defWindowProc
    // answers 1 here so that creation continues.
    if (proc && proc(id, kWmNcCreate, 0, creationParameter) == 0) {
        m_windows.erase(id);
        delete widget;
        return 0;
    }
    // A result of -1 from kWmCreate also cancels, but through destroyWindow, so the procedure gets
    // kWmDestroy and can undo what it set up.
    if (proc && find(id) && proc(id, kWmCreate, 0, 0) == -1) {
        destroyWindow(id);
        return 0;
    }
    if (!find(id)) {
        return 0;
    }
    // The minimum tracking size the procedure asks for becomes the window's minimum size.
    MinMaxInfo info;
    // The procedure writes into this local through the pointer in lParam; that works because
    // send() returns only after the procedure has.
    send(id, kWmGetMinMaxInfo, 0, reinterpret_cast<std::intptr_t>(&info));
    if (info.minTrackSize.x > 0 || info.minTrackSize.y > 0) {
        widget->setMinimumSize(info.minTrackSize.x, info.minTrackSize.y);
    }
    return id;
}

bool QtHostWindows::destroyWindow(WindowId window)
{
    Window* record = find(window);
    // Adopted views are refused: their widget is not this object's to destroy.
    if (!record || !record->topLevel) {
        return false;
    }
    if (const auto klass = m_classes.find(record->className); klass != m_classes.end() && klass->second.proc) {
        // Sent while the record is still present, so the procedure can read its user data one last
        // time. Timers and queued messages are cleared afterwards, which also catches any it adds
        // now.
        klass->second.proc(window, kWmDestroy, 0, 0);
    }
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        it = it->first.first == window ? m_timers.erase(it) : std::next(it);
    }
    std::erase_if(m_queue, [window](const Message& m) { return m.window == window; });
    // Looked up again because the procedure may have destroyed the window in a nested call, which
    // leaves the earlier pointer invalid.
    const auto it = m_windows.find(window);
    if (it == m_windows.end()) {
        return true;
    }
    QPointer<QWidget> widget = it->second.widget;
    m_windows.erase(it);
    if (widget) {
        widget->hide();
        widget->deleteLater(); // this may run inside one of the window's own event handlers
        // Remembered so that the destructor can delete it if the deferred deletion has not
        // happened by then.
        m_destroyed.push_back(widget);
    }
    return true;
}

void QtHostWindows::setWindowUserData(WindowId window, std::int64_t value)
{
    if (auto* record = find(window)) {
        record->userData = value;
    }
}

std::int64_t QtHostWindows::windowUserData(WindowId window)
{
    // Does not go through find(), so the value stays readable while the record exists, even after
    // its widget is gone.
    const auto it = m_windows.find(window);
    return it == m_windows.end() ? 0 : it->second.userData;
}

WindowId QtHostWindows::adoptView(QWidget* view)
{
    if (!view) {
        return 0;
    }
    // Adopting the same view twice gives the same id.
    for (const auto& [id, window] : m_windows) {
        if (window.widget == view) {
            return id;
        }
    }
    const WindowId id = m_nextId++;
    // The false marks it as not top-level, which keeps the view out of title searches, display
    // change messages and destroyWindow.
    m_windows[id] = {u"DklEngineView", view, 0, false};
    return id;
}

bool QtHostWindows::isWindow(WindowId window)
{
    return window == kRemoteWindow || find(window);
}

bool QtHostWindows::isVisible(WindowId window)
{
    if (window == kRemoteWindow) {
        // The state is asked for anew on each call, so this can wait for the other instance; no
        // answer counts as not visible.
        const auto state = m_link ? m_link->remoteFind(ToQString(m_remoteTitle)) : std::nullopt;
        return state && state->visible;
    }
    const auto* record = find(window);
    return record && record->widget->isVisible();
}

bool QtHostWindows::isIconic(WindowId window)
{
    if (window == kRemoteWindow) {
        const auto state = m_link ? m_link->remoteFind(ToQString(m_remoteTitle)) : std::nullopt;
        return state && state->iconic;
    }
    const auto* record = find(window);
    return record && record->widget->isMinimized();
}

std::optional<Rect> QtHostWindows::clientRect(WindowId window)
{
    const auto* record = find(window);
    if (!record) {
        return std::nullopt;
    }
    // Client coordinates start at the window's own corner, so left and top are 0 wherever it
    // stands.
    return Rect{0, 0, record->widget->width(), record->widget->height()};
}

WindowId QtHostWindows::localWindowByTitle(const QString& title) const
{
    for (const auto& [id, window] : m_windows) {
        if (window.topLevel && window.widget && window.widget->windowTitle().compare(title, Qt::CaseInsensitive) == 0) {
            return id;
        }
    }
    return 0;
}

WindowId QtHostWindows::findWindowByTitle(std::u16string_view title)
{
    const QString wanted = ToQString(title);
    // A window of this process wins; the link is asked only when there is none.
    if (const WindowId window = localWindowByTitle(wanted)) {
        return window;
    }
    if (m_link && m_link->remoteFind(wanted)) {
        // The single remote id carries no title, so the last one found is kept here, and later
        // calls with that id refer to it.
        m_remoteTitle = std::u16string(title);
        return kRemoteWindow;
    }
    return 0;
}

bool QtHostWindows::showWindow(WindowId window, ShowCommand command)
{
    if (window == kRemoteWindow) {
        // Asked before the request goes out, since the result is the visibility before the
        // command, as for a local window.
        const bool wasVisible = isVisible(window);
        if (m_link) {
            m_link->remoteShow(ToQString(m_remoteTitle), static_cast<int>(command));
        }
        return wasVisible;
    }
    auto* record = find(window);
    if (!record) {
        return false;
    }
    QWidget* widget = record->widget;
    const bool wasVisible = widget->isVisible();
    switch (command) {
    case ShowCommand::Hide:
        widget->hide();
        // The window's picture (a shared-memory image of its whole size) is painted anew when it shows: Qt
        // sizes its backing store to the window again before that first paint.
        if (QBackingStore* store = widget->isWindow() ? widget->backingStore() : nullptr) {
            // An empty size gives up the image's memory. Child widgets are skipped because the
            // backing store they report belongs to their whole window.
            store->resize(QSize(0, 0));
        }
        break;
    case ShowCommand::ShowNormal:
    case ShowCommand::Restore:
        widget->showNormal();
        break;
    case ShowCommand::ShowMinimized:
    case ShowCommand::Minimize:
        widget->showMinimized();
        break;
    case ShowCommand::ShowMaximized:
        widget->showMaximized();
        break;
    case ShowCommand::ShowNoActivate:
        // Set just for this one show; left on, it would keep later shows from activating the
        // window too.
        widget->setAttribute(Qt::WA_ShowWithoutActivating, true);
        widget->show();
        widget->setAttribute(Qt::WA_ShowWithoutActivating, false);
        break;
    case ShowCommand::Show:
        widget->show();
        break;
    }
    return wasVisible;
}

bool QtHostWindows::setForegroundWindow(WindowId window)
{
    if (window == kRemoteWindow) {
        if (m_link) {
            m_link->remoteBringToFront(ToQString(m_remoteTitle));
        }
        // Tells only that there is a link to ask, not that the other window came forward.
        return m_link != nullptr;
    }
    auto* record = find(window);
    if (!record) {
        return false;
    }
    // raise() changes the stacking order only; the keyboard focus has to be requested separately.
    record->widget->raise();
    record->widget->activateWindow();
    return true;
}

bool QtHostWindows::setWindowRect(WindowId window, Rect rect, std::uint32_t swpFlags)
{
    auto* record = find(window);
    if (!record) {
        return false;
    }
    QWidget* widget = record->widget;
    // Each flag switches off one half of the call; with both set, nothing changes and the result
    // is still true.
    if (!(swpFlags & kSwpNoMove)) {
        widget->move(rect.left, rect.top);
    }
    if (!(swpFlags & kSwpNoSize)) {
        widget->resize(rect.width(), rect.height());
    }
    return true;
}

WindowId QtHostWindows::setParent(WindowId child, WindowId newParent)
{
    auto* record = find(child);
    auto* parent = find(newParent);
    if (!record || !parent) {
        return 0;
    }
    if (auto* main = qobject_cast<QMainWindow*>(parent->widget.data())) {
        main->setCentralWidget(record->widget); // the view keeps its owner: the engine deletes it
        // 1 only means success here; it is not the id of the previous parent.
        return 1;
    }
    record->widget->setParent(parent->widget);
    return 1;
}

bool QtHostWindows::moveWindow(WindowId window, Rect rect, bool repaint)
{
    auto* record = find(window);
    if (!record) {
        return false;
    }
    QWidget* widget = record->widget;
    auto* main = widget->parentWidget() ? qobject_cast<QMainWindow*>(widget->parentWidget()) : nullptr;
    if (!(main && main->centralWidget() == widget)) { // the main window's layout places its central widget
        widget->setGeometry(rect.left, rect.top, rect.width(), rect.height());
    }
    if (repaint) {
        widget->update();
    }
    return true;
}

void QtHostWindows::setFocus(WindowId window)
{
    if (auto* record = find(window)) {
        record->widget->setFocus(Qt::OtherFocusReason);
    }
}

// Qt already lays windows out in device-independent pixels; scaling again would enlarge them twice.
std::uint32_t QtHostWindows::dpiNearestTo(Point)
{
    // 96 dpi is Windows' 100 % scale, so code that multiplies by dpi / 96 multiplies by 1.
    return 96;
}

// The window manager draws the frame: neither of these can be asked for here.
bool QtHostWindows::enableNonClientDpiScaling(WindowId)
{
    return false;
}
bool QtHostWindows::setDarkTitleBar(WindowId, bool)
{
    return false;
}

bool QtHostWindows::postMessage(const Message& message)
{
    // A message for window 0 is accepted without a lookup; dispatching it later finds no record
    // and returns 0.
    if (message.window && !find(message.window)) {
        return false;
    }
    m_queue.push_back(message);
    return true;
}

void QtHostWindows::postQuitMessage(int exitCode)
{
    // Kept apart from the queue, so messages already waiting are handed out before the quit. A
    // second call before then replaces the exit code.
    m_quit = exitCode;
}

bool QtHostWindows::getMessage(Message& message)
{
    for (;;) {
        if (!m_queue.empty()) {
            message = m_queue.front();
            m_queue.pop_front();
            return true;
        }
        // Reached only with an empty queue. The request is cleared as it is reported, so a later
        // message loop does not end at once.
        if (m_quit) {
            message = {0, kWmQuit, static_cast<std::uint64_t>(*m_quit), 0};
            m_quit.reset();
            return false;
        }
        // Sleeps until Qt has something to do. The handlers may or may not post a message, so the
        // loop looks again.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

std::int64_t QtHostWindows::dispatchMessage(const Message& message)
{
    return send(message.window, message.message, message.wParam, message.lParam);
}

bool QtHostWindows::setTimer(WindowId window, std::uint64_t id, std::uint32_t ms)
{
    if (!find(window)) {
        return false;
    }
    // The key is window and id together, so setting an existing timer again restarts it with the
    // new interval and makes no second one.
    auto& timer = m_timers[{window, id}];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        // The timer is its own receiver, so erasing it from m_timers ends the connection too.
        QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [this, window, id] {
            // One WM_TIMER in the queue at a time, as Windows does.
            for (const auto& m : m_queue) {
                if (m.window == window && m.message == kWmTimer && m.wParam == id) {
                    return;
                }
            }
            postMessage({window, kWmTimer, id, 0});
        });
    }
    timer->start(static_cast<int>(ms));
    return true;
}

bool QtHostWindows::killTimer(WindowId window, std::uint64_t id)
{
    const bool existed = m_timers.erase({window, id}) > 0;
    // A tick already queued is dropped as well, so none arrives for this timer after the call.
    std::erase_if(m_queue,
                  [&](const Message& m) { return m.window == window && m.message == kWmTimer && m.wParam == id; });
    return existed;
}

std::int64_t QtHostWindows::defWindowProc(WindowId window, std::uint32_t message, std::uint64_t, std::int64_t)
{
    switch (message) {
    case kWmNcCreate:
        return 1;
    case kWmClose:
        destroyWindow(window);
        return 0;
    default:
        return 0;
    }
}

std::int64_t QtHostWindows::send(WindowId window, std::uint32_t message, std::uint64_t wParam, std::int64_t lParam)
{
    // Runs the procedure directly, inside the caller. An unknown window, or a class without a
    // procedure, gives 0, so callers need no check of their own.
    const auto* record = find(window);
    if (!record) {
        return 0;
    }
    const auto klass = m_classes.find(record->className);
    if (klass == m_classes.end() || !klass->second.proc) {
        return 0;
    }
    const WindowProc proc = klass->second.proc; // the procedure may unregister the class meanwhile
    return proc(window, message, wParam, lParam);
}

} // namespace host::platform::linux_desktop
