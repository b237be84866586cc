/*
 * Edits word/document.xml inside a DOCX so that page frames, drawings whose docPr name carries an
 * encoded CadreLook, can be completed or turned back into tables. Both entry points open the
 * package, gather the frames with cadres(), change the XML tree in place and rebuild the package
 * with that one entry replaced. finish() passes each drawing to finishDrawing() for shape, line
 * and shadow; restore() passes each docPr to restoreOne(). A PackageError or XmlError ends in the
 * unchanged input for finish() and in nothing for restore().
 */
#include "cadredocx.h"

#include "cadrelook.h"
#include "odtxml.h"
#include "ziptools.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace orvel {

using namespace OdtXml;

namespace {

const QString kDocument = QStringLiteral("word/document.xml");

// Gathers the frames before the tree is edited. A docPr without a name, or with one
// CadreLook::fromName() cannot decode, is an ordinary drawing and is left out.
std::vector<std::pair<pugi::xml_node, CadreLook>> cadres(const pugi::xml_document& doc)
{
    std::vector<std::pair<pugi::xml_node, CadreLook>> out;
    for (const pugi::xml_node& pr : descendants(doc, Ns::wp, "docPr")) {
        const pugi::xml_attribute name = pr.attribute("name");
        if (!name)
            continue;
        if (std::optional<CadreLook> look = CadreLook::fromName(QString::fromUtf8(name.value())))
            out.emplace_back(pr, *look);
    }
    return out;
}

// A missing or malformed attribute counts as 0, which roundCorners() takes as an unknown size and
// leaves the shape alone.
long long intAttribute(const pugi::xml_node& n, const char* name)
{
    bool ok = false;
    const long long v = QString::fromUtf8(n.attribute(name).value()).toLongLong(&ok);
    return ok ? v : 0;
}

void roundCorners(pugi::xml_node geometry, const CadreLook& look, long long shorter)
{
    if (!look.rounded || shorter < 1)
        return;
    // The adjustment is the corner radius in 100000ths of the shorter side. 115200 EMU is 0.32 cm,
    // so a side of 1152000 EMU gives 10000; the cap of 50000 is half the side, reached at 230400
    // EMU and below.
    const long long adj = std::clamp<long long>(std::llround(115200.0 / double(shorter) * 100000),
                                                0, 50000);
    if (pugi::xml_attribute prst = geometry.attribute("prst"))
        prst.set_value("roundRect");
    else
        geometry.append_attribute("prst").set_value("roundRect");
    while (geometry.first_child())
        geometry.remove_child(geometry.first_child());
    pugi::xml_node gd = geometry.append_child("a:avLst").append_child("a:gd");
    gd.append_attribute("name").set_value("adj");
    gd.append_attribute("fmla").set_value(("val " + std::to_string(adj)).c_str());
}

// A double line is a compound type and not a dash, so it sets cmpd and adds no prstDash; a solid
// one leaves the line as it is.
void styleLine(pugi::xml_node line, const CadreLook& look)
{
    if (look.dash == QLatin1String("double")) {
        if (pugi::xml_attribute c = line.attribute("cmpd"))
            c.set_value("dbl");
        else
            line.append_attribute("cmpd").set_value("dbl");
    }
    const char* preset = look.dash == QLatin1String("dashed")   ? "dash"
                         : look.dash == QLatin1String("dotted") ? "sysDot"
                                                                : nullptr;
    if (!preset)
        return;
    for (pugi::xml_node c = line.first_child(); c;) {
        pugi::xml_node next = c.next_sibling();
        if (hasLocalName(c, "prstDash"))
            line.remove_child(c);
        c = next;
    }
    // DrawingML expects the dash after the line's fill, whether noFill, solidFill or another; a
    // line without a fill gets it as its first child.
    pugi::xml_node fill;
    for (pugi::xml_node c = line.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        const std::string_view local = localName(c);
        if (local.size() >= 4 && local.substr(local.size() - 4) == "Fill") {
            fill = c;
            break;
        }
    }
    pugi::xml_node dash = fill ? line.insert_child_after("a:prstDash", fill)
                               : line.prepend_child("a:prstDash");
    dash.append_attribute("val").set_value(preset);
}

// An effectLst already beside the line is kept, so the shape does not end up with two. The new one
// goes right after the line, where DrawingML expects it.
void addShadow(pugi::xml_node line)
{
    pugi::xml_node parent = line.parent();
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (hasLocalName(c, "effectLst"))
            return;
    }
    pugi::xml_node shadow
        = parent.insert_child_after("a:effectLst", line).append_child("a:outerShdw");
    shadow.append_attribute("blurRad").set_value("0");
    // 38100 EMU is 3 pt, and 2700000 is 45 degrees in 60000ths of a degree: down and to the right.
    shadow.append_attribute("dist").set_value("38100");
    shadow.append_attribute("dir").set_value("2700000");
    shadow.append_attribute("algn").set_value("tl");
    shadow.append_attribute("rotWithShape").set_value("0");
    shadow.append_child("a:srgbClr").append_attribute("val").set_value("4D4D4D");
}

void finishDrawing(pugi::xml_node drawing, const CadreLook& look)
{
    pugi::xml_node extent;
    for (pugi::xml_node c = drawing.first_child(); c; c = c.next_sibling()) {
        if (is(c, Ns::wp, "extent")) {
            extent = c;
            break;
        }
    }
    const long long cx = extent ? intAttribute(extent, "cx") : 0;
    const long long cy = extent ? intAttribute(extent, "cy") : 0;
    for (pugi::xml_node g : descendants(drawing, Ns::a, "prstGeom"))
        roundCorners(g, look, std::min(cx, cy));
    for (pugi::xml_node l : descendants(drawing, Ns::a, "ln")) {
        styleLine(l, look);
        if (look.shadow)
            addShadow(l);
    }
    for (pugi::xml_node b : descendants(drawing, Ns::wps, "bodyPr")) {
        for (pugi::xml_node c = b.first_child(); c;) {
            pugi::xml_node next = c.next_sibling();
            const std::string_view local = c.type() == pugi::node_element ? localName(c) : "";
            if (local.size() >= 7 && local.substr(local.size() - 7) == "Autofit")
                b.remove_child(c);
            c = next;
        }
        b.append_child("a:spAutoFit");
    }
}

pugi::xml_node ancestor(pugi::xml_node n, const char* uri, const char* local)
{
    for (n = n.parent(); n; n = n.parent()) {
        if (is(n, uri, local))
            return n;
    }
    return {};
}

pugi::xml_node textParagraph(pugi::xml_node parent, const QString& text)
{
    pugi::xml_node t = parent.append_child("w:p").append_child("w:r").append_child("w:t");
    t.append_attribute("xml:space").set_value("preserve");
    t.append_child(pugi::node_pcdata).set_value(utf8(text).c_str());
    return t.parent().parent();
}

// Run on the paragraph after its frame is gone: visible text or another drawing keeps it,
// properties alone do not.
bool keepsParagraph(const pugi::xml_node& p)
{
    for (const pugi::xml_node& t : descendants(p, Ns::w, "t")) {
        if (!trimmed(textOf(t)).isEmpty())
            return true;
    }
    return !descendants(p, Ns::w, "drawing").empty();
}

bool restoreOne(const pugi::xml_node& docPr, const CadreLook& look)
{
    pugi::xml_node run = ancestor(docPr, Ns::w, "r");
    pugi::xml_node paragraph = run ? ancestor(run, Ns::w, "p") : pugi::xml_node();
    pugi::xml_node container = paragraph ? paragraph.parent() : pugi::xml_node();
    const std::vector<pugi::xml_node> contents =
        run ? descendants(run, Ns::w, "txbxContent") : std::vector<pugi::xml_node>();
    // These checks precede the first edit, so a refused frame leaves the tree as it was.
    if (!run || !paragraph || !container || contents.empty())
        return false;
    // A run may hold the text box twice, as a drawing and as a fallback; the first copy is used
    // and the rest goes with the run.
    const pugi::xml_node content = contents.front();
    pugi::xml_node table = container.insert_child_before("w:tbl", paragraph);
    pugi::xml_node tblPr = table.append_child("w:tblPr");
    pugi::xml_node tblW = tblPr.append_child("w:tblW");
    // Percent widths count in fiftieths of a percent: a size of 60 gives 3000, the full 100 gives
    // 5000.
    tblW.append_attribute("w:w").set_value(look.size * 50);
    tblW.append_attribute("w:type").set_value("pct");
    table.append_child("w:tblGrid").append_child("w:gridCol");
    pugi::xml_node cell = table.append_child("w:tr").append_child("w:tc");
    textParagraph(cell, QStringLiteral("OV-CADRE: ") + look.json);
    // The contents move out before the run is removed, since they live inside it.
    while (pugi::xml_node c = content.first_child())
        cell.append_move(c);
    run.parent().remove_child(run);
    // The end marker follows the table and precedes the old paragraph, so text that shared that
    // paragraph with the frame comes after both.
    pugi::xml_node end = container.insert_child_after("w:p", table);
    pugi::xml_node t = end.append_child("w:r").append_child("w:t");
    t.append_child(pugi::node_pcdata).set_value("OV-CADRE-FIN");
    if (!keepsParagraph(paragraph))
        container.remove_child(paragraph);
    return true;
}

} // namespace

namespace CadreDocx {

QByteArray finish(const QByteArray& docx)
{
    try {
        const ZipPackage package(docx);
        XmlDoc doc = readXmlEntry(package, kDocument);
        if (!doc)
            return docx;
        const auto found = cadres(*doc);
        if (found.empty())
            return docx;
        for (const auto& [docPr, look] : found)
            finishDrawing(docPr.parent(), look);
        return ZipTools::rebuildZip(package, {{kDocument, serialize(*doc)}});
    } catch (const PackageError&) {
    } catch (const XmlError&) {
    }
    return docx;
}

std::optional<QByteArray> restore(const QByteArray& docx)
{
    try {
        const ZipPackage package(docx);
        XmlDoc doc = readXmlEntry(package, kDocument);
        if (!doc)
            return std::nullopt;
        const auto found = cadres(*doc);
        int restored = 0;
        // Backwards, so that a frame listed after the one enclosing it becomes a table first and
        // then moves along with the outer text.
        for (auto it = found.rbegin(); it != found.rend(); ++it)
            restored += restoreOne(it->first, it->second) ? 1 : 0;
        if (restored == 0)
            return std::nullopt;
        return ZipTools::rebuildZip(package, {{kDocument, serialize(*doc)}});
    } catch (const PackageError&) {
    } catch (const XmlError&) {
    }
    return std::nullopt;
}

} // namespace CadreDocx

} // namespace orvel
