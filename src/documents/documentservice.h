#pragma once

#include "docformat.h"
#include "loadeddocument.h"
#include "pagesetup.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace orvel {

class LibreOfficeService;

using ProgressCallback = std::function<void(const QString&)>;

// Turns files into LoadedDocuments and the editor's content back into files. Stateless and
// thread-safe: callers run it on a worker thread. Every failure is a DocumentException.
class DocumentService final
{
public:
    using SofficeFinder = std::function<std::optional<QString>()>;

    // The process-wide service, which looks for the converter through PortablePaths.
    static DocumentService& instance();
    // A service with its own converter search (tests, tools).
    explicit DocumentService(SofficeFinder findSoffice);
    // A service whose conversions go through the given converter (tests with a stand-in).
    DocumentService(SofficeFinder findSoffice, LibreOfficeService& converter);

    LoadedDocument open(const QString& path, const ProgressCallback& progress,
                        PdfOpenMode mode = PdfOpenMode::editable) const;

    // editorHtml goes into native packages, exportHtml into conversions, plainText into .txt.
    void save(const QString& editorHtml, const QString& exportHtml, DocFormat format,
              const ProgressCallback& progress, const PageSetup& page, const QString& path,
              const QString& plainText) const;

    // The export HTML as a PDF in the temporary folder, for PDF export and printing.
    QString renderPdf(const QString& exportHtml, const ProgressCallback& progress,
                      const PageSetup& page) const;

    static bool hasValidSignature(const QByteArray& bytes, DocFormat format);
    // Byte-order marks for UTF-16 (either order) and UTF-8, else strict UTF-8 or Latin-1.
    static QString decodeText(const QByteArray& bytes);
    // Plain text with every line end as CR LF, UTF-8 without byte-order mark.
    static QByteArray encodePlainText(const QString& text);

private:
    // Throws libreOfficeMissing when the converter is not installed.
    void requireLibreOffice() const;

    SofficeFinder m_findSoffice;
    LibreOfficeService* m_converter = nullptr;
    LoadedDocument openOffice(const QString& path, const QByteArray& bytes, DocFormat format,
                              const ProgressCallback& progress) const;
};

} // namespace orvel
