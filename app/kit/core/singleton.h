#pragma once

#include <functional>
#include <memory>

namespace app::kit {

// Process-wide services are created on first use and kept for the run. Tests drop all of them at once with
// resetSingletonsForTests(); the next instance() call creates a fresh one.
void registerSingletonReset(std::function<void()> reset);

// Destroys every singleton created so far, newest first. Tests call it between cases; never the program.
void resetSingletonsForTests();

namespace detail {
template <class T>
std::unique_ptr<T>& singletonSlot()
{
    static std::unique_ptr<T> slot;
    return slot;
}
} // namespace detail

// The one instance of T; T declares `friend T& app::kit::singleton<T>();` when its constructor is private.
template <class T>
T& singleton()
{
    auto& slot = detail::singletonSlot<T>();
    if (!slot) {
        slot.reset(new T());
        registerSingletonReset([] { detail::singletonSlot<T>().reset(); });
    }
    return *slot;
}

} // namespace app::kit
