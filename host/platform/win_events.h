#pragma once

#include <cstdint>
#include <functional>

#include "host/platform/manual_reset_event.h"
#include "host/platform/window_id.h"

namespace host::platform {

inline constexpr std::uint32_t kEventSystemForeground = 0x0003u;
inline constexpr std::uint32_t kEventSystemMinimizeStart = 0x0016u;
inline constexpr std::uint32_t kEventSystemMinimizeEnd = 0x0017u;
inline constexpr std::uint32_t kEventObjectLocationChange = 0x800Bu;
inline constexpr std::int32_t kObjIdWindow = 0;

using HookId = std::uint64_t;

struct WinEvent {
    std::uint32_t event = 0;
    WindowId window = 0;
    std::int32_t idObject = 0;
    std::int32_t idChild = 0;
};

// Window-event hooks and the message queue of the thread that installs them.
class WinEvents {
public:
    virtual ~WinEvents() = default;

    // SetWinEventHook out of context, for all processes and threads, skipping this process's own windows.
    // The procedure runs on the installing thread while it pumps its messages. 0 on failure.
    virtual HookId setWinEventHook(std::uint32_t eventMin, std::uint32_t eventMax,
                                   std::function<void(const WinEvent&)> proc) = 0;
    virtual bool unhookWinEvent(HookId hook) = 0;

    [[nodiscard]] virtual std::uint64_t currentThreadId() = 0; // GetCurrentThreadId
    virtual void createMessageQueue() = 0;                     // PeekMessageW(WM_USER, PM_NOREMOVE)

    // MsgWaitForMultipleObjects on one event and any input of this thread's queue, without time limit.
    enum class WaitResult { Event, Input, Other };
    virtual WaitResult waitForEventOrInput(ManualResetEvent& event) = 0;
    // Takes and dispatches every waiting message of this thread; false as soon as WM_QUIT was taken.
    virtual bool pumpMessages() = 0;
    // PostThreadMessageW(WM_QUIT); false when the thread has no queue.
    virtual bool postQuit(std::uint64_t threadId) = 0;
};

} // namespace host::platform
