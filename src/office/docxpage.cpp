/*
 * Reads a page setup and document limits from a DOCX package, and writes paper, margins and
 * picture titles into one. Reading goes from the sections of the main document through its
 * relationships to the header and footer parts, whose paragraphs are flattened to text with
 * markers for page fields. Measures are gathered in millimetres and turned into a PageSetup at the
 * end. Writing edits the parsed main document and rebuilds the package around it. The section and
 * reference nodes passed between the steps are handles into the parsed document, which has to stay
 * alive while they are used.
 */
#include "docxpage.h"

#include "documentexception.h"
#include "odtxml.h"
#include "pageunits.h"
#include "ziptools.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace orvel {

using namespace OdtXml;

namespace {

const QString kDocument = QStringLiteral("word/document.xml");

// Nothing for a missing node, a missing attribute or text that is not a whole number, so a written
// 0 stays distinct from an absent value.
std::optional<int> intAttr(const pugi::xml_node& node, const char* local)
{
    if (!node)
        return std::nullopt;
    const pugi::xml_attribute a = attr(node, Ns::w, local);
    if (!a)
        return std::nullopt;
    bool ok = false;
    const int v = QString::fromUtf8(a.value()).trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// A twip is 1/1440 inch, so 11906 gives about 210 mm. Word allows negative top and bottom margins;
// the sign is dropped and the size kept, -1440 giving 25.4 mm.
double twipsOr(const pugi::xml_node& node, const char* local, double fallbackMm)
{
    const std::optional<int> v = intAttr(node, local);
    return v ? std::abs(*v) * 25.4 / 1440 : fallbackMm;
}

// The field a header's instruction names, when it is the page number or the page count.
std::optional<QString> pageFieldOf(const QString& instr)
{
    // Switches after the name are ignored and case does not matter: " page \* MERGEFORMAT " is
    // read as PAGE.
    const QString name = instr.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
    if (name == QLatin1String("PAGE"))
        return PageFields::page;
    if (name == QLatin1String("NUMPAGES") || name == QLatin1String("SECTIONPAGES"))
        return PageFields::count;
    return std::nullopt;
}

// A paragraph's text with its page fields as PageFields, their shown results left out.
struct ParagraphWalker : pugi::xml_tree_walker
{
    // A complex field is spread over sibling runs, so its state has to survive from one visited
    // node to the next: whether a field is open, and whether its instruction was a page field.
    bool inField = false;
    bool fieldIsPage = false;
    QString text;

    // The shown result of a simple field sits inside the field element, so a text node looks up
    // through its ancestors. Simple fields of other kinds do not match and keep their text.
    static bool insidePageSimpleField(pugi::xml_node n)
    {
        for (n = n.parent(); n; n = n.parent()) {
            if (hasLocalName(n, "fldSimple") && pageFieldOf(attrText(n, Ns::w, "instr")))
                return true;
        }
        return false;
    }

    // A text box is written twice, as a drawing and as its older VML form for other readers.
    static bool insideFallback(pugi::xml_node n)
    {
        for (n = n.parent(); n; n = n.parent()) {
            if (hasLocalName(n, "Fallback"))
                return true;
        }
        return false;
    }

    // pugixml ends the whole walk when this returns false, so nodes that add nothing return true
    // as well. For a field made of begin, " PAGE ", separate, "3" and end, the text gains one page
    // marker and the "3" is left out.
    bool for_each(pugi::xml_node& n) override
    {
        if (n.type() != pugi::node_element)
            return true;
        const char* local = localName(n);
        if (!std::strcmp(local, "fldSimple")) {
            if (const std::optional<QString> field = pageFieldOf(attrText(n, Ns::w, "instr")))
                text += *field;
        } else if (!std::strcmp(local, "fldChar")) {
            const QString type = attrText(n, Ns::w, "fldCharType");
            if (type == QLatin1String("begin")) {
                inField = true;
                // Forgets the previous field; otherwise the result text of a later date field, for
                // example, would be dropped as if it were a page number.
                fieldIsPage = false;
            } else if (type == QLatin1String("end")) {
                inField = false;
            }
        } else if (!std::strcmp(local, "instrText")) {
            // The instruction may come in several pieces; the first one names the field.
            if (inField && !fieldIsPage) {
                if (const std::optional<QString> field = pageFieldOf(textOf(n))) {
                    // Once set, further instruction pieces of this field are not looked at, so the
                    // marker is added once.
                    fieldIsPage = true;
                    text += *field;
                }
            }
        } else if (!std::strcmp(local, "t")) {
            if (insidePageSimpleField(n) || (inField && fieldIsPage) || insideFallback(n))
                return true;
            text += textOf(n);
        } else if (!std::strcmp(local, "tab")) {
            text += QLatin1Char(' ');
        }
        return true;
    }
};

// A paragraph that is nothing but the page number is the page setup's page numbers; any other
// text keeps its fields where they stand.
std::pair<bool, QString> paragraphText(const pugi::xml_node& p)
{
    ParagraphWalker walker;
    // traverse is not a const member in pugixml; the walker only reads the tree, so the cast
    // changes nothing in it.
    const_cast<pugi::xml_node&>(p).traverse(walker);
    if (trimmed(walker.text) == PageFields::page)
        return {true, QString()};
    return {false, walker.text};
}

// Turns a relationship target into a package entry name. A relative target starts from word/:
// "header1.xml" gives "word/header1.xml" and "../media/a.png" gives "media/a.png", while
// "/word/header1.xml" just loses its slash. A ".." above the root is ignored.
QString normalisePart(const QString& target)
{
    QString name = target.startsWith(QLatin1Char('/')) ? target.mid(1)
                                                       : QStringLiteral("word/") + target;
    QStringList out;
    for (const QString& seg : name.split(QLatin1Char('/'))) {
        if (seg.isEmpty() || seg == QLatin1String("."))
            continue;
        if (seg == QLatin1String("..")) {
            if (!out.isEmpty())
                out.removeLast();
            continue;
        }
        out << seg;
    }
    return out.join(QLatin1Char('/'));
}

// A missing reference, an unknown relationship id and an absent part all give the same answer as
// an empty header: no page number and no text.
std::pair<bool, QString> headerOrFooter(const ZipPackage& package, const pugi::xml_node& chosen,
                                        const QHash<QString, QString>& rels)
{
    if (!chosen)
        return {false, QString()};
    const auto target = rels.constFind(attrText(chosen, Ns::r, "id"));
    if (target == rels.constEnd())
        return {false, QString()};
    XmlDoc part = readXmlEntry(package, normalisePart(*target));
    if (!part)
        return {false, QString()};
    return DocxPageReader::paragraphsText(*part);
}

// A body section with the header and footer its pages show, as Word resolves them: a section
// without its own reference of a kind continues the previous section's; a title page has its
// own ("first") while the others show the default one.
struct BodySection
{
    pugi::xml_node sectPr;
    // Paragraphs and tables: what decides which section fills most pages.
    int blocks = 0;
    // The reference elements in the section properties, not the parts they lead to; null while no
    // section so far has named a default one.
    pugi::xml_node header;
    pugi::xml_node footer;
};

// Word puts a section's properties at its end: in the last paragraph of the section, or as a
// direct child of the body for the final one. Blocks are therefore counted until properties turn
// up, and the paragraph carrying them belongs to the section it closes. Two paragraphs, a third
// with properties, a table and the body's own properties give sections of 3 and 1 blocks.
std::vector<BodySection> bodySections(const pugi::xml_document& doc)
{
    std::vector<BodySection> out;
    const pugi::xml_node body = child(doc.document_element(), Ns::w, "body");
    int blocks = 0;
    for (pugi::xml_node c = body.first_child(); c; c = c.next_sibling()) {
        if (is(c, Ns::w, "sectPr")) {
            out.push_back({c, blocks, {}, {}});
            blocks = 0;
            continue;
        }
        if (is(c, Ns::w, "p") || is(c, Ns::w, "tbl") || is(c, Ns::w, "sdt"))
            ++blocks;
        if (is(c, Ns::w, "p")) {
            if (const pugi::xml_node s = child(child(c, Ns::w, "pPr"), Ns::w, "sectPr")) {
                out.push_back({s, blocks, {}, {}});
                blocks = 0;
            }
        }
    }
    // The default reference of each kind, carried from section to section.
    pugi::xml_node header;
    pugi::xml_node footer;
    for (BodySection& section : out) {
        for (pugi::xml_node c = section.sectPr.first_child(); c; c = c.next_sibling()) {
            // References for first and even pages are passed over; just the default kind is
            // carried on.
            if (attrText(c, Ns::w, "type") != QLatin1String("default"))
                continue;
            if (is(c, Ns::w, "headerReference"))
                header = c;
            else if (is(c, Ns::w, "footerReference"))
                footer = c;
        }
        // Assigned after the section's own references were seen, so they win, and a section
        // without any takes what the earlier ones left in these variables.
        section.header = header;
        section.footer = footer;
    }
    return out;
}

// The main document's relationships: id → target.
QHash<QString, QString> relationships(const ZipPackage& package)
{
    // Without a relationships part the table stays empty, and the lookups that follow find no
    // header or footer.
    QHash<QString, QString> rels;
    if (XmlDoc relsDoc = readXmlEntry(package, QStringLiteral("word/_rels/document.xml.rels"))) {
        for (const pugi::xml_node& r : descendants(*relsDoc, nullptr, "Relationship")) {
            const pugi::xml_attribute id = r.attribute("Id");
            const pugi::xml_attribute target = r.attribute("Target");
            if (id && target)
                rels.insert(QString::fromUtf8(id.value()), QString::fromUtf8(target.value()));
        }
    }
    return rels;
}

// The page from the body's own section; the header and footer from the section that fills most
// pages, as the reader sees the document.
PageSetup readSection(const ZipPackage& package, const pugi::xml_node& section,
                      const BodySection& body,
                      const std::optional<PageUnits::Measured>& converterPage)
{
    const pugi::xml_node size = child(section, Ns::w, "pgSz");
    const pugi::xml_node margins = child(section, Ns::w, "pgMar");
    // Each measure falls back on its own: margins that lack only the left value take just that one
    // from here.
    PageUnits::Measured fallback;
    if (converterPage) {
        fallback = *converterPage;
    } else {
        fallback.width = 210;
        fallback.height = 297;
        fallback.top = fallback.right = fallback.bottom = fallback.left = 25;
    }
    PageUnits::Measured m;
    m.width = twipsOr(size, "w", fallback.width);
    m.height = twipsOr(size, "h", fallback.height);
    m.top = twipsOr(margins, "top", fallback.top);
    m.right = twipsOr(margins, "right", fallback.right);
    m.bottom = twipsOr(margins, "bottom", fallback.bottom);
    m.left = twipsOr(margins, "left", fallback.left);
    if (size) {
        if (const pugi::xml_attribute o = attr(size, Ns::w, "orient"))
            m.landscape = !std::strcmp(o.value(), "landscape");
    }
    const QHash<QString, QString> rels = relationships(package);
    // These come from the section with the most blocks, which may differ from the one that gave
    // the size and margins above.
    const auto [headerField, header] = headerOrFooter(package, body.header, rels);
    const auto [footerField, footer] = headerOrFooter(package, body.footer, rels);
    m.header = header;
    m.footer = footer;
    // A lone page number in either place is enough to turn page numbers on.
    m.pageNumbers = headerField || footerField;
    return PageUnits::pageFrom(m);
}

// The schema fixes the order of a section's children, so a new element goes after the last one
// present that must precede it, or first when there is none. With headerReference, type and cols
// present, a new pgSz lands between type and cols. As pgSz is itself in the list, a pgMar created
// later follows it.
pugi::xml_node sectionChild(pugi::xml_node section, const char* local)
{
    if (pugi::xml_node existing = child(section, Ns::w, local))
        return existing;
    static const char* const before[] = {"headerReference", "footerReference", "footnotePr",
                                         "endnotePr", "type", "pgSz"};
    pugi::xml_node after;
    for (pugi::xml_node c = section.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        for (const char* b : before) {
            if (hasLocalName(c, b))
                after = c;
        }
    }
    const std::string name = std::string("w:") + local;
    return after ? section.insert_child_after(name.c_str(), after)
                 : section.prepend_child(name.c_str());
}

void setTwips(pugi::xml_node node, const char* local, double mm)
{
    const std::string q = std::string("w:") + local;
    setAttr(node, Ns::w, q.c_str(), QString::number(PageUnits::mmToTwips(mm)));
}

void fixSection(pugi::xml_node section, const PageSetup& page)
{
    const bool landscape = page.orientation == PageOrientation::landscape;
    pugi::xml_node size = sectionChild(section, "pgSz");
    setTwips(size, "w", page.widthMm());
    setTwips(size, "h", page.heightMm());
    // Removed first so that a document turned from landscape to portrait keeps no old value;
    // portrait is what a missing attribute means.
    removeAttr(size, Ns::w, "orient");
    if (landscape)
        setAttr(size, Ns::w, "w:orient", QStringLiteral("landscape"));
    pugi::xml_node margins = sectionChild(section, "pgMar");
    setTwips(margins, "top", page.marginTopMm);
    setTwips(margins, "bottom", page.marginBottomMm);
    setTwips(margins, "left", page.marginLeftMm);
    setTwips(margins, "right", page.marginRightMm);
    // Header and footer stand at half the margin, at most 12.5 mm from the edge: a 20 mm margin
    // gives 10 mm, a 30 mm margin gives 12.5 mm.
    setTwips(margins, "header", std::min(page.marginTopMm / 2, 12.5));
    setTwips(margins, "footer", std::min(page.marginBottomMm / 2, 12.5));
}

} // namespace

namespace DocxPageReader {

// Joins the paragraphs with line breaks. One holding just the page number sets the flag and leaves
// an empty line, so an empty paragraph, "Report" and a page number give true and "Report".
std::pair<bool, QString> paragraphsText(const pugi::xml_node& part)
{
    bool pageField = false;
    QStringList texts;
    for (const pugi::xml_node& p : descendants(part, Ns::w, "p")) {
        // A text box's paragraphs are read with the paragraph that holds the box.
        bool nested = false;
        // The walker goes down into text boxes, so the inner paragraphs would otherwise appear a
        // second time.
        for (pugi::xml_node a = p.parent(); a && !nested; a = a.parent())
            nested = is(a, Ns::w, "p");
        if (nested)
            continue;
        const auto [field, text] = paragraphText(p);
        pageField = pageField || field;
        texts << text;
    }
    // Blank lines go only from the two ends; those between texts are kept as spacing.
    while (!texts.isEmpty() && trimmed(texts.last()).isEmpty())
        texts.removeLast();
    while (!texts.isEmpty() && trimmed(texts.first()).isEmpty())
        texts.removeFirst();
    for (QString& t : texts)
        t = trimmed(t);
    return {pageField, texts.join(QLatin1Char('\n'))};
}

PageSetup read(const QByteArray& docx, const std::optional<PageUnits::Measured>& converterPage)
{
    try {
        const ZipPackage package(docx);
        XmlDoc doc = readXmlEntry(package, kDocument);
        if (!doc)
            return PageSetup();
        const std::vector<BodySection> sections = bodySections(*doc);
        // A body without section properties still has the page the converter laid it out on, when
        // that is known.
        if (sections.empty())
            return converterPage ? PageUnits::pageFrom(*converterPage) : PageSetup();
        // Starts from the last section and needs a strictly larger count to move away. Counts of
        // 3, 8 and 8 keep the last section; 8, 8 and 2 pick the first.
        const BodySection* most = &sections.back();
        for (const BodySection& s : sections) {
            if (s.blocks > most->blocks)
                most = &s;
        }
        // The last entry supplies paper and margins, the fullest one its header and footer.
        return readSection(package, sections.back().sectPr, *most, converterPage);
    } catch (const PackageError&) {
    } catch (const XmlError&) {
    }
    // Both kinds of error fall through to this default.
    return PageSetup();
}

DocumentLimits limits(const QByteArray& docx)
{
    DocumentLimits out;
    try {
        const ZipPackage package(docx);
        XmlDoc doc = readXmlEntry(package, kDocument);
        if (!doc)
            return out;
        const std::vector<pugi::xml_node> sections = descendants(*doc, Ns::w, "sectPr");
        // A set of relationship ids, so a part shared by several sections is opened once.
        QSet<QString> parts;
        int count = 0;
        for (const pugi::xml_node& section : sections) {
            // A tracked change keeps the section's earlier properties: not a section.
            if (hasLocalName(section.parent(), "sectPrChange"))
                continue;
            ++count;
            for (pugi::xml_node c = section.first_child(); c; c = c.next_sibling()) {
                // References of all types are collected here, so a picture on a title page's
                // header counts too, unlike in the page setup, which follows the default ones.
                if (is(c, Ns::w, "headerReference") || is(c, Ns::w, "footerReference"))
                    parts.insert(attrText(c, Ns::r, "id"));
            }
        }
        // A document without section properties still counts as one section.
        out.sections = std::max(1, count);
        const QHash<QString, QString> rels = relationships(package);
        for (const QString& id : parts) {
            const auto target = rels.constFind(id);
            if (target == rels.constEnd())
                continue;
            XmlDoc part = readXmlEntry(package, normalisePart(*target));
            // Pictures come as DrawingML drawings or as the older VML pict elements. One is enough
            // for the answer, so the search stops there.
            if (part && (!descendants(*part, Ns::w, "drawing").empty()
                         || !descendants(*part, Ns::w, "pict").empty())) {
                out.headerFooterPictures = true;
                break;
            }
        }
    } catch (const PackageError&) {
    } catch (const XmlError&) {
    }
    // After an error this holds what was found up to that point, which may be just the initial
    // values.
    return out;
}

} // namespace DocxPageReader

namespace DocxPageWriter {

QByteArray apply(const QByteArray& docx, const PageSetup& page)
{
    try {
        const ZipPackage package(docx);
        XmlDoc doc = readXmlEntry(package, kDocument);
        if (!doc)
            throw DocumentException(DocumentErrorCode::corrupt);
        for (const pugi::xml_node& section : descendants(*doc, Ns::w, "sectPr"))
            fixSection(section, page);
        return ZipTools::rebuildZip(package, {{kDocument, serialize(*doc)}});
    } catch (const PackageError&) {
        // Package and XML errors leave as the same exception, so a caller need not know either
        // type.
        throw DocumentException(DocumentErrorCode::corrupt);
    } catch (const XmlError&) {
        throw DocumentException(DocumentErrorCode::corrupt);
    }
}

// Works on the main document alone; pictures in headers and footers are not touched.
std::optional<QByteArray> copyImageDescrToTitle(const QByteArray& docx)
{
    try {
        const ZipPackage package(docx);
        XmlDoc doc = readXmlEntry(package, kDocument);
        if (!doc)
            return std::nullopt;
        bool changed = false;
        // The drawing's properties and the picture's own: matched by namespace, whatever the
        // prefixes the writer chose.
        const std::pair<const char*, const char*> kinds[] = {{Ns::wp, "docPr"},
                                                             {Ns::pic, "cNvPr"}};
        for (const auto& [uri, local] : kinds) {
            for (pugi::xml_node node : descendants(*doc, uri, local)) {
                // Both attributes are written without a prefix and so belong to no namespace. A
                // title that is present is left as it is, even when empty, since the test is for
                // the attribute and not its text.
                const QString descr = attrText(node, "", "descr");
                if (descr.isEmpty() || attr(node, "", "title"))
                    continue;
                setAttr(node, "", "title", descr);
                changed = true;
            }
        }
        // Spares the rebuild and tells the caller that the bytes it has still stand.
        if (!changed)
            return std::nullopt;
        return ZipTools::rebuildZip(package, {{kDocument, serialize(*doc)}});
    } catch (const PackageError&) {
        return std::nullopt;
    } catch (const XmlError&) {
        return std::nullopt;
    }
}

} // namespace DocxPageWriter

} // namespace orvel
