#pragma once

#include "editorbridge.h"
#include "testsupport.h"

#include <QSize>
#include <QString>

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace orvel::test {

// What a bridge task ended with, filled in when the task finishes.
template<typename T>
struct Outcome
{
    bool done = false;
    std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> value;
    std::optional<QString> error;
};

template<typename T>
QCoro::Task<void> collect(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            out->value = std::monostate();
        } else {
            out->value = co_await task;
        }
    } catch (const EditorBridgeException& e) {
        out->error = e.message();
    }
    out->done = true;
}

// Starts the task; the outcome fills in as the event loop runs.
template<typename T>
std::shared_ptr<Outcome<T>> start(QCoro::Task<T>&& task)
{
    auto out = std::make_shared<Outcome<T>>();
    collect(std::move(task), out);
    return out;
}

// Runs the event loop until the task finishes or the deadline passes.
template<typename T>
Outcome<T> finish(QCoro::Task<T>&& task, int timeoutMs = 20000)
{
    auto out = start(std::move(task));
    waitUntil([&] { return out->done; }, timeoutMs);
    return *out;
}

// The built editor page.
QString editorAssetsDir();
bool editorPageBuilt();

// The real EditorBridge attached to the real built page, shown offscreen at `size` so that the
// page lays out and paints as it does in the window. Everything a test sends must be declared
// by the page, with records that fit.
class RealPageTest : public ::testing::Test
{
protected:
    explicit RealPageTest(QSize size = {1000, 800})
        : m_size(size)
    {
    }
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<EditorBridge> m_bridge;

private:
    QSize m_size;
};

// A small page of the test's own with the same host adapter contract as the editor: it posts
// "ready" when readyScript says so and runs requestScript for each request. For what the real
// page cannot show on demand: never answering, never becoming ready.
void writeTestPage(const TempDir& dir, const QString& requestScript,
                   bool sendsReady = true);

} // namespace orvel::test
