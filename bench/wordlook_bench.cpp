// The look of the corpus's office documents through what a user does, with the times it takes:
// open (the real LibreOffice), show in the real editor page, type one key, save as DOCX. The
// saved package's fonts, colours, shading, links, footnotes, list numbers and page fields are
// counted against the original's. A program run by hand, see bench/README.md.
//
//   [ORVEL_BENCH_KEEP=1] wordlook_bench [CORPUS_DIR] [NAME_FILTER]
//
// A DOCX is compared with itself; a DOC, ODT or RTF with LibreOffice's own DOCX of it, which
// is what the user would have had without this program.
#include "benchsupport.h"
#include "pagesupport.h"
#include "docxlook.h"
#include "documentexception.h"
#include "documentservice.h"
#include "editorbridge.h"
#include "htmltools.h"
#include "libreofficeservice.h"
#include "portablepaths.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>
#include <optional>

using namespace orvel;
using namespace orvel::docxlook;

namespace {

// Takes every office document of a folder through open, display, one key press and save, then
// compares the saved DOCX with a reference. Bench::measure does this for one file and returns a
// Row; main prints the row, adds its counts to the sums and its times to the medians, or notes the
// file as refused when something throws. The converter, the document service and the editor page
// are made once and serve all files in turn, so the page must be attached before the first
// measure. The counts of a Row, the sums and the table headings share the order of kColumns.
const QString kSoffice = QStringLiteral("/usr/bin/soffice");

// Makes a coroutine of the bridge into a blocking call with a limit of three minutes by default,
// so measure can be written as plain steps. What it throws ends the current document only.
template<typename T>
T run(QCoro::Task<T>&& task, int timeoutMs = 180000)
{
    return bench::await<EditorBridgeException>(std::move(task), timeoutMs);
}

// A file that cannot be opened reads as empty, so it counts as holding nothing and does not end
// the measurement.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Kept of before, as "kept/before", or "–" when there is nothing to keep.
struct Count
{
    int before = 0;
    int kept = 0;

    // Adding both parts weighs documents by what they contain: 1/2 and 98/98 make 99/100, not the
    // average of 50 and 100 percent.
    void add(const Count& c)
    {
        before += c.before;
        kept += c.kept;
    }
    std::string cell() const
    {
        if (!before)
            return "–";
        return std::to_string(kept) + "/" + std::to_string(before);
    }
};

// For plain totals, where items are not matched one by one. The cap keeps additions from passing
// for gains: 5 before and 8 after count as 5/5.
Count countOf(int before, int after)
{
    return {before, std::min(before, after)};
}

Count countOf(const Measure& m)
{
    return {m.before, m.kept};
}

// Columns of the table, in order.
constexpr const char* kColumns[] = {"fonts",     "coloured",  "sized",     "shaded",
                                    "underline", "hyperlinks", "footnotes", "list numbers",
                                    "page fields"};
// Taken from the headings, so the arrays grow with them. The numbered assignments in measure do
// not, and a new or moved heading needs its index changed there.
constexpr int kColumnCount = int(std::size(kColumns));

// One line of the table, with the times in seconds.
struct Row
{
    QString name;
    Count counts[kColumnCount];
    double openS = 0;
    double pageS = 0;
    double saveS = 0;
};

class Bench
{
public:
    // Only the work path is copied; the three services are kept by reference and must outlive this
    // object.
    Bench(LibreOfficeService& converter, DocumentService& documents, EditorBridge& bridge,
          const QString& work)
        : m_converter(converter)
        , m_documents(documents)
        , m_bridge(bridge)
        , m_work(work)
    {
    }

    // Any exception leaves without a row, so a document that fails halfway adds nothing to the
    // sums or the medians.
    Row measure(const QString& path, const QString& name)
    {
        Row row;
        row.name = name;
        // Numbered folders keep apart files of the same name from different parts of the corpus.
        const QString folder = m_work + QStringLiteral("/") + QString::number(++m_serial);
        QDir().mkpath(folder);

        QElapsedTimer t;
        t.start();
        const LoadedDocument doc = m_documents.open(path, {});
        row.openS = double(t.nsecsElapsed()) / 1e9;

        t.restart();
        run(m_bridge.setHtml(doc.html));
        run(m_bridge.applyPageSetup(doc.pageSetup));
        // Answers once the last part of a long document is in.
        run(m_bridge.getText());
        row.pageS = double(t.nsecsElapsed()) / 1e9;

        run(m_bridge.focusEditor());
        // A web view hands keyboard input to an inner widget, its focus proxy. Keys sent to the
        // view itself may not reach the page, so it is used only when there is no proxy.
        QWidget* proxy = m_bridge.view()->focusProxy();
        // numbered passes the same letter to numberedLines, so a change here has to be made there
        // too.
        QTest::keyClicks(proxy ? proxy : m_bridge.view(), QStringLiteral("Z"));
        // The page takes the key in its own time. Its dirty flag shows that the edit has arrived,
        // without which an untouched document would be saved.
        if (!bench::waitFor([&] { return m_bridge.isDirty(); }, 10000))
            throw std::runtime_error("the key press did not reach the page");

        // What Ctrl+S does: the page's two HTML forms and its text, then the conversion.
        const QString saved = folder + QStringLiteral("/saved.docx");
        // The requests to the page are timed along with the conversion, since the user waits for
        // both.
        t.restart();
        const QString editorHtml = run(m_bridge.getHtml());
        const QString exportHtml = run(m_bridge.getExportHtml());
        const QString text = run(m_bridge.getText());
        m_documents.save(editorHtml, exportHtml, DocFormat::docx, {}, doc.pageSetup, saved, text);
        row.saveS = double(t.nsecsElapsed()) / 1e9;

        // The reference for other formats is made only after the save time has been taken, so this
        // extra conversion appears in no figure. The ending is compared without regard to case, so
        // .DOCX is recognised as well.
        const QString original = path.endsWith(QLatin1String(".docx"), Qt::CaseInsensitive)
            ? path
            : m_converter.convert(path, QStringLiteral("docx"),
                                  QStringLiteral("docx:MS Word 2007 XML"),
                                  folder + QStringLiteral("/lo"));
        const QByteArray before = readAll(original);
        const QByteArray after = readAll(saved);

        const std::vector<Measure> look = compare(lookOf(before), lookOf(after));
        // Finds a measure by its name. An unknown name gives an empty Count, shown as "–", so
        // these strings must stay the same as the names that compare gives.
        auto measure = [&](const char* which) {
            for (const Measure& m : look) {
                if (QLatin1String(m.name) == QLatin1String(which))
                    return countOf(m);
            }
            return Count();
        };
        row.counts[0] = measure("explicit fonts");
        row.counts[1] = measure("coloured text");
        row.counts[2] = measure("sized text");
        row.counts[3] = measure("highlighted/shaded text");
        row.counts[4] = measure("underlined text");
        row.counts[5] = measure("hyperlinks");
        // Footnotes are compared by number, not by wording: 12 with text before and 10 after give
        // 10/12.
        row.counts[6] = countOf(nonEmpty(docxNotes(before, "footnote")),
                                nonEmpty(docxNotes(after, "footnote")));
        // A DOCX stores numbering rules and not the numbers themselves, so both files go through
        // LibreOffice to get the numbers worked out.
        const QStringList linesBefore = numbered(original, folder + QStringLiteral("/txt-before"));
        const QStringList linesAfter = numbered(saved, folder + QStringLiteral("/txt-after"));
        // Unlike the totals around it, this counts lines of the original found again, so a list
        // that restarts at a wrong number can show.
        row.counts[7] = {int(linesBefore.size()), keptLines(linesBefore, linesAfter)};
        row.counts[8] = countOf(pageFields(before), pageFields(after));
        return row;
    }

private:
    // LibreOffice's plain text of a DOCX: its list numbers as a reader sees them.
    QStringList numbered(const QString& docx, const QString& folder)
    {
        QDir().mkpath(folder);
        // The original and the saved file take this same route, so whatever the text export does
        // applies to both.
        const QString txt = m_converter.convert(docx, QStringLiteral("txt"),
                                                QStringLiteral("txt:Text"), folder);
        return numberedLines(HtmlTools::decodeBytes(readAll(txt)), QStringLiteral("Z"));
    }

    LibreOfficeService& m_converter;
    DocumentService& m_documents;
    EditorBridge& m_bridge;
    QString m_work;
    int m_serial = 0;
};

// With nothing to keep there is no share to work out, and the dash avoids dividing by zero. 47 of
// 48 prints as 97.9 %.
std::string percent(const Count& c)
{
    if (!c.before)
        return "–";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f %%", 100.0 * c.kept / c.before);
    return buf;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before the QApplication, whose constructor already reads the platform settings.
    EditorBridge::prepareOffscreenProcess();
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    // Without an argument the corpus folder set at build time is used. The path is made absolute,
    // and the names in the table are relative to it.
    const QString corpus
        = QFileInfo(args.value(0, QStringLiteral(ORVEL_CORPUS_DIR))).absoluteFilePath();
    // A missing argument gives an empty string, which lets every file through.
    const QString filter = args.value(1);

    QTemporaryDir base;
    // Keeps the saved files to look at.
    if (qEnvironmentVariableIsSet("ORVEL_BENCH_KEEP")) {
        base.setAutoRemove(false);
        std::printf("files in %s\n", base.path().toStdString().c_str());
    }
    PortablePaths::init({.baseDir = base.path(), .canWrite = [](const QString&) { return true; }});
    LibreOfficeService converter({.findSoffice = [] { return std::optional(kSoffice); }});
    DocumentService documents([] { return std::optional(kSoffice); }, converter);
    converter.warmUp().waitForFinished();

    EditorBridge::Options options;
    options.requestTimeout = std::chrono::minutes(5);
    EditorBridge bridge(options);
    if (!bench::showPage(bridge, QSize(1000, 1200)))
        return 1;

    QStringList files;
    // These patterns ignore case unless told otherwise, so names such as REPORT.DOC are found too.
    QDirIterator it(corpus, {QStringLiteral("*.docx"), QStringLiteral("*.doc"),
                             QStringLiteral("*.odt"), QStringLiteral("*.rtf")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Tests the whole path, so the name of a folder can select its files as well.
        if (filter.isEmpty() || path.contains(filter, Qt::CaseInsensitive))
            files << path;
    }
    // The iterator follows the file system's order; sorting makes the tables of two runs
    // comparable line by line.
    files.sort();
    if (files.isEmpty()) {
        std::cerr << "no office documents under " << corpus.toStdString() << std::endl;
        return 1;
    }

    Bench bench(converter, documents, bridge, base.path() + QStringLiteral("/work"));
    std::printf("| file |");
    for (const char* c : kColumns)
        std::printf(" %s |", c);
    std::printf(" open s | in page s | save s |\n|---|");
    for (int i = 0; i < kColumnCount + 3; ++i)
        std::printf("---|");
    std::printf("\n");
    std::fflush(stdout);

    Count sums[kColumnCount];
    std::vector<double> opens, pages, saves;
    // Kept until the end, because a message between the rows would break the Markdown table.
    QStringList refused;
    for (const QString& path : files) {
        const QString name = QDir(corpus).relativeFilePath(path);
        try {
            // The row is printed only after the whole measurement has succeeded, so a failure
            // never leaves half a line.
            const Row row = bench.measure(path, name);
            std::printf("| %s |", name.toStdString().c_str());
            for (int i = 0; i < kColumnCount; ++i) {
                std::printf(" %s |", row.counts[i].cell().c_str());
                sums[i].add(row.counts[i]);
            }
            std::printf(" %.1f | %.1f | %.1f |\n", row.openS, row.pageS, row.saveS);
            // Shows each document as soon as it is done, even when the output goes to a file or a
            // pipe.
            std::fflush(stdout);
            opens.push_back(row.openS);
            pages.push_back(row.pageS);
            saves.push_back(row.saveS);
        } catch (const DocumentException& e) {
            refused << name + QStringLiteral(": ") + e.message();
        } catch (const std::exception& e) {
            refused << name + QStringLiteral(": ") + QString::fromUtf8(e.what());
        }
    }

    std::printf("| **all (kept)** |");
    for (const Count& c : sums)
        std::printf(" %s |", percent(c).c_str());
    std::printf(" median %.1f | median %.1f | median %.1f |\n\n", bench::median(opens),
                bench::median(pages), bench::median(saves));
    // When every document was refused there is no slowest save, and max_element would return an
    // end iterator that must not be read.
    std::printf("kept/before over %d documents; slowest save %.1f s\n", int(opens.size()),
                saves.empty() ? 0.0 : *std::max_element(saves.begin(), saves.end()));
    for (const QString& r : refused)
        std::printf("refused: %s\n", r.toStdString().c_str());
    PortablePaths::reset();
    // Refused documents do not change the exit status; a page that does not attach or an empty
    // selection gives 1 further up.
    return 0;
}
