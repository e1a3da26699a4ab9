#pragma once

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace app::services::detail {

// One result that any number of coroutines can wait for (the single-flight token renewal). Resolving resumes
// every waiter in the order it began waiting; waiting after the result is known completes at once. UI thread only.
template <class T>
class SharedOutcome : public std::enable_shared_from_this<SharedOutcome<T>> {
public:
    [[nodiscard]] bool isResolved() const { return m_value.has_value(); }

    void resolve(T value)
    {
        if (m_value) {
            return;
        }
        m_value = std::move(value);
        auto waiters = std::move(m_waiters);
        m_waiters.clear();
        for (auto handle : waiters) {
            handle.resume();
        }
    }

    struct Awaiter {
        std::shared_ptr<SharedOutcome> outcome;
        bool await_ready() const noexcept { return outcome->m_value.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) { outcome->m_waiters.push_back(handle); }
        T await_resume() const { return *outcome->m_value; }
    };

    [[nodiscard]] Awaiter wait() { return Awaiter{this->shared_from_this()}; }

private:
    std::optional<T> m_value;
    std::vector<std::coroutine_handle<>> m_waiters;
};

} // namespace app::services::detail
