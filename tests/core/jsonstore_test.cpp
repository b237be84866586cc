/*
 * Checks tolerant JSON reading and atomic writing on real files: what is left after a write that
 * succeeds, one whose target is blocked and one whose process is killed. The kill test starts this
 * same test program again with a filter and an environment variable, so one test is the child's
 * endless write loop and another its parent. Without that variable the loop test skips itself.
 */
#include "jsonstore.h"
#include "fileio.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <csignal>

using namespace orvel;
using orvel::test::TempDir;

namespace {

// Lists folders and hidden files too, so a leftover temporary file is counted even if its name
// starts with a dot.
QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

TEST(JsonStore, AtomicWriteCreatesParentsAndLeavesNoTemporaryFile)
{
    TempDir dir;
    const QString target = dir.file(QStringLiteral("a/b/settings.json"));
    Json value = Json::object();
    value["z"] = 1;
    value["a"] = "é";
    writeJsonAtomic(target, value);
    // The exact bytes pin the format: keys in insertion order (z before a), two spaces of indent,
    // é as plain UTF-8 and no newline at the end.
    EXPECT_EQ(dir.read(QStringLiteral("a/b/settings.json")),
              QByteArray("{\n  \"z\": 1,\n  \"a\": \"\xc3\xa9\"\n}"));
    EXPECT_EQ(entries(dir.file(QStringLiteral("a/b"))), QStringList{QStringLiteral("settings.json")});

    // The target exists by now, so this write replaces a file where the first one created it.
    writeStringAtomic(target, QStringLiteral("second"));
    EXPECT_EQ(dir.read(QStringLiteral("a/b/settings.json")), QByteArray("second"));
    EXPECT_EQ(entries(dir.file(QStringLiteral("a/b"))).size(), 1);
}

TEST(JsonStore, ReplaceFileDeletesAnObstacleThenRenames)
{
    TempDir dir;
    dir.write(QStringLiteral("src"), "new");
    // A rename onto an empty folder fails; the folder can be deleted, so the second rename works.
    QDir().mkpath(dir.file(QStringLiteral("target")));
    replaceFile(dir.file(QStringLiteral("src")), dir.file(QStringLiteral("target")));
    EXPECT_EQ(dir.read(QStringLiteral("target")), QByteArray("new"));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("src"))));
}

TEST(JsonStore, FailedReplaceReachesTheCallerAndKeepsTheTemporaryFile)
{
    TempDir dir;
    // A folder with content can be neither renamed over, deleted nor copied over.
    dir.write(QStringLiteral("settings.json/keep"), "x");
    EXPECT_THROW(writeStringAtomic(dir.file(QStringLiteral("settings.json")), QStringLiteral("v")),
                 std::filesystem::filesystem_error);
    const QStringList left = entries(dir.path());
    // The blocking folder and the temporary file, nothing else.
    ASSERT_EQ(left.size(), 2);
    const QString temp = left.filter(QStringLiteral(".tmp")).value(0);
    EXPECT_TRUE(temp.startsWith(QStringLiteral("settings.json.")));
    EXPECT_EQ(dir.read(temp), QByteArray("v"));
    EXPECT_EQ(dir.read(QStringLiteral("settings.json/keep")), QByteArray("x"));
}

TEST(JsonStore, TolerantRead)
{
    TempDir dir;
    EXPECT_FALSE(readJsonTolerant(dir.file(QStringLiteral("missing.json"))).has_value());

    dir.write(QStringLiteral("list.json"), "[1, 2]");
    // A top-level array is accepted: the reader checks the syntax, not the shape, so callers must
    // test the type themselves.
    const auto list = readJsonTolerant(dir.file(QStringLiteral("list.json")));
    ASSERT_TRUE(list.has_value());
    EXPECT_TRUE(list->is_array());

    dir.write(QStringLiteral("cut.json"), "{\"zoom\": 1.5, \"lang");
    {
        // The block ends this capture before the next one starts, so each sees its own message.
        test::CerrCapture err;
        EXPECT_FALSE(readJsonTolerant(dir.file(QStringLiteral("cut.json"))).has_value());
        EXPECT_TRUE(err.text().contains(QStringLiteral("ignoré (JSON invalide : "))) << err.text().toStdString();
    }
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("cut.json"))));
    // The damaged file is moved aside under a new name with its bytes unchanged, so its content
    // can still be recovered.
    EXPECT_EQ(dir.read(QStringLiteral("cut.json.corrompu")), QByteArray("{\"zoom\": 1.5, \"lang"));

    // A file that exists but cannot be read stays where it is.
    QDir().mkpath(dir.file(QStringLiteral("folder.json")));
    test::CerrCapture err;
    EXPECT_FALSE(readJsonTolerant(dir.file(QStringLiteral("folder.json"))).has_value());
    EXPECT_TRUE(err.text().startsWith(QStringLiteral("Lecture impossible de "))) << err.text().toStdString();
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("folder.json"))).isDir());
}

namespace {

// Two payloads differ in their first character only. The 200,000 characters after it make each
// write long enough for a kill to have a chance of landing inside one.
Json payload(char tag)
{
    Json j = Json::object();
    j["v"] = std::string(1, tag) + std::string(200'000, 'x');
    return j;
}

} // namespace

// Runs only as the child of the test below: writes two contents in turn until killed.
TEST(JsonStoreChild, WriteUntilKilled)
{
    const QString target = qEnvironmentVariable("ORVEL_WRITE_LOOP_TARGET");
    if (target.isEmpty())
        GTEST_SKIP() << "helper process of KilledWriterNeverLeavesAHalfWrittenFile";
    for (int i = 0;; ++i)
        writeJsonAtomic(target, payload(i % 2 ? 'a' : 'b'));
}

// A process killed in the middle of writes leaves the old or the new file, never a broken one.
TEST(JsonStore, KilledWriterNeverLeavesAHalfWrittenFile)
{
    TempDir dir;
    const QString target = dir.file(QStringLiteral("settings.json"));
    // The target must be complete before the first round, since a child may be killed before it
    // has finished a single write.
    writeJsonAtomic(target, payload('a'));

    // The delay grows from 250 ms in round 0 to 509 ms in round 7.
    for (int round = 0; round < 8; ++round) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORVEL_WRITE_LOOP_TARGET"), target);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=JsonStoreChild.WriteUntilKilled")});
        ASSERT_TRUE(child.waitForStarted());
        // Let it get well into its loop; a different moment each round.
        QThread::msleep(250 + round * 37);
        ::kill(pid_t(child.processId()), SIGKILL);
        // Once the child is gone, nothing can replace the target while it is read below.
        child.waitForFinished();

        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        Json read;
        ASSERT_NO_THROW(read = Json::parse(bytes.constBegin(), bytes.constEnd())) << round;
        // Both tags are right: the kill may land before or after the new file takes the old one's
        // place.
        EXPECT_TRUE(read == payload('a') || read == payload('b'));
    }
}
