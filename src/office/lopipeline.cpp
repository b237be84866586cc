/*
 * Converts editor HTML to ODT, DOCX or PDF bytes, and documents back to HTML, with LibreOffice
 * changing the format and the program's own passes patching what goes in and comes out. Saving
 * makes an ODT first and applies the page layout to it; a PDF or DOCX is then made from that
 * patched ODT, and a DOCX is patched once more. Opening works from a prepared copy of a DOCX or
 * ODT where one is needed, and returns its head styles and body with pictures inlined. Each
 * converting method works in a WorkDir of its own, so results are read into memory before the
 * method returns. The other methods are text passes that keep no state between calls.
 */
#include "lopipeline.h"

#include "cadredocx.h"
#include "cadreodt.h"
#include "diagnostics.h"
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
    // The callback may be empty; progress is then not reported.
    if (progress)
        progress(text);
}

// True for a reference that carries its picture: a data URL (possibly behind a quote entity).
bool carriesItsPicture(QStringView reference)
{
    reference = reference.trimmed();
    // Inside a style attribute the quotes are still entities, so
    // url(&quot;data:image/png;base64,AA&quot;) gives a reference that starts with &quot; and not
    // with data:.
    for (const QLatin1String quote : {QLatin1String("&quot;"), QLatin1String("&#39;")}) {
        if (reference.startsWith(quote))
            reference = reference.mid(quote.size()).trimmed();
    }
    // Web addresses, relative file names and an empty reference all give false here, and so count
    // as links.
    return reference.startsWith(QLatin1String("data:"), Qt::CaseInsensitive);
}

// CSS with every url() that links to a picture replaced by none.
QString withoutLinkedUrls(const QString& css, bool* changed)
{
    // Group 1 is the optional opening quote, which must come again at the end; group 2 is the
    // reference without it.
    static const QRegularExpression url(
        QStringLiteral("url\\(\\s*([\"']?)([^\"')]*)\\1\\s*\\)"),
        QRegularExpression::CaseInsensitiveOption);
    QString out;
    // End of the last url() replaced; the CSS before it is already in out. A kept url() does not
    // move it, so its text is copied along with the next piece.
    qsizetype last = 0;
    for (auto it = url.globalMatch(css); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (carriesItsPicture(m.capturedView(2)))
            continue;
        out += QStringView(css).mid(last, m.capturedStart() - last);
        out += QLatin1String("none");
        last = m.capturedEnd();
    }
    // A match cannot end at 0, so 0 means that nothing was replaced. "a:url(x.png);b" would end
    // here with 12 and become "a:none;b".
    if (last == 0)
        return css;
    *changed = true;
    out += QStringView(css).mid(last);
    return out;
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
        // The error_code form reports a failure instead of throwing; an exception leaving a
        // destructor would end the program. A folder that stays behind is only logged.
        std::error_code error;
        fs::remove_all(fsPath(m_path), error);
        if (error) {
            diag(QStringLiteral("Dossier temporaire non supprimé : %1 (%2)")
                     .arg(m_path, QString::fromLocal8Bit(error.message())));
        }
    }
    // A copy would remove the folder while the other object still uses it.
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;

    QString path() const { return m_path; }
    QString filePath(const QString& name) const { return QDir(m_path).filePath(name); }

private:
    QString m_path;
};

// The service holds mutexes and cannot be copied, so it is used by reference and must outlive this
// object.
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
    const QString prepared = withoutLinkedPictures(
        HtmlTools::withTextDirection(HtmlTools::withoutDanglingNotes(html)));
    writeFileFlushed(work.filePath(QStringLiteral("doc.html")),
                     HtmlTools::wrapDocument(prepared).toUtf8());
    report(progress, tr(QStringLiteral("Conversion avec LibreOffice…"),
                        QStringLiteral("Converting with LibreOffice…")));
    // The ODT is marked intermediate unless it is the result itself, so a saved ODT is not stored
    // without its preview picture to save time.
    const QString odt = m_converter.convert(work.filePath(QStringLiteral("doc.html")),
                                            QStringLiteral("odt"), QStringLiteral("odt:writer8"),
                                            work.filePath(QStringLiteral("a")),
                                            QStringLiteral("HTML (StarWriter)"),
                                            target != DocFormat::odt);
    report(progress, tr(QStringLiteral("Application de la mise en page…"),
                        QStringLiteral("Applying the page layout…")));
    // These passes run before the second conversion so that the PDF or DOCX is made from an ODT
    // that already has the layout. Each takes the bytes the one before it returned.
    QByteArray bytes = OdtPageWriter::apply(readFileBytes(odt), page);
    bytes = CadreOdt::applyToOdt(bytes, page);
    bytes = ObjectWrapOdt::applyToOdt(bytes);
    if (target == DocFormat::odt)
        return bytes;
    // The converter reads files, so the patched bytes go back to disk for the second run.
    const QString pageOdt = work.filePath(QStringLiteral("page.odt"));
    writeFileFlushed(pageOdt, bytes);

    const bool pdf = target == DocFormat::pdf;
    report(progress,
           pdf ? tr(QStringLiteral("Création du PDF…"), QStringLiteral("Creating the PDF…"))
               : tr(QStringLiteral("Création du document Word…"),
                    QStringLiteral("Creating the Word document…")));
    // This output is what the user gets, so the intermediate flag keeps its default of false.
    const QString second = m_converter.convert(
        pageOdt, pdf ? QStringLiteral("pdf") : QStringLiteral("docx"),
        pdf ? QStringLiteral("pdf:writer_pdf_Export") : QStringLiteral("docx:MS Word 2007 XML"),
        work.filePath(QStringLiteral("b")));
    if (pdf)
        return readFileBytes(second);
    // The page setup is applied a second time, now to the DOCX that LibreOffice wrote; a PDF is
    // returned as it came.
    QByteArray docx = DocxPageWriter::apply(readFileBytes(second), page);
    docx = CadreDocx::finish(docx);
    return DocxTidy::apply(docx);
}

QByteArray LoPipeline::toOdt(const QString& file)
{
    const WorkDir work(m_tmpDir, QStringLiteral("odt"));
    // The bytes are read before work is destroyed, which removes the converted file.
    return readFileBytes(m_converter.convert(file, QStringLiteral("odt"),
                                             QStringLiteral("odt:writer8"), work.path(),
                                             std::nullopt, true));
}

// Fills odt with the converted document and returns its HTML. The HTML is made from that ODT when
// it has a text background, otherwise from the original file. When the first conversion throws,
// odt is left as it was.
QString LoPipeline::toHtmlThroughOdt(const QString& file, QByteArray& odt)
{
    const WorkDir work(m_tmpDir, QStringLiteral("via"));
    const QString converted = m_converter.convert(file, QStringLiteral("odt"),
                                                  QStringLiteral("odt:writer8"), work.path(),
                                                  std::nullopt, true);
    odt = readFileBytes(converted);
    // work must still exist here, because converted lies in its folder.
    return toHtml(hasTextBackground(odt) ? converted : file);
}

bool LoPipeline::hasTextBackground(const QByteArray& odt)
{
    // The '#' asks for a real colour: "#ffff00" matches, "transparent" does not. The family must
    // be text, so a paragraph or cell background does not count.
    static const QRegularExpression background(QStringLiteral(
        "<style:style\\b[^>]*style:family=\"text\"[^>]*>\\s*<style:text-properties\\b[^>]*"
        "fo:background-color=\"#"));
    // Bytes that cannot be read as a package give false rather than an error, and a part that is
    // absent is passed over.
    try {
        const ZipPackage package(odt);
        for (const char* part : {"content.xml", "styles.xml"}) {
            const std::optional<QByteArray> xml = package.read(QLatin1String(part));
            if (xml && background.match(QString::fromUtf8(*xml)).hasMatch())
                return true;
        }
    } catch (const PackageError&) {
    }
    return false;
}

QString LoPipeline::withoutHeaderFooter(const QString& html)
{
    // The lazy match stops at the first closing div, so a header and a later footer are two
    // matches and the text between them stays.
    static const QRegularExpression block(
        QStringLiteral("<div\\s+title=\"(?:header|footer)\"[^>]*>[\\s\\S]*?</div>"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = html;
    out.remove(block);
    return out;
}

QString LoPipeline::withoutBreakAfterPictures(const QString& html)
{
    // A line break in HTML text reads as a space, which would leave a gap after the picture. One
    // break directly behind the tag is removed, as \n or \r\n; further ones stay.
    static const QRegularExpression afterPicture(QStringLiteral("(<img\\b[^>]*>)\\r?\\n"),
                                                 QRegularExpression::CaseInsensitiveOption);
    QString out = html;
    out.replace(afterPicture, QStringLiteral("\\1"));
    return out;
}

QString LoPipeline::toHtml(const QString& file)
{
    const WorkDir work(m_tmpDir, QStringLiteral("html"));
    // Either the file itself or a patched copy in the work folder, named source.* so that it does
    // not meet the converter's doc.html.
    const QString source = withImageTitles(file, work.path());
    const QString output
        = m_converter.convert(source, QStringLiteral("html"),
                              QStringLiteral("html:HTML (StarWriter):EmbedImages"), work.path());
    const QString document = HtmlTools::decodeBytes(readFileBytes(output));
    const QString body = withoutBreakAfterPictures(HtmlTools::bodyOf(document));
    // Pictures the converter wrote beside its HTML are read before the folder goes.
    return HtmlTools::inlineImages(headStyles(document) + withoutHeaderFooter(body), work.path());
}

// Removes img tags whose src is a link, background attributes that are links, and linked url()s in
// style attributes and style elements. Tags that need no change are copied exactly as written, and
// the input is returned as it is when nothing was replaced.
QString LoPipeline::withoutLinkedPictures(const QString& html)
{
    // Read as a browser splits tags (a '/' or any space between attributes, values quoted or
    // not), in one pass; text holds no raw '<'.
    const qsizetype n = html.size();
    // Gives a null character past the end, so looking ahead needs no bounds check.
    const auto at = [&](qsizetype i) { return i < n ? html[i] : QChar(); };
    const auto isSpace = [](QChar c) { return c.isSpace(); };
    QString out;
    qsizetype last = 0;
    // Ranges must come in rising order without overlap, since the text between the last one and
    // this one is copied here.
    const auto replace = [&](qsizetype start, qsizetype end, const QString& with) {
        out += QStringView(html).mid(last, start - last);
        out += with;
        last = end;
    };
    qsizetype i = 0;
    while ((i = html.indexOf(QLatin1Char('<'), i)) >= 0) {
        const qsizetype start = i;
        // Tags inside a comment are not looked at; a comment that is never closed runs to the end
        // of the text.
        if (QStringView(html).mid(i).startsWith(QLatin1String("<!--"))) {
            const qsizetype close = html.indexOf(QLatin1String("-->"), i + 4);
            i = close < 0 ? n : close + 3;
            continue;
        }
        ++i;
        // Closing tags, a doctype or a lone '<' are passed over; i is already behind the '<', so
        // the search moves on.
        if (!at(i).isLetter())
            continue;
        const qsizetype nameStart = i;
        while (i < n && !isSpace(html[i]) && html[i] != u'/' && html[i] != u'>')
            ++i;
        const QString name = html.mid(nameStart, i - nameStart).toLower();
        struct Attribute
        {
            QString key;
            // Views into html, valid because html is not modified here. raw runs from the name to
            // the end of the value, quotes included, so an untouched attribute keeps its spelling.
            QStringView raw;
            QStringView value;
        };
        std::vector<Attribute> attributes;
        bool closed = false;
        while (i < n) {
            while (i < n && (isSpace(html[i]) || html[i] == u'/'))
                ++i;
            if (at(i) == u'>') {
                closed = true;
                ++i;
                break;
            }
            const qsizetype keyStart = i;
            while (i < n && !isSpace(html[i]) && html[i] != u'/' && html[i] != u'>'
                   && html[i] != u'=')
                ++i;
            const QString key = html.mid(keyStart, i - keyStart).toLower();
            // j looks past spaces for a '='; i follows only when there is one. In "disabled
            // class=x" the first attribute therefore ends after its name. A stray '=' gives an
            // empty name but is consumed below, so the loop still advances.
            qsizetype j = i;
            while (j < n && isSpace(html[j]))
                ++j;
            QStringView value;
            if (at(j) == u'=') {
                ++j;
                while (j < n && isSpace(html[j]))
                    ++j;
                const QChar quote = at(j);
                if (quote == u'"' || quote == u'\'') {
                    // A quote that is never closed takes the rest of the text, and the tag then
                    // counts as unfinished.
                    const qsizetype close = html.indexOf(quote, j + 1);
                    const qsizetype valueEnd = close < 0 ? n : close;
                    value = QStringView(html).mid(j + 1, valueEnd - j - 1);
                    j = close < 0 ? n : close + 1;
                } else {
                    // A '/' belongs to an unquoted value, as in src=a/b.png.
                    const qsizetype valueStart = j;
                    while (j < n && !isSpace(html[j]) && html[j] != u'>')
                        ++j;
                    value = QStringView(html).mid(valueStart, j - valueStart);
                }
                i = j;
            }
            attributes.push_back({key, QStringView(html).mid(keyStart, i - keyStart), value});
        }
        // A tag cut off by the end of the text is left alone and copied with the remainder.
        if (!closed)
            break;
        const qsizetype end = i;

        // The content is CSS and not markup, so it is handled whole and the scan resumes at the
        // closing tag. Without one, it runs to the end of the text.
        if (name == QLatin1String("style")) {
            qsizetype close = html.indexOf(QLatin1String("</style"), end, Qt::CaseInsensitive);
            if (close < 0)
                close = n;
            bool changed = false;
            const QString css = withoutLinkedUrls(html.mid(end, close - end), &changed);
            if (changed)
                replace(end, close, css);
            i = close;
            continue;
        }
        bool drop = false;
        bool changed = false;
        QString rebuilt = QLatin1Char('<') + html.mid(nameStart, name.size());
        for (const Attribute& a : attributes) {
            if (a.key == QLatin1String("src") && name == QLatin1String("img")
                && !carriesItsPicture(a.value)) {
                // A linked picture loses its whole tag, so what was rebuilt up to here is
                // discarded. An img without a src stays.
                drop = true;
                break;
            }
            // Here only the attribute goes: <td background="x.png" width=5> becomes <td width=5>.
            if (a.key == QLatin1String("background") && !carriesItsPicture(a.value)) {
                changed = true;
                continue;
            }
            if (a.key == QLatin1String("style")) {
                // changed may already be true from an earlier attribute, and this call does not
                // reset it.
                const QString css = withoutLinkedUrls(a.value.toString(), &changed);
                rebuilt += QLatin1Char(' ');
                rebuilt += a.raw.left(a.key.size());
                // The value is always written in double quotes, though it may have stood in single
                // ones, so double quotes inside it must become entities.
                rebuilt += QStringLiteral("=\"")
                           + QString(css).replace(QLatin1Char('"'), QLatin1String("&quot;"))
                           + QLatin1Char('"');
                continue;
            }
            rebuilt += QLatin1Char(' ');
            rebuilt += a.raw;
        }
        if (drop)
            replace(start, end, QString());
        else if (changed)
            replace(start, end, rebuilt + QLatin1Char('>'));
    }
    // A replaced range ends behind at least one tag start, so 0 means that there was none.
    if (last == 0)
        return html;
    out += QStringView(html).mid(last);
    return out;
}

// Reads page size and margins from the first plain @page rule. Without a usable size the result is
// empty, even when margins are given.
std::optional<PageUnits::Measured> LoPipeline::pageRule(const QString& html)
{
    static const QRegularExpression rule(QStringLiteral("@page\\s*\\{([^}]*)\\}"),
                                         QRegularExpression::CaseInsensitiveOption);
    // A declaration must begin the rule or follow a ';', and the value stops before the next ';',
    // which is left for the following match. margin-top and the like do not match.
    static const QRegularExpression declaration(
        QStringLiteral("(?:^|;)\\s*(size|margin)\\s*:\\s*([^;]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch page = rule.match(html);
    if (!page.hasMatch())
        return std::nullopt;
    const auto lengths = [](const QString& value) {
        QList<double> out;
        for (const QString& part : value.simplified().split(QLatin1Char(' '))) {
            const std::optional<double> mm = PageUnits::odfToMm(part);
            // One part that is no length, such as auto, makes the whole list empty, and the
            // declaration is then ignored.
            if (!mm)
                return QList<double>();
            out << *mm;
        }
        return out;
    };
    std::optional<PageUnits::Measured> out;
    PageUnits::Measured m;
    // Margins used when the rule gives none.
    m.top = m.right = m.bottom = m.left = 20;
    for (QRegularExpressionMatchIterator it = declaration.globalMatch(page.captured(1));
         it.hasNext();) {
        const QRegularExpressionMatch d = it.next();
        const QList<double> v = lengths(d.captured(2));
        if (d.captured(1).compare(QLatin1String("size"), Qt::CaseInsensitive) == 0) {
            // Two positive lengths are needed, so a named format or a single length is ignored.
            if (v.size() == 2 && v[0] > 0 && v[1] > 0) {
                m.width = v[0];
                m.height = v[1];
                out = m;
            }
        } else if (!v.isEmpty() && v.size() <= 4) {
            // CSS order: top, right, bottom, left, the missing ones repeating the others.
            m.top = v[0];
            // "2cm 1cm" gives top and bottom 2cm, right and left 1cm. The right margin must be set
            // before the left, which falls back to it.
            m.right = v.value(1, v[0]);
            m.bottom = v.value(2, v[0]);
            m.left = v.value(3, m.right);
        }
    }
    // out was copied from m when the size was read, so margins declared after the size are still
    // missing from it.
    if (out) {
        out->top = m.top;
        out->right = m.right;
        out->bottom = m.bottom;
        out->left = m.left;
    }
    return out;
}

QString LoPipeline::headStyles(const QString& document)
{
    static const QRegularExpression style(
        QStringLiteral("<style\\b[^>]*>[\\s\\S]*?</style\\s*>"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bodyStart(QStringLiteral("<body\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch body = bodyStart.match(document);
    // Only style elements before the body tag are collected; without a body tag the result is
    // empty.
    const QString head = body.hasMatch() ? document.left(body.capturedStart()) : QString();
    QString out;
    for (QRegularExpressionMatchIterator it = style.globalMatch(head); it.hasNext();)
        out += it.next().captured(0);
    return out;
}

// Returns the path to convert: the given file when nothing needs changing, else a patched copy in
// folder. The given file is never written to.
QString LoPipeline::withImageTitles(const QString& file, const QString& folder) const
{
    const QString ext = QFileInfo(file).suffix().toLower();
    if (ext != QLatin1String("docx") && ext != QLatin1String("odt"))
        return file;
    const QByteArray bytes = readFileBytes(file);
    std::optional<QByteArray> current;
    if (ext == QLatin1String("docx")) {
        // Each pass gives nothing when it has no new version, so value_or hands the next one the
        // latest bytes, or the original ones while there are none.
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
    // The extension is kept, so the copy still shows its format by its name.
    const QString prepared = QDir(folder).filePath(QStringLiteral("source.") + ext);
    writeFileFlushed(prepared, *current);
    return prepared;
}

} // namespace orvel
