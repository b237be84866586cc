// Opening and saving DOCX files through the office pipeline against the raw soffice runs that
// the pipeline makes, with and without the profile's last-version seeding.
//
//   office_bench [repetitions]

#include "benchsupport.h"
#include "documentservice.h"
#include "fileio.h"
#include "libreofficeservice.h"
#include "portablepaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace orvel;
using orvel::bench::median;
using orvel::bench::pages;

namespace {

// The main function makes two passes, one with profile seeding and one without, and each pass of
// run sets up its own temporary directory, converter and DocumentService. For each page count it
// prepares a DOCX, then times open and save through the service and reads the converter's running
// total around each call to find soffice's share. rawRun repeats the conversions as bare processes
// in a separate folder. The times of each repetition gather in an Op, which report reduces to
// medians in one Markdown row. PortablePaths is shared by the whole process, so every pass
// initialises it anew and resets it at the end.
const QString kSoffice = QStringLiteral("/usr/bin/soffice");

// One soffice run with exactly the pipeline's arguments, on a copy named as the pipeline names it.
double rawRun(const QString& input, const QString& ext, const std::optional<QString>& filter,
              const QString& outDir, const std::optional<QString>& inFilter)
{
    const QString profile = QFileInfo(PortablePaths::instance().loProfileDir()).absoluteFilePath();
    QProcess p;
    // Both output streams end up in the one buffer that the failure message below prints.
    p.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer t;
    // Started before the process, so that soffice's own start and exit count as well as the
    // conversion.
    t.start();
    p.start(kSoffice,
            LibreOfficeService::buildArgs(profile, input, ext, outDir, filter, inFilter));
    p.waitForFinished(300000);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    // The output file decides whether the run worked, not the exit code. The message goes to
    // stderr to keep the table on stdout whole.
    if (!QFileInfo(QDir(outDir).filePath(QStringLiteral("doc.") + ext)).isFile())
        std::fprintf(stderr, "raw run produced nothing: %s\n", p.readAll().constData());
    return ms;
}

// Times in milliseconds, one entry per repetition. report pairs total and converter by index, so
// they must be filled in step.
struct Op
{
    std::vector<double> total, converter, raw;
};

double ms(std::chrono::nanoseconds d)
{
    return double(d.count()) / 1e6;
}

void report(const char* mode, int count, const char* what, const Op& op)
{
    std::vector<double> own;
    // Subtracts within each repetition before taking the median. Totals 10, 20, 30 with converter
    // times 9, 12, 29 give 1, 8, 1 and so a median of 1, where the difference of the two medians
    // would be 8.
    for (size_t i = 0; i < op.total.size(); ++i)
        own.push_back(op.total[i] - op.converter[i]);
    const double conv = median(op.converter);
    std::printf("| %s | %3d pages | %s | %6.0f ms | %6.0f ms | %6.0f ms | %5.1f ms | %4.1f %% |\n",
                mode, count, what, median(op.total), conv, median(op.raw), median(own),
                100 * median(own) / conv);
    std::fflush(stdout);
}

void run(bool seeded, int reps)
{
    QTemporaryDir base;
    PortablePaths::init({.baseDir = base.path(), .canWrite = [](const QString&) { return true; }});
    LibreOfficeService converter({.findSoffice = [] { return std::optional(kSoffice); }});
    converter.setProfileSeeding(seeded);
    DocumentService service([] { return std::optional(kSoffice); }, converter);
    // The profile's first start is not what we measure.
    converter.warmUp().waitForFinished();
    const char* mode = seeded ? "seeded  " : "unseeded";

    for (int count : {1, 10, 100}) {
        const QString html = pages(count);
        const QString docx = base.filePath(QStringLiteral("pages-%1.docx").arg(count));
        // The document that every open reads is written once, outside the timing.
        service.save(html, html, DocFormat::docx, {}, PageSetup(), docx, {});
        Op open, save;
        for (int r = 0; r < reps; ++r) {
            // A new directory per size and repetition, so rawRun cannot take an earlier run's
            // output for its own.
            const QString dir = base.filePath(QStringLiteral("raw-%1-%2").arg(count).arg(r));
            QDir().mkpath(dir);

            auto before = converter.converterTime();
            QElapsedTimer t;
            t.start();
            service.open(docx, {});
            open.total.push_back(double(t.nsecsElapsed()) / 1e6);
            open.converter.push_back(ms(converter.converterTime() - before));
            // soffice names its output after the input, and rawRun looks for "doc." plus the
            // extension, so the copy has to be called doc.
            QFile::copy(docx, dir + QStringLiteral("/doc.docx"));
            open.raw.push_back(rawRun(dir + QStringLiteral("/doc.docx"), QStringLiteral("html"),
                                      QStringLiteral("html:HTML (StarWriter):EmbedImages"), dir,
                                      {}));

            before = converter.converterTime();
            t.restart();
            service.save(html, html, DocFormat::docx, {}, PageSetup(),
                         base.filePath(QStringLiteral("saved.docx")), {});
            save.total.push_back(double(t.nsecsElapsed()) / 1e6);
            save.converter.push_back(ms(converter.converterTime() - before));
            writeFileFlushed(dir + QStringLiteral("/doc.html"), html.toUtf8());
            // A save takes two runs, HTML to ODT and ODT to DOCX. Their separate output folders
            // keep them clear of the doc.docx copied for the raw open.
            const double first = rawRun(dir + QStringLiteral("/doc.html"), QStringLiteral("odt"),
                                        QStringLiteral("odt:writer8"), dir + QStringLiteral("/a"),
                                        QStringLiteral("HTML (StarWriter)"));
            const double second = rawRun(dir + QStringLiteral("/a/doc.odt"), QStringLiteral("docx"),
                                         QStringLiteral("docx:MS Word 2007 XML"),
                                         dir + QStringLiteral("/b"), {});
            save.raw.push_back(first + second);
        }
        report(mode, count, "open", open);
        report(mode, count, "save", save);
    }
    PortablePaths::reset();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number reads as 0 and is raised to one repetition.
    const int reps = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    std::printf("| profile | size | operation | pipeline | its soffice runs | raw soffice runs "
                "| own work | own / soffice |\n|---|---|---|---|---|---|---|---|\n");
    run(true, reps);
    run(false, std::max(1, reps / 2));
    return 0;
}
