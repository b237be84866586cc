#include "documentservice.h"

#include "documentexception.h"
#include "htmltools.h"
#include "jsonstore.h"
#include "orvelformat.h"
#include "portablepaths.h"
#include "localization.h"

#include <QFileInfo>

#include <filesystem>

namespace fs = std::filesystem;

namespace orvel {

namespace {

void report(const ProgressCallback& progress, const QString& text)
{
    if (progress)
        progress(text);
}

bool startsWith(const QByteArray& bytes, std::initializer_list<unsigned char> signature)
{
    if (bytes.size() < qsizetype(signature.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char b : signature) {
        if (static_cast<unsigned char>(bytes[i++]) != b)
            return false;
    }
    return true;
}

bool startsWithRtf(const QByteArray& bytes)
{
    return bytes.startsWith("{\\rtf");
}

QString decodeUtf16(const QByteArray& bytes, qsizetype from, bool littleEndian)
{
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

} // namespace

DocumentService::DocumentService(SofficeFinder findSoffice)
    : m_findSoffice(std::move(findSoffice))
{
}

DocumentService& DocumentService::instance()
{
    static DocumentService service([] { return PortablePaths::instance().findSoffice(); });
    return service;
}

void DocumentService::requireLibreOffice() const
{
    bool found = false;
    try {
        found = m_findSoffice && m_findSoffice().has_value();
    } catch (const fs::filesystem_error&) {
        // A search that cannot decide finds nothing usable.
    }
    if (!found)
        throw DocumentException(DocumentErrorCode::libreOfficeMissing);
}

bool DocumentService::hasValidSignature(const QByteArray& bytes, DocFormat format)
{
    switch (format) {
    case DocFormat::docx:
    case DocFormat::odt:
        return startsWith(bytes, {0x50, 0x4B, 0x03, 0x04});
    case DocFormat::doc:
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
    if (startsWith(bytes, {0xEF, 0xBB, 0xBF}))
        return HtmlTools::decodeBytes(bytes.mid(3));
    return HtmlTools::decodeBytes(bytes);
}

QByteArray DocumentService::encodePlainText(const QString& text)
{
    QString crlf = text;
    crlf.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    crlf.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return crlf.toUtf8();
}

LoadedDocument DocumentService::open(const QString& path, const ProgressCallback& progress,
                                     PdfOpenMode mode) const
{
    if (!QFileInfo(path).isFile())
        throw DocumentException(DocumentErrorCode::notFound);
    const std::optional<DocFormat> format = DocFormats::fromPath(path);
    if (!format)
        throw DocumentException(DocumentErrorCode::unsupportedFormat);
    report(progress, tr(QStringLiteral("Lecture du fichier…"), QStringLiteral("Reading the file…")));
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
    case DocFormat::txt:
        doc.html = HtmlTools::fromPlainText(decodeText(bytes));
        return doc;
    case DocFormat::html:
        doc.html = HtmlTools::inlineImages(HtmlTools::bodyOf(HtmlTools::decodeBytes(bytes)),
                                           QFileInfo(path).absolutePath());
        return doc;
    case DocFormat::orvel: {
        OrvelContent content = OrvelFormat::decode(bytes);
        doc.html = std::move(content.html);
        doc.pageSetup = content.page;
        return doc;
    }
    case DocFormat::pdf:
        report(progress, mode == PdfOpenMode::editable
                             ? tr(QStringLiteral("Reconstruction du texte du PDF…"),
                                  QStringLiteral("Rebuilding the PDF text…"))
                             : tr(QStringLiteral("Rendu des pages du PDF…"),
                                  QStringLiteral("Rendering the PDF pages…")));
        // PDF import arrives with the PDF library.
        throw DocumentException(DocumentErrorCode::unsupportedFormat);
    case DocFormat::docx:
    case DocFormat::odt:
    case DocFormat::doc:
    case DocFormat::rtf:
        return openOffice(path, bytes, *format, progress);
    }
    throw DocumentException(DocumentErrorCode::unsupportedFormat);
}

LoadedDocument DocumentService::openOffice(const QString& path, const QByteArray& bytes,
                                           DocFormat format, const ProgressCallback& progress) const
{
    if (!hasValidSignature(bytes, format))
        throw DocumentException(DocumentErrorCode::corrupt);
    requireLibreOffice();
    report(progress, tr(QStringLiteral("Conversion avec LibreOffice…"),
                        QStringLiteral("Converting with LibreOffice…")));
    // The converter route arrives with the LibreOffice runner.
    Q_UNUSED(path);
    throw DocumentException(DocumentErrorCode::unsupportedFormat);
}

void DocumentService::save(const QString& editorHtml, const QString& exportHtml, DocFormat format,
                           const ProgressCallback& progress, const PageSetup& page,
                           const QString& path, const QString& plainText) const
{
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
        Q_UNUSED(exportHtml);
        Q_UNUSED(progress);
        throw DocumentException(DocumentErrorCode::cannotSaveFormat);
    }
    }
    try {
        writeBytesAtomic(path, bytes);
    } catch (const fs::filesystem_error&) {
        throw DocumentException(DocumentErrorCode::writeFailed);
    }
}

} // namespace orvel
