#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QtConcurrent/QtConcurrentRun>

#include <type_traits>
#include <utility>

namespace app::kit {

// Runs `work` on the global thread pool and resumes the awaiting coroutine on its own thread (the UI thread) with
// the result. `work` must not throw: return an error value instead, and raise on the UI thread.
template <class Work>
auto runInThreadPool(Work work) -> QCoro::Task<std::invoke_result_t<Work>>
{
    co_return co_await QtConcurrent::run(std::move(work));
}

} // namespace app::kit
