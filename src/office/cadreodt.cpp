/*
 * Turns the editor's one-cell marker tables in an ODT's content.xml into text-box frames, and such
 * frames back into tables. apply() walks the tables and hands each to makeFrame(), which reads the
 * look from the marker paragraph, adds a numbered pair of styles through appendStyles() and moves
 * the cell's contents into the new frame. The look also goes into draw:name, from which restore()
 * recovers it for restoreOne(). restore() answers a PackageError or XmlError with nothing, while
 * applyToOdt() lets both pass to its caller.
 */
#include "cadreodt.h"

#include "cadrelook.h"
#include "odtxml.h"
#include "pageunits.h"
#include "ziptools.h"

#include <vector>

namespace orvel {

using namespace OdtXml;

namespace {

const QString kContent = QStringLiteral("content.xml");
const QString kMarker = QStringLiteral("OV-CADRE:");

// Appends without looking for an attribute of the same name, so it suits newly made nodes.
void add(pugi::xml_node n, const char* name, const QString& value)
{
    n.append_attribute(name).set_value(utf8(value).c_str());
}

// Adds two automatic styles under the same number, OvCadre for the frame and OvCadreP for the
// paragraph that holds it; makeFrame() refers to both by these names.
void appendStyles(pugi::xml_node automatic, int n, const CadreLook& look, double textWidthCm)
{
    pugi::xml_node g = automatic.append_child("style:style");
    add(g, "style:name", QStringLiteral("OvCadre%1").arg(n));
    add(g, "style:family", QStringLiteral("graphic"));
    pugi::xml_node gp = g.append_child("style:graphic-properties");
    add(gp, "style:vertical-pos", QStringLiteral("top"));
    add(gp, "style:vertical-rel", QStringLiteral("baseline"));
    add(gp, "draw:auto-grow-height", QStringLiteral("true"));
    add(gp, "fo:padding-top", QStringLiteral("0.2cm"));
    add(gp, "fo:padding-bottom", QStringLiteral("0.2cm"));
    add(gp, "fo:padding-left", QStringLiteral("0.35cm"));
    add(gp, "fo:padding-right", QStringLiteral("0.35cm"));
    if (look.border) {
        const QString width = PageUnits::cm3(look.strokeCm());
        // A solid blue border of width 2 becomes "0.053cm solid #2563eb".
        add(gp, "fo:border",
            width + QLatin1Char(' ') + look.dash + QLatin1Char(' ') + *look.border);
        add(gp, "draw:stroke", QStringLiteral("solid"));
        add(gp, "svg:stroke-color", *look.border);
        add(gp, "svg:stroke-width", width);
    } else {
        add(gp, "fo:border", QStringLiteral("none"));
        add(gp, "draw:stroke", QStringLiteral("none"));
    }
    if (look.fill) {
        add(gp, "draw:fill", QStringLiteral("solid"));
        add(gp, "draw:fill-color", *look.fill);
        add(gp, "fo:background-color", *look.fill);
    } else {
        add(gp, "draw:fill", QStringLiteral("none"));
        add(gp, "fo:background-color", QStringLiteral("transparent"));
    }
    if (look.shadow)
        add(gp, "style:shadow", QStringLiteral("#4d4d4d 0.1cm 0.1cm"));

    pugi::xml_node p = automatic.append_child("style:style");
    add(p, "style:name", QStringLiteral("OvCadreP%1").arg(n));
    add(p, "style:family", QStringLiteral("paragraph"));
    pugi::xml_node pp = p.append_child("style:paragraph-properties");
    add(pp, "fo:text-align", QStringLiteral("start"));
    add(pp, "fo:margin-top", QStringLiteral("0.1cm"));
    add(pp, "fo:margin-bottom", QStringLiteral("0.3cm"));
    // Half the width left over becomes the left margin, which centres the frame: size 60 on 16 cm
    // of text gives 40 × 16 / 200 = 3.2 cm.
    add(pp, "fo:margin-left", PageUnits::cm3((100 - look.size) * textWidthCm / 200));
    add(pp, "fo:margin-right", QStringLiteral("0cm"));
    add(pp, "fo:text-indent", QStringLiteral("0cm"));
    add(pp, "fo:line-height", QStringLiteral("100%"));
}

// Returns false, with the table untouched, unless its single cell opens with a marker paragraph
// whose JSON parses to an object.
bool makeFrame(pugi::xml_node table, pugi::xml_node automatic, int& counter, double textWidthCm)
{
    const std::vector<pugi::xml_node> cells = descendants(table, Ns::table, "table-cell");
    if (cells.size() != 1)
        return false;
    pugi::xml_node cell = cells.front();
    pugi::xml_node marker = cell.first_child();
    while (marker && marker.type() != pugi::node_element)
        marker = marker.next_sibling();
    if (!marker || !hasLocalName(marker, "p"))
        return false;
    const QString text = trimmed(odfParagraphText(marker).second);
    if (!text.startsWith(kMarker))
        return false;
    const std::optional<CadreLook> look = CadreLook::fromJson(trimmed(text.mid(kMarker.size())));
    if (!look)
        return false;
    // Counted after the last check, so the number is unique to this frame and the final value is
    // the number of frames made.
    const int n = ++counter;
    appendStyles(automatic, n, *look, textWidthCm);
    // Removed before the contents move, or the JSON would show up as text in the frame.
    cell.remove_child(marker);

    pugi::xml_node parent = table.parent();
    pugi::xml_node paragraph = parent.insert_child_before("text:p", table);
    add(paragraph, "text:style-name", QStringLiteral("OvCadreP%1").arg(n));
    pugi::xml_node frame = paragraph.append_child("draw:frame");
    add(frame, "draw:style-name", QStringLiteral("OvCadre%1").arg(n));
    add(frame, "draw:name", look->frameName());
    add(frame, "text:anchor-type", QStringLiteral("as-char"));
    // Half a millimetre narrower than its share of the text: size 100 on 16 cm gives 15.950cm.
    add(frame, "svg:width", PageUnits::cm3(look->size * textWidthCm / 100 - 0.05));
    add(frame, "draw:z-index", QStringLiteral("0"));
    pugi::xml_node box = frame.append_child("draw:text-box");
    add(box, "fo:min-height", QStringLiteral("0.5cm"));
    if (look->rounded)
        add(box, "draw:corner-radius", PageUnits::cm3(0.32));
    while (pugi::xml_node c = cell.first_child())
        box.append_move(c);
    // An empty cell, or one with bare text, still gives the box a paragraph.
    bool hasElement = false;
    for (pugi::xml_node c = box.first_child(); c && !hasElement; c = c.next_sibling())
        hasElement = c.type() == pugi::node_element;
    if (!hasElement)
        box.append_child("text:p");
    // The table goes last: it marks the place for the paragraph and owns the contents until they
    // have moved.
    parent.remove_child(table);
    return true;
}

// Finds the paragraph or heading around the frame and puts the table before it, since a table
// cannot stand inside a paragraph. A frame without a text box or an enclosing paragraph is refused
// before the tree changes.
bool restoreOne(pugi::xml_node frame, const CadreLook& look)
{
    pugi::xml_node box = child(frame, Ns::draw, "text-box");
    pugi::xml_node paragraph;
    for (pugi::xml_node n = frame.parent(); n && n.type() == pugi::node_element; n = n.parent()) {
        if (hasLocalName(n, "p") || hasLocalName(n, "h")) {
            paragraph = n;
            break;
        }
    }
    pugi::xml_node container = paragraph ? paragraph.parent() : pugi::xml_node();
    if (!box || !paragraph || !container)
        return false;
    pugi::xml_node table = container.insert_child_before("table:table", paragraph);
    table.append_child("table:table-column");
    pugi::xml_node cell = table.append_child("table:table-row").append_child("table:table-cell");
    add(cell, "office:value-type", QStringLiteral("string"));
    pugi::xml_node marker = cell.append_child("text:p");
    marker.append_child(pugi::node_pcdata)
        .set_value(utf8(QStringLiteral("OV-CADRE: ") + look.json).c_str());
    while (pugi::xml_node c = box.first_child())
        cell.append_move(c);
    frame.parent().remove_child(frame);
    // The paragraph goes too if just blank text is left in it; another element, such as a span,
    // keeps it along with its text.
    bool hasElement = false;
    for (pugi::xml_node c = paragraph.first_child(); c && !hasElement; c = c.next_sibling())
        hasElement = c.type() == pugi::node_element;
    QString rest;
    for (pugi::xml_node c = paragraph.first_child(); c; c = c.next_sibling())
        rest += QString::fromUtf8(c.value());
    if (!hasElement && trimmed(rest).isEmpty())
        container.remove_child(paragraph);
    return true;
}

} // namespace

namespace CadreOdt {

int apply(pugi::xml_document& content, const PageSetup& page)
{
    pugi::xml_node automatic = child(content.document_element(), Ns::office, "automatic-styles");
    if (!automatic)
        return 0;
    // A4 upright with 25 mm margins gives (210 - 25 - 25) / 10 = 16 cm.
    const double textWidthCm = (page.widthMm() - page.marginLeftMm - page.marginRightMm) / 10;
    const std::vector<pugi::xml_node> tables = descendants(content, Ns::table, "table");
    int counter = 0;
    // Backwards, so that a nested marker table listed after its outer one becomes a frame first.
    // Its cell would otherwise count among the outer table's cells, and makeFrame() accepts just
    // one.
    for (auto it = tables.rbegin(); it != tables.rend(); ++it)
        makeFrame(*it, automatic, counter, textWidthCm);
    return counter;
}

QByteArray applyToOdt(const QByteArray& odt, const PageSetup& page)
{
    const ZipPackage package(odt);
    XmlDoc content = readXmlEntry(package, kContent);
    if (!content || apply(*content, page) == 0)
        return odt;
    return ZipTools::rebuildZip(package, {{kContent, serialize(*content)}});
}

std::optional<QByteArray> restore(const QByteArray& odt)
{
    try {
        const ZipPackage package(odt);
        XmlDoc content = readXmlEntry(package, kContent);
        if (!content)
            return std::nullopt;
        std::vector<std::pair<pugi::xml_node, CadreLook>> frames;
        for (const pugi::xml_node& f : descendants(*content, Ns::draw, "frame")) {
            const pugi::xml_attribute name = attr(f, Ns::draw, "name");
            if (!name)
                continue;
            if (auto look = CadreLook::fromName(QString::fromUtf8(name.value())))
                frames.emplace_back(f, *look);
        }
        int restored = 0;
        // Backwards here too: a nested frame listed after its outer one becomes a table before the
        // outer contents move.
        for (auto it = frames.rbegin(); it != frames.rend(); ++it)
            restored += restoreOne(it->first, it->second) ? 1 : 0;
        if (restored == 0)
            return std::nullopt;
        return ZipTools::rebuildZip(package, {{kContent, serialize(*content)}});
    } catch (const PackageError&) {
    } catch (const XmlError&) {
    }
    return std::nullopt;
}

} // namespace CadreOdt

} // namespace orvel
