#include "platform.h"

#include "testsupport.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <thread>

using namespace orvel;
using orvel::platform::FileLock;
using orvel::test::TempDir;
using orvel::test::waitUntil;

TEST(FileLock, OneHolderAtATimeUntilReleased)
{
    TempDir dir;
    const QString file = dir.file(QStringLiteral("sessions/a.lock"));
    EXPECT_FALSE(FileLock::isHeld(file)); // no file yet
    std::unique_ptr<FileLock> first = FileLock::tryAcquire(file);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->path(), file);
    EXPECT_TRUE(FileLock::isHeld(file));
    // A second holder in the same process is refused too: the lock belongs to the open file.
    EXPECT_FALSE(FileLock::tryAcquire(file));
    // Looking does not take the lock away.
    EXPECT_TRUE(FileLock::isHeld(file));
    first.reset();
    EXPECT_FALSE(FileLock::isHeld(file));
    EXPECT_TRUE(FileLock::tryAcquire(file));
}

TEST(FileLock, AnUnopenableFileIsAFailureNotAHeldLock)
{
    TempDir dir;
    // A folder where the lock file would go.
    QDir().mkpath(dir.file(QStringLiteral("taken.lock")));
    EXPECT_THROW(FileLock::tryAcquire(dir.file(QStringLiteral("taken.lock"))),
                 std::filesystem::filesystem_error);
}

// Another process holds the lock (util-linux's flock command); when that process is killed, the
// system releases the lock and the file can be taken: a crashed owner never holds it.
TEST(FileLock, AKilledHolderLetsGo)
{
    const QString flock = QStandardPaths::findExecutable(QStringLiteral("flock"));
    if (flock.isEmpty())
        GTEST_SKIP() << "no flock command";
    TempDir dir;
    const QString file = dir.file(QStringLiteral("b.lock"));
    QProcess holder;
    // --no-fork: the lock's holder is the very process we kill.
    holder.start(flock, {QStringLiteral("--no-fork"), QStringLiteral("--exclusive"), file,
                         QStringLiteral("sleep"), QStringLiteral("60")});
    ASSERT_TRUE(holder.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return FileLock::isHeld(file); }));
    EXPECT_FALSE(FileLock::tryAcquire(file));
    ::kill(pid_t(holder.processId()), SIGKILL);
    ASSERT_TRUE(holder.waitForFinished());
    EXPECT_FALSE(FileLock::isHeld(file));
    EXPECT_TRUE(FileLock::tryAcquire(file));
}

TEST(FileLock, AcquireWaitsForTheHolderWithinItsTimeOut)
{
    TempDir dir;
    const QString file = dir.file(QStringLiteral("lo-profile.lock"));
    std::unique_ptr<FileLock> first = FileLock::acquire(file, std::chrono::milliseconds(0));
    ASSERT_TRUE(first);
    // Still held when the time is up: nothing, and the holder keeps it.
    EXPECT_FALSE(FileLock::acquire(file, std::chrono::milliseconds(150)));
    EXPECT_TRUE(FileLock::isHeld(file));
    // Let go while another waits: the waiter gets it.
    std::thread holder([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        first.reset();
    });
    std::unique_ptr<FileLock> second = FileLock::acquire(file, std::chrono::seconds(30));
    holder.join();
    ASSERT_TRUE(second);
    EXPECT_FALSE(FileLock::tryAcquire(file));
}
