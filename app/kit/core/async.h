#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QtConcurrent/QtConcurrentRun>

#include <type_traits>
#include <utility>

namespace app::kit {

// Two rules for every coroutine of the module:
// - No lambda or braced temporary inside a co_await expression: g++ 12 can destroy such temporaries twice. Name
//   them first (`auto job = [..] {..}; auto task = run(std::move(job)); co_await std::move(task);`).
// - co_return only locals or temporaries: QCoro 0.8 moves from any other lvalue given to co_return, members
//   included (`co_return T(m_member);`).

// Runs `work` on the global thread pool and resumes the awaiting coroutine on its own thread (the UI thread) with
// the result. `work` must not throw: return an error value instead, and raise on the UI thread.
template <class Work>
auto runInThreadPool(Work work) -> QCoro::Task<std::invoke_result_t<Work>>
{
    auto future = QtConcurrent::run(std::move(work));
    co_return co_await future;
}

} // namespace app::kit
