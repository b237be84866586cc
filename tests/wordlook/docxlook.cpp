/*
 * Measures the direct formatting of a DOCX by weighing each text run with its count of visible
 * characters, then compares two such measurements value by value. lookOf() fills the tallies, and
 * compare() turns two of them into before, kept and after figures through total() and keptOf().
 * The readers of notes and page fields open the package on their own, while the line helpers work
 * on exported plain text. A part that cannot be read gives empty results or zero, not an error.
 */
#include "docxlook.h"

#include "docxhighlight.h"
#include "odtxml.h"
#include "ziptools.h"

#include <QRegularExpression>

#include <algorithm>
#include <string_view>

namespace orvel::docxlook {

using namespace OdtXml;

namespace {

// An empty key means the attribute is absent. Leaving it out keeps unformatted text from counting
// as explicitly formatted in total().
void add(Tally& tally, const QString& key, int n)
{
    if (!key.isEmpty())
        tally[key] += n;
}

// Takes run, paragraph or cell properties alike. Upper case makes "1f3864" and "1F3864" one key,
// and "auto" becomes empty, which add() then drops.
QString fillOf(const pugi::xml_node& props)
{
    const QString fill = attrText(child(props, Ns::w, "shd"), Ns::w, "fill").toUpper();
    return fill == QLatin1String("AUTO") ? QString() : fill;
}

// Text boxes are written twice, as a drawing and, for older readers, as VML inside
// mc:Fallback: their text counts once.
bool insideFallback(pugi::xml_node node)
{
    // The walk starts at the node itself and ends when the root's parent comes back null.
    for (; node; node = node.parent()) {
        if (std::string_view(localName(node)) == "Fallback")
            return true;
    }
    return false;
}

// Looks at every ancestor, because a run may sit deeper than directly under its link.
bool insideLink(pugi::xml_node node)
{
    for (; node; node = node.parent()) {
        if (is(node, Ns::w, "hyperlink"))
            return true;
    }
    return false;
}

// An element's text, a space for each tab, line break and paragraph end (DOCX or ODT).
void appendText(const pugi::xml_node& node, QString& out)
{
    for (const pugi::xml_node& c : node.children()) {
        if (c.type() == pugi::node_pcdata) {
            out += QString::fromUtf8(c.value());
            continue;
        }
        if (c.type() != pugi::node_element)
            continue;
        const std::string_view name = localName(c);
        // Children come first, so a paragraph's space follows its text: paragraphs "a" and "b"
        // give "a b ". Callers fold the surplus with simplified().
        appendText(c, out);
        if (name == "tab" || name == "br" || name == "p" || name == "line-break" || name == "s")
            out += QLatin1Char(' ');
    }
}

bool isPageField(const QString& instruction)
{
    // The word boundary keeps PAGEREF from passing as PAGE, while " PAGE \* MERGEFORMAT" still
    // matches.
    static const QRegularExpression field(QStringLiteral("^\\s*(PAGE|NUMPAGES|SECTIONPAGES)\\b"));
    return field.match(instruction).hasMatch();
}

int pageFieldsIn(const pugi::xml_node& root)
{
    int n = 0;
    for (const pugi::xml_node& f : descendants(root, Ns::w, "fldSimple"))
        n += isPageField(attrText(f, Ns::w, "instr"));
    // Complex fields hold their instruction in w:instrText elements, each judged alone: a later
    // piece with only switches adds nothing.
    for (const pugi::xml_node& t : descendants(root, Ns::w, "instrText"))
        n += isPageField(QString::fromUtf8(t.text().get()));
    return n;
}

} // namespace

Look lookOf(const QByteArray& docx)
{
    Look look;
    const ZipPackage package(docx);
    const XmlDoc doc = readXmlEntry(package, QStringLiteral("word/document.xml"));
    if (!doc)
        return look;
    const pugi::xml_node body = child(doc->document_element(), Ns::w, "body");
    for (const pugi::xml_node& r : descendants(body, Ns::w, "r")) {
        if (insideFallback(r))
            continue;
        int chars = 0;
        for (const pugi::xml_node& t : descendants(r, Ns::w, "t")) {
            const QString text = QString::fromUtf8(t.text().get());
            chars += int(std::count_if(text.begin(), text.end(),
                                       [](QChar c) { return !c.isSpace(); }));
        }
        // Runs without visible text, such as a lone note mark or spaces, have no weight in any
        // tally.
        if (!chars)
            continue;
        const pugi::xml_node rPr = child(r, Ns::w, "rPr");
        const pugi::xml_node fonts = child(rPr, Ns::w, "rFonts");
        const QString ascii = attrText(fonts, Ns::w, "ascii");
        // The ascii font wins and hAnsi only stands in for it; a run naming neither is not
        // counted.
        add(look.fonts, ascii.isEmpty() ? attrText(fonts, Ns::w, "hAnsi") : ascii, chars);
        const QString colour = attrText(child(rPr, Ns::w, "color"), Ns::w, "val").toUpper();
        if (colour != QLatin1String("AUTO"))
            add(look.colours, colour, chars);
        // Right-to-left and complex-script runs are drawn at their szCs: their sz applies to
        // Latin letters that they do not hold.
        const QString rtl = attrText(child(rPr, Ns::w, "rtl"), Ns::w, "val");
        // A w:rtl element without a value is switched on; only "0" or "false" turns it off.
        const bool complex = (child(rPr, Ns::w, "rtl") && rtl != QLatin1String("0")
                              && rtl != QLatin1String("false"))
            || attrText(fonts, Ns::w, "hint") == QLatin1String("cs");
        const QString szCs = attrText(child(rPr, Ns::w, "szCs"), Ns::w, "val");
        add(look.sizes,
            complex && !szCs.isEmpty() ? szCs : attrText(child(rPr, Ns::w, "sz"), Ns::w, "val"),
            chars);
        const QString highlight = DocxHighlight::colourOf(
            attrText(child(rPr, Ns::w, "highlight"), Ns::w, "val"));
        // A highlight outranks a fill. Dropping its first character gives both the same RRGGBB
        // form, so a yellow highlight saved as an FFFF00 fill still counts as kept.
        add(look.shading, highlight.isEmpty() ? fillOf(rPr) : highlight.mid(1), chars);
        const pugi::xml_node u = child(rPr, Ns::w, "u");
        // A w:u without a value counts as underlined too.
        if (u && attrText(u, Ns::w, "val") != QLatin1String("none"))
            look.underlined += chars;
        if (insideLink(r))
            look.linkedChars += chars;
    }
    look.links = int(descendants(body, Ns::w, "hyperlink").size());
    // Paragraphs and cells weigh one each, however much text they hold.
    for (const pugi::xml_node& pPr : descendants(body, Ns::w, "pPr"))
        add(look.shadedParagraphs, fillOf(pPr), 1);
    for (const pugi::xml_node& tcPr : descendants(body, Ns::w, "tcPr"))
        add(look.shadedCells, fillOf(tcPr), 1);
    return look;
}

int total(const Tally& t)
{
    int n = 0;
    for (const auto& [key, count] : t)
        n += count;
    return n;
}

// With 10 red and 5 blue before, and 7 red and 8 green after, 7 are kept: blue is gone and green
// was not there before.
int keptOf(const Tally& before, const Tally& after)
{
    int n = 0;
    for (const auto& [key, count] : before) {
        const auto it = after.find(key);
        n += std::min(count, it == after.end() ? 0 : it->second);
    }
    return n;
}

std::vector<Measure> compare(const Look& a, const Look& b)
{
    auto tally = [](const char* name, const Tally& x, const Tally& y) {
        return Measure{name, total(x), keptOf(x, y), total(y)};
    };
    // Plain counts have no values to match, so the smaller one is what was kept.
    auto plain = [](const char* name, int x, int y) { return Measure{name, x, std::min(x, y), y}; };
    return {
        tally("explicit fonts", a.fonts, b.fonts),
        tally("coloured text", a.colours, b.colours),
        tally("sized text", a.sizes, b.sizes),
        tally("highlighted/shaded text", a.shading, b.shading),
        plain("underlined text", a.underlined, b.underlined),
        plain("linked text", a.linkedChars, b.linkedChars),
        plain("hyperlinks", a.links, b.links),
        tally("shaded paragraphs", a.shadedParagraphs, b.shadedParagraphs),
        tally("shaded cells", a.shadedCells, b.shadedCells),
    };
}

// The kind names both the part and its elements: "footnote" reads word/footnotes.xml and its
// w:footnote elements.
QStringList docxNotes(const QByteArray& docx, const char* kind)
{
    QStringList out;
    const ZipPackage package(docx);
    const XmlDoc doc
        = readXmlEntry(package, QStringLiteral("word/%1s.xml").arg(QLatin1String(kind)));
    if (!doc)
        return out;
    for (const pugi::xml_node& note : descendants(doc->document_element(), Ns::w, kind)) {
        const QString type = attrText(note, Ns::w, "type");
        // Ordinary notes usually carry no type; separators do, and are skipped here.
        if (!type.isEmpty() && type != QLatin1String("normal"))
            continue;
        QString text;
        appendText(note, text);
        // A note without text stays in the list as an empty string, so the size and nonEmpty() can
        // differ.
        out << text.simplified();
    }
    return out;
}

QStringList odtNotes(const QByteArray& odt, const char* noteClass)
{
    QStringList out;
    const ZipPackage package(odt);
    const XmlDoc doc = readXmlEntry(package, QStringLiteral("content.xml"));
    if (!doc)
        return out;
    for (const pugi::xml_node& note : descendants(doc->document_element(), Ns::text, "note")) {
        if (attrText(note, Ns::text, "note-class") != QLatin1String(noteClass))
            continue;
        QString text;
        // Only the body is read, which leaves out the note's number, held in a sibling element.
        appendText(child(note, Ns::text, "note-body"), text);
        out << text.simplified();
    }
    return out;
}

int nonEmpty(const QStringList& texts)
{
    return int(std::count_if(texts.begin(), texts.end(),
                             [](const QString& t) { return !t.isEmpty(); }));
}

int pageFields(const QByteArray& docx)
{
    const ZipPackage package(docx);
    int n = 0;
    // Matches word/header2.xml but not word/footnotes.xml. A field in a header counts once for its
    // part, not for each page.
    static const QRegularExpression part(
        QStringLiteral("^word/(document|header\\d*|footer\\d*)\\.xml$"));
    for (const ZipPackage::Entry& entry : package.entries()) {
        if (entry.isFolder || !part.match(entry.name).hasMatch())
            continue;
        if (const XmlDoc doc = readXmlEntry(package, entry.name))
            n += pageFieldsIn(doc->document_element());
    }
    return n;
}

QStringList numberedLines(const QString& plainText, const QString& ignored)
{
    // Judges by shape alone: a number, up to four letters with "." or ")", or a bullet, then a
    // space.
    static const QRegularExpression label(QStringLiteral(
        "^(\\d+(\\.\\d+)*\\.?|[A-Za-z]{1,4}[.)]|[\\x{2022}\\x{25E6}\\x{25AA}\\x{2013}-]) "));
    QStringList out;
    for (QString line : plainText.split(QLatin1Char('\n'))) {
        for (QChar c : ignored)
            line.remove(c);
        // Must follow the removal and precede the match: "Z 1.[tab]One" without its Z becomes "1.
        // One", with the label at the start and the space it needs.
        line = line.simplified();
        if (label.match(line).hasMatch())
            out << line;
    }
    return out;
}

int keptLines(const QStringList& before, QStringList after)
{
    int kept = 0;
    for (const QString& line : before) {
        // after is the function's own copy, so matched lines can be taken out. Two equal lines
        // before and one after give 1; order does not matter.
        if (after.removeOne(line))
            ++kept;
    }
    return kept;
}

} // namespace orvel::docxlook
