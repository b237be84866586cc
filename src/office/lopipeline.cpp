#include "lopipeline.h"

#include "cadredocx.h"
#include "diagnostics.h"
#include "cadreodt.h"
#include "docxhighlight.h"
#include "docxnumbering.h"
#include "docxpage.h"
#include "docxtidy.h"
#include "htmltools.h"
#include "fileio.h"
#include "libreofficeservice.h"
#include "localization.h"
#include "objectwrap.h"
#include "odtpage.h"
#include "odtxml.h"
#include "ziptools.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <filesystem>

namespace fs = std::filesystem;

namespace orvel {

namespace {

void report(const LoPipeline::Progress& progress, const QString& text)
{
    if (progress)
        progress(text);
}

} // namespace

// A fresh folder for one call, removed with everything in it when the call ends.
class LoPipeline::WorkDir
{
public:
    WorkDir(const QString& tmpDir, const QString& prefix)
        : m_path(newUniqueDir(tmpDir, prefix))
    {
    }
    ~WorkDir()
    {
        std::error_code error;
        fs::remove_all(fsPath(m_path), error);
        if (error) {
            diag(QStringLiteral("Dossier temporaire non supprimé : %1 (%2)")
                     .arg(m_path, QString::fromLocal8Bit(error.message())));
        }
    }
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;

    QString path() const { return m_path; }
    QString filePath(const QString& name) const { return QDir(m_path).filePath(name); }

private:
    QString m_path;
};

LoPipeline::LoPipeline(LibreOfficeService& converter, QString tmpDir)
    : m_converter(converter)
    , m_tmpDir(std::move(tmpDir))
{
}

QByteArray LoPipeline::fromHtml(const QString& html, const PageSetup& page, DocFormat target,
                                const Progress& progress)
{
    const WorkDir work(m_tmpDir, QStringLiteral("save"));
    // LibreOffice 7.4 can lay out a footnote in a left-to-right paragraph of right-to-left text
    // for ever: an Arabic report, whose paragraphs lose their direction in the editor, never
    // finished saving. Paragraphs get the direction of their text, and note anchors that lost
    // their note (pasted or opened without its body) no longer make empty notes.
    const QString prepared =
        HtmlTools::withTextDirection(HtmlTools::withoutDanglingNotes(html));
    writeFileFlushed(work.filePath(QStringLiteral("doc.html")),
                     HtmlTools::wrapDocument(prepared).toUtf8());
    report(progress, tr(QStringLiteral("Conversion avec LibreOffice…"),
                        QStringLiteral("Converting with LibreOffice…")));
    const QString odt = m_converter.convert(work.filePath(QStringLiteral("doc.html")),
                                            QStringLiteral("odt"), QStringLiteral("odt:writer8"),
                                            work.filePath(QStringLiteral("a")),
                                            QStringLiteral("HTML (StarWriter)"));
    report(progress, tr(QStringLiteral("Application de la mise en page…"),
                        QStringLiteral("Applying the page layout…")));
    QByteArray bytes = OdtPageWriter::apply(readFileBytes(odt), page);
    bytes = CadreOdt::applyToOdt(bytes, page);
    bytes = ObjectWrapOdt::applyToOdt(bytes);
    if (target == DocFormat::odt)
        return bytes;
    const QString pageOdt = work.filePath(QStringLiteral("page.odt"));
    writeFileFlushed(pageOdt, bytes);

    const bool pdf = target == DocFormat::pdf;
    report(progress,
           pdf ? tr(QStringLiteral("Création du PDF…"), QStringLiteral("Creating the PDF…"))
               : tr(QStringLiteral("Création du document Word…"),
                    QStringLiteral("Creating the Word document…")));
    const QString second = m_converter.convert(
        pageOdt, pdf ? QStringLiteral("pdf") : QStringLiteral("docx"),
        pdf ? QStringLiteral("pdf:writer_pdf_Export") : QStringLiteral("docx:MS Word 2007 XML"),
        work.filePath(QStringLiteral("b")));
    if (pdf)
        return readFileBytes(second);
    QByteArray docx = DocxPageWriter::apply(readFileBytes(second), page);
    docx = CadreDocx::finish(docx);
    return DocxTidy::apply(docx);
}

QByteArray LoPipeline::toOdt(const QString& file)
{
    const WorkDir work(m_tmpDir, QStringLiteral("odt"));
    return readFileBytes(m_converter.convert(file, QStringLiteral("odt"),
                                             QStringLiteral("odt:writer8"), work.path()));
}

QString LoPipeline::withoutHeaderFooter(const QString& html)
{
    static const QRegularExpression block(
        QStringLiteral("<div\\s+title=\"(?:header|footer)\"[^>]*>[\\s\\S]*?</div>"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = html;
    out.remove(block);
    return out;
}

QString LoPipeline::toHtml(const QString& file)
{
    const WorkDir work(m_tmpDir, QStringLiteral("html"));
    const QString source = withImageTitles(file, work.path());
    const QString output
        = m_converter.convert(source, QStringLiteral("html"),
                              QStringLiteral("html:HTML (StarWriter):EmbedImages"), work.path());
    const QString document = HtmlTools::decodeBytes(readFileBytes(output));
    const QString body = HtmlTools::bodyOf(document);
    // Pictures the converter wrote beside its HTML are read before the folder goes.
    return HtmlTools::inlineImages(headStyles(document) + withoutHeaderFooter(body), work.path());
}

QString LoPipeline::headStyles(const QString& document)
{
    static const QRegularExpression style(
        QStringLiteral("<style\\b[^>]*>[\\s\\S]*?</style\\s*>"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bodyStart(QStringLiteral("<body\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch body = bodyStart.match(document);
    const QString head = body.hasMatch() ? document.left(body.capturedStart()) : QString();
    QString out;
    for (QRegularExpressionMatchIterator it = style.globalMatch(head); it.hasNext();)
        out += it.next().captured(0);
    return out;
}

QString LoPipeline::withImageTitles(const QString& file, const QString& folder) const
{
    const QString ext = QFileInfo(file).suffix().toLower();
    if (ext != QLatin1String("docx") && ext != QLatin1String("odt"))
        return file;
    const QByteArray bytes = readFileBytes(file);
    std::optional<QByteArray> current;
    if (ext == QLatin1String("docx")) {
        current = DocxPageWriter::copyImageDescrToTitle(bytes);
        if (std::optional<QByteArray> restored = CadreDocx::restore(current.value_or(bytes)))
            current = restored;
        if (std::optional<QByteArray> shaded = DocxHighlight::asShading(current.value_or(bytes)))
            current = shaded;
        if (std::optional<QByteArray> numbered
            = DocxNumbering::startsAsOverrides(current.value_or(bytes)))
            current = numbered;
    } else {
        current = CadreOdt::restore(bytes);
    }
    if (!current)
        return file;
    const QString prepared = QDir(folder).filePath(QStringLiteral("source.") + ext);
    writeFileFlushed(prepared, *current);
    return prepared;
}

} // namespace orvel
