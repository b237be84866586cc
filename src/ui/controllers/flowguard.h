#pragma once

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace orvel {

// Thrown where a flow resumes after the object it belongs to was destroyed; the flow starters
// drop it without a word.
class FlowAbandoned final : public std::runtime_error
{
public:
    FlowAbandoned()
        : std::runtime_error("flow abandoned")
    {
    }
};

bool isAbandoned(std::exception_ptr failure);

namespace detail {

template<typename T>
QCoro::Task<T> awaitWhileAlive(QPointer<const QObject> owner, QCoro::Task<T> task)
{
    // A failure of the awaited work after the owner died is not the flow's business any more.
    std::exception_ptr failure;
    if constexpr (std::is_void_v<T>) {
        try {
            co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!owner)
            throw FlowAbandoned();
        if (failure)
            std::rethrow_exception(failure);
    } else {
        std::optional<T> value;
        try {
            value.emplace(co_await std::move(task));
        } catch (...) {
            failure = std::current_exception();
        }
        if (!owner)
            throw FlowAbandoned();
        if (failure)
            std::rethrow_exception(failure);
        co_return std::move(*value);
    }
}

} // namespace detail

// Ties a flow to the object it belongs to. What a flow awaits that can outlast the object (a
// worker, the page, a question) is awaited through the guard: when the object is gone by then,
// the flow ends there with FlowAbandoned instead of touching it.
class FlowGuard final
{
public:
    explicit FlowGuard(const QObject* owner)
        : m_owner(owner)
    {
    }

    bool alive() const { return !m_owner.isNull(); }

    template<typename T>
    QCoro::Task<T> operator()(QCoro::Task<T>&& task) const
    {
        return detail::awaitWhileAlive<T>(m_owner, std::move(task));
    }

private:
    QPointer<const QObject> m_owner;
};

} // namespace orvel
