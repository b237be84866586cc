/*
 * Moves the start number of a list definition's first level into the one list that uses the
 * definition. The entry point parses word/numbering.xml, a helper edits the tree in place, and the
 * package is rebuilt only when something was edited. A missing part, a package error and an XML
 * error all end in the same empty result as a document with nothing to move.
 */
#include "docxnumbering.h"

#include "odtxml.h"
#include "ziptools.h"

#include <QString>

#include <map>
#include <string>

namespace orvel {

using namespace OdtXml;

namespace DocxNumbering {

namespace {

const QString kNumbering = QStringLiteral("word/numbering.xml");

// The part may bind its namespace to another prefix or to none: "w:num" gives "w:", a bare "num"
// gives an empty string, and new names are built from that.
std::string prefixOf(const pugi::xml_node& node)
{
    const std::string name = node.name();
    const std::size_t colon = name.find(':');
    return colon == std::string::npos ? std::string() : name.substr(0, colon + 1);
}

pugi::xml_node levelOf(const pugi::xml_node& parent, const QString& ilvl)
{
    for (pugi::xml_node lvl = parent.first_child(); lvl; lvl = lvl.next_sibling()) {
        if (is(lvl, Ns::w, "lvl") && attrText(lvl, Ns::w, "ilvl") == ilvl)
            return lvl;
    }
    return {};
}

// An override of the level counts whatever it holds, a start number or a whole level definition.
pugi::xml_node overrideOf(const pugi::xml_node& num, const QString& ilvl)
{
    for (pugi::xml_node o = num.first_child(); o; o = o.next_sibling()) {
        if (is(o, Ns::w, "lvlOverride") && attrText(o, Ns::w, "ilvl") == ilvl)
            return o;
    }
    return {};
}

bool moveStarts(pugi::xml_node numbering)
{
    const QString first = QStringLiteral("0");
    // Lists grouped by the definition they point to, so that a definition with exactly one user
    // can be told from a shared one.
    std::map<QString, std::vector<pugi::xml_node>> users;
    for (pugi::xml_node num = numbering.first_child(); num; num = num.next_sibling()) {
        if (is(num, Ns::w, "num"))
            users[attrText(child(num, Ns::w, "abstractNumId"), Ns::w, "val")].push_back(num);
    }
    bool changed = false;
    for (pugi::xml_node abs = numbering.first_child(); abs; abs = abs.next_sibling()) {
        if (!is(abs, Ns::w, "abstractNum"))
            continue;
        const auto it = users.find(attrText(abs, Ns::w, "abstractNumId"));
        if (it == users.end() || it->second.size() != 1)
            continue;
        pugi::xml_node start = child(levelOf(abs, first), Ns::w, "start");
        const QString value = attrText(start, Ns::w, "val");
        // The conversion serves only as a test: text that is not a number leaves the flag false
        // and the list is skipped.
        bool number = false;
        value.toInt(&number);
        pugi::xml_node num = it->second.front();
        // A level of the list's own already decides where it starts.
        if (!number || value == QLatin1String("1") || overrideOf(num, first))
            continue;
        const std::string w = prefixOf(num);
        // A start of 10 ends as an override for level 0 with startOverride 10 in the list, and 1
        // in the definition. Appending keeps the schema's order, in which overrides follow
        // abstractNumId.
        pugi::xml_node over = num.append_child((w + "lvlOverride").c_str());
        setAttr(over, Ns::w, (w + "ilvl").c_str(), first);
        setAttr(over.append_child((w + "startOverride").c_str()), Ns::w, (w + "val").c_str(),
                value);
        // The definition now says 1, so a second pass over the same part finds nothing to move.
        setAttr(start, Ns::w, (prefixOf(start) + "val").c_str(), QStringLiteral("1"));
        changed = true;
    }
    return changed;
}

} // namespace

std::optional<QByteArray> startsAsOverrides(const QByteArray& docx)
{
    try {
        const ZipPackage package(docx);
        XmlDoc numbering = readXmlEntry(package, kNumbering);
        if (!numbering || !moveStarts(numbering->document_element()))
            return std::nullopt;
        return ZipTools::rebuildZip(package, {{kNumbering, serialize(*numbering)}});
    } catch (const PackageError&) {
        return std::nullopt;
    } catch (const XmlError&) {
        return std::nullopt;
    }
}

} // namespace DocxNumbering

} // namespace orvel
