#include "printservice.h"

#include "fileio.h"
#include "pdfimporter.h"

#include <poppler-qt6.h>

#include <QApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <cmath>
#include <stdexcept>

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
    return std::min({dpiX, dpiY, 300});
}

QImage PrintService::rotate90(const QImage& image)
{
    const QImage source = image.format() == QImage::Format_RGB32
                              ? image
                              : image.convertToFormat(QImage::Format_RGB32);
    const int width = source.width();
    const int height = source.height();
    QImage turned(height, width, QImage::Format_RGB32);
    for (int i = 0; i < height; ++i) {
        const QRgb* row = reinterpret_cast<const QRgb*>(source.constScanLine(i));
        const int column = height - 1 - i;
        for (int j = 0; j < width; ++j)
            reinterpret_cast<QRgb*>(turned.scanLine(j))[column] = row[j];
    }
    return turned;
}

QRect PrintService::fit(QSize image, QSize area)
{
    const double t = std::min(double(area.width()) / image.width(),
                              double(area.height()) / image.height());
    const int w = int(std::floor(image.width() * t));
    const int h = int(std::floor(image.height() * t));
    return {(area.width() - w) / 2, (area.height() - h) / 2, w, h};
}

bool PrintService::printPdf(const QString& pdfFile, const QString& title, QWidget* parent) const
{
    const std::unique_ptr<Poppler::Document> document
        = PdfImporter::loadFromData(readFileBytes(pdfFile));
    const int count = document->numPages();

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    printer.setFromTo(1, count);
    QPrintDialog dialog(&printer, parent ? parent : QApplication::activeWindow());
    dialog.setMinMax(1, count);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    printDocument(printer, *document, title);
    return true;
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
        throw std::runtime_error("Imprimante introuvable.");
    const int count = document.numPages();
    int first = 1;
    int last = count;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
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
        throw std::runtime_error("L'imprimante a refusé le document.");
    JobGuard guard(printer);
    // Device pixels of the printable area; the painter's origin is its top left corner.
    const QSize area = printer.pageLayout().paintRectPixels(printer.resolution()).size();
    const bool areaLandscape = area.width() > area.height();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    // Collated copies come out 1 2 3 1 2 3, others 1 1 2 2 3 3.
    QList<int> sequence;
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
            const double s = dpi / 72.0;
            const int w = int(std::round(points.width() * s));
            const int h = int(std::round(points.height() * s));
            image = page->renderToImage(dpi, dpi, 0, 0, w, h);
        }
        if (image.isNull())
            throw std::runtime_error(("Page " + QString::number(n) + " illisible.").toStdString());
        const bool pageLandscape = image.width() > image.height();
        if (pageLandscape != areaLandscape)
            image = rotate90(image);
        if (!firstSheet && !printer.newPage())
            throw std::runtime_error("L'imprimante a refusé le document.");
        firstSheet = false;
        painter.drawImage(fit(image.size(), area), image);
    }
    guard.done();
    painter.end();
}

} // namespace orvel
