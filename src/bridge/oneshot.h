#pragma once

#include "json.h"

#include <QString>

#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {

// A completion that happens once, with a JSON value or an error text, and that coroutines
// co_await. Copies share the same state; completing an already completed one does nothing, so
// a late answer, a time-out and a dispose can race without harm.
class OneShot
{
public:
    OneShot();

    bool isDone() const { return m_state->done; }
    // Both return false when the completion had already happened. Waiters are resumed before
    // they return, so callers must not touch state a waiter may have destroyed.
    bool complete(Json value = Json());
    bool fail(const QString& error);

    bool await_ready() const noexcept { return m_state->done; }
    void await_suspend(std::coroutine_handle<> waiter) { m_state->waiters.push_back(waiter); }
    // Throws EditorBridgeException with the error text.
    Json await_resume() const;

private:
    struct State
    {
        bool done = false;
        Json value;
        std::optional<QString> error;
        std::vector<std::coroutine_handle<>> waiters;
    };
    bool finish();

    std::shared_ptr<State> m_state;
};

} // namespace orvel
