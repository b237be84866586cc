#include "oneshot.h"

#include "editorbridgeexception.h"

namespace orvel {

OneShot::OneShot()
    : m_state(std::make_shared<State>())
{
}

bool OneShot::complete(Json value)
{
    if (m_state->done)
        return false;
    m_state->value = std::move(value);
    return finish();
}

bool OneShot::fail(const QString& error)
{
    if (m_state->done)
        return false;
    m_state->error = error;
    return finish();
}

bool OneShot::finish()
{
    // Keep the state alive while the waiters run: one of them may drop the last other copy.
    const std::shared_ptr<State> state = m_state;
    state->done = true;
    const std::vector<std::coroutine_handle<>> waiters = std::move(state->waiters);
    state->waiters.clear();
    for (std::coroutine_handle<> waiter : waiters)
        waiter.resume();
    return true;
}

Json OneShot::await_resume() const
{
    if (m_state->error)
        throw EditorBridgeException(*m_state->error);
    return m_state->value;
}

} // namespace orvel
