#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <memory>

#include "engine/api/method_call.h"
#include "engine/api/method_result.h"

namespace host {

// Whether `newer`, waiting right behind `older`, replaces everything `older` would do, so that `older` may be
// answered true without running: the same setter of one value (mode, speed, mute, volume, or one monitor's
// mute or volume) or a per-monitor layout covering at least the older one's monitors, both with arguments that
// the handler accepts.
[[nodiscard]] bool SupersededBy(const engine::MethodCall& older, const engine::MethodCall& newer);

// The module's calls on their way to the handler. They run in the order they came, at most one per turn of the
// event loop (a call that comes alone runs at once), so that the window paints and takes input between them
// however many arrive at once; a call that the call waiting behind it supersedes (SupersededBy) is answered true
// without its work. UI thread only.
class ChannelCallQueue {
public:
    using Runner = std::function<void(const engine::MethodCall& call, engine::MethodResult& result)>;

    explicit ChannelCallQueue(Runner runner) : m_runner(std::move(runner)) { }

    void push(engine::MethodCall call, std::unique_ptr<engine::MethodResult> result);
    [[nodiscard]] std::size_t waiting() const { return m_calls.size(); }
    // Calls answered without running since the start.
    [[nodiscard]] std::size_t skipped() const { return m_skipped; }

private:
    struct Waiting {
        engine::MethodCall call;
        std::unique_ptr<engine::MethodResult> result;
    };

    void schedule();
    void runNext();

    Runner m_runner;
    std::deque<Waiting> m_calls;
    std::size_t m_skipped = 0;
    bool m_scheduled = false;
    bool m_running = false;
    QObject m_turns; // queued turns die with it
};

} // namespace host
