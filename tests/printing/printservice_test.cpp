/*
 * Checks the printing of PDF pages end to end: sources are written to a temporary folder, printed
 * to a PDF file instead of a device, then reloaded through Poppler and judged by the colours found
 * on the result. Page order is read back as a list of numbers, so ranges and copies compare as
 * plain lists. The pure helpers for resolution, placement and rotation are tested by value.
 * Printing is driven both by a direct call that throws and by an awaited job whose end is
 * signalled through a flag while the event loop runs.
 */
#include "documentexception.h"
#include "pdffixtures.h"
#include "pdfimporter.h"
#include "printexception.h"
#include "printservice.h"
#include "testsupport.h"

#include <poppler-qt6.h>

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

using namespace orvel;
using orvel::test::TempDir;

namespace {

struct PrintJob
{
    // With from at 0 the printer's range is left untouched, so to has an effect only together with
    // a from of 1 or more.
    int from = 0; // 0: all pages
    int to = 0;
    int copies = 1;
    bool collate = true;
    QPageLayout::Orientation paper = QPageLayout::Portrait;
};

// Prints source to a new PDF file through the printing path; returns the printed file's path.
QString printToFile(const TempDir& dir, const QString& source, const PrintJob& job,
                    const QString& name = QStringLiteral("printed.pdf"))
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.file(name));
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(job.paper);
    // Setting the range type and the numbers go together; a job without a range leaves the printer
    // on its default of printing every page.
    if (job.from > 0) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(job.from, job.to);
    }
    printer.setCopyCount(job.copies);
    printer.setCollateCopies(job.collate);
    PrintService::instance().printPdfTo(printer, source, QStringLiteral("Rapport annuel"));
    return dir.file(name);
}

QImage renderPrinted(Poppler::Document& printed, int index)
{
    // At 30 dpi an A4 sheet is about 248 by 351 pixels, enough to sample flat colours while
    // keeping the rendering cheap. RGB32 gives the pixel comparisons one fixed format.
    return printed.page(index)->renderToImage(30, 30).convertToFormat(QImage::Format_RGB32);
}

bool near(QRgb a, QColor b)
{
    // Each channel may be off by up to 39, which absorbs rendering and colour differences: a red
    // of 216 still matches 255, while 215 does not.
    return std::abs(qRed(a) - b.red()) < 40 && std::abs(qGreen(a) - b.green()) < 40
           && std::abs(qBlue(a) - b.blue()) < 40;
}

// The numbers of the printed pages, told apart by the colour of each source page.
QList<int> printedNumbers(const QString& printedFile)
{
    const std::unique_ptr<Poppler::Document> printed = PdfImporter::load(printedFile);
    QList<int> numbers;
    for (int i = 0; i < printed->numPages(); ++i) {
        const QImage image = renderPrinted(*printed, i);
        // Samples halfway across and a fifth of the way down, about (124, 70) on a portrait A4
        // sheet.
        const QRgb sample = image.pixel(image.width() / 2, image.height() / 5);
        // Stays 0 when no colour matches, so an unrecognised page shows up as a 0 in the list
        // instead of shortening it. The loop below stops at its first match.
        int number = 0;
        for (int n = 1; n <= 5 && number == 0; ++n)
            number = near(sample, test::pageColor(n)) ? n : 0;
        numbers.append(number);
    }
    return numbers;
}

// Awaits a print job; its failure's text, if any, lands in failure.
QCoro::Task<void> awaitJob(QCoro::Task<void> job, bool* done, std::optional<QString>* failure)
{
    // Only a PrintException is turned into text. Any other exception skips the assignment to done,
    // and the waiting test then fails by timeout. Since done is set last, failure is final once
    // done reads true.
    try {
        co_await std::move(job);
    } catch (const PrintException& e) {
        *failure = e.message();
    }
    *done = true;
}

} // namespace

TEST(PrintService, RenderResolutionFitAndTurn)
{
    struct Dpi
    {
        int x, y, used;
    };
    // The used value is the smaller of the two axes, capped at 300: 600 by 300 gives 300, 200 by
    // 200 stays 200.
    const QList<Dpi> dpis = {{600, 600, 300}, {200, 200, 200}, {600, 300, 300}, {1200, 1200, 300}};
    for (const Dpi& d : dpis)
        EXPECT_EQ(PrintService::renderDpi(d.x, d.y), d.used) << d.x << "x" << d.y;

    struct Fit
    {
        QSize image, area;
        QRect placed;
    };
    // The image is scaled by the smaller ratio and centred. For 100x200 in 300x300 the ratios are
    // 3 and 1.5, so it becomes 150x300 with (300 - 150) / 2 = 75 on the left. In the last row 151
    // spare columns split into 75 left and 76 right.
    const QList<Fit> fits = {
        {{100, 200}, {300, 300}, {75, 0, 150, 300}}, // taller: bands left and right
        {{100, 50}, {200, 200}, {0, 50, 200, 100}},  // wider: bands above and below
        {{50, 100}, {201, 100}, {75, 0, 50, 100}},   // whole pixels: the odd one goes right
    };
    for (const Fit& f : fits)
        EXPECT_EQ(PrintService::fit(f.image, f.area), f.placed);

    // A quarter turn clockwise: the top row becomes the rightmost column.
    QImage image(3, 2, QImage::Format_RGB32);
    // Every pixel carries its own coordinates as its colour, so a mirrored or wrongly turned
    // result cannot match by chance.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.setPixel(x, y, qRgb(x, y, 7));
    const QImage turned = PrintService::rotate90(image);
    // Fatal on a mismatch, because the loop below would otherwise read outside the image.
    ASSERT_EQ(turned.size(), QSize(2, 3));
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(turned.pixel(2 - 1 - i, j), image.pixel(j, i)) << i << "," << j;
    // Qt's own quarter turn serves as an independent reference for the same result.
    EXPECT_EQ(turned, image.transformed(QTransform().rotate(90)));
}

TEST(PrintService, PrintsRangesAndCopiesToAPdfFile)
{
    TempDir dir;
    const QString source = dir.file(QStringLiteral("five.pdf"));
    QList<test::QtPdfPage> pages;
    for (int n = 1; n <= 5; ++n)
        pages.append(test::numberedPage(n));
    test::writeQtPdf(source, pages);

    struct Case
    {
        const char* name;
        PrintJob job;
        QList<int> printed;
    };
    // Collating repeats the whole sequence, not collating repeats each page in place. A range past
    // the end is shortened and does not fail: 4 to 9 on five pages prints 4 and 5.
    const QList<Case> cases = {
        {"all pages", {}, {1, 2, 3, 4, 5}},
        {"pages 2 to 3", {.from = 2, .to = 3}, {2, 3}},
        {"a range past the end is cut", {.from = 4, .to = 9}, {4, 5}},
        {"two collated copies", {.from = 1, .to = 3, .copies = 2}, {1, 2, 3, 1, 2, 3}},
        {"two copies not collated", {.from = 1, .to = 3, .copies = 2, .collate = false},
         {1, 1, 2, 2, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one output name, so each print replaces the previous one and must be read
        // back before the next.
        const QString printed = printToFile(dir, source, c.job);
        EXPECT_EQ(printedNumbers(printed), c.printed);
        const std::unique_ptr<Poppler::Document> doc = PdfImporter::load(printed);
        // The document name given to the print call ends up as the title of the printed PDF.
        EXPECT_EQ(doc->info(QStringLiteral("Title")), QStringLiteral("Rapport annuel"));
    }
}

TEST(PrintService, TurnsPagesWhoseOrientationDiffersFromThePaper)
{
    TempDir dir;
    // A landscape page, red on its left half and blue on its right half.
    const QSizeF landscape(841.89, 595.28);
    const QString source = dir.file(QStringLiteral("landscape.pdf"));
    // The sizes are points, 72 to the inch, so this is A4 on its side and the colours meet at
    // about x = 421.
    const double half = landscape.width() / 2;
    test::writeQtPdf(source, {{landscape, [&](QPainter& p) {
                                   p.fillRect(QRectF(0, 0, half, landscape.height()), Qt::red);
                                   p.fillRect(QRectF(half, 0, half, landscape.height()), Qt::blue);
                               }}});
    struct Case
    {
        const char* name;
        QPageLayout::Orientation paper;
        // Where red and blue land on the printed sheet.
        QPointF red;
        QPointF blue;
    };
    // The points are fractions of the printed sheet. Turned clockwise, the left edge of the page
    // becomes the top edge, so red moves from x = 0.25 to y = 0.25.
    const QList<Case> cases = {
        {"portrait paper: turned clockwise, the left half on top", QPageLayout::Portrait,
         {0.5, 0.25}, {0.5, 0.75}},
        {"landscape paper: as it is", QPageLayout::Landscape, {0.25, 0.5}, {0.75, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<Poppler::Document> printed
            = PdfImporter::load(printToFile(dir, source, {.paper = c.paper}));
        ASSERT_EQ(printed->numPages(), 1);
        const QSizeF sheet = printed->page(0)->pageSizeF();
        // The sheet keeps the orientation of the paper; it is the page content that is turned to
        // suit it.
        EXPECT_EQ(sheet.width() > sheet.height(), c.paper == QPageLayout::Landscape);
        const QImage image = renderPrinted(*printed, 0);
        // Takes fractions from 0 up to but not including 1, since 1.0 would address one pixel past
        // the edge.
        const auto at = [&](QPointF f) {
            return image.pixel(int(f.x() * image.width()), int(f.y() * image.height()));
        };
        EXPECT_TRUE(near(at(c.red), Qt::red)) << std::hex << at(c.red);
        EXPECT_TRUE(near(at(c.blue), Qt::blue)) << std::hex << at(c.blue);
        // Fitted: the picture reaches the printable area's sides (margins stay white).
        int painted = 0;
        for (int x = 0; x < image.width(); ++x)
            painted += at({double(x) / image.width(), 0.5}) != qRgb(255, 255, 255) ? 1 : 0;
        // Counts the non-white pixels along the middle row and wants more than 80 percent of the
        // width: over 198 of 248 columns on portrait A4. A page printed small or left unturned
        // would fall short.
        EXPECT_GT(painted, image.width() * 8 / 10);
    }
}

TEST(PrintService, FailuresLeaveNothingPrinted)
{
    TempDir dir;
    // Has a PDF header but no usable body, so the failure comes from loading the document and not
    // from the printer.
    dir.write(QStringLiteral("broken.pdf"), "%PDF-1.4\nnot really\n");
    try {
        printToFile(dir, dir.file(QStringLiteral("broken.pdf")), {});
        FAIL() << "a broken PDF printed";
    } catch (const DocumentException& e) {
        EXPECT_EQ(e.code(), DocumentErrorCode::corrupt);
    }
    // Loading has to fail before the printer begins its output, or an empty or partial file would
    // be left here.
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("printed.pdf"))));
}

TEST(PrintService, PrintsOnAWorkerAndReportsAPrinterThatFails)
{
    TempDir dir;
    const QString source = dir.file(QStringLiteral("two.pdf"));
    test::writeQtPdf(source, {test::numberedPage(1), test::numberedPage(2)});
    EXPECT_EQ(PrintService::instance().pageCount(source), 2);

    struct Case
    {
        const char* name;
        QString output;
        std::optional<QString> failure;
    };
    // The second output lies in a folder that is never created, so the printer cannot open its
    // file. An empty failure means the job is expected to succeed.
    const Case cases[] = {
        {"a PDF file", dir.file(QStringLiteral("out.pdf")), std::nullopt},
        {"a folder that does not exist", dir.file(QStringLiteral("missing/out.pdf")),
         QStringLiteral("L'imprimante a refusé le document.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(c.output);
        bool done = false;
        std::optional<QString> failure;
        auto job = PrintService::instance().printPdf(source, QStringLiteral("Lettre"), printer);
        // The returned task is not kept: a QCoro coroutine starts at once and runs on after its
        // Task object is gone. That makes done the one signal of completion, and done and failure
        // must live until it is set.
        awaitJob(std::move(job), &done, &failure);
        ASSERT_TRUE(test::waitUntil([&] { return done; }, 60000));
        EXPECT_EQ(failure, c.failure);
        if (!c.failure)
            EXPECT_EQ(printedNumbers(c.output), QList<int>({1, 2}));
        else
            EXPECT_FALSE(QFile::exists(c.output));
    }
}
