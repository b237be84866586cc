// Killing the program at any moment of a save never breaks the file: a child process saves over
// a file through DocumentService and is killed (SIGKILL) at random moments; the file must then
// be the whole old or the whole new document, and the next save must work.
#include "documentservice.h"
#include "fileio.h"
#include "killsavedocs.h"
#include "libreofficeservice.h"
#include "portablepaths.h"
#include "testsupport.h"
#include "ziptools.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>

using namespace orvel;
using namespace orvel::test;

namespace {

// A run of the child program, read line by line.
class Child
{
public:
    Child(const QString& data, const QString& target, QChar letter, int size, bool loop)
    {
        QStringList args{data, target, QString(letter), QString::number(size)};
        if (loop)
            args << QStringLiteral("--loop");
        m_process.start(binDir() + QStringLiteral("/killsave_child"), args);
    }

    // The next line it printed; nothing when it ended first or the time ran out.
    std::optional<QString> nextLine(int timeoutMs = 60000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!m_process.canReadLine()) {
            // False once it has ended (or the time is up).
            if (!m_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())))
                && !m_process.canReadLine())
                return std::nullopt;
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }

    // Lets it run for ms more, then kills it; false when it ended by itself before.
    bool killAfter(int ms)
    {
        if (m_process.state() == QProcess::NotRunning || m_process.waitForFinished(ms))
            return false;
        m_process.kill();
        m_process.waitForFinished(30000);
        return true;
    }

    // Runs it to the end; true when it ended well.
    bool finish(int timeoutMs = 180000)
    {
        if (m_process.state() != QProcess::NotRunning)
            m_process.waitForFinished(timeoutMs);
        return m_process.state() == QProcess::NotRunning
               && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

    std::string errors() { return m_process.readAllStandardError().toStdString(); }

private:
    QProcess m_process;
};

// Converter processes (LibreOffice's oosplash and soffice.bin) whose command line names folder:
// those of the child's data folder.
struct Converter
{
    qint64 pid;
    QString commandLine;
};

std::vector<Converter> convertersUsing(const QString& folder)
{
    std::vector<Converter> out;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> args = file.readAll().split('\0');
        const QByteArray program = args.first().mid(args.first().lastIndexOf('/') + 1);
        const QByteArray line = args.join(' ');
        if ((program.startsWith("soffice") || program == "oosplash")
            && line.contains(folder.toUtf8()))
            out.push_back({pid, QString::fromLocal8Bit(line).trimmed()});
    }
    return out;
}

std::string describe(const std::vector<Converter>& converters)
{
    std::string out;
    for (const Converter& c : converters)
        out += "\n  " + std::to_string(c.pid) + " " + c.commandLine.left(160).toStdString();
    return out;
}

// Ends what a test leaves behind, so that no converter outlives it.
void endConverters(const QString& folder)
{
    for (const Converter& c : convertersUsing(folder))
        ::kill(pid_t(c.pid), SIGKILL);
}

// A package records when it was written (ZIP entry times): two whole writes of one document
// differ there only. Bytes that are no whole archive come back unchanged.
QByteArray withoutEntryTimes(QByteArray zip)
{
    const auto u16 = [&](qsizetype at) {
        return quint32(uchar(zip[at])) | quint32(uchar(zip[at + 1])) << 8;
    };
    const auto u32 = [&](qsizetype at) { return u16(at) | u16(at + 2) << 16; };
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06"));
    if (end < 0 || end + 22 > zip.size())
        return zip;
    QByteArray out = zip;
    qsizetype at = u32(end + 16);
    for (quint32 i = 0, n = u16(end + 10); i < n; ++i) {
        if (at + 46 > zip.size() || zip.mid(at, 4) != QByteArray("PK\x01\x02"))
            return zip;
        const qsizetype local = u32(at + 42);
        if (local + 30 > zip.size() || zip.mid(local, 4) != QByteArray("PK\x03\x04"))
            return zip;
        out.replace(at + 12, 4, QByteArray(4, '\0'));
        out.replace(local + 10, 4, QByteArray(4, '\0'));
        at += 46 + u16(at + 28) + u16(at + 30) + u16(at + 32);
    }
    return out;
}

QByteArray readAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QChar other(QChar letter)
{
    return letter == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
}

// Every test draws its kill moments from one seed: KILLSAVE_SEED repeats a run.
class KillSave : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bool given = false;
        m_seed = qEnvironmentVariable("KILLSAVE_SEED").toUInt(&given);
        if (!given)
            m_seed = std::random_device()();
        m_random.seed(m_seed);
        std::cout << "[ killsave ] KILLSAVE_SEED=" << m_seed << std::endl;
        QDir().mkpath(m_dir.file(QStringLiteral("docs")));
    }

    void TearDown() override { endConverters(m_dir.path()); }

    int uniform(int low, int high)
    {
        return std::uniform_int_distribution<int>(low, high)(m_random);
    }

    QString data() const { return m_dir.file(QStringLiteral("data")); }

    // A save run to its end; the lines it printed.
    QStringList cleanSave(const QString& target, QChar letter, int size)
    {
        Child child(data(), target, letter, size, false);
        QStringList lines;
        while (const std::optional<QString> line = child.nextLine())
            lines << *line;
        EXPECT_TRUE(child.finish()) << child.errors();
        EXPECT_EQ(lines.value(lines.size() - 1), QStringLiteral("saved"));
        return lines;
    }

    // The files killed writes left beside the target: only their temporary files, named after
    // it, may be there.
    QStringList leftoversBeside(const QString& target) const
    {
        const QString name = QFileInfo(target).fileName();
        QStringList names = QFileInfo(target).dir().entryList(QDir::Files | QDir::Hidden);
        names.removeAll(name);
        for (const QString& left : names) {
            EXPECT_TRUE(left.startsWith(name + QLatin1Char('.'))
                        && left.endsWith(QLatin1String(".tmp")))
                << left.toStdString();
        }
        return names;
    }

    TempDir m_dir;
    quint32 m_seed = 0;
    std::mt19937 m_random;
};

// Native package and plain text: the child saves A, B, A, … in a loop until killed; every
// moment of a write (the temporary file, its flush, the rename, the folder flush) gets hit.
struct ByteCase
{
    const char* name;
    const char* extension;
    bool package;
};

void PrintTo(const ByteCase& c, std::ostream* out)
{
    *out << c.name;
}

class KillSaveBytes : public KillSave, public ::testing::WithParamInterface<ByteCase>
{
};

TEST_P(KillSaveBytes, TheFileIsTheWholeOldOrNewDocumentAfterEveryKill)
{
    constexpr int kKills = 40;
    constexpr int kSize = 2000;
    const ByteCase& c = GetParam();
    SCOPED_TRACE(::testing::Message() << "KILLSAVE_SEED=" << m_seed);
    const QString target = m_dir.file(QStringLiteral("docs/Compte rendu été.") + c.extension);
    const QString refs = m_dir.file(QStringLiteral("refs/"));
    QDir().mkpath(refs);
    const auto normal = [&](const QByteArray& bytes) {
        return c.package ? withoutEntryTimes(bytes) : bytes;
    };
    // The references come from clean runs of the same child.
    std::map<QChar, QByteArray> reference;
    for (QChar letter : {QLatin1Char('A'), QLatin1Char('B')}) {
        const QString ref = refs + letter + QLatin1Char('.') + c.extension;
        cleanSave(ref, letter, kSize);
        reference[letter] = normal(readAll(ref));
        ASSERT_FALSE(reference[letter].isEmpty());
    }
    ASSERT_NE(reference[QLatin1Char('A')], reference[QLatin1Char('B')]);
    cleanSave(target, QLatin1Char('A'), kSize);
    const auto whole = [&]() -> std::optional<QChar> {
        const QByteArray now = normal(readAll(target));
        for (const auto& [letter, bytes] : reference) {
            if (now == bytes)
                return letter;
        }
        return std::nullopt;
    };
    ASSERT_EQ(whole(), QLatin1Char('A'));

    std::map<QChar, int> found;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE(::testing::Message() << "kill " << kill);
        const QChar before = *whole();
        Child child(data(), target, other(before), kSize, true);
        ASSERT_EQ(child.nextLine(), QStringLiteral("ready")) << child.errors();
        // Several saves fit in the longest wait, none in the shortest.
        ASSERT_TRUE(child.killAfter(uniform(0, 40))) << "a save failed: " << child.errors();
        const std::optional<QChar> after = whole();
        ASSERT_TRUE(after.has_value()) << "the file is neither document after the kill ("
                                       << readAll(target).size() << " bytes)";
        ++found[*after];
    }
    const QStringList leftovers = leftoversBeside(target);

    // The temporary files of killed writes do not get in the way of the next save, which
    // leaves them while they are young (another process might still be writing them).
    const QChar last = other(*whole());
    cleanSave(target, last, kSize);
    EXPECT_EQ(whole(), last);
    EXPECT_EQ(leftoversBeside(target), leftovers);
    // Once they are old, the next save of the file takes them all away.
    for (const QString& left : leftovers) {
        std::filesystem::last_write_time(
            fsPath(QFileInfo(target).dir().filePath(left)),
            std::filesystem::file_time_type::clock::now() - kStaleTemporaryAge
                - std::chrono::seconds(1));
    }
    cleanSave(target, other(last), kSize);
    EXPECT_EQ(whole(), other(last));
    EXPECT_EQ(leftoversBeside(target), QStringList());
    std::cout << "[ killsave ] " << c.name << ": " << kKills << " kills, then "
              << found[QLatin1Char('A')] << "× A and " << found[QLatin1Char('B')]
              << "× B; temporary files left beside the file: " << leftovers.size()
              << ", removed by the first save after they were old" << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Formats, KillSaveBytes,
                         ::testing::Values(ByteCase{"orvel", "orvel", true},
                                           ByteCase{"txt", "txt", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Word: each run saves once through both LibreOffice conversions. The kill falls in a phase
// drawn at random (the steps between the progress messages, the last one being the write and
// rename of the file) at a random point of that phase's duration in a clean run.
class KillSaveOffice : public KillSave
{
protected:
    void SetUp() override
    {
        KillSave::SetUp();
        // The test's own converter profile, apart from the child's.
        PortablePaths::init({.baseDir = m_dir.file(QStringLiteral("checker")),
                             .canWrite = [](const QString&) { return true; }});
        m_service = std::make_unique<DocumentService>(
            [] { return PortablePaths::instance().findSoffice(); }, m_converter);
    }
    void TearDown() override
    {
        KillSave::TearDown();
        PortablePaths::reset();
    }

    // The letter of the document the file holds whole: a readable package that the converter
    // opens, with that document's first and last paragraphs and nothing of the other one.
    std::optional<QChar> wholeDocument(const QString& file)
    {
        try {
            const ZipPackage zip(readAll(file));
            if (!zip.read(QStringLiteral("word/document.xml")))
                return std::nullopt;
            const QString html = m_service->open(file, {}).html;
            for (QChar letter : {QLatin1Char('A'), QLatin1Char('B')}) {
                const KillSaveDoc doc = killSaveDoc(letter, 0);
                const KillSaveDoc rival = killSaveDoc(other(letter), 0);
                if (html.contains(doc.first) && html.contains(doc.last)
                    && !html.contains(rival.first) && !html.contains(rival.last))
                    return letter;
            }
        } catch (const std::exception&) {
        }
        return std::nullopt;
    }

    LibreOfficeService m_converter;
    std::unique_ptr<DocumentService> m_service;
};

TEST_F(KillSaveOffice, AWordFileIsTheWholeOldOrNewDocumentAfterEveryKill)
{
    constexpr int kKills = 12;
    constexpr int kSize = 20;
    SCOPED_TRACE(::testing::Message() << "KILLSAVE_SEED=" << m_seed);
    const QString target = m_dir.file(QStringLiteral("docs/Compte rendu été.docx"));
    // The first save makes the converter profile; the second one times the phases.
    cleanSave(target, QLatin1Char('A'), kSize);
    QElapsedTimer clock;
    std::vector<qint64> phaseMs;
    {
        Child child(data(), target, QLatin1Char('B'), kSize, false);
        ASSERT_EQ(child.nextLine(), QStringLiteral("ready")) << child.errors();
        clock.start();
        while (const std::optional<QString> line = child.nextLine())
            phaseMs.push_back(clock.restart());
        ASSERT_TRUE(child.finish()) << child.errors();
    }
    ASSERT_GE(phaseMs.size(), 3u);
    ASSERT_EQ(wholeDocument(target), QLatin1Char('B'));

    QChar current = QLatin1Char('B');
    std::vector<int> killsInPhase(phaseMs.size());
    int orphaned = 0;
    int completed = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        const int phase = uniform(0, int(phaseMs.size()) - 1);
        const int delay = uniform(0, int(phaseMs[size_t(phase)]));
        SCOPED_TRACE(::testing::Message() << "kill " << kill << " in phase " << phase << " after "
                                          << delay << " ms");
        const QChar next = other(current);
        Child child(data(), target, next, kSize, false);
        for (int line = 0; line <= phase; ++line)
            ASSERT_TRUE(child.nextLine().has_value()) << child.errors();
        if (child.killAfter(delay)) {
            ++killsInPhase[size_t(phase)];
            // The converter's group ends with the program, whatever moment of its start or
            // its work the kill fell on (a small conversion left running may also end by
            // itself within the second).
            if (!waitUntil([&] { return convertersUsing(data()).empty(); }, 1000)) {
                ADD_FAILURE() << "still running after the kill:"
                              << describe(convertersUsing(data()));
                ++orphaned;
                endConverters(data());
            }
        } else {
            ASSERT_TRUE(child.finish()) << child.errors();
            ++completed;
        }
        const std::optional<QChar> after = wholeDocument(target);
        ASSERT_TRUE(after == current || after == next)
            << "the file is neither document after the kill (" << readAll(target).size()
            << " bytes)";
        current = *after;
    }

    // The next save works, whatever the killed ones left in the data folder and beside the
    // file, and leaves no converter running.
    cleanSave(target, other(current), kSize);
    EXPECT_EQ(wholeDocument(target), other(current));
    EXPECT_TRUE(waitUntil([&] { return convertersUsing(data()).empty(); }, 2000))
        << describe(convertersUsing(data()));
    std::cout << "[ killsave ] docx: " << kKills << " runs, " << completed
              << " ended before their kill; kills per phase:";
    for (size_t i = 0; i < killsInPhase.size(); ++i)
        std::cout << " " << killsInPhase[i] << " (of " << phaseMs[i] << " ms)";
    std::cout << "; LibreOffice still running after " << orphaned << " kills; files left beside: "
              << leftoversBeside(target).size() << std::endl;
}

// The converter runs in a process group (a session) of its own so that a time-out ends it whole;
// when the program itself dies, that group must end too, or it goes on holding the shared
// profile: the next conversion waits for it, and if it hangs every later one fails.
TEST_F(KillSave, AKilledSaveLeavesNoConverterRunning)
{
    // Big enough that the conversion outlasts the wait below by far.
    constexpr int kSize = 50000;
    const QString target = m_dir.file(QStringLiteral("docs/Grand.docx"));
    Child child(data(), target, QLatin1Char('A'), kSize, false);
    ASSERT_EQ(child.nextLine(), QStringLiteral("ready")) << child.errors();
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const Converter& c : convertersUsing(data())) {
                if (c.commandLine.contains(QLatin1String("--convert-to")))
                    return true;
            }
            return false;
        },
        60000))
        << child.errors();
    ASSERT_TRUE(child.killAfter(0));
    EXPECT_TRUE(waitUntil([&] { return convertersUsing(data()).empty(); }, 2000))
        << "still running after the kill:" << describe(convertersUsing(data()));
}

} // namespace
