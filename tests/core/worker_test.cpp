/*
 * Checks that onWorker runs a function on another thread and gives its value or exception back on
 * the thread that awaits it, and that diag writes one line per call to stderr. A small coroutine
 * records what happened in an Outcome, and the test waits until that is marked done.
 */
#include "diagnostics.h"
#include "testsupport.h"
#include "worker.h"

#include <QThread>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

using namespace orvel;
using orvel::test::CerrCapture;
using orvel::test::waitUntil;

namespace {

struct Outcome
{
    bool done = false;
    std::optional<int> value;
    QString failure;
    QThread* resumedOn = nullptr;
};

// out has to outlive the coroutine. done is set last, so the test never reads a half-filled
// Outcome.
QCoro::Task<void> awaitValue(QCoro::Task<int> job, Outcome* out)
{
    try {
        out->value = co_await std::move(job);
    } catch (const std::invalid_argument& e) {
        out->failure = QString::fromUtf8(e.what());
    }
    out->resumedOn = QThread::currentThread();
    out->done = true;
}

} // namespace

TEST(Worker, GivesTheResultOrTheExceptionBackOnTheAwaitingThread)
{
    struct Case
    {
        const char* name;
        bool fails;
    };
    for (const Case c : {Case{"a result", false}, Case{"an exception", true}}) {
        SCOPED_TRACE(c.name);
        // Written on the worker and read only after done, so the two accesses do not overlap.
        QThread* ranOn = nullptr;
        const bool fails = c.fails;
        auto job = onWorker([&ranOn, fails] {
            ranOn = QThread::currentThread();
            if (fails)
                throw std::invalid_argument("mauvais");
            return 42;
        });
        Outcome out;
        // The returned task is dropped: QCoro tasks start at once and run on without it.
        awaitValue(std::move(job), &out);
        ASSERT_TRUE(waitUntil([&] { return out.done; }));
        EXPECT_NE(ranOn, QThread::currentThread());
        EXPECT_EQ(out.resumedOn, QThread::currentThread());
        if (fails) {
            EXPECT_FALSE(out.value.has_value());
            EXPECT_EQ(out.failure, QStringLiteral("mauvais"));
        } else {
            EXPECT_EQ(out.value, 42);
            EXPECT_TRUE(out.failure.isEmpty());
        }
    }
}

TEST(Diagnostics, OneLineEachOnStderr)
{
    CerrCapture err;
    diag(QStringLiteral("Échec : premier"));
    diag(QStringLiteral("second"));
    EXPECT_EQ(err.text(), QStringLiteral("Échec : premier\nsecond\n"));
}
