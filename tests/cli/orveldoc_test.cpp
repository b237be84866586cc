/*
 * Runs the orvel-doc program in processes of its own and checks what a caller sees of it: exit
 * code, standard output, error text and the files it writes. Each test works in its own TempDir,
 * and the results are read back in this process with OrvelFormat, PageSetup or ZipPackage. The
 * simple cases go through orvelDoc, and through measuredOrvelDoc where peak memory and time count.
 * The last two tests start a copy of the program with QProcess instead, because they need several
 * runs at once or must kill one. That copy keeps its data under program/ORVEL_DATA in the TempDir,
 * so its runs share one profile and one folder of temporary files.
 */
#include "orvelformat.h"
#include "ziptools.h"
#include "testsupport.h"
#include "toolrun.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvel;
using orvel::test::MeasuredRun;
using orvel::test::TempDir;
using orvel::test::ToolRun;
using orvel::test::measuredOrvelDoc;
using orvel::test::orvelDoc;

#ifdef __SANITIZE_ADDRESS__
// The sanitizer's shadow memory and slowdown are no program's; its build checks the rest.
constexpr bool kMeasures = false;
#else
// Guards the limits on memory and time only; exit codes, messages and output are checked in both
// builds.
constexpr bool kMeasures = true;
#endif

// Covers the two ways a result leaves the program: HTML on standard output when no target is
// named, and separate files for the HTML and the page setup.
TEST(OrvelDoc, OpensToStandardOutputOrFiles)
{
    TempDir dir;
    // The space and the accent in the name must survive the command line. Each CRLF ends a
    // paragraph, so the last one adds no empty paragraph: two lines give exactly two.
    dir.write(QStringLiteral("lettre é.txt"), "Bonjour\r\nà vous\r\n");
    const ToolRun r = orvelDoc(dir, {QStringLiteral("open"), dir.file(QStringLiteral("lettre é.txt"))});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // Standard output ends with a line feed that the HTML itself does not have; the file written
    // by --html further down is compared without one.
    EXPECT_EQ(r.out, QByteArray("<p>Bonjour</p><p>\xC3\xA0 vous</p>\n"));

    const PageSetup a5 = PageSetup().copyWith({.paper = PaperSize::a5, .footer = QStringLiteral("Pied")});
    dir.write(QStringLiteral("doc.orvel"), OrvelFormat::encode(QStringLiteral("<h1>Titre</h1>"), a5));
    const ToolRun files = orvelDoc(dir, {QStringLiteral("open"), dir.file(QStringLiteral("doc.orvel")),
                                     QStringLiteral("--html"), dir.file(QStringLiteral("out.html")),
                                     QStringLiteral("--page"), dir.file(QStringLiteral("page.json"))});
    EXPECT_EQ(files.code, 0) << files.err.toStdString();
    // With both targets given, nothing may be left over on standard output.
    EXPECT_TRUE(files.out.isEmpty());
    EXPECT_EQ(dir.read(QStringLiteral("out.html")), QByteArray("<h1>Titre</h1>"));
    const QByteArray page = dir.read(QStringLiteral("page.json"));
    // Compared as a PageSetup and not as bytes, so the order of the keys and the spacing of the
    // JSON are free to change.
    EXPECT_EQ(PageSetup::fromJson(Json::parse(page.constBegin(), page.constEnd())), a5);
}

TEST(OrvelDoc, SavesEveryFormatTheServiceWrites)
{
    TempDir dir;
    dir.write(QStringLiteral("in.html"), "<h1>Titre</h1><p>a &amp; b</p><p>c<br>d</p>");
    dir.write(QStringLiteral("page.json"), R"({"paper":"letter","orientation":"landscape","pageNumbers":true})");
    const ToolRun native = orvelDoc(dir, {QStringLiteral("save"), QStringLiteral("--html"), dir.file(QStringLiteral("in.html")),
                                      QStringLiteral("--page"), dir.file(QStringLiteral("page.json")),
                                      dir.file(QStringLiteral("out.orvel"))});
    EXPECT_EQ(native.code, 0) << native.err.toStdString();
    // Decoding here, outside the program, shows that the package holds the HTML unchanged: the
    // entity stays &amp; and the <br> is not rewritten.
    const OrvelContent c = OrvelFormat::decode(dir.read(QStringLiteral("out.orvel")));
    EXPECT_EQ(c.html, QStringLiteral("<h1>Titre</h1><p>a &amp; b</p><p>c<br>d</p>"));
    EXPECT_EQ(c.page.paper, PaperSize::letter);
    EXPECT_EQ(c.page.orientation, PageOrientation::landscape);
    EXPECT_TRUE(c.page.pageNumbers);

    const ToolRun text = orvelDoc(dir, {QStringLiteral("save"), QStringLiteral("--html"), dir.file(QStringLiteral("in.html")),
                                    dir.file(QStringLiteral("out.txt"))});
    EXPECT_EQ(text.code, 0) << text.err.toStdString();
    // Blocks are joined by CRLF, a <br> gives the same CRLF, and &amp; becomes a plain character.
    // Nothing follows the last block, so "d" ends the file.
    EXPECT_EQ(dir.read(QStringLiteral("out.txt")), QByteArray("Titre\r\na & b\r\nc\r\nd"));
}

TEST(OrvelDoc, FailuresGiveAClearMessageAndAnExitCode)
{
    TempDir dir;
    dir.write(QStringLiteral("empty.docx"), QByteArray());
    dir.write(QStringLiteral("in.html"), "<p>x</p>");
    // Well-formed JSON with a word as the margin: it parses, so the refusal has to come from
    // reading the value.
    dir.write(QStringLiteral("bad.json"), R"({"marginTopMm":"deux"})");
    // One command line and what it must give. Code 1 stands for a request that was understood but
    // failed, code 2 for a command line that was not, which is answered with the usage text. The
    // message is only a part of the error output, so other words may stand around it.
    struct Row
    {
        QStringList args;
        const char* language;
        int code;
        const char* message;
    } rows[] = {
        {{"open", dir.file("missing.orvel")}, "fr", 1, "Le fichier est introuvable."},
        {{"open", dir.file("missing.orvel")}, "en", 1, "The file was not found."},
        {{"open", dir.file("empty.docx")}, "fr", 1, "Le document est endommagé ou illisible."},
        {{"save", "--html", dir.file("in.html"), dir.file("out.rtf")}, "fr", 1,
         "Ce format ne peut pas être utilisé pour l'enregistrement."},
        {{"save", "--html", dir.file("in.html"), dir.file("out.md")}, "en", 1,
         "This file type is not supported."},
        {{"save", "--html", dir.file("in.html"), "--page", dir.file("bad.json"), dir.file("o.orvel")}, "fr", 1,
         "mise en page illisible"},
        {{"save", "--html", dir.file("nothing.html"), dir.file("o.orvel")}, "fr", 1,
         "Impossible d'accéder au fichier"},
        {{"frobnicate"}, "fr", 2, "usage:"},
        {{"open"}, "fr", 2, "usage:"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.args.join(QLatin1Char(' ')).toStdString());
        const ToolRun run = orvelDoc(dir, r.args, QString::fromLatin1(r.language));
        EXPECT_EQ(run.code, r.code);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(r.message))) << run.err.toStdString();
    }
    // Two rows name o.orvel as their target, one with an unreadable page setup and one with
    // missing HTML. Neither may leave a file behind, so one check after the loop serves both.
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("o.orvel"))));
}

namespace {

// Packages whose parts inflate far beyond what any document gives, written into dir; returns
// their names. Built in a scope of their own: the peak memory of a child process counts what
// it had from the fork, so this process holds no large buffer when the program starts.
QStringList writeHostilePackages(const TempDir& dir)
{
    // 200 MiB that deflate to a few hundred kilobytes.
    const QByteArray spaces(200 << 20, ' ');
    // Packs the three parts of a native document exactly as given, so a part can be far too large
    // or no valid JSON, which OrvelFormat::encode has no way to ask for.
    const auto orvel = [](const QByteArray& html, const QByteArray& meta) {
        return ZipTools::writeZip({{QStringLiteral("mimetype"), OrvelFormat::kMimeType, 0},
                                   {QStringLiteral("document.html"), html, 1},
                                   {QStringLiteral("meta.json"), meta, 1}});
    };
    const QByteArray big = orvel(spaces, "{}");
    // The same document part declaring 1000 bytes in both its headers.
    QByteArray lying = big;
    // A ZIP archive states the size of a part twice: in the local header before its data (PK 03
    // 04) and in the central directory (PK 01 02). The uncompressed size lies 22 bytes into the
    // first and 24 into the second; the name starts at 30 and 46.
    for (const QByteArray& signature : {QByteArray("PK\x03\x04"), QByteArray("PK\x01\x02")}) {
        const int sizeAt = signature[2] == 3 ? 22 : 24;
        const int nameAt = signature[2] == 3 ? 30 : 46;
        // The replacement has the same length as what it replaces, so the offsets stay valid and
        // the search can go on from the next byte.
        for (qsizetype at = lying.indexOf(signature); at >= 0;
             at = lying.indexOf(signature, at + 1)) {
            // The name, 13 bytes long, picks out the right part and also rules out a signature
            // that turns up by chance in compressed data. The new size is little-endian: E8 03 00
            // 00 is 0x3E8, or 1000. Its length is passed explicitly because the text would
            // otherwise end at the first zero byte.
            if (lying.mid(at + nameAt, 13) == "document.html")
                lying.replace(at + sizeAt, 4, QByteArray("\xE8\x03\x00\x00", 4));
        }
    }
    // Spaces before the closing brace are legal JSON, so this metadata is valid and only its size
    // gives a reason to refuse it.
    dir.write(QStringLiteral("bomb.orvel"), orvel("<p>x</p>", "{\"paper\":\"a5\"" + spaces + "}"));
    dir.write(QStringLiteral("big.orvel"), big);
    dir.write(QStringLiteral("lying.orvel"), lying);
    // About a million brackets opened and none closed: small even when inflated, but a parser that
    // calls itself for each level would run out of stack.
    dir.write(QStringLiteral("deep.orvel"), orvel("<p>x</p>", QByteArray(1 << 20, '[')));
    return {QStringLiteral("bomb.orvel"), QStringLiteral("big.orvel"),
            QStringLiteral("lying.orvel"), QStringLiteral("deep.orvel")};
}

} // namespace

TEST(OrvelDoc, SmallHostileFilesAreRefusedQuicklyAndTakeLittleMemory)
{
    TempDir dir;
    for (const QString& name : writeHostilePackages(dir)) {
        SCOPED_TRACE(name.toStdString());
        // The size on disk, still compressed, so the memory limit below follows what the user sees
        // and not what the parts inflate to.
        const qint64 size = QFileInfo(dir.file(name)).size();
        const MeasuredRun run = measuredOrvelDoc(
            dir, {QStringLiteral("open"), dir.file(name), QStringLiteral("--html"),
                  dir.file(QStringLiteral("out.html"))});
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(run.err.contains(QStringLiteral("Le document est endommagé ou illisible.")))
            << run.err.toStdString();
        if (kMeasures) {
            // For a package of a few hundred kilobytes the limit is little more than 300 MiB. One
            // inflated copy of a 200 MiB part would still fit, but the same text as UTF-16 takes
            // 400 MiB and would not.
            EXPECT_LT(run.peak, 10 * size + (qint64(300) << 20)) << run.peak;
            EXPECT_LT(run.seconds, 1.0) << "a damaged file is told within a second";
        }
    }
    // The runs above name no language and are answered in French; the same file must give the
    // English text when that is asked for.
    const QStringList openBomb{QStringLiteral("open"), dir.file(QStringLiteral("bomb.orvel"))};
    const ToolRun english = orvelDoc(dir, openBomb, QStringLiteral("en"));
    EXPECT_EQ(english.code, 1);
    EXPECT_TRUE(english.err.contains(QStringLiteral("The document is damaged or unreadable.")))
        << english.err.toStdString();

    // Ten megabytes of empty lines: a document of ten million paragraphs, built in one buffer.
    const qsizetype lines = 10'000'000;
    // Here the input is legitimate and must open. The limit comes to 10 × 10,000,000 + 314,572,800
    // bytes, about 415 MB, for an output of 70 MB.
    dir.write(QStringLiteral("lines.txt"), QByteArray(lines, '\n'));
    const MeasuredRun text = measuredOrvelDoc(
        dir, {QStringLiteral("open"), dir.file(QStringLiteral("lines.txt")),
              QStringLiteral("--html"), dir.file(QStringLiteral("lines.html"))});
    EXPECT_EQ(text.code, 0) << text.err.toStdString();
    if (kMeasures)
        EXPECT_LT(text.peak, 10 * lines + (qint64(300) << 20)) << text.peak;
    const QByteArray html = dir.read(QStringLiteral("lines.html"));
    // An empty paragraph is 7 bytes long, so 10,000,000 of them fill the 70,000,000 bytes exactly.
    // Size and count together prove that nothing else is in the file.
    EXPECT_EQ(html.size(), 7 * lines);
    EXPECT_EQ(html.count("<p></p>"), lines);
}

// Processes of the program share the converter's profile; a conversion waits for another's run
// instead of failing beside it.
TEST(OrvelDoc, ConversionsInParallelProcessesAllSucceed)
{
    TempDir dir;
    dir.write(QStringLiteral("program/ORVEL_DATA/settings.json"), "{\"language\": \"fr\"}");
    const QString program = test::programCopy(dir, QStringLiteral("orvel-doc"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both variables point into the TempDir, so whatever is looked up through them stays out of
    // the user's own folders.
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("LOCALAPPDATA"), dir.file(QStringLiteral("local")));
    constexpr int kRuns = 4;
    std::vector<std::unique_ptr<QProcess>> runs;
    // Starts every run before waiting for one; waiting inside this loop would put them in a row
    // and test nothing.
    for (int i = 0; i < kRuns; ++i) {
        const QString html = QStringLiteral("in%1.html").arg(i);
        dir.write(html, QStringLiteral("<h1>Document numéro %1</h1>").arg(i).toUtf8());
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->start(program, {QStringLiteral("save"), QStringLiteral("--html"), dir.file(html),
                           dir.file(QStringLiteral("out%1.docx").arg(i))});
        runs.push_back(std::move(p));
    }
    for (int i = 0; i < kRuns; ++i) {
        SCOPED_TRACE(i);
        QProcess& p = *runs[i];
        // The runs take turns at the converter, so the last may sit through the three others
        // first; the limit has to cover that and not just one conversion.
        ASSERT_TRUE(p.waitForFinished(240000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const QByteArray docx = dir.read(QStringLiteral("out%1.docx").arg(i));
        ASSERT_FALSE(docx.isEmpty());
        const std::optional<QByteArray> body =
            ZipPackage(docx).read(QStringLiteral("word/document.xml"));
        ASSERT_TRUE(body);
        // The number in the heading ties each output to its own input, so a run that delivered
        // another's result would fail here too.
        EXPECT_TRUE(body->contains(QStringLiteral("Document numéro %1").arg(i).toUtf8()));
    }
}

namespace {

// Processes whose command line mentions text (and also, when given, second): the converter
// started for a data folder names its profile, and the guard beside it is a copy of the
// program that started it.
QList<qint64> processesMentioning(const QString& text, const QByteArray& second = {})
{
    // Reads the command lines from /proc, where the folders with a numeric name are the processes.
    // Arguments are separated there by zero bytes, so each search text must lie within a single
    // argument, while the two may stand in different ones.
    QList<qint64> out;
    const QByteArray needle = QFile::encodeName(text);
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || pid == QCoreApplication::applicationPid())
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        // A process can end between the listing and this point; it is then skipped like one that
        // does not match.
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = cmdline.readAll();
        if (line.contains(needle) && (second.isEmpty() || line.contains(second)))
            out << pid;
    }
    return out;
}

} // namespace

// Kills the program with a signal it cannot catch, so none of its own cleaning up can run. What is
// checked is what remains to others: the converter must end without it, and the next run must
// remove its folder.
TEST(OrvelDoc, AKilledRunLeavesNoConverterAndItsFolderGoesAtTheNextRun)
{
    TempDir dir;
    dir.write(QStringLiteral("program/ORVEL_DATA/settings.json"), "{\"language\": \"fr\"}");
    const QString program = test::programCopy(dir, QStringLiteral("orvel-doc"));
    const QString tmpRoot = dir.file(QStringLiteral("program/ORVEL_DATA/tmp"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("LOCALAPPDATA"), dir.file(QStringLiteral("local")));
    QString html;
    for (int i = 0; i < 300; ++i)
        html += QStringLiteral("<p>Paragraphe %1 d'un document à enregistrer.</p>").arg(i);
    dir.write(QStringLiteral("in.html"), html.toUtf8());
    dir.write(QStringLiteral("short.txt"), "court");

    QProcess run;
    run.setProcessEnvironment(env);
    run.start(program, {QStringLiteral("save"), QStringLiteral("--html"),
                        dir.file(QStringLiteral("in.html")), dir.file(QStringLiteral("out.docx"))});
    // The process id used for the kill is valid only once the program has started.
    ASSERT_TRUE(run.waitForStarted());
    // The program's own command line does not name this folder, so profile and --convert-to
    // together show that a converter is really at work before the kill.
    const QString profile = dir.file(QStringLiteral("program/ORVEL_DATA/lo-profile"));
    // Killed in the middle of a conversion.
    ASSERT_TRUE(test::waitUntil(
        [&] { return !processesMentioning(profile, "--convert-to").isEmpty(); }, 60000));
    ::kill(pid_t(run.processId()), SIGKILL);
    // Collects the killed program first, so that the search that follows is about the processes it
    // left behind.
    ASSERT_TRUE(run.waitForFinished());
    // The converter and its guard end with the program that started them.
    EXPECT_TRUE(test::waitUntil([&] { return processesMentioning(dir.path()).isEmpty(); }, 15000))
        << processesMentioning(dir.path()).size() << " left";
    // The killed run's working folder, with its copy of the document, is still there...
    EXPECT_FALSE(QDir(tmpRoot).isEmpty());

    // ...until the next run, which leaves nothing of its own either.
    QProcess next;
    // The same environment and the same copy of the program lead to the same data folder, where
    // the killed run's remains lie.
    next.setProcessEnvironment(env);
    // Opening a short text must be enough: the cleaning may not depend on another save.
    next.start(program, {QStringLiteral("open"), dir.file(QStringLiteral("short.txt"))});
    ASSERT_TRUE(next.waitForFinished(30000));
    EXPECT_EQ(next.exitCode(), 0) << next.readAllStandardError().toStdString();
    // Joined into one string, so a failure prints the names of what was left, hidden files
    // included.
    EXPECT_EQ(QDir(tmpRoot)
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                  .join(QLatin1Char(' ')),
              QString());
}
