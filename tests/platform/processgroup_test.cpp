// A process started in a group of its own ends with its group, and the group never outlives the
// program that started it.
#include "platform.h"

#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>

using namespace orvel;
using orvel::test::waitUntil;

namespace {

// A live process as /proc shows it; ended processes that nobody has reaped yet (zombies) are
// left out: on machines whose init does not reap, they stay listed.
struct Proc
{
    qint64 pid;
    qint64 parent;
    QByteArray name;
};

std::vector<Proc> groupMembers(qint64 group)
{
    std::vector<Proc> out;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile file(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stat = file.readAll();
        // pid (name) state parent group ...; the name may hold spaces and parentheses.
        const qsizetype open = stat.indexOf('(');
        const qsizetype close = stat.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() < 3 || fields[0] == "Z" || fields[0] == "X"
            || fields[2].toLongLong() != group)
            continue;
        out.push_back({pid, fields[1].toLongLong(), stat.mid(open + 1, close - open - 1)});
    }
    return out;
}

std::string describe(const std::vector<Proc>& procs)
{
    std::string out;
    for (const Proc& p : procs)
        out += " " + std::to_string(p.pid) + " (" + p.name.toStdString() + ")";
    return out;
}

QStringList openDescriptors(qint64 pid)
{
    return QDir(QStringLiteral("/proc/%1/fd").arg(pid))
        .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System);
}

// Ends the groups a test started, however the test ends.
struct GroupsEnder
{
    std::vector<qint64> leaders;
    ~GroupsEnder()
    {
        for (qint64 leader : leaders)
            platform::killProcessGroup(leader);
    }
};

} // namespace

// While the process runs, its group holds one more process: the guard, a child of the leader,
// holding one descriptor of its own and none of the program's (its output pipe among them).
TEST(ProcessGroup, TheGuardIsTheLeadersChildAndHoldsNothingOfTheProgram)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    platform::startInOwnGroup(process);
    process.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(process.waitForStarted(5000));
    const qint64 leader = process.processId();
    const GroupsEnder ender{{leader}};
    ASSERT_TRUE(waitUntil([&] { return groupMembers(leader).size() == 2; }, 5000))
        << describe(groupMembers(leader));
    for (const Proc& p : groupMembers(leader)) {
        if (p.pid == leader) {
            EXPECT_EQ(p.name, "sleep");
            continue;
        }
        EXPECT_EQ(p.parent, leader);
        EXPECT_EQ(p.name, "orvel-guard");
        const QStringList fds = openDescriptors(p.pid);
        ASSERT_EQ(fds.size(), 1) << fds.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(QFile::symLinkTarget(QStringLiteral("/proc/%1/fd/%2").arg(p.pid).arg(fds[0]))
                        .contains(QLatin1String("pipe:")));
    }
    EXPECT_TRUE(platform::killProcessGroup(leader).isEmpty());
    EXPECT_TRUE(process.waitForFinished(5000));
    EXPECT_TRUE(waitUntil([&] { return groupMembers(leader).empty(); }, 2000))
        << describe(groupMembers(leader));
}

// A process that ends by itself takes its guard with it, whenever it ends: at once (maybe before
// the guard is set up), after a while, or with a failure.
TEST(ProcessGroup, AProcessEndingByItselfLeavesNoGuardBehind)
{
    struct Case
    {
        const char* script;
        int exitCode;
    };
    const Case cases[] = {
        {"exit 0", 0},
        {"sleep 0.5; echo done", 0},
        {"sleep 0.3; exit 3", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        platform::startInOwnGroup(process);
        process.start(QStringLiteral("sh"), {QStringLiteral("-c"), QString::fromLatin1(c.script)});
        ASSERT_TRUE(process.waitForStarted());
        const qint64 leader = process.processId();
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.exitCode);
        EXPECT_TRUE(waitUntil([&] { return groupMembers(leader).empty(); }, 2000))
            << "left behind:" << describe(groupMembers(leader));
    }
}

// Runs only as the starter of the test below: starts two processes in groups of their own,
// prints their ids, then waits to be killed.
TEST(ProcessGroupStarter, StartTwoGroupsAndWait)
{
    if (qEnvironmentVariableIsEmpty("ORVEL_GROUP_STARTER"))
        GTEST_SKIP() << "helper process of AKilledStarterTakesItsGroupsWithIt";
    // One started by QProcess, one spoken to in lines.
    QProcess first;
    platform::startInOwnGroup(first);
    first.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(first.waitForStarted());
    std::cout << "leader " << first.processId() << std::endl;
    QString error;
    const std::unique_ptr<platform::LineProcess> second
        = platform::LineProcess::start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")}, error);
    ASSERT_TRUE(second) << error.toStdString();
    std::cout << "leader " << second->pid() << std::endl;
    QThread::sleep(60);
}

// The starter dies with SIGKILL: nothing of its own runs any more, yet its groups go with it.
TEST(ProcessGroup, AKilledStarterTakesItsGroupsWithIt)
{
    QProcess starter;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVEL_GROUP_STARTER"), QStringLiteral("1"));
    starter.setProcessEnvironment(env);
    starter.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=ProcessGroupStarter.StartTwoGroupsAndWait")});
    ASSERT_TRUE(starter.waitForStarted());
    std::vector<qint64> leaders;
    ASSERT_TRUE(waitUntil(
        [&] {
            while (starter.canReadLine()) {
                const QByteArray line = starter.readLine().trimmed();
                if (line.startsWith("leader "))
                    leaders.push_back(line.mid(7).toLongLong());
            }
            return leaders.size() == 2 || starter.state() == QProcess::NotRunning;
        },
        10000));
    const GroupsEnder ender{leaders};
    ASSERT_EQ(leaders.size(), 2u) << starter.readAll().toStdString();
    for (qint64 leader : leaders) {
        ASSERT_TRUE(waitUntil([&] { return groupMembers(leader).size() == 2; }, 5000))
            << describe(groupMembers(leader));
    }
    ::kill(pid_t(starter.processId()), SIGKILL);
    ASSERT_TRUE(starter.waitForFinished(5000));
    QElapsedTimer clock;
    clock.start();
    for (qint64 leader : leaders) {
        EXPECT_TRUE(waitUntil([&] { return groupMembers(leader).empty(); }, 2000))
            << "still running:" << describe(groupMembers(leader));
    }
    std::cout << "[ groups ] both groups gone " << clock.elapsed() << " ms after the starter"
              << std::endl;
}

// A helper spoken to in lines: answers come back line by line, a silent helper times out, one
// that ends reads as closed, and ending it ends its whole group (a child it started included).
TEST(LineProcess, TalksInLinesAndEndsWithItsGroup)
{
    QString error;
    const std::unique_ptr<platform::LineProcess> echo = platform::LineProcess::start(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"),
         QStringLiteral("sleep 60 & while read l; do if [ \"$l\" = quit ]; then exit 0; fi; "
                        "echo \"got $l\"; echo oops >&2; done")},
        error);
    ASSERT_TRUE(echo) << error.toStdString();
    const GroupsEnder ender{{echo->pid()}};
    QByteArray line;
    for (const char* text : {"one", "two words", "é"}) {
        ASSERT_TRUE(echo->writeLine(text));
        ASSERT_EQ(echo->readLine(line, std::chrono::seconds(5)), platform::LineProcess::Read::line);
        EXPECT_EQ(line, QByteArray("got ") + text) << "error output must not mix in";
    }
    EXPECT_EQ(echo->readLine(line, std::chrono::milliseconds(200)),
              platform::LineProcess::Read::timeout);
    // sh, sleep and the guard.
    EXPECT_TRUE(waitUntil([&] { return groupMembers(echo->pid()).size() == 3; }, 5000))
        << describe(groupMembers(echo->pid()));
    EXPECT_GT(platform::processGroupResidentBytes(echo->pid()), 0);
    echo->kill();
    EXPECT_TRUE(waitUntil([&] { return groupMembers(echo->pid()).empty(); }, 2000))
        << describe(groupMembers(echo->pid()));
    EXPECT_FALSE(echo->writeLine("after")) << "a dead helper takes no more";

    const std::unique_ptr<platform::LineProcess> quitter
        = platform::LineProcess::start(QStringLiteral("/bin/sh"),
                                       {QStringLiteral("-c"), QStringLiteral("read l; exit 0")},
                                       error);
    ASSERT_TRUE(quitter);
    ASSERT_TRUE(quitter->writeLine("quit"));
    EXPECT_EQ(quitter->readLine(line, std::chrono::seconds(5)),
              platform::LineProcess::Read::closed);

    const std::unique_ptr<platform::LineProcess> missing = platform::LineProcess::start(
        QStringLiteral("/nonexistent/program"), {}, error);
    // exec fails in the child: it ends at once, and reads as closed.
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->readLine(line, std::chrono::seconds(5)),
              platform::LineProcess::Read::closed);
}
