#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

class QPrinter;

namespace Poppler {
class Document;
} // namespace Poppler

namespace orvel {

// Prints PDF files as page bitmaps: each page rendered at the printer's resolution (at most
// 300 dpi), turned a quarter clockwise when page and paper differ in orientation, fitted and
// centred in the printable area. Shows no dialog: the caller brings the printer, set up by the
// user's choice. Failures are PrintException, or the DocumentException of a file that cannot
// be read.
class PrintService final
{
public:
    static PrintService& instance();

    // Reads the whole file and prints it on a worker thread; the printer is not touched by
    // anyone else until the task ends.
    QCoro::Task<void> printPdf(QString pdfFile, QString title,
                               std::shared_ptr<QPrinter> printer) const;
    // The same job on the calling thread: the printer's page range, copy count and collation
    // are honoured.
    void printPdfTo(QPrinter& printer, const QString& pdfFile, const QString& title) const;
    // The number of pages the print dialog offers.
    int pageCount(const QString& pdfFile) const;

    // The render resolution for a device's horizontal and vertical resolutions.
    static int renderDpi(int dpiX, int dpiY);
    // A quarter turn clockwise: the top row becomes the rightmost column.
    static QImage rotate90(const QImage& image);
    // The largest rectangle of the image's proportions inside area, centred in whole pixels.
    static QRect fit(QSize image, QSize area);

private:
    void printDocument(QPrinter& printer, Poppler::Document& document, const QString& title) const;
};

} // namespace orvel
