/*
 * Reads a page setup out of an ODT's styles.xml and writes one into it. Reading follows the style
 * of the first body block to a master page and on to its page layout; writing puts the same setup
 * on every master page and the layouts they use. ODF keeps the page margin apart from the header
 * or footer height, while PageSetup has one margin up to the body text, so reading adds the parts
 * up and writing splits them again. Reading falls back to defaults on an unreadable package, while
 * writing throws DocumentException.
 */
#include "odtpage.h"

#include "documentexception.h"
#include "odtxml.h"
#include "pageunits.h"
#include "ziptools.h"

#include <QSet>

#include <algorithm>
#include <cstring>

namespace orvel {

using namespace OdtXml;

namespace {

const QString kStyles = QStringLiteral("styles.xml");

// A null node and a missing attribute both give nullopt, so callers can pass the result of a
// failed lookup straight in.
std::optional<QString> optAttr(const pugi::xml_node& node, const char* uri, const char* local)
{
    if (!node)
        return std::nullopt;
    const pugi::xml_attribute a = attr(node, uri, local);
    return a ? std::optional<QString>(QString::fromUtf8(a.value())) : std::nullopt;
}

// The fallback is in millimetres and also stands in for a value that is present but can't be read
// as a length.
double lengthOr(const pugi::xml_node& node, const char* uri, const char* local, double fallback)
{
    return PageUnits::odfToMm(optAttr(node, uri, local)).value_or(fallback);
}

// The first match wins, so the order of docs matters: the caller puts content.xml first, and its
// styles come before those of the same name in styles.xml.
pugi::xml_node findStyle(const std::vector<const pugi::xml_document*>& docs, const QString& name)
{
    for (const pugi::xml_document* d : docs) {
        for (const pugi::xml_node& s : descendants(*d, Ns::style, "style")) {
            if (attrText(s, Ns::style, "name") == name)
                return s;
        }
    }
    return {};
}

// The name of the master page the text starts on, or an empty string when no style in the chain
// gives one; callers then choose a fallback themselves.
QString bodyMasterPageName(const pugi::xml_document& content, const pugi::xml_document& styles)
{
    const std::vector<pugi::xml_node> texts = descendants(content, Ns::office, "text");
    if (texts.empty())
        return {};
    // The text element can start with declarations and other children that aren't body text, so
    // the first paragraph, heading, table or list is sought.
    pugi::xml_node first;
    for (pugi::xml_node c = texts.front().first_child(); c; c = c.next_sibling()) {
        if (hasLocalName(c, "p") || hasLocalName(c, "h") || hasLocalName(c, "table")
            || hasLocalName(c, "list")) {
            first = c;
            break;
        }
    }
    if (!first)
        return {};
    QString name = hasLocalName(first, "table") ? attrText(first, Ns::table, "style-name")
                                                : attrText(first, Ns::text, "style-name");
    const std::vector<const pugi::xml_document*> docs = {&content, &styles};
    // A style without a master page inherits its parent's, so the chain is climbed until one names
    // it. The limit of eleven styles ends the climb when parents refer to each other in a circle.
    for (int depth = 0; depth <= 10 && !name.isEmpty(); ++depth) {
        const pugi::xml_node s = findStyle(docs, name);
        if (!s)
            return {};
        const QString master = attrText(s, Ns::style, "master-page-name");
        if (!master.isEmpty())
            return master;
        name = attrText(s, Ns::style, "parent-style-name");
    }
    return {};
}

// The millimetres a header or footer adds between page margin and body text. A block without
// content counts as 0 even when the layout reserves room for it.
double blockHeight(const pugi::xml_node& layout, const char* styleName, bool present, bool header)
{
    if (!present || !layout)
        return 0;
    const pugi::xml_node props = child(child(layout, Ns::style, styleName), Ns::style,
                                       "header-footer-properties");
    if (!props)
        return 0;
    // A minimum height comes first, then a fixed height, then 0.
    double h = PageUnits::odfToMm(optAttr(props, Ns::fo, "min-height"))
                   .value_or(PageUnits::odfToMm(optAttr(props, Ns::svg, "height")).value_or(0));
    // With dynamic spacing the gap to the body isn't added to the height.
    if (attrText(props, Ns::style, "dynamic-spacing") == QLatin1String("true"))
        return h;
    // The gap is on the side facing the body: below a header, above a footer. A height of 7.5 mm
    // and a gap of 2.5 mm give 10.
    return h + lengthOr(props, Ns::fo, header ? "margin-bottom" : "margin-top", 0);
}

// A layout name that matches nothing leaves layout and props null; the size then falls back to A4,
// 210 by 297 mm, and the margins to 20 mm.
PageSetup readMasterPage(const pugi::xml_document& styles, const pugi::xml_node& master)
{
    const QString layoutName = attrText(master, Ns::style, "page-layout-name");
    pugi::xml_node layout;
    for (const pugi::xml_node& l : descendants(styles, Ns::style, "page-layout")) {
        if (attrText(l, Ns::style, "name") == layoutName) {
            layout = l;
            break;
        }
    }
    const pugi::xml_node props = child(layout, Ns::style, "page-layout-properties");
    const auto [headerField, header] = odfBlockText(child(master, Ns::style, "header"));
    const auto [footerField, footer] = odfBlockText(child(master, Ns::style, "footer"));
    PageUnits::Measured m;
    m.width = lengthOr(props, Ns::fo, "page-width", 210);
    m.height = lengthOr(props, Ns::fo, "page-height", 297);
    m.top = lengthOr(props, Ns::fo, "margin-top", 20);
    m.bottom = lengthOr(props, Ns::fo, "margin-bottom", 20);
    m.left = lengthOr(props, Ns::fo, "margin-left", 20);
    m.right = lengthOr(props, Ns::fo, "margin-right", 20);
    // Without the attribute, landscape keeps the value Measured starts with.
    if (const std::optional<QString> o = optAttr(props, Ns::style, "print-orientation"))
        m.landscape = *o == QLatin1String("landscape");
    // A block holding nothing but a page number field can have empty text and still takes up room,
    // so the field counts as content.
    const bool headerPresent = !header.isEmpty() || headerField;
    const bool footerPresent = !footer.isEmpty() || footerField;
    // From here the margin reaches from the page edge to the body text, as PageSetup has it. This
    // undoes split: 10 mm margin, 7.5 mm height and 2.5 mm gap come back as 20.
    m.top += blockHeight(layout, "header-style", headerPresent, true);
    m.bottom += blockHeight(layout, "footer-style", footerPresent, false);
    m.header = header;
    m.footer = footer;
    m.pageNumbers = headerField || footerField;
    return PageUnits::pageFrom(m);
}

// One PageSetup margin shared out, in millimetres: the page margin left outside the block, the gap
// to the body and the block's height. The three add up to the margin they came from, so the body
// text stays where it was.
struct Split
{
    double margin;
    double spacing;
    double height;
};

// Half the margin, at most 12.5 mm, stays outside; half of what remains, at most 2.5 mm, is the
// gap; the block gets the rest. 20 gives 10, 2.5 and 7.5; 30 gives 12.5, 2.5 and 15; 4 gives 2, 1
// and 1.
Split split(double margin, bool present)
{
    if (!present)
        return {margin, 0, 0};
    const double m = std::min(margin / 2, 12.5);
    const double s = std::min((margin - m) / 2, 2.5);
    return {m, s, margin - m - s};
}

// Knows the prefixes fo: and style: only; another one would be set with an empty namespace.
void set(pugi::xml_node node, const char* qualified, const QString& value)
{
    const char* uri = !std::strncmp(qualified, "fo:", 3)      ? Ns::fo
                      : !std::strncmp(qualified, "style:", 6) ? Ns::style
                                                              : "";
    setAttr(node, uri, qualified, value);
}

// Builds the element afresh, so no border, height or spacing of the old block style survives. When
// the block is absent an empty element is left in its place.
void replaceBlockStyle(pugi::xml_node layout, const char* name, bool present, const Split& s,
                       const char* spacingAttr)
{
    if (pugi::xml_node old = child(layout, Ns::style, localName(name)))
        layout.remove_child(old);
    pugi::xml_node style = layout.append_child(name);
    if (!present)
        return;
    pugi::xml_node props = style.append_child("style:header-footer-properties");
    props.append_attribute("fo:min-height").set_value(utf8(PageUnits::mmToCm(s.height)).c_str());
    props.append_attribute(spacingAttr).set_value(utf8(PageUnits::mmToCm(s.spacing)).c_str());
    // Makes blockHeight count the gap when the file is read again; with "true" the margin would
    // come back short by the spacing.
    props.append_attribute("style:dynamic-spacing").set_value("false");
}

void fixLayout(pugi::xml_node layout, const PageSetup& page)
{
    // Missing properties are put in front, since ODF has them before the header and footer styles.
    pugi::xml_node props = child(layout, Ns::style, "page-layout-properties");
    if (!props)
        props = layout.prepend_child("style:page-layout-properties");
    // These two conditions must match those in fixMasterPage, or a block would be written without
    // room for it, or room kept for no block. Page numbers alone are enough for a footer.
    const bool headerPresent = !page.header.trimmed().isEmpty();
    const bool footerPresent = !page.footer.trimmed().isEmpty() || page.pageNumbers;
    const Split top = split(page.marginTopMm, headerPresent);
    const Split bottom = split(page.marginBottomMm, footerPresent);
    const bool landscape = page.orientation == PageOrientation::landscape;
    set(props, "fo:page-width", PageUnits::mmToCm(page.widthMm()));
    set(props, "fo:page-height", PageUnits::mmToCm(page.heightMm()));
    set(props, "style:print-orientation",
        landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    set(props, "fo:margin-top", PageUnits::mmToCm(top.margin));
    set(props, "fo:margin-bottom", PageUnits::mmToCm(bottom.margin));
    set(props, "fo:margin-left", PageUnits::mmToCm(page.marginLeftMm));
    set(props, "fo:margin-right", PageUnits::mmToCm(page.marginRightMm));
    // The shorthand for all four sides would compete with the single margins just set.
    removeAttr(props, Ns::fo, "margin");
    replaceBlockStyle(layout, "style:header-style", headerPresent, top, "fo:margin-bottom");
    replaceBlockStyle(layout, "style:footer-style", footerPresent, bottom, "fo:margin-top");
}

// A line of header or footer text, its PageFields written as ODF fields.
void appendLine(pugi::xml_node p, const QString& line)
{
    qsizetype from = 0;
    while (from < line.size()) {
        const qsizetype page = line.indexOf(PageFields::page, from);
        const qsizetype count = line.indexOf(PageFields::count, from);
        // The nearer of the two placeholders, or -1 when neither is left; then the remaining text
        // is written and the loop ends.
        qsizetype at = page < 0 ? count : (count < 0 ? page : std::min(page, count));
        const QString text = line.mid(from, (at < 0 ? line.size() : at) - from);
        if (!text.isEmpty())
            p.append_child(pugi::node_pcdata).set_value(utf8(text).c_str());
        if (at < 0)
            break;
        const bool isPage = at == page;
        pugi::xml_node field = p.append_child(isPage ? "text:page-number" : "text:page-count");
        if (isPage)
            field.append_attribute("text:select-page").set_value("current");
        // The "1" is only the field's stored text; a program laying out the pages puts in the real
        // number.
        field.append_child(pugi::node_pcdata).set_value("1");
        from = at + (isPage ? PageFields::page : PageFields::count).size();
    }
}

// Writes a paragraph per line of text, then a centred one for the page number if asked. Blank text
// writes no paragraph, but otherwise the lines keep their spaces and empty lines. The two style
// names must be those ensureAutomaticStyles creates.
void appendBlock(pugi::xml_node master, const char* name, const QString& text, bool pageNumber)
{
    pugi::xml_node block = master.append_child(name);
    if (!text.trimmed().isEmpty()) {
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            pugi::xml_node p = block.append_child("text:p");
            p.append_attribute("text:style-name").set_value("OvHeaderFooter");
            appendLine(p, line);
        }
    }
    if (pageNumber) {
        pugi::xml_node p = block.append_child("text:p");
        p.append_attribute("text:style-name").set_value("OvPageNumber");
        pugi::xml_node n = p.append_child("text:page-number");
        n.append_attribute("text:select-page").set_value("current");
        n.append_child(pugi::node_pcdata).set_value("1");
    }
}

// Removes the variants for left and first pages too; left in place, they would go on showing the
// old text on those pages.
void fixMasterPage(pugi::xml_node master, const PageSetup& page)
{
    static const char* const blocks[] = {"header", "header-left", "header-first",
                                         "footer", "footer-left", "footer-first"};
    for (pugi::xml_node c = master.first_child(); c;) {
        // Taken before the removal, after which c can no longer lead to its sibling.
        pugi::xml_node next = c.next_sibling();
        for (const char* b : blocks) {
            if (is(c, Ns::style, b)) {
                master.remove_child(c);
                break;
            }
        }
        c = next;
    }
    if (!page.header.trimmed().isEmpty())
        appendBlock(master, "style:header", page.header, false);
    if (!page.footer.trimmed().isEmpty() || page.pageNumbers)
        appendBlock(master, "style:footer", page.footer, page.pageNumbers);
}

// Paragraph margins of 0 keep the lines from needing more height than their text.
void appendParagraphStyle(pugi::xml_node automatic, const char* name, const char* align)
{
    pugi::xml_node s = automatic.append_child("style:style");
    s.append_attribute("style:name").set_value(name);
    s.append_attribute("style:family").set_value("paragraph");
    pugi::xml_node p = s.append_child("style:paragraph-properties");
    p.append_attribute("fo:text-align").set_value(align);
    p.append_attribute("fo:margin-top").set_value("0cm");
    p.append_attribute("fo:margin-bottom").set_value("0cm");
    pugi::xml_node t = s.append_child("style:text-properties");
    t.append_attribute("fo:font-family").set_value("Calibri");
    t.append_attribute("fo:font-size").set_value("10pt");
    t.append_attribute("fo:color").set_value("#404040");
}

// Header and footer paragraphs in styles.xml take their automatic styles from the same part, so
// these are put here and not in content.xml.
void ensureAutomaticStyles(pugi::xml_document& styles)
{
    pugi::xml_node root = styles.document_element();
    pugi::xml_node automatic = child(root, Ns::office, "automatic-styles");
    if (!automatic) {
        // ODF wants the automatic styles ahead of the master styles, so a new element goes right
        // before them, or at the end when there are none.
        pugi::xml_node before;
        for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
            if (hasLocalName(c, "master-styles")) {
                before = c;
                break;
            }
        }
        automatic = before ? root.insert_child_before("office:automatic-styles", before)
                           : root.append_child("office:automatic-styles");
    }
    // Styles left by an earlier run are dropped first, so applying a page setup again doesn't pile
    // up duplicates.
    for (pugi::xml_node c = automatic.first_child(); c;) {
        pugi::xml_node next = c.next_sibling();
        if (is(c, Ns::style, "style")) {
            const QString name = attrText(c, Ns::style, "name");
            if (name == QLatin1String("OvHeaderFooter") || name == QLatin1String("OvPageNumber"))
                automatic.remove_child(c);
        }
        c = next;
    }
    appendParagraphStyle(automatic, "OvHeaderFooter", "start");
    appendParagraphStyle(automatic, "OvPageNumber", "center");
}

} // namespace

namespace OdtPageReader {

// A package that can't be read, or one without styles or master pages, gives a default PageSetup.
// A missing content.xml is no obstacle: only the name of the wanted master page is lost.
PageSetup read(const QByteArray& odt)
{
    try {
        const ZipPackage package(odt);
        XmlDoc styles = readXmlEntry(package, kStyles);
        if (!styles)
            return PageSetup();
        XmlDoc content = readXmlEntry(package, QStringLiteral("content.xml"));
        const std::vector<pugi::xml_node> masters = descendants(*styles, Ns::style, "master-page");
        if (masters.empty())
            return PageSetup();
        const QString wanted = content ? bodyMasterPageName(*content, *styles) : QString();
        pugi::xml_node chosen;
        // The master page the text starts on comes first, then the one called Standard, then the
        // first in the file.
        for (const QString& name : {wanted, QStringLiteral("Standard")}) {
            if (name.isEmpty())
                continue;
            for (const pugi::xml_node& m : masters) {
                if (attrText(m, Ns::style, "name") == name) {
                    chosen = m;
                    break;
                }
            }
            if (chosen)
                break;
        }
        return readMasterPage(*styles, chosen ? chosen : masters.front());
    } catch (const PackageError&) {
    } catch (const XmlError&) {
    }
    return PageSetup();
}

// Finds what a single PageSetup can't hold: more than one page style in use, and pictures in
// headers or footers. An unreadable package, or one without either XML part, gives the default
// limits.
DocumentLimits limits(const QByteArray& odt)
{
    DocumentLimits out;
    try {
        const ZipPackage package(odt);
        XmlDoc styles = readXmlEntry(package, kStyles);
        XmlDoc content = readXmlEntry(package, QStringLiteral("content.xml"));
        if (!styles || !content)
            return out;
        // The text's first page style, then every style that starts a page with another one.
        QSet<QString> used;
        const QString first = bodyMasterPageName(*content, *styles);
        used.insert(first.isEmpty() ? QStringLiteral("Standard") : first);
        // Only styles worn by a paragraph, heading or table count, so a style that is defined but
        // unused adds no page style.
        QSet<QString> bodyStyles;
        for (const char* local : {"p", "h"}) {
            for (const pugi::xml_node& n : descendants(*content, Ns::text, local))
                bodyStyles.insert(attrText(n, Ns::text, "style-name"));
        }
        for (const pugi::xml_node& n : descendants(*content, Ns::table, "table"))
            bodyStyles.insert(attrText(n, Ns::table, "style-name"));
        for (const pugi::xml_node& s : descendants(*content, Ns::style, "style")) {
            const QString master = attrText(s, Ns::style, "master-page-name");
            if (!master.isEmpty() && bodyStyles.contains(attrText(s, Ns::style, "name")))
                used.insert(master);
        }
        // Counts distinct master pages, not places where the page changes. Text that starts on
        // Standard and has two used styles leading to a master page Wide gives 2. The first page
        // style is in the set from the start, so the result is at least 1.
        out.sections = int(used.size());
        for (const pugi::xml_node& m : descendants(*styles, Ns::style, "master-page")) {
            // A picture in the header of a master page the text doesn't use is of no concern.
            if (!used.contains(attrText(m, Ns::style, "name")))
                continue;
            for (pugi::xml_node block = m.first_child(); block; block = block.next_sibling()) {
                if (!hasLocalName(block, "header") && !hasLocalName(block, "footer")
                    && !hasLocalName(block, "header-first") && !hasLocalName(block, "footer-first")
                    && !hasLocalName(block, "header-left") && !hasLocalName(block, "footer-left"))
                    continue;
                if (!descendants(block, Ns::draw, "image").empty())
                    out.headerFooterPictures = true;
            }
        }
    } catch (const PackageError&) {
    } catch (const XmlError&) {
    }
    return out;
}

} // namespace OdtPageReader

namespace OdtPageWriter {

// Changes the parsed styles in place. Every master page gets the same setup, so a text that moves
// to another master page midway keeps its size, margins, header and footer.
void applyToStyles(pugi::xml_document& styles, const PageSetup& page)
{
    const std::vector<pugi::xml_node> masters = descendants(styles, Ns::style, "master-page");
    // Layouts are gathered as a set because master pages can share one; each is then rewritten
    // once, and layouts no master page refers to stay as they are.
    QSet<QString> used;
    for (const pugi::xml_node& m : masters)
        used.insert(attrText(m, Ns::style, "page-layout-name"));
    for (const pugi::xml_node& l : descendants(styles, Ns::style, "page-layout")) {
        if (used.contains(attrText(l, Ns::style, "name")))
            fixLayout(l, page);
    }
    for (const pugi::xml_node& m : masters)
        fixMasterPage(m, page);
    // Called however the setup looks, so the two styles are there whether or not a header or
    // footer refers to them.
    ensureAutomaticStyles(styles);
}

// Returns a new package with styles.xml replaced. Unlike read, it has no fallback: a missing
// styles.xml, a broken package and broken XML all end as a corrupt document, so the caller never
// gets bytes without the page setup.
QByteArray apply(const QByteArray& odt, const PageSetup& page)
{
    try {
        const ZipPackage package(odt);
        XmlDoc styles = readXmlEntry(package, kStyles);
        if (!styles)
            throw DocumentException(DocumentErrorCode::corrupt);
        applyToStyles(*styles, page);
        return ZipTools::rebuildZip(package, {{kStyles, serialize(*styles)}});
    } catch (const PackageError&) {
        throw DocumentException(DocumentErrorCode::corrupt);
    } catch (const XmlError&) {
        throw DocumentException(DocumentErrorCode::corrupt);
    }
}

} // namespace OdtPageWriter

} // namespace orvel
