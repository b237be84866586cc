#pragma once

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace orvel {

namespace detail {

// What a worker's job ended with; the failure crosses the thread as an exception_ptr.
template<typename T>
struct WorkerOutcome
{
    std::optional<T> value;
    std::exception_ptr failure;
};

template<>
struct WorkerOutcome<void>
{
    std::exception_ptr failure;
};

template<typename T>
QCoro::Task<T> awaitWorker(QFuture<WorkerOutcome<T>> future)
{
    WorkerOutcome<T> outcome = co_await future;
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*outcome.value);
}

} // namespace detail

// Runs blocking, thread-safe work on the worker pool; the awaiting coroutine gets its result or
// its exception. Not a coroutine itself: GCC 12 mishandles coroutines whose by-value parameters
// are lambdas, so the lambda goes to the pool here and only the future is awaited. For the
// same reason, call it in a statement of its own and co_await the task it gives:
//     auto job = onWorker([=] { ... });
//     const auto result = co_await std::move(job);
template<typename F>
QCoro::Task<std::invoke_result_t<F>> onWorker(F work)
{
    using T = std::invoke_result_t<F>;
    auto future = QtConcurrent::run([work = std::move(work)]() mutable {
        detail::WorkerOutcome<T> outcome;
        try {
            if constexpr (std::is_void_v<T>)
                work();
            else
                outcome.value.emplace(work());
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        return outcome;
    });
    return detail::awaitWorker<T>(std::move(future));
}

} // namespace orvel
