/*
 * Keeps the host's registry pointer and turns callback-style facilities into coroutines.
 * chooseFiles and makeVideoStill look a facility up, give it a callback that shares its state with
 * a CallbackAwaiter, and await the answer; without the facility they return an empty result at
 * once.
 */
#include "services/app/module_plugins.h"

#include <QCoreApplication>

#include <atomic>
#include <coroutine>
#include <functional>
#include <memory>

namespace app::services {

namespace {
// Held without ownership. The atomic covers the pointer alone, not the registry behind it.
std::atomic<engine::PluginRegistry*> g_registry{nullptr};

// Turns a facility's "done" callback into an await. The coroutine resumes on a later turn of the event loop, never
// inside the facility's own call.
template <class Result>
class CallbackAwaiter {
public:
    [[nodiscard]] std::function<void(Result)> callback() const
    {
        return [state = m_state](Result result) {
            if (state->value) {
                return; // a second answer is ignored
            }
            state->value = std::move(result);
            // The handle is taken out as it is read, so the coroutine is resumed once. It is null
            // when the answer came before the await; then the stored value is enough.
            if (auto waiting = std::exchange(state->waiting, {})) {
                QMetaObject::invokeMethod(
                    qApp, [waiting] { waiting.resume(); }, Qt::QueuedConnection);
            }
        };
    }
    // True when the facility answered within its own call: the coroutine goes on without
    // suspending, after that call has returned.
    bool await_ready() const { return m_state->value.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) { m_state->waiting = handle; }
    // Moves the value out, so an awaiter serves a single await.
    Result await_resume() { return std::move(*m_state->value); }

private:
    struct State {
        std::optional<Result> value;
        std::coroutine_handle<> waiting;
    };
    // Shared with the callback, which may therefore be kept by the facility after the awaiter is
    // gone.
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
} // namespace

void setPluginRegistry(engine::PluginRegistry* registry)
{
    g_registry.store(registry);
}

engine::PluginRegistry* pluginRegistry()
{
    return g_registry.load();
}

QCoro::Task<std::vector<std::string>> chooseFiles(engine::FileDialog::Options options)
{
    auto* dialog = facility<engine::FileDialog>();
    if (!dialog) {
        co_return std::vector<std::string>();
    }
    CallbackAwaiter<std::vector<std::string>> answer;
    dialog->openFiles(std::move(options), answer.callback());
    std::vector<std::string> paths = co_await answer;
    co_return paths;
}

QCoro::Task<std::optional<std::string>> makeVideoStill(engine::VideoThumbnail::Request request)
{
    auto* thumbnails = facility<engine::VideoThumbnail>();
    if (!thumbnails) {
        co_return std::nullopt;
    }
    CallbackAwaiter<std::optional<std::string>> answer;
    thumbnails->createJpeg(std::move(request), answer.callback());
    std::optional<std::string> path = co_await answer;
    co_return path;
}

} // namespace app::services
