// The kept-running LibreOffice against one started per conversion, in one run: opening and
// saving generated 1- and 100-page DOCX files through DocumentService both ways, then the kept
// one's memory over a long series of conversions, with and without its restart limits.
//
//   warm_bench [repetitions] [conversions]
#include "benchsupport.h"
#include "documentservice.h"
#include "libreofficeservice.h"
#include "platform.h"
#include "portablepaths.h"
#include "warmconverter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orvel;
using orvel::bench::median;
using orvel::bench::pages;

namespace {

// Compares two ways of converting by putting a DocumentService over each and making the same
// calls. openAndSave times both ways in turn and prints one row per document size; endurance
// drives a single kept converter until its counter has risen by the number asked for, following
// memory and restarts. Both get their WarmConverter from ready, which starts it and waits, so that
// its start stays out of the times. Each call builds its own services, and main points
// PortablePaths at a temporary directory before the first of them.
const QString kSoffice = QStringLiteral("/usr/bin/soffice");

double seconds(QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

LibreOfficeService::Options options()
{
    return {.findSoffice = [] { return std::optional(kSoffice); }};
}

// Returns the converter even when it did not start and says so only on stderr. The pointer comes
// from the service, so callers use it while that service lives.
WarmConverter* ready(LibreOfficeService& service)
{
    service.startWarm();
    WarmConverter* warm = service.warm();
    warm->waitForStart();
    if (!warm->isReady())
        std::fprintf(stderr, "the kept LibreOffice did not start\n");
    return warm;
}

// Median open and save times of a document, both ways, the runs interleaved.
void openAndSave(const QString& folder, int count, int reps)
{
    LibreOfficeService perRun(options());
    LibreOfficeService kept(options());
    // Only kept has startWarm called on it. This one goes on starting soffice per conversion, and
    // the warm-up takes the profile's first start out of its figures.
    perRun.warmUp().waitForFinished();
    WarmConverter* warm = ready(kept);
    const DocumentService viaRuns([] { return std::optional(kSoffice); }, perRun);
    const DocumentService viaKept([] { return std::optional(kSoffice); }, kept);
    const QString html = pages(count);
    const QString docx = folder + QStringLiteral("/pages-%1.docx").arg(count);
    // One input file for both ways, written before any timing.
    viaRuns.save(html, html, DocFormat::docx, {}, PageSetup(), docx, {});

    // Index 0 is one soffice per conversion, index 1 the kept one. The two converter series are
    // filled for the kept one only.
    std::vector<double> open[2], save[2], openConv, saveConv;
    for (int r = 0; r < reps; ++r) {
        int way = 0;
        // The order of this list must match the meaning of way. Taking turns within a repetition
        // spreads changes in machine load over both.
        for (const DocumentService* service : {&viaRuns, &viaKept}) {
            QElapsedTimer t;
            // A running total, so the difference after the call is the time spent converting
            // within it.
            auto converter = kept.converterTime();
            t.start();
            service->open(docx, {});
            open[way].push_back(seconds(t));
            if (way == 1)
                openConv.push_back(double((kept.converterTime() - converter).count()) / 1e9);
            converter = kept.converterTime();
            t.restart();
            service->save(html, html, DocFormat::docx, {}, PageSetup(),
                          folder + QStringLiteral("/saved-%1.docx").arg(way), {});
            save[way].push_back(seconds(t));
            if (way == 1)
                saveConv.push_back(double((kept.converterTime() - converter).count()) / 1e9);
            ++way;
        }
    }
    // The last column shows how much the kept process really did. An open takes one conversion and
    // a save two, so five repetitions come to about 15; a clearly lower number means that some
    // went the usual way.
    std::printf("| %3d pages | %.2f s | %.2f s (%.2f s) | %.2f s | %.2f s (%.2f s) | %d |\n", count,
                median(open[0]), median(open[1]), median(openConv), median(save[0]),
                median(save[1]), median(saveConv), warm->conversions());
    std::fflush(stdout);
}

// conversions through the kept one: a one-page document opened and saved in turn (three
// conversions each time), the resident size of its process group followed.
void endurance(const QString& folder, int conversions, bool limits)
{
    LibreOfficeService::Options o = options();
    if (!limits) {
        // The limits are not switched off but put out of reach: about a thousand million
        // conversions and 1 TiB. The cast comes before the shift because 40 places do not fit an
        // int.
        o.warmMaxConversions = 1 << 30;
        o.warmMaxResidentBytes = qint64(1) << 40;
    }
    LibreOfficeService kept(o);
    WarmConverter* warm = ready(kept);
    const DocumentService service([] { return std::optional(kSoffice); }, kept);
    const QString html = pages(1);
    const QString docx = folder + QStringLiteral("/endurance.docx");
    service.save(html, html, DocFormat::docx, {}, PageSetup(), docx, {});
    // Leaves out what the preparing save has already added to the counter.
    const int startCount = warm->conversions();
    QElapsedTimer clock;
    clock.start();
    qint64 peak = 0;
    int before = warm->conversions();
    // Checked once per round, so the total can go past the target: with three conversions a round,
    // 500 is reached at 501.
    while (warm->conversions() - startCount < conversions) {
        service.open(docx, {});
        service.save(html, html, DocFormat::docx, {}, PageSetup(),
                     folder + QStringLiteral("/endurance-saved.docx"), {});
        // Zero is taken as no process group, and such a round leaves the peak as it was.
        if (const qint64 group = warm->processGroup())
            peak = std::max(peak, platform::processGroupResidentBytes(group));
        // Conversions done the usual way while it restarts do not count.
        if (warm->conversions() == before) {
            // The round added nothing to the counter, so wait for the restart. Giving up when it
            // fails matters, because the loop's condition could then never be met.
            warm->waitForStart();
            if (!warm->isReady()) {
                std::fprintf(stderr, "the kept LibreOffice no longer starts\n");
                break;
            }
        }
        before = warm->conversions();
    }
    // Samples are taken only between rounds, so the converter's own peak is considered too and the
    // larger one is printed.
    std::printf("| %s | %d | %.1f s | %d | %.0f MiB |\n",
                limits ? "restart limits on" : "no restart", warm->conversions() - startCount,
                seconds(clock), warm->restarts(),
                double(std::max(peak, warm->peakResidentBytes())) / (1 << 20));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int reps = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    // Applies to each of the two endurance series, so the default makes at least 1000 conversions
    // in all.
    const int conversions = argc > 2 ? std::max(1, atoi(argv[2])) : 500;
    QTemporaryDir base;
    PortablePaths::init({.baseDir = base.path(), .canWrite = [](const QString&) { return true; }});
    const QString folder = base.path() + QStringLiteral("/work");
    QDir().mkpath(folder);

    std::printf("| size | open, per run | open, kept (its conversions) | save, per run | save, "
                "kept (its conversions) | kept conversions |\n|---|---|---|---|---|---|\n");
    for (int count : {1, 100})
        openAndSave(folder, count, reps);
    std::printf("\n| kept LibreOffice | conversions | time | restarts | peak resident |\n"
                "|---|---|---|---|---|\n");
    endurance(folder, conversions, true);
    endurance(folder, conversions, false);
    PortablePaths::reset();
    return 0;
}
