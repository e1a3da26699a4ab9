/*
 * Loads the UI module, runs its entry point with a context that points into the engine's own
 * members, and draws the frames of the view it returns. create comes first, then startModule. A
 * frame request goes from onNextFrame to drawFrame, which either paints and queues the waiting
 * callbacks or leaves them until the view's property releases the first frame. Steps queued on the
 * event loop share m_alive, so they do nothing once the engine is going away.
 */
#include "engine/engine.h"

#include "engine/api/first_frame.h"
#include "engine/detail/module_library.h"
#include "engine/detail/module_preload.h"
#include "engine/message_router.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <iostream>

namespace engine {

std::unique_ptr<Engine> Engine::create(const EngineProject& project, QString& error)
{
    std::unique_ptr<detail::ModuleLibrary> module;
    // A preload that takes this path is final even if it failed: module is then null with error
    // set, and the file is not opened again.
    if (!project.preload || !project.preload->take(project.modulePath, module, error)) {
        module = detail::ModuleLibrary::open(project.modulePath, error);
    }
    if (!module) {
        return nullptr;
    }
    return std::unique_ptr<Engine>(new Engine(project, std::move(module)));
}

Engine::Engine(EngineProject project, std::unique_ptr<detail::ModuleLibrary> module)
    : m_project(std::move(project)), m_module(std::move(module)), m_router(std::make_unique<MessageRouter>()),
      m_arguments(m_project.arguments), m_assetsPath(m_project.assetsDir.toStdString())
{
    // The context borrows these pointers, so m_arguments and m_assetsPath must not change
    // afterwards, and data() is read only once the vector is full.
    m_argumentPointers.reserve(m_arguments.size());
    for (const auto& argument : m_arguments) {
        m_argumentPointers.push_back(argument.c_str());
    }
    m_context.abiVersion = kModuleAbiVersion;
    m_context.messenger = &m_router->moduleEnd();
    m_context.plugins = &m_plugins;
    m_context.arguments = m_argumentPointers.data();
    m_context.argumentCount = m_argumentPointers.size();
    m_context.assetsPath = m_assetsPath.c_str();
    if (m_project.log) {
        // A lambda without captures converts to a plain function pointer, so the engine travels
        // through logTarget. The text is built from the given size and needs no terminator.
        m_context.log = [](void* target, const char* line, std::size_t size) {
            std::string text(line, size);
            text += '\n';
            static_cast<Engine*>(target)->m_project.log(text);
        };
        m_context.logTarget = this;
    }
}

Engine::~Engine()
{
    *m_alive = false;
    // The view is made of the module's code; it must go while that code is still loaded.
    delete m_view.data();
}

QWidget* Engine::startModule(QString& error)
{
    if (m_started) {
        if (!m_view) {
            error = QStringLiteral("the UI module returned no view: %1").arg(m_project.modulePath);
        }
        return m_view;
    }
    // Set before the call, so the entry point runs at most once, even if it returns null or the
    // view is deleted later.
    m_started = true;
    m_view = m_module->entryPoint()(&m_context);
    if (!m_view) {
        error = QStringLiteral("the UI module returned no view: %1").arg(m_project.modulePath);
    }
    return m_view;
}

BinaryMessenger& Engine::messenger()
{
    return m_router->hostEnd();
}

PluginRegistrar& Engine::registrarForPlugin(std::string_view name)
{
    for (auto& registrar : m_registrars) {
        if (registrar->name() == name) {
            return *registrar;
        }
    }
    // Registrars are held by pointer, so references handed out earlier stay valid when the vector
    // grows.
    m_registrars.push_back(std::make_unique<PluginRegistrar>(std::string(name), *this, m_plugins));
    return *m_registrars.back();
}

void Engine::onNextFrame(std::function<void()> callback)
{
    if (!callback) {
        return;
    }
    m_frameCallbacks.push_back(std::move(callback));
    // One queued step serves every callback added before it runs: three requests in one turn draw
    // one frame.
    if (m_frameScheduled) {
        return;
    }
    m_frameScheduled = true;
    // The lock fails once the engine is gone; the flag is already false while its destructor is
    // still running.
    std::weak_ptr<bool> alive = m_alive;
    QTimer::singleShot(0, [this, alive]() {
        if (const auto guard = alive.lock(); guard && *guard) {
            drawFrame();
        }
    });
}

void Engine::drawFrame()
{
    // Cleared before painting, so a request made while the view paints can queue another step.
    m_frameScheduled = false;
    // The callbacks stay in m_frameCallbacks while the frame is held back. After the first frame
    // the property is not consulted again.
    if (m_view && !m_firstFrameDrawn && firstFrameDeferred(*m_view)) {
        waitUntilFirstFrameAllowed();
        return;
    }
    m_firstFrameDrawn = true;
    if (m_view) {
        // On screen the frame is painted into the window now; a hidden view is drawn off screen, so a host that
        // shows its window after the first frame is not left waiting.
        if (m_view->isVisible()) {
            m_view->repaint();
        } else {
            (void)m_view->grab();
        }
    }
    // Taking the list out first means that a callback asking for another frame joins a new list
    // instead of the one being walked.
    auto callbacks = std::move(m_frameCallbacks);
    m_frameCallbacks.clear();
    std::weak_ptr<bool> alive = m_alive;
    QTimer::singleShot(0, [alive, callbacks = std::move(callbacks)]() {
        for (const auto& callback : callbacks) {
            // Checked before each callback because the previous one may have deleted the engine.
            // The list belongs to the lambda, so the loop itself survives that.
            if (const auto guard = alive.lock(); !guard || !*guard) {
                return;
            }
            callback();
        }
    });
}

namespace {

// Calls back when the view's first frame is no longer held back; lives as long as the view.
class FirstFrameGate final : public QObject {
public:
    FirstFrameGate(QWidget* view, std::function<void()> allowed) : QObject(view), m_allowed(std::move(allowed))
    {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt sends this event after the property has changed, so the test reads the new value. The
        // event still reaches the view, as the base filter returns false.
        if (event->type() == QEvent::DynamicPropertyChange &&
            static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == kFirstFrameDeferredProperty &&
            !firstFrameDeferred(*static_cast<QWidget*>(watched))) {
            // Not from inside the property change: the frame is drawn on the next turn.
            QTimer::singleShot(0, this, [this] { m_allowed(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_allowed;
};

} // namespace

void Engine::waitUntilFirstFrameAllowed()
{
    if (m_firstFrameGate) {
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    m_firstFrameGate = new FirstFrameGate(m_view, [this, alive] {
        const auto guard = alive.lock();
        // If a frame was drawn meanwhile, or a queued step will test the property itself, nothing
        // is left to do. Otherwise drawFrame tests it again and, if it is held back anew, keeps
        // waiting on the same gate.
        if (!guard || !*guard || m_firstFrameDrawn || m_frameScheduled) {
            return;
        }
        m_frameScheduled = true;
        drawFrame();
    });
}

void Engine::forceRedraw()
{
    if (m_view) {
        m_view->update();
    }
}

void Engine::reloadSystemFonts()
{
    if (!m_view) {
        return;
    }
    // Re-resolving the fonts makes every widget of the view lay out and draw with the fonts the system has now.
    QEvent fontChange(QEvent::ApplicationFontChange);
    // sendEvent delivers before it returns, so the event can live on the stack.
    QCoreApplication::sendEvent(m_view, &fontChange);
    m_view->update();
}

void Engine::resyncOutputStreams()
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::ios::sync_with_stdio(true);
}

std::optional<std::int64_t> Engine::handleWindowMessage(std::uint32_t message, std::uint64_t wparam,
                                                        std::int64_t lparam)
{
    // Delegates are asked in the order they were added, and the first result ends the search. A
    // result of 0 counts as handled, since the optional is tested and not its number.
    for (const auto& delegate : m_windowMessageDelegates) {
        if (auto result = delegate(message, wparam, lparam)) {
            return result;
        }
    }
    return std::nullopt;
}

BinaryMessenger& PluginRegistrar::messenger()
{
    return m_engine.messenger();
}

QWidget* PluginRegistrar::view() const
{
    return m_engine.view();
}

void PluginRegistrar::addWindowMessageDelegate(WindowMessageDelegate delegate)
{
    // An empty function is dropped here because calling it in handleWindowMessage would throw.
    if (delegate) {
        m_engine.m_windowMessageDelegates.push_back(std::move(delegate));
    }
}

int monitorDpi(const QPoint& point)
{
    // A point outside all screens takes the primary screen's ratio. A ratio of 1.25 gives 120, and
    // 1.5 gives 144.
    QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    if (!screen) {
        return 96;
    }
    return qRound(96.0 * screen->devicePixelRatio());
}

} // namespace engine
