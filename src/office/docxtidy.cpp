#include "docxtidy.h"

#include "odtxml.h"
#include "ziptools.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <span>
#include <vector>

namespace orvel::DocxTidy {

using namespace OdtXml;

namespace {

// The schema's sequence of run properties (CT_RPr; the paragraph mark's, CT_ParaRPr, begins
// with its revision marks).
constexpr const char* kRunOrder[] = {
    "ins", "del", "moveFrom", "moveTo", "rStyle", "rFonts", "b", "bCs", "i", "iCs", "caps",
    "smallCaps", "strike", "dstrike", "outline", "shadow", "emboss", "imprint", "noProof",
    "snapToGrid", "vanish", "webHidden", "color", "spacing", "w", "kern", "position", "sz", "szCs",
    "highlight", "u", "effect", "bdr", "shd", "fitText", "vertAlign", "rtl", "cs", "em", "lang",
    "eastAsianLayout", "specVanish", "oMath", "rPrChange"};

// The schema's sequence of paragraph properties (CT_PPr).
constexpr const char* kParagraphOrder[] = {
    "pStyle", "keepNext", "keepLines", "pageBreakBefore", "framePr", "widowControl", "numPr",
    "suppressLineNumbers", "pBdr", "shd", "tabs", "suppressAutoHyphens", "kinsoku", "wordWrap",
    "overflowPunct", "topLinePunct", "autoSpaceDE", "autoSpaceDN", "bidi", "adjustRightInd",
    "snapToGrid", "spacing", "ind", "contextualSpacing", "mirrorIndents", "suppressOverlap", "jc",
    "textDirection", "textAlignment", "textboxTightWrap", "outlineLvl", "divId", "cnfStyle", "rPr",
    "sectPr", "pPrChange"};

int rankOf(std::span<const char* const> order, const pugi::xml_node& node)
{
    if (node.type() != pugi::node_element || std::strcmp(elementNamespace(node), Ns::w) != 0)
        return -1;
    const char* local = localName(node);
    const auto it = std::find_if(order.begin(), order.end(),
                                 [&](const char* name) { return !std::strcmp(name, local); });
    return it == order.end() ? -1 : int(it - order.begin());
}

bool tidyOne(pugi::xml_node props, std::span<const char* const> order)
{
    struct Item
    {
        pugi::xml_node node;
        int rank;
    };
    std::vector<Item> items;
    std::vector<bool> seen(order.size(), false);
    bool changed = false;
    int previous = -1;
    for (pugi::xml_node c = props.first_child(); c;) {
        const pugi::xml_node next = c.next_sibling();
        const int rank = rankOf(order, c);
        if (rank >= 0 && seen[size_t(rank)]) {
            // Word is reported to read these properties as the schema's sequence, dropping one
            // that stands after its place: of two, the first is the one Word applies. It is
            // also the one LibreOffice means when it writes two w:sz for a raised or lowered
            // run with a size of its own: the reduced size it lays the run out with, before
            // the run's nominal size.
            props.remove_child(c);
            changed = true;
        } else {
            if (rank >= 0) {
                seen[size_t(rank)] = true;
                previous = rank;
            }
            // Anything unknown (another namespace, a comment) stays behind the property it
            // followed.
            items.push_back({c, rank >= 0 ? rank : previous});
        }
        c = next;
    }
    const auto byRank = [](const Item& a, const Item& b) { return a.rank < b.rank; };
    if (std::is_sorted(items.begin(), items.end(), byRank))
        return changed;
    // Word also drops a property that comes after a later one in the sequence.
    std::stable_sort(items.begin(), items.end(), byRank);
    for (const Item& item : items)
        props.append_move(item.node);
    return true;
}

bool isWordPart(const QString& name)
{
    return name.startsWith(QLatin1String("word/")) && name.endsWith(QLatin1String(".xml"))
           && name.indexOf(QLatin1Char('/'), 5) < 0;
}

} // namespace

int tidyProperties(pugi::xml_node root)
{
    int changed = 0;
    for (const pugi::xml_node& props : descendants(root, Ns::w, "rPr"))
        changed += tidyOne(props, kRunOrder) ? 1 : 0;
    for (const pugi::xml_node& props : descendants(root, Ns::w, "pPr"))
        changed += tidyOne(props, kParagraphOrder) ? 1 : 0;
    return changed;
}

QByteArray apply(const QByteArray& docx)
{
    try {
        const ZipPackage package(docx);
        ZipTools::Replacements parts;
        for (const ZipPackage::Entry& entry : package.entries()) {
            if (entry.isFolder || !isWordPart(entry.name))
                continue;
            XmlDoc doc = readXmlEntry(package, entry.name);
            if (doc && tidyProperties(*doc) > 0)
                parts.emplace_back(entry.name, serialize(*doc));
        }
        if (parts.empty())
            return docx;
        return ZipTools::rebuildZip(package, parts);
    } catch (const PackageError&) {
    } catch (const XmlError&) {
    }
    return docx;
}

} // namespace orvel::DocxTidy
