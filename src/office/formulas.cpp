/*
 * Finds formulas in converted office packages and writes their MathML into HTML. byFrameName reads
 * an ODT's content.xml, follows each named draw frame to its embedded object and collects the
 * MathML by frame name. annotate takes that map and adds the MathML to the img tags whose name
 * attribute matches a frame. docxHasEquations stands apart and just searches a DOCX for equation
 * markup. Package errors are caught here, so callers get false or the formulas gathered so far.
 */
#include "formulas.h"

#include "htmltools.h"
#include "odtxml.h"
#include "ziptools.h"

#include <QRegularExpression>

#include <sstream>

namespace orvel::Formulas {

using namespace OdtXml;

namespace {

// One formula's MathML is small; a larger part is no formula worth keeping.
constexpr qsizetype kMaxFormulaBytes = 1 << 20;

QString objectFolder(QString href)
{
    // "./Object 1/" becomes "Object 1", ready for "/content.xml" to be appended. "./" alone
    // becomes empty, which byFrameName skips.
    if (href.startsWith(QLatin1String("./")))
        href = href.mid(2);
    while (href.endsWith(QLatin1Char('/')))
        href.chop(1);
    return href;
}

} // namespace

bool docxHasEquations(const QByteArray& docx)
{
    try {
        const ZipPackage package(docx);
        const std::optional<QByteArray> document =
            package.read(QStringLiteral("word/document.xml"), 64 << 20);
        // A plain byte search without parsing; the open-ended "<m:oMath" matches "<m:oMathPara" as
        // well.
        return document && document->contains("<m:oMath");
    } catch (const std::exception&) {
        return false;
    }
}

std::map<QString, QString> byFrameName(const QByteArray& odt)
{
    std::map<QString, QString> out;
    try {
        const ZipPackage package(odt);
        const XmlDoc content = readXmlEntry(package, QStringLiteral("content.xml"));
        if (!content)
            return out;
        for (const pugi::xml_node& frame : descendants(*content, Ns::draw, "frame")) {
            const pugi::xml_node object = child(frame, Ns::draw, "object");
            if (!object)
                continue;
            const QString name = attrText(frame, Ns::draw, "name");
            const QString folder =
                objectFolder(attrText(object, "http://www.w3.org/1999/xlink", "href"));
            if (name.isEmpty() || folder.isEmpty() || folder.contains(QLatin1String("..")))
                continue;
            const std::optional<QByteArray> math =
                package.read(folder + QStringLiteral("/content.xml"), kMaxFormulaBytes);
            if (!math)
                continue;
            const XmlDoc doc = parse(*math);
            const pugi::xml_node root = doc->document_element();
            // Compared without its prefix, so both "math" and "math:math" pass, while other
            // embedded objects such as charts are skipped.
            if (!root || std::string_view(localName(root)) != "math")
                continue;
            std::ostringstream xml;
            root.print(xml, "", pugi::format_raw);
            // emplace keeps the first formula when two frames share a name.
            out.emplace(name, QString::fromStdString(xml.str()));
        }
    } catch (const std::exception&) {
        // Pictures without their MathML are still the equations as shown.
    }
    return out;
}

QString annotate(const QString& html, const std::map<QString, QString>& formulas)
{
    if (formulas.empty())
        return html;
    static const QRegularExpression img(QStringLiteral("<img\\b[^>]*>"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression name(QStringLiteral("\\bname=\"([^\"]*)\""),
                                         QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype last = 0;
    for (auto it = img.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString tag = m.captured(0);
        // An img without a name looks up the empty string, which byFrameName never stores.
        const auto found = formulas.find(name.match(tag).captured(1));
        if (found == formulas.end())
            continue;
        // Copies up to just after "<img" (4 characters), so the new attribute comes first in the
        // tag and the rest follows unchanged.
        out += QStringView(html).mid(last, m.capturedStart() + 4 - last);
        QString escaped = HtmlTools::escape(found->second);
        escaped.replace(QLatin1Char('"'), QLatin1String("&quot;"));
        out += QStringLiteral(" data-ov-mathml=\"") + escaped + QLatin1Char('"');
        last = m.capturedStart() + 4;
    }
    out += QStringView(html).mid(last);
    return out;
}

} // namespace orvel::Formulas
