/*
 * Runs LibreOfficeService against real processes: in most tests a shell script takes the place of
 * soffice, and the last one starts the installed program. The fixture sets PortablePaths to a
 * temporary folder before a service is used, since working folders and the converter profile are
 * placed through it. A test writes a script and an input, builds a service through with, converts,
 * then looks at the result, the script's run log and the folders left behind. Thrown errors pass
 * through failure, which turns them into codes to compare. The two LibreOfficeArgs tests start no
 * process and check the command line and profile text alone.
 */
#include "libreofficeservice.h"

#include "fileio.h"
#include "portablepaths.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <chrono>

using namespace orvel;
using namespace orvel::test;
using namespace std::chrono_literals;

namespace {

// Every test gets its own data folder, hence its own converter profile and tmpDir.
class LibreOfficeServiceTest : public ::testing::Test
{
protected:
    // PortablePaths is shared by the whole process, so it has to point at this test's folder
    // before a service asks it for tmpDir. The write check is replaced by one that says yes to any
    // path.
    void SetUp() override
    {
        PortablePaths::init(
            {.baseDir = m_base.path(), .canWrite = [](const QString&) { return true; }});
    }
    // Runs before the fixture's members are destroyed, so the shared paths are dropped while
    // m_base still exists.
    void TearDown() override { PortablePaths::reset(); }

    // A stand-in for soffice: answers --version, logs its runs, then runs body with $out (the
    // expected output file), $ext, $in and $filter set.
    QString fakeConverter(const QString& body)
    {
        // A fixed path: a second call in the same test overwrites the first script, so services
        // built earlier with that path would run the new body.
        const QString path = m_base.file(QStringLiteral("fake/soffice"));
        // A version query exits before the log line, so it does not show up in runs(). The loop
        // shifts until one argument is left, which is the input. For the filter "odt:writer8" the
        // part before the colon gives ext "odt" and the output doc.odt. The log path is filled in
        // before body is appended, so a body with placeholders of its own must come with them
        // already replaced.
        m_base.write(QStringLiteral("fake/soffice"),
                     (QStringLiteral(
                          "#!/bin/sh\n"
                          "case \"$*\" in *--version*) echo 'LibreOffice 9.9.1.0'; exit 0;; esac\n"
                          "while [ $# -gt 1 ]; do\n"
                          "  case \"$1\" in\n"
                          "    --convert-to) filter=\"$2\";;\n"
                          "    --outdir) outdir=\"$2\";;\n"
                          "  esac\n"
                          "  shift\n"
                          "done\n"
                          "in=\"$1\"\n"
                          "ext=\"${filter%%:*}\"\n"
                          "out=\"$outdir/doc.$ext\"\n"
                          "echo \"$in $filter\" >> '%1'\n")
                          .arg(log())
                      + body)
                         .toUtf8());
        // The script can't be started without an execute bit; the other permissions are kept.
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        return path;
    }
    QString log() const { return m_base.file(QStringLiteral("runs.log")); }
    // One entry per conversion in the order they ran, as the input path, a space and the filter.
    // The log is appended to, so last() is the latest run even after the script was replaced.
    QStringList runs() const
    {
        return QString::fromUtf8(m_base.read(QStringLiteral("runs.log")))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The default content is enough where the script never reads its input. The name is kept as
    // given, so tests can try spaces, accents and capitals.
    QString input(const QString& name, const QByteArray& bytes = "texte")
    {
        m_base.write(QStringLiteral("in/") + name, bytes);
        return m_base.file(QStringLiteral("in/") + name);
    }
    // Private folders of conversions and warm-ups that still exist. An empty list after a run
    // shows that the service cleaned up, also when the run failed.
    QStringList workFolders() const
    {
        return QDir(PortablePaths::instance().tmpDir())
            .entryList({QStringLiteral("lo-*"), QStringLiteral("warm-*")}, QDir::Dirs);
    }

    // Holds the data folder, the script, its log, the inputs and the outputs of one test.
    TempDir m_base;
};

// The lambda keeps its own copy of the path, so the options may outlive the argument. An empty
// optional plays a machine without LibreOffice.
LibreOfficeService::Options with(const std::optional<QString>& soffice,
                                 std::chrono::milliseconds timeout = 120s)
{
    return {.findSoffice = [soffice] { return soffice; }, .timeout = timeout};
}

// Gives the code of a LibreOfficeException, or nothing when work returns normally. In that case
// output keeps its old value. Exceptions of other types go through to the test framework and fail
// the test.
std::optional<LibreOfficeErrorCode> failure(const std::function<void()>& work,
                                            std::optional<QString>* output = nullptr)
{
    try {
        work();
    } catch (const LibreOfficeException& e) {
        if (output)
            *output = e.output();
        return e.code();
    }
    return std::nullopt;
}

// A process without a stat file under /proc is gone.
bool processGone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The state letter stands two characters after the parenthesis that closes the command name.
    // The name may itself contain parentheses, hence the search from the end: in "123 (sleep) Z 1"
    // it finds index 10, and index 12 is the Z.
    const qsizetype paren = line.lastIndexOf(')');
    // A zombie is dead; nobody may reap it in a container without an init.
    return paren > 0 && line.size() > paren + 2 && line[paren + 2] == 'Z';
}

} // namespace

TEST(LibreOfficeArgs, ExactArgumentList)
{
    const QStringList plain = LibreOfficeService::buildArgs(
        QStringLiteral("/data/lo-profile"), QStringLiteral("/t/lo-1/doc.odt"),
        QStringLiteral("docx"), QStringLiteral("/t/b"), QStringLiteral("docx:MS Word 2007 XML"),
        std::nullopt);
    // The profile comes first and the input last. When an output filter is given, it takes the
    // place of the bare extension after --convert-to.
    EXPECT_EQ(plain,
              (QStringList{QStringLiteral("-env:UserInstallation=file:///data/lo-profile"),
                           QStringLiteral("--headless"), QStringLiteral("--norestore"),
                           QStringLiteral("--nolockcheck"), QStringLiteral("--nodefault"),
                           QStringLiteral("--nologo"), QStringLiteral("--nofirststartwizard"),
                           QStringLiteral("--convert-to"), QStringLiteral("docx:MS Word 2007 XML"),
                           QStringLiteral("--outdir"), QStringLiteral("/t/b"),
                           QStringLiteral("/t/lo-1/doc.odt")}));
    const QStringList withIn = LibreOfficeService::buildArgs(
        QStringLiteral("/p"), QStringLiteral("/i/doc.html"), QStringLiteral("odt"),
        QStringLiteral("/o"), std::nullopt, QStringLiteral("HTML (StarWriter)"));
    // Asserted because the next lines index into the list. The plain list has 12 entries; the
    // input filter adds one at index 7 and moves --convert-to to 8. The space in the filter name
    // needs no quotes, as it stays within one argument.
    ASSERT_EQ(withIn.size(), 13);
    EXPECT_EQ(withIn[7], QStringLiteral("--infilter=HTML (StarWriter)"));
    EXPECT_EQ(withIn[8], QStringLiteral("--convert-to"));
    EXPECT_EQ(withIn[9], QStringLiteral("odt"));

    // The trailing slash is dropped, and spaces and accented letters are percent-encoded as UTF-8.
    EXPECT_EQ(
        LibreOfficeService::fileUrl(QStringLiteral("/home/Anne Marie/ORVEL_DATA/lo-profile/")),
        QStringLiteral("file:///home/Anne%20Marie/ORVEL_DATA/lo-profile"));
    EXPECT_EQ(LibreOfficeService::fileUrl(QStringLiteral("/données/é")),
              QStringLiteral("file:///donn%C3%A9es/%C3%A9"));
}

TEST(LibreOfficeArgs, ProfileSeedingText)
{
    EXPECT_EQ(LibreOfficeService::majorMinor(QStringLiteral("LibreOffice 7.4.7.2 40(Build:2)\n")),
              QStringLiteral("7.4"));
    EXPECT_FALSE(LibreOfficeService::majorMinor(QStringLiteral("command not found")));

    // With no registry file yet, the result is a complete document with the single version item.
    const QByteArray fresh = LibreOfficeService::withLastVersion({}, QStringLiteral("7.4"));
    EXPECT_TRUE(fresh.contains("<item oor:path=\"/org.openoffice.Setup/Product\"><prop "
                               "oor:name=\"ooSetupLastVersion\" oor:op=\"fuse\"><value>7.4</value>"
                               "</prop></item>"));
    EXPECT_TRUE(fresh.trimmed().endsWith("</oor:items>"));
    // Writing the same version again changes no byte, so seeding can be repeated before each
    // start.
    EXPECT_EQ(LibreOfficeService::withLastVersion(fresh, QStringLiteral("7.4")), fresh);
    // A new version replaces the old value and keeps everything else.
    const QByteArray kept
        = QByteArray(fresh).replace("</oor:items>", "<item oor:path=\"/x\"/>\n</oor:items>");
    const QByteArray upgraded = LibreOfficeService::withLastVersion(kept, QStringLiteral("24.2"));
    EXPECT_TRUE(upgraded.contains("<value>24.2</value>"));
    EXPECT_FALSE(upgraded.contains("<value>7.4</value>"));
    EXPECT_TRUE(upgraded.contains("<item oor:path=\"/x\"/>"));
}

// The output file decides success, not the exit status: exit 1 with a file passes, exit 0 without
// content is noOutput. A non-zero status without a file is failed, and the exception then carries
// what the program printed.
TEST_F(LibreOfficeServiceTest, StandInConverterOutcomes)
{
    struct Row
    {
        const char* name;
        const char* body;
        std::optional<LibreOfficeErrorCode> code;
    } rows[] = {
        {"exit 1 with a file is a success", "echo converted > \"$out\"\nexit 1\n", std::nullopt},
        {"exit 0 with an empty file", ": > \"$out\"\nexit 0\n", LibreOfficeErrorCode::noOutput},
        {"exit 0 without a file", "exit 0\n", LibreOfficeErrorCode::noOutput},
        {"exit 3 without a file", "echo 'Error: source file could not be loaded'\nexit 3\n",
         LibreOfficeErrorCode::failed},
    };
    // Spaces, an accent and an upper-case extension in one name; the log must still show a plain
    // doc.docx.
    const QString in = input(QStringLiteral("Rapport été final.DOCX"));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        LibreOfficeService service(with(fakeConverter(QString::fromUtf8(r.body))));
        // A folder per row, so that the doc.odt made by the first row can't be taken for the
        // output of a later one.
        const QString outDir = m_base.file(QStringLiteral("out/") + QString::fromUtf8(r.name));
        std::optional<QString> output;
        QString produced;
        const auto code = failure(
            [&] {
                produced = service.convert(in, QStringLiteral("odt"),
                                           QStringLiteral("odt:writer8"), outDir);
            },
            &output);
        EXPECT_EQ(code, r.code);
        if (!code) {
            EXPECT_EQ(produced, QDir(outDir).absoluteFilePath(QStringLiteral("doc.odt")));
        }
        if (code == LibreOfficeErrorCode::failed) {
            EXPECT_TRUE(output && output->contains(QStringLiteral("could not be loaded")));
        }
        // The converter saw the ASCII copy, lower-cased, and the private folder is gone.
        EXPECT_TRUE(runs().last().contains(QStringLiteral("/doc.docx odt:writer8")));
        EXPECT_TRUE(runs().last().contains(QStringLiteral("/lo-")));
        EXPECT_TRUE(workFolders().isEmpty());
    }

    LibreOfficeService none(with(std::nullopt));
    // Filled beforehand so that the check below proves it was replaced by an empty value when no
    // converter is found.
    std::optional<QString> output = QStringLiteral("x");
    EXPECT_EQ(
        failure([&] { none.convert(in, QStringLiteral("odt"), {}, m_base.path()); }, &output),
        LibreOfficeErrorCode::notFound);
    EXPECT_FALSE(output);
    // This script would end with 0, so the missing input has to be noticed by the service itself.
    LibreOfficeService some(with(fakeConverter(QStringLiteral("exit 0\n"))));
    EXPECT_EQ(failure([&] {
                  some.convert(m_base.file(QStringLiteral("missing.docx")), QStringLiteral("odt"),
                               {}, m_base.path());
              }),
              LibreOfficeErrorCode::inputMissing);
    // The path exists but can't be run. That counts as failed, not notFound, and the output must
    // still explain something although no program ever printed a line.
    m_base.write(QStringLiteral("not-a-program"), "data");
    LibreOfficeService broken(with(m_base.file(QStringLiteral("not-a-program"))));
    EXPECT_EQ(
        failure([&] { broken.convert(in, QStringLiteral("odt"), {}, m_base.path()); }, &output),
        LibreOfficeErrorCode::failed);
    EXPECT_TRUE(output && !output->isEmpty());
}

TEST_F(LibreOfficeServiceTest, HangingConverterIsKilledWithItsChildren)
{
    const QString childPid = m_base.file(QStringLiteral("child.pid"));
    // The script starts a background sleep, writes down its process number and waits. Ending the
    // shell alone would leave the sleep running for 300 seconds. The limit of 1500 ms leaves time
    // to write the number first.
    LibreOfficeService service(with(fakeConverter(QStringLiteral("echo working\n"
                                                                 "sleep 300 &\n"
                                                                 "echo $! > '%1'\n"
                                                                 "wait\n")
                                                      .arg(childPid)),
                                    1500ms));
    std::optional<QString> output;
    EXPECT_EQ(failure([&] {
                  service.convert(input(QStringLiteral("a.txt")), QStringLiteral("odt"), {},
                                  m_base.file(QStringLiteral("out")));
              }, &output),
              LibreOfficeErrorCode::timeout);
    EXPECT_TRUE(output && output->contains(QStringLiteral("working")));
    const qint64 pid
        = QString::fromUtf8(m_base.read(QStringLiteral("child.pid"))).trimmed().toLongLong();
    // An empty file would give 0, and as /proc has no entry 0, processGone would then report
    // success for a child that was never seen.
    ASSERT_GT(pid, 0);
    // Polled, because a killed process may take a moment to disappear.
    EXPECT_TRUE(waitUntil([&] { return processGone(pid); }, 5000)) << pid;
    EXPECT_TRUE(workFolders().isEmpty());
}

TEST_F(LibreOfficeServiceTest, ConversionsRunOneAfterTheOtherEvenAfterAFailure)
{
    const QString started = m_base.file(QStringLiteral("started"));
    const QString events = m_base.file(QStringLiteral("events.log"));
    // The slow run holds until the file release exists and then fails; the other one succeeds at
    // once. The start line is logged before the file started is created, so whoever sees that file
    // knows the log entry is there.
    LibreOfficeService service(with(fakeConverter(
        QStringLiteral("echo \"start $ext\" >> '%1'\n"
                       ": > '%2'\n"
                       "if [ \"$ext\" = slow ]; then\n"
                       "  while [ ! -e '%3' ]; do sleep 0.05; done\n"
                       "  echo \"end $ext\" >> '%1'\n"
                       "  exit 2\n"
                       "fi\n"
                       "echo done > \"$out\"\n"
                       "echo \"end $ext\" >> '%1'\n")
            .arg(events, started, m_base.file(QStringLiteral("release"))))));
    const QString in = input(QStringLiteral("a.txt"));
    QFuture<std::optional<LibreOfficeErrorCode>> first = QtConcurrent::run([&] {
        return failure([&] {
            service.convert(in, QStringLiteral("slow"), {}, m_base.file(QStringLiteral("o1")));
        });
    });
    // Without this wait the second call could get in first and the expected order would depend on
    // thread timing.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(started); }, 20000));
    QFuture<QString> second = QtConcurrent::run([&] {
        return service.convert(in, QStringLiteral("odt"), {}, m_base.file(QStringLiteral("o2")));
    });
    // The second call is queued behind the first one, which is still running.
    m_base.write(QStringLiteral("release"), "go");
    first.waitForFinished();
    second.waitForFinished();
    EXPECT_EQ(first.result(), LibreOfficeErrorCode::failed);
    EXPECT_TRUE(second.result().endsWith(QStringLiteral("/doc.odt")));
    // Had the runs overlapped, "start odt" could stand before "end slow". The last two lines also
    // show that the failed run let the queue go on.
    EXPECT_EQ(QString::fromUtf8(m_base.read(QStringLiteral("events.log"))),
              QStringLiteral("start slow\nend slow\nstart odt\nend odt\n"));
}

TEST_F(LibreOfficeServiceTest, WarmUp)
{
    {
        // A machine without LibreOffice is no error for a warm-up, so nothing is printed. The
        // inner block ends this capture of cerr before the next one begins.
        LibreOfficeService none(with(std::nullopt));
        CerrCapture cerr;
        none.warmUp().waitForFinished();
        EXPECT_EQ(cerr.text(), QString());
    }
    LibreOfficeService failing(with(fakeConverter(QStringLiteral("echo boom\nexit 4\n"))));
    CerrCapture cerr;
    // The warm-up runs in the background and gives back a future; the message is complete only
    // once that has finished. The failure is reported on cerr and not thrown to the caller.
    failing.warmUp().waitForFinished();
    EXPECT_TRUE(cerr.text().startsWith(
        QStringLiteral("Préchauffage de LibreOffice : LibreOffice n'a pas réussi à convertir le "
                       "document. boom")))
        << cerr.text().toStdString();
    // The warm-up is a real conversion of a small text file to odt, so it leaves a line in the log
    // and needs the same clean-up.
    EXPECT_TRUE(runs().last().endsWith(QStringLiteral("/doc.txt odt:writer8")));
    EXPECT_TRUE(workFolders().isEmpty());
}

// Needs LibreOffice installed at the path below, and takes as long as a real first start with a
// new profile.
TEST_F(LibreOfficeServiceTest, RealConverterWithSeededProfile)
{
    LibreOfficeService service(with(QStringLiteral("/usr/bin/soffice")));
    const QString in = input(QStringLiteral("Été à Paris — notes.txt"), "Bonjour l'été\n");
    const QString out = service.convert(in, QStringLiteral("odt"), QStringLiteral("odt:writer8"),
                                        m_base.file(QStringLiteral("out dir")));
    EXPECT_EQ(QFileInfo(out).fileName(), QStringLiteral("doc.odt"));
    // An odt file is a ZIP archive, and these four bytes open its first entry.
    EXPECT_TRUE(readFileBytes(out).startsWith("PK\x03\x04"));
    const QByteArray xcu = readFileBytes(PortablePaths::instance().loProfileDir()
                                         + QStringLiteral("/user/registrymodifications.xcu"));
    const QRegularExpression seeded(QStringLiteral(
        "oor:name=\"ooSetupLastVersion\" oor:op=\"fuse\"><value>\\d+\\.\\d+</value>"));
    // The version is matched as a pattern because it depends on the installed program.
    EXPECT_TRUE(seeded.match(QString::fromUtf8(xcu)).hasMatch());
    // The converter kept the value when it rewrote its registry with its own items at exit.
    EXPECT_GT(xcu.count("<item "), 1);
    EXPECT_TRUE(workFolders().isEmpty());
}
