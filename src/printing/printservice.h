#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

class QPrinter;
class QWidget;

namespace Poppler {
class Document;
} // namespace Poppler

namespace orvel {

// Prints PDF files as page bitmaps: each page rendered at the printer's resolution (at most
// 300 dpi), turned a quarter clockwise when page and paper differ in orientation, fitted and
// centred in the printable area. Runs on the UI thread. Failures are std::runtime_error with a
// French diagnostic text, or the DocumentException of a file that cannot be read.
class PrintService final
{
public:
    static PrintService& instance();

    // Reads the whole file, shows the print dialog and prints; false when the user cancelled.
    bool printPdf(const QString& pdfFile, const QString& title, QWidget* parent = nullptr) const;
    // The same job on a printer set up by the caller (a PDF file, a chosen queue): its page
    // range, copy count and collation are honoured.
    void printPdfTo(QPrinter& printer, const QString& pdfFile, const QString& title) const;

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
