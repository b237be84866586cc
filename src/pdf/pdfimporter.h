#pragma once

#include "loadeddocument.h"
#include "pdftextlayout.h"

#include <QByteArray>
#include <QSizeF>
#include <QString>

#include <memory>

namespace Poppler {
class Document;
class Page;
} // namespace Poppler

namespace orvel {

// Turns a PDF into an editor document: one picture per page (faithful) or text rebuilt from
// character positions (editable). One importer per import; blocking, run it on a worker thread.
// Failures are DocumentExceptions: corrupt, pdfNoText, conversionFailed.
class PdfImporter final
{
public:
    explicit PdfImporter(QString tmpDir);

    LoadedDocument open(const QString& path, PdfOpenMode mode) const;

    // One page as PNG bytes at 150 dots per inch over white.
    static QByteArray renderPagePng(const Poppler::Page& page);
    // The page's size in points as shown (rotation applied); an empty box counts as US Letter.
    static QSizeF pageSize(const Poppler::Page& page);
    // A page's characters with their boxes, in points with y growing upwards.
    static PdfPageLines pageLines(const Poppler::Page& page);

    // Process-wide set-up of the PDF library, done once; also used by printing and the preview.
    static void ensurePoppler();
    // A document ready to render (antialiased, white paper); corrupt when it cannot be opened
    // or is locked by a password.
    static std::unique_ptr<Poppler::Document> load(const QString& path);
    static std::unique_ptr<Poppler::Document> loadFromData(const QByteArray& bytes);

private:
    LoadedDocument faithful(Poppler::Document& document, const QString& path) const;
    LoadedDocument editable(Poppler::Document& document, const QString& path) const;

    // Poppler keeps no disk cache; the folder is where a future one would live.
    QString m_tmpDir;
};

} // namespace orvel
