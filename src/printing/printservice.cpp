/*
 * Turns a PDF into a print job by rendering each selected page to an image and drawing it through
 * a painter on the printer. Control runs from the worker task through reading and parsing the file
 * to one private routine, which settles page range and copies, opens the job, then renders, turns,
 * fits and draws sheet by sheet. The service keeps no state: range, copies, collation and
 * resolution come from the QPrinter, which must be set up before the call. An exception thrown
 * once the job is open aborts it.
 */
#include "printservice.h"

#include "fileio.h"
#include "pdfimporter.h"
#include "printexception.h"
#include "worker.h"

#include <poppler-qt6.h>

#include <QPainter>
#include <QPrinter>

#include <cmath>

namespace orvel {

namespace {

// A printer that rejects the job after some pages: abort it so that nothing half-made prints.
class JobGuard
{
public:
    explicit JobGuard(QPrinter& printer)
        : m_printer(printer)
    {
    }
    ~JobGuard()
    {
        // m_done is still unset when an exception leaves printDocument. The guard is declared
        // after the painter there, so it is destroyed first and abort() comes before the painter's
        // destructor can end the job normally.
        if (!m_done)
            m_printer.abort();
    }
    void done() { m_done = true; }

private:
    QPrinter& m_printer;
    bool m_done = false;
};

} // namespace

PrintService& PrintService::instance()
{
    static PrintService service;
    return service;
}

int PrintService::renderDpi(int dpiX, int dpiY)
{
    // A 600 dpi printer gets 300 dpi images, a 203 dpi one gets 203.
    return std::min({dpiX, dpiY, 300});
}

QImage PrintService::rotate90(const QImage& image)
{
    // RGB32 stores one 32-bit QRgb per pixel, which the row casts below rely on.
    const QImage source = image.format() == QImage::Format_RGB32
                              ? image
                              : image.convertToFormat(QImage::Format_RGB32);
    const int width = source.width();
    const int height = source.height();
    QImage turned(height, width, QImage::Format_RGB32);
    for (int i = 0; i < height; ++i) {
        const QRgb* row = reinterpret_cast<const QRgb*>(source.constScanLine(i));
        // Pixel (j, i) moves to (height - 1 - i, j). With an image 3 wide and 2 high, row 0 fills
        // column 1 of the result and row 1 fills column 0.
        const int column = height - 1 - i;
        for (int j = 0; j < width; ++j)
            reinterpret_cast<QRgb*>(turned.scanLine(j))[column] = row[j];
    }
    return turned;
}

QRect PrintService::fit(QSize image, QSize area)
{
    // The smaller ratio makes both sides fit: a 200 x 100 image in a 300 x 300 area gives t = 1.5,
    // hence a 300 x 150 rectangle at (0, 75). The image must not be empty, as its sides are
    // divisors.
    const double t = std::min(double(area.width()) / image.width(),
                              double(area.height()) / image.height());
    const int w = int(std::floor(image.width() * t));
    const int h = int(std::floor(image.height() * t));
    return {(area.width() - w) / 2, (area.height() - h) / 2, w, h};
}

QCoro::Task<void> PrintService::printPdf(QString pdfFile, QString title,
                                         std::shared_ptr<QPrinter> printer) const
{
    // The lambda shares ownership of the printer, but holds the service by plain pointer, so the
    // service must outlive the task.
    const PrintService* self = this;
    return onWorker(
        [self, pdfFile, title, printer] { self->printPdfTo(*printer, pdfFile, title); });
}

int PrintService::pageCount(const QString& pdfFile) const
{
    return PdfImporter::loadFromData(readFileBytes(pdfFile))->numPages();
}

void PrintService::printPdfTo(QPrinter& printer, const QString& pdfFile,
                              const QString& title) const
{
    const std::unique_ptr<Poppler::Document> document
        = PdfImporter::loadFromData(readFileBytes(pdfFile));
    printDocument(printer, *document, title);
}

void PrintService::printDocument(QPrinter& printer, Poppler::Document& document,
                                 const QString& title) const
{
    if (!printer.isValid())
        throw PrintException(QStringLiteral("Imprimante introuvable."));
    const int count = document.numPages();
    int first = 1;
    int last = count;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        // With 8 pages, a range of 5 to 20 prints 5 to 8, and 5 to 3 prints page 5 alone.
        first = std::clamp(printer.fromPage(), 1, count);
        last = std::clamp(printer.toPage(), first, count);
    }
    // A spooler that makes copies itself gets the job once, like a driver applying its own
    // copy count; otherwise (a PDF file) the copies are pages of this job.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    const bool collate = printer.collateCopies();

    printer.setDocName(title);
    printer.setFullPage(false);
    const int dpi = renderDpi(printer.resolution(), printer.resolution());
    QPainter painter;
    if (!painter.begin(&printer))
        throw PrintException(QStringLiteral("L'imprimante a refusé le document."));
    JobGuard guard(printer);
    // Device pixels of the printable area; the painter's origin is its top left corner.
    const QSize area = printer.pageLayout().paintRectPixels(printer.resolution()).size();
    const bool areaLandscape = area.width() > area.height();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    // Collated copies come out 1 2 3 1 2 3, others 1 1 2 2 3 3.
    QList<int> sequence;
    // Pages 2 to 4 in two copies give 2 3 4 2 3 4 when collated, else 2 2 3 3 4 4.
    for (int outer = 0; outer < (collate ? copies : last - first + 1); ++outer) {
        for (int inner = 0; inner < (collate ? last - first + 1 : copies); ++inner)
            sequence.append(first + (collate ? inner : outer));
    }

    bool firstSheet = true;
    for (const int n : sequence) {
        const std::unique_ptr<Poppler::Page> page = document.page(n - 1);
        QImage image;
        if (page) {
            const QSizeF points = PdfImporter::pageSize(*page);
            // PDF points are 1/72 inch: at 300 dpi a page of 595 x 842 points becomes 2479 x 3508
            // pixels.
            const double s = dpi / 72.0;
            const int w = int(std::round(points.width() * s));
            const int h = int(std::round(points.height() * s));
            image = page->renderToImage(dpi, dpi, 0, 0, w, h);
        }
        // A page that could not be opened and one that failed to render both end here.
        if (image.isNull())
            throw PrintException(QStringLiteral("Page ") + QString::number(n)
                                 + QStringLiteral(" illisible."));
        const bool pageLandscape = image.width() > image.height();
        if (pageLandscape != areaLandscape)
            image = rotate90(image);
        // begin() has already opened the first sheet; calling newPage() for it would leave a blank
        // one in front.
        if (!firstSheet && !printer.newPage())
            throw PrintException(QStringLiteral("L'imprimante a refusé le document."));
        firstSheet = false;
        painter.drawImage(fit(image.size(), area), image);
    }
    guard.done();
    painter.end();
}

} // namespace orvel
