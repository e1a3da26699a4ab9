/*
 * Creates the engine, then starts the module to get its view, and forwards redraws and window
 * messages to the engine if there is one.
 */
#include "engine/view_controller.h"

namespace engine {

ViewController::ViewController(int width, int height, const EngineProject& project)
{
    m_engine = Engine::create(project, m_error);
    if (!m_engine) {
        return;
    }
    m_view = m_engine->startModule(m_error);
    if (m_view) {
        m_view->resize(width, height);
    }
}

ViewController::~ViewController()
{
    // The QPointer is null if the view was already deleted, for instance by a parent widget, and
    // deleting null does nothing.
    delete m_view.data();
    m_engine.reset();
}

void ViewController::forceRedraw()
{
    if (m_engine) {
        m_engine->forceRedraw();
    }
}

std::optional<std::int64_t> ViewController::handleTopLevelWindowMessage(std::uint32_t message, std::uint64_t wparam,
                                                                        std::int64_t lparam)
{
    if (!m_engine) {
        return std::nullopt;
    }
    return m_engine->handleWindowMessage(message, wparam, lparam);
}

} // namespace engine
