#pragma once

#include "engine/engine.h"
#include "engine/engine_project.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

namespace engine {

// Holds the engine and the module's view of a given size. When the engine or the view cannot be made, engine()
// or view() is null and error() names what is missing. Deleting the controller deletes the view (wherever it was
// embedded) and then the engine.
class ViewController {
public:
    ViewController(int width, int height, const EngineProject& project);
    ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    [[nodiscard]] Engine* engine() const { return m_engine.get(); }
    [[nodiscard]] QWidget* view() const { return m_view; }
    [[nodiscard]] const QString& error() const { return m_error; }

    void forceRedraw();
    // The top-level window's messages go here first; a value means the engine or a plugin handled it.
    [[nodiscard]] std::optional<std::int64_t> handleTopLevelWindowMessage(std::uint32_t message, std::uint64_t wparam,
                                                                          std::int64_t lparam);

private:
    std::unique_ptr<Engine> m_engine;
    QPointer<QWidget> m_view;
    QString m_error;
};

} // namespace engine
