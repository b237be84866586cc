#include "docxhighlight.h"

#include "odtxml.h"
#include "ziptools.h"

#include <QString>

#include <string>

namespace orvel {

using namespace OdtXml;

namespace DocxHighlight {

namespace {

const QString kDocument = QStringLiteral("word/document.xml");
const QString kStyles = QStringLiteral("word/styles.xml");

// The element's prefix with its colon ("w:"), so new siblings are written the same way.
std::string prefixOf(const pugi::xml_node& node)
{
    const std::string name = node.name();
    const std::size_t colon = name.find(':');
    return colon == std::string::npos ? std::string() : name.substr(0, colon + 1);
}

} // namespace

QString colourOf(const QString& value)
{
    // ST_HighlightColor: Word's sixteen highlight colours.
    static const std::pair<const char*, const char*> table[] = {
        {"black", "#000000"},       {"blue", "#0000FF"},        {"cyan", "#00FFFF"},
        {"green", "#00FF00"},       {"magenta", "#FF00FF"},     {"red", "#FF0000"},
        {"yellow", "#FFFF00"},      {"white", "#FFFFFF"},       {"darkBlue", "#000080"},
        {"darkCyan", "#008080"},    {"darkGreen", "#008000"},   {"darkMagenta", "#800080"},
        {"darkRed", "#800000"},     {"darkYellow", "#808000"},  {"darkGray", "#808080"},
        {"lightGray", "#C0C0C0"},
    };
    for (const auto& [name, hex] : table) {
        if (value == QLatin1String(name))
            return QString::fromLatin1(hex);
    }
    return {};
}

namespace {

// Every highlight of the part's run properties turned into shading; false when it had none.
bool shadeHighlights(pugi::xml_document& part)
{
    bool changed = false;
    for (pugi::xml_node highlight : descendants(part, Ns::w, "highlight")) {
        pugi::xml_node rPr = highlight.parent();
        if (!is(rPr, Ns::w, "rPr"))
            continue;
        const QString colour = colourOf(attrText(highlight, Ns::w, "val"));
        if (!colour.isEmpty()) {
            // Word draws the highlight over any shading: the highlight's colour wins.
            pugi::xml_node shd = child(rPr, Ns::w, "shd");
            if (!shd)
                shd = rPr.insert_child_before((prefixOf(highlight) + "shd").c_str(), highlight);
            const std::string w = prefixOf(shd);
            setAttr(shd, Ns::w, (w + "val").c_str(), QStringLiteral("clear"));
            setAttr(shd, Ns::w, (w + "color").c_str(), QStringLiteral("auto"));
            setAttr(shd, Ns::w, (w + "fill").c_str(), colour.mid(1));
        }
        rPr.remove_child(highlight);
        changed = true;
    }
    return changed;
}

} // namespace

std::optional<QByteArray> asShading(const QByteArray& docx)
{
    try {
        const ZipPackage package(docx);
        ZipTools::Replacements replacements;
        // Direct formatting, and the styles the converter writes out as direct formatting.
        for (const QString& name : {kDocument, kStyles}) {
            XmlDoc part = readXmlEntry(package, name);
            if (part && shadeHighlights(*part))
                replacements.emplace_back(name, serialize(*part));
        }
        if (replacements.empty())
            return std::nullopt;
        return ZipTools::rebuildZip(package, replacements);
    } catch (const PackageError&) {
        return std::nullopt;
    } catch (const XmlError&) {
        return std::nullopt;
    }
}

} // namespace DocxHighlight

} // namespace orvel
