/*
 * Reads document files into LoadedDocuments and writes the editor's content back to files, with
 * its own code for the simple formats and through LibreOffice for the office ones. open picks the
 * format from the path, deals with text, HTML, native packages and PDF in its switch, and hands
 * docx, odt, doc and rtf to openOffice. That method checks the bytes, then the converter,
 * converts, and merges page layout, equations and object wrapping into the result. save and
 * renderPdf go the other way through fromHtml. PortablePaths must be initialized before work that
 * uses the temporary folder.
 */
#include "documentservice.h"

#include "documentexception.h"
#include "docxpage.h"
#include "fileio.h"
#include "formulas.h"
#include "htmlsanitizer.h"
#include "htmltools.h"
#include "libreofficeexception.h"
#include "libreofficeservice.h"
#include "localization.h"
#include "lopipeline.h"
#include "objectwrap.h"
#include "odtpage.h"
#include "odtxml.h"
#include "orvelformat.h"
#include "pdfimporter.h"
#include "portablepaths.h"
#include "protectedfile.h"
#include "workingnames.h"
#include "ziptools.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <utility>

namespace fs = std::filesystem;

namespace orvel {

namespace {

// What leaves the service holds nothing that runs code or loads something; HTML too deep or
// too large to be a document is a damaged file.
QString cleanHtml(const QString& html)
{
    std::optional<QString> clean = HtmlSanitizer::clean(html);
    if (!clean)
        throw DocumentException(DocumentErrorCode::corrupt);
    return std::move(*clean);
}

// Word's password-protected files are compound files whatever their name says; an OpenDocument
// file lists its encrypted parts in its manifest.
bool isPasswordProtected(const QByteArray& bytes)
{
    if (ProtectedFile::isEncryptedCompoundFile(bytes))
        return true;
    // Only a ZIP archive can hold an OpenDocument manifest, so other files stop here without being
    // parsed.
    if (!bytes.startsWith("PK\x03\x04"))
        return false;
    try {
        const ZipPackage package(bytes);
        // The read is capped at 4 << 20 bytes (4 MiB). A package without a manifest gives no value
        // and counts as not protected.
        const std::optional<QByteArray> manifest =
            package.read(QStringLiteral("META-INF/manifest.xml"), 4 << 20);
        return manifest && manifest->contains("encryption-data");
    } catch (const std::exception&) {
        return false; // a damaged archive is told as such further on
    }
}

// An empty callback is accepted, so callers need not test progress before reporting a step.
void report(const ProgressCallback& progress, const QString& text)
{
    if (progress)
        progress(text);
}

bool startsWith(const QByteArray& bytes, std::initializer_list<unsigned char> signature)
{
    // A file shorter than the signature cannot match, and this test keeps the loop below inside
    // the buffer.
    if (bytes.size() < qsizetype(signature.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char b : signature) {
        // char may be signed: without the cast the byte 0xD0 could read as -48 and never equal
        // 208.
        if (static_cast<unsigned char>(bytes[i++]) != b)
            return false;
    }
    return true;
}

bool startsWithRtf(const QByteArray& bytes)
{
    return bytes.startsWith("{\\rtf");
}

// Joins the bytes from offset from onwards in pairs. The caller has matched a two-byte mark, so
// from is never past the end. For FF FE 41 00 in little-endian order, units is (4 - 2) / 2 = 1 and
// the pair gives 0x0041, the letter A.
QString decodeUtf16(const QByteArray& bytes, qsizetype from, bool littleEndian)
{
    // The division rounds down, so an odd last byte is left out and p[2 * i + 1] stays inside the
    // buffer.
    const qsizetype units = (bytes.size() - from) / 2;
    QString out(units, Qt::Uninitialized);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + from;
    for (qsizetype i = 0; i < units; ++i) {
        const unsigned a = p[2 * i];
        const unsigned b = p[2 * i + 1];
        out[i] = QChar(char16_t(littleEndian ? (b << 8) | a : (a << 8) | b));
    }
    return out;
}

// The editor's paragraphs for plain text: one per line (CR LF, CR or LF), the final line end
// closing the last one, as HtmlTools::fromPlainText gives them. One pass into one buffer: a list
// of lines costs far more than the text once there are millions of short ones.
QString htmlOfText(const QString& text)
{
    const QChar* chars = text.constData();
    const qsizetype n = text.size();
    qsizetype breaks = 0;
    qsizetype entities = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = chars[i].unicode();
        // A CR LF pair counts once, at its LF; a CR counts here only when no LF follows it.
        if (c == u'\n' || (c == u'\r' && (i + 1 == n || chars[i + 1] != u'\n')))
            ++breaks;
        else if (c == u'&' || c == u'<' || c == u'>')
            ++entities;
    }
    QString out;
    // An upper bound, so that the buffer need not grow: 7 characters for each paragraph boundary
    // and for the outermost pair of tags, and 4 more for an ampersand, whose entity takes five
    // characters instead of one. The text a, LF, b, LF reserves 4 + 3 * 7 = 25 and uses 16.
    out.reserve(n + (breaks + 1) * 7 + entities * 4);
    out += QLatin1String("<p>");
    qsizetype run = 0;
    bool open = true;
    // run is the first character not yet copied. flush appends the plain stretch from there up to
    // end in one go; it has to come before the replacement text is written, and run must then move
    // past the replaced character.
    const auto flush = [&](qsizetype end) { out.append(chars + run, end - run); };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = chars[i].unicode();
        QStringView entity;
        switch (c) {
        case u'&':
            entity = u"&amp;";
            break;
        case u'<':
            entity = u"&lt;";
            break;
        case u'>':
            entity = u"&gt;";
            break;
        case u'\r':
        case u'\n':
            flush(i);
            if (c == u'\r' && i + 1 < n && chars[i + 1] == u'\n')
                ++i;
            // i already stands on the last character of the line end. When nothing follows, the
            // paragraph is closed without opening another, so a, LF, b, LF gives two paragraphs
            // and no empty third.
            open = i + 1 < n;
            out += open ? QStringView(u"</p><p>") : QStringView(u"</p>");
            run = i + 1;
            continue;
        default:
            continue;
        }
        flush(i);
        out += entity;
        run = i + 1;
    }
    // Still open when the text has no final line end. Empty text skips both loops and comes out
    // here as one empty paragraph.
    if (open) {
        flush(n);
        out += QLatin1String("</p>");
    }
    return out;
}

// The conversion guard: converter failures become the document errors the user sees.
template<typename F>
auto guarded(F&& work) -> decltype(work())
{
    try {
        return work();
    } catch (const LibreOfficeException& e) {
        // Callers run requireLibreOffice first, but the converter can still disappear before it is
        // started, so notFound keeps its own error here. An exception of a type not listed below
        // passes through unchanged.
        throw DocumentException(e.code() == LibreOfficeErrorCode::notFound
                                    ? DocumentErrorCode::libreOfficeMissing
                                    : DocumentErrorCode::conversionFailed,
                                e.message());
    } catch (const fs::filesystem_error&) {
        throw DocumentException(DocumentErrorCode::conversionFailed);
    } catch (const PackageError&) {
        // The converter's own package is unreadable: the result would be damaged.
        throw DocumentException(DocumentErrorCode::corrupt);
    } catch (const OdtXml::XmlError&) {
        throw DocumentException(DocumentErrorCode::corrupt);
    }
}

LoPipeline pipeline(LibreOfficeService& converter)
{
    // The tmpDir is asked for at each call, so conversions work in the folder of the current
    // session. Throws std::logic_error before PortablePaths::init.
    return LoPipeline(converter, PortablePaths::instance().tmpDir());
}

} // namespace

DocumentService::DocumentService(SofficeFinder findSoffice)
    : m_findSoffice(std::move(findSoffice))
    , m_converter(&LibreOfficeService::instance())
{
}

// Only the address of converter is kept: it must outlive this service.
DocumentService::DocumentService(SofficeFinder findSoffice, LibreOfficeService& converter)
    : m_findSoffice(std::move(findSoffice))
    , m_converter(&converter)
{
}

DocumentService& DocumentService::instance()
{
    // Built on first use, and the language makes that initialization thread-safe. The lambda asks
    // PortablePaths at each search instead of keeping a result, so a converter installed while the
    // program runs can be found.
    static DocumentService service([] { return PortablePaths::instance().findSoffice(); });
    return service;
}

void DocumentService::requireLibreOffice() const
{
    bool found = false;
    try {
        // An empty finder counts as not installed; calling it without this test would throw
        // std::bad_function_call.
        found = m_findSoffice && m_findSoffice().has_value();
    } catch (const fs::filesystem_error&) {
        // A search that cannot decide finds nothing usable.
    }
    if (!found)
        throw DocumentException(DocumentErrorCode::libreOfficeMissing);
}

// Tells only the kind of container: any ZIP archive that starts with a local file header passes as
// docx or odt. Formats without a signature here are accepted as they are.
bool DocumentService::hasValidSignature(const QByteArray& bytes, DocFormat format)
{
    switch (format) {
    case DocFormat::docx:
    case DocFormat::odt:
        return startsWith(bytes, {0x50, 0x4B, 0x03, 0x04});
    case DocFormat::doc:
        // A .doc file may be a compound file or RTF text under a Word name, so both starts are
        // accepted.
        return startsWith(bytes, {0xD0, 0xCF, 0x11, 0xE0}) || startsWithRtf(bytes);
    case DocFormat::rtf:
        return startsWithRtf(bytes);
    default:
        return true;
    }
}

QString DocumentService::decodeText(const QByteArray& bytes)
{
    if (startsWith(bytes, {0xFF, 0xFE}))
        return decodeUtf16(bytes, 2, true);
    if (startsWith(bytes, {0xFE, 0xFF}))
        return decodeUtf16(bytes, 2, false);
    // The three mark bytes are cut off so that they do not end up as an invisible character at the
    // start of the text.
    if (startsWith(bytes, {0xEF, 0xBB, 0xBF}))
        return HtmlTools::decodeBytes(bytes.mid(3));
    return HtmlTools::decodeBytes(bytes);
}

QByteArray DocumentService::encodePlainText(const QString& text)
{
    QString crlf = text;
    // Existing pairs are reduced to LF first; otherwise the next step would turn CR LF into CR CR
    // LF. For example a, CR LF, b, LF, c becomes a, LF, b, LF, c and then has CR LF in both
    // places.
    crlf.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    crlf.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return crlf.toUtf8();
}

LoadedDocument DocumentService::open(const QString& path, const ProgressCallback& progress,
                                     PdfOpenMode mode) const
{
    const QFileInfo info(path);
    // Tested before isFile, which is false for a folder too and would report it as not found.
    if (info.isDir()) {
        throw DocumentException(
            DocumentErrorCode::notFound,
            tr(QStringLiteral("« %1 » est un dossier, pas un document.").arg(info.fileName()),
               QStringLiteral("“%1” is a folder, not a document.").arg(info.fileName())));
    }
    if (!info.isFile())
        throw DocumentException(DocumentErrorCode::notFound);
    // The path alone decides the format; the content is compared with it later, and only for the
    // office formats.
    const std::optional<DocFormat> format = DocFormats::fromPath(path);
    if (!format)
        throw DocumentException(DocumentErrorCode::unsupportedFormat);
    report(progress,
           tr(QStringLiteral("Lecture du fichier…"), QStringLiteral("Reading the file…")));
    QByteArray bytes;
    try {
        bytes = readFileBytes(path);
    } catch (const fs::filesystem_error&) {
        throw DocumentException(DocumentErrorCode::readFailed);
    }

    LoadedDocument doc;
    doc.path = path;
    doc.format = format;
    switch (*format) {
    case DocFormat::txt: {
        // The file's bytes go before the document is built: a text document is the largest
        // thing this process holds.
        const QString text = decodeText(std::exchange(bytes, QByteArray()));
        doc.html = htmlOfText(text);
        return doc;
    }
    case DocFormat::html:
        // Cleaning comes last, so what inlineImages puts into the body goes through the sanitizer
        // as well.
        doc.html = cleanHtml(HtmlTools::inlineImages(
            HtmlTools::bodyOf(HtmlTools::decodeBytes(bytes)), QFileInfo(path).absolutePath()));
        return doc;
    case DocFormat::orvel: {
        OrvelContent content = OrvelFormat::decode(bytes);
        doc.html = cleanHtml(content.html);
        // decode falls back to a default page setup when the package's meta.json cannot be parsed,
        // so the text still opens.
        doc.pageSetup = content.page;
        return doc;
    }
    case DocFormat::pdf:
        report(progress, mode == PdfOpenMode::editable
                             ? tr(QStringLiteral("Reconstruction du texte du PDF…"),
                                  QStringLiteral("Rebuilding the PDF text…"))
                             : tr(QStringLiteral("Rendu des pages du PDF…"),
                                  QStringLiteral("Rendering the PDF pages…")));
        return PdfImporter(PortablePaths::instance().tmpDir()).open(path, mode);
    case DocFormat::docx:
    case DocFormat::odt:
    case DocFormat::doc:
    case DocFormat::rtf:
        return openOffice(path, bytes, *format, progress);
    }
    // Reached only by a format that has no case above.
    throw DocumentException(DocumentErrorCode::unsupportedFormat);
}

LoadedDocument DocumentService::openOffice(const QString& path, const QByteArray& bytes,
                                           DocFormat format,
                                           const ProgressCallback& progress) const
{
    // Must come before the signature check: an encrypted docx is a compound file, not a ZIP
    // archive, and would otherwise be reported as corrupt.
    if (isPasswordProtected(bytes))
        throw ProtectedFile::error();
    if (!hasValidSignature(bytes, format))
        throw DocumentException(DocumentErrorCode::corrupt);
    // Comes after the checks on the bytes, so a damaged or protected file is named as such even
    // where no converter is installed.
    requireLibreOffice();
    report(progress, tr(QStringLiteral("Conversion avec LibreOffice…"),
                        QStringLiteral("Converting with LibreOffice…")));
    LoPipeline lo = pipeline(*m_converter);
    const QString tmpDir = PortablePaths::instance().tmpDir();
    // An odt file serves as its own ODT. For doc and rtf the variable is handed to
    // toHtmlThroughOdt and read again below; for docx it stays empty and unread.
    QByteArray odt = format == DocFormat::odt ? bytes : QByteArray();
    QString html = WorkingNames::inHtml(guarded([&] {
                                            return format == DocFormat::doc
                                                           || format == DocFormat::rtf
                                                       ? lo.toHtmlThroughOdt(path, odt)
                                                       : lo.toHtml(path);
                                        }),
                                        tmpDir, path);
    // Gives the header and footer the same treatment with tmpDir and path as the HTML above. page
    // is taken by value, so the reader's result is changed in a copy.
    const auto realNames = [&](PageSetup page) {
        page.header = WorkingNames::inText(page.header, tmpDir, path);
        page.footer = WorkingNames::inText(page.footer, tmpDir, path);
        return page;
    };
    report(progress, tr(QStringLiteral("Lecture de la mise en page…"),
                        QStringLiteral("Reading the page layout…")));
    LoadedDocument doc;
    doc.path = path;
    doc.format = format;
    if (format == DocFormat::docx) {
        // A document that gives no page size is on the converter's default paper for the
        // user's locale, as LibreOffice shows it.
        doc.pageSetup = realNames(DocxPageReader::read(bytes, LoPipeline::pageRule(html)));
        doc.limits = DocxPageReader::limits(bytes);
        // The converter gives Word's equations as pictures; their MathML is in its ODT.
        if (Formulas::docxHasEquations(bytes)) {
            // A second conversion, made only for a docx with equations. This odt hides the outer
            // one, which is empty for docx.
            const QByteArray odt = guarded([&] { return lo.toOdt(path); });
            html = Formulas::annotate(html, Formulas::byFrameName(odt));
        }
        // Wrapping data is read from the original docx and injected before cleaning, so the
        // sanitizer sees the final markup.
        doc.html = cleanHtml(ObjectWrapHtml::inject(html, ObjectWrapDocx::read(bytes)));
        return doc;
    }
    // From here on the format is odt, doc or rtf, and layout, limits, equations and wrapping all
    // come from the same ODT.
    doc.pageSetup = realNames(OdtPageReader::read(odt));
    doc.limits = OdtPageReader::limits(odt);
    html = Formulas::annotate(html, Formulas::byFrameName(odt));
    doc.html = cleanHtml(ObjectWrapHtml::inject(html, ObjectWrapOdt::read(odt)));
    return doc;
}

void DocumentService::save(const QString& editorHtml, const QString& exportHtml, DocFormat format,
                           const ProgressCallback& progress, const PageSetup& page,
                           const QString& path, const QString& plainText) const
{
    // Refused before any conversion starts or the target is touched.
    if (!DocFormats::canSave(format))
        throw DocumentException(DocumentErrorCode::cannotSaveFormat);
    QByteArray bytes;
    switch (format) {
    case DocFormat::orvel:
        bytes = OrvelFormat::encode(editorHtml, page);
        break;
    case DocFormat::txt:
        bytes = encodePlainText(plainText);
        break;
    default: {
        requireLibreOffice();
        // The whole result is built in memory before the write below, so a failed conversion
        // leaves an existing file at path unchanged.
        bytes = guarded([&] {
            return pipeline(*m_converter).fromHtml(exportHtml, page, format, progress);
        });
        report(progress, tr(QStringLiteral("Écriture du fichier…"),
                            QStringLiteral("Writing the file…")));
        break;
    }
    }
    try {
        writeBytesAtomic(path, bytes);
    } catch (const fs::filesystem_error&) {
        throw DocumentException(DocumentErrorCode::writeFailed);
    }
}

QString DocumentService::renderPdf(const QString& exportHtml, const ProgressCallback& progress,
                                   const PageSetup& page) const
{
    requireLibreOffice();
    // Creating the folder and writing the file are inside the guard too, so a filesystem_error
    // from them is reported as conversionFailed.
    return guarded([&] {
        const QByteArray pdf =
            pipeline(*m_converter).fromHtml(exportHtml, page, DocFormat::pdf, progress);
        // Only the PDF stays, for the printer or the preview, until the process ends.
        const QString file =
            QDir(PortablePaths::instance().newWorkDir(QStringLiteral("pdf"))).filePath(
                QStringLiteral("doc.pdf"));
        // Each call has its own new folder, so the fixed name doc.pdf never overwrites an earlier
        // PDF that is still in use.
        writeFileFlushed(file, pdf);
        return file;
    });
}

} // namespace orvel
