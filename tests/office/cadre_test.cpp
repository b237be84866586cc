/*
 * Follows a frame's look from its JSON through both office formats and back. CadreLook parses the
 * JSON and packs it into a frame name, so the look travels inside the document itself. For DOCX,
 * finish() completes the shapes carrying such names and restore() turns them into marked tables;
 * for ODT, applyToOdt() makes frames out of marked tables and restore() reverses that. The tests
 * build small packages in memory, run one step and inspect the resulting XML, so nothing here
 * depends on files on disk.
 */
#include "cadredocx.h"
#include "cadrelook.h"
#include "cadreodt.h"

#include "packagefixtures.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;

TEST(CadreLook, ParsingRules)
{
    // A bad value never fails the parse; the field falls back or is clamped. Width is rounded and
    // held to 1 to 8 (2.5 gives 3, 9 gives 8) and size to 20 to 100. Types are strict: the string
    // "3" leaves the width at 2, and 0 is not taken as false for rounded. An unusable border
    // colour still means a border, in the default blue, whereas an unusable fill means no fill.
    struct Row
    {
        const char* json;
        std::optional<QString> border;
        int width;
        const char* dash;
        std::optional<QString> fill;
        bool rounded, shadow;
        int size;
    } rows[] = {
        {"{}", {}, 2, "solid", {}, true, false, 100},
        {"{\"border\":null}", {}, 2, "solid", {}, true, false, 100},
        {"{\"border\":\"red\"}", QStringLiteral("#2563eb"), 2, "solid", {}, true, false, 100},
        {"{\"border\":\"#2563EB\",\"fill\":\"#ABCDEF\"}", QStringLiteral("#2563eb"), 2, "solid",
         QStringLiteral("#abcdef"), true, false, 100},
        {"{\"width\":0,\"fill\":\"blue\"}", {}, 1, "solid", {}, true, false, 100},
        {"{\"width\":9}", {}, 8, "solid", {}, true, false, 100},
        {"{\"width\":2.5}", {}, 3, "solid", {}, true, false, 100},
        {"{\"width\":\"3\"}", {}, 2, "solid", {}, true, false, 100},
        {"{\"size\":10,\"dash\":\"wavy\"}", {}, 2, "solid", {}, true, false, 20},
        {"{\"size\":150,\"dash\":\"double\"}", {}, 2, "double", {}, true, false, 100},
        {"{\"rounded\":0,\"shadow\":\"true\"}", {}, 2, "solid", {}, true, false, 100},
        {"{\"rounded\":false,\"shadow\":true}", {}, 2, "solid", {}, false, true, 100},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.json);
        const std::optional<CadreLook> look = CadreLook::fromJson(QString::fromUtf8(r.json));
        // Needed before the dereferences below: in this table even rows with wrong values must
        // give a look.
        ASSERT_TRUE(look);
        EXPECT_EQ(look->border, r.border);
        EXPECT_EQ(look->width, r.width);
        EXPECT_EQ(look->dash, QString::fromUtf8(r.dash));
        EXPECT_EQ(look->fill, r.fill);
        EXPECT_EQ(look->rounded, r.rounded);
        EXPECT_EQ(look->shadow, r.shadow);
        EXPECT_EQ(look->size, r.size);
    }
    // Only a JSON object is a look, so an array, a bare string, broken JSON and empty text are
    // refused as a whole.
    for (const char* bad : {"[1]", "\"x\"", "{nope", ""})
        EXPECT_FALSE(CadreLook::fromJson(QString::fromUtf8(bad))) << bad;

    // Width counts pixels at 96 to the inch: 2 × 2.54 / 96 is about 0.053 cm.
    EXPECT_NEAR(CadreLook::fromJson(QStringLiteral("{\"width\":2}"))->strokeCm(), 2 * 2.54 / 96,
                1e-12);
    // A double line of width 2 takes the room of three pixels, about 0.079 cm.
    EXPECT_NEAR(
        CadreLook::fromJson(QStringLiteral("{\"width\":2,\"dash\":\"double\"}"))->strokeCm(),
        3 * 2.54 / 96, 1e-12);
    // Other keys travel along.
    EXPECT_EQ(CadreLook::fromJson(QStringLiteral("{\"title\":\"é\",\"size\":50}"))->json,
              QStringLiteral("{\"title\":\"é\",\"size\":50}"));
}

TEST(CadreLook, Names)
{
    // The name is a fixed prefix plus the JSON bytes in URL-safe base64 without padding. It is
    // built by hand here so that frameName() is checked against an independent value and not only
    // against fromName().
    const QByteArray json = "{\"border\":\"#2563eb\"}";
    const QString name = QStringLiteral("ov-cadre-")
                         + QString::fromLatin1(json.toBase64(QByteArray::Base64UrlEncoding
                                                             | QByteArray::OmitTrailingEquals));
    const std::optional<CadreLook> look = CadreLook::fromName(name);
    ASSERT_TRUE(look);
    EXPECT_EQ(look->border, QStringLiteral("#2563eb"));
    EXPECT_EQ(look->size, 100);
    EXPECT_EQ(look->frameName(), name);
    // Valid base64 whose bytes are not valid UTF-8, since 0xff cannot occur there. Decoding the
    // base64 successfully is therefore not enough for a name to be accepted.
    const QString notUtf8 = QString::fromLatin1(QByteArray("{\"a\":\"\xff\"}").toBase64(
        QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    for (const QString& bad :
         {QStringLiteral("ov-cadre-!!!"), QStringLiteral("ov-cadre-") + notUtf8,
          QStringLiteral("ov-cadre-WzFd"), QStringLiteral("other-") + name})
        EXPECT_FALSE(CadreLook::fromName(bad)) << bad.toStdString();
}

namespace {

QString cadreName(const char* json)
{
    // The optional is dereferenced unchecked, so the argument must be a JSON object.
    return CadreLook::fromJson(QString::fromUtf8(json))->frameName();
}

// A text-box shape as the converter writes a frame into a DOCX.
QString docxFrame(const QString& name, const QString& lineInner, long long cx, long long cy,
                  const QString& spPrExtra = {})
{
    // The sizes are in EMU, 360000 to the centimetre. They are filled in first; the three texts
    // then go in through a single arg() call, which does not search the inserted text for further
    // place markers.
    return QStringLiteral(
               "<w:r><w:drawing><wp:anchor><wp:extent cx=\"%1\" cy=\"%2\"/>"
               "<wp:docPr id=\"1\" name=\"%3\"/><a:graphic><a:graphicData><wps:wsp><wps:spPr>"
               "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:ln w=\"19050\">%4</a:ln>%5"
               "</wps:spPr><wps:txbx><w:txbxContent><w:p><w:r><w:t>Inside</w:t></w:r></w:p>"
               "</w:txbxContent></wps:txbx><wps:bodyPr><a:noAutofit/></wps:bodyPr></wps:wsp>"
               "</a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>")
        .arg(cx)
        .arg(cy)
        .arg(name, lineInner, spPrExtra);
}

} // namespace

TEST(CadreDocx, Finish)
{
    // The line already has a solid dash, so that the first shape shows whether finish() replaces
    // it or adds a second one.
    const QString solidFill
        = QStringLiteral("<a:solidFill><a:srgbClr val=\"E11D48\"/></a:solidFill>"
                         "<a:prstDash val=\"solid\"/>");
    // Three frames in one paragraph: a dashed one of 16 x 3 cm, a double one with square corners
    // that already has an effect list, and a dotted one only 0.2 cm wide and high.
    const QByteArray bytes = docx(
        QStringLiteral("<w:p>")
        + docxFrame(cadreName("{\"border\":\"#e11d48\",\"dash\":\"dashed\",\"shadow\":true}"),
                    solidFill, 5760000, 1080000)
        + docxFrame(cadreName("{\"dash\":\"double\",\"rounded\":false,\"shadow\":true}"),
                    QString(), 72000, 72000, QStringLiteral("<a:effectLst/>"))
        + docxFrame(cadreName("{\"dash\":\"dotted\"}"), QString(), 72000, 72000)
        + QStringLiteral("</w:p>"));
    const QByteArray finished = CadreDocx::finish(bytes);
    const OdtXml::XmlDoc doc = xmlEntry(finished, QStringLiteral("word/document.xml"));
    std::vector<pugi::xml_node> shapes;
    // Takes only the direct runs of the outer paragraph; the text boxes hold paragraphs and runs
    // of their own, which must not be counted as shapes.
    for (pugi::xml_node n : first(*doc, "w:p").children("w:r"))
        shapes.push_back(first(n, "wps:spPr"));
    // The indexing below relies on exactly three entries.
    ASSERT_EQ(shapes.size(), 3u);

    // 16 x 3 cm, rounded: the corner radius in thousandths of a percent of the shorter side.
    const pugi::xml_node geom = shapes[0].child("a:prstGeom");
    EXPECT_EQ(attrOf(geom, "prst"), QStringLiteral("roundRect"));
    // A radius of 0.32 cm on the shorter side of 3 cm gives 0.32 / 3 × 100000 = 10667.
    EXPECT_EQ(attrOf(first(geom, "a:gd"), "fmla"), QStringLiteral("val 10667"));
    const pugi::xml_node line = shapes[0].child("a:ln");
    // Order matters in DrawingML: the fill comes before the dash within a line, and the effect
    // list follows the line within the shape properties.
    EXPECT_STREQ(line.first_child().name(), "a:solidFill");
    EXPECT_EQ(attrOf(line.first_child().next_sibling(), "val"), QStringLiteral("dash"));
    // Nothing follows the dash, so the solid one was replaced and not kept beside it.
    EXPECT_FALSE(line.first_child().next_sibling().next_sibling());
    EXPECT_STREQ(line.next_sibling().name(), "a:effectLst");
    EXPECT_EQ(attrOf(first(line.next_sibling(), "a:outerShdw"), "dist"), QStringLiteral("38100"));
    // The fixed-size setting gives way to one that lets the shape grow with its text; the two are
    // alternatives, so the old one must be gone.
    EXPECT_TRUE(first(*doc, "wps:bodyPr").child("a:spAutoFit"));
    EXPECT_FALSE(first(*doc, "wps:bodyPr").child("a:noAutofit"));

    // Not rounded: the geometry stays; an existing effect list is not doubled; double line.
    EXPECT_EQ(attrOf(shapes[1].child("a:prstGeom"), "prst"), QStringLiteral("rect"));
    EXPECT_EQ(attrOf(shapes[1].child("a:ln"), "cmpd"), QStringLiteral("dbl"));
    // This frame asks for a shadow and came with an empty effect list, so a second list would show
    // up in the count.
    int effects = 0;
    for (pugi::xml_node c : shapes[1].children("a:effectLst"))
        effects += c ? 1 : 0;
    EXPECT_EQ(effects, 1);
    // A tiny frame clamps the radius; dotted gets sysDot as first child without a fill.
    EXPECT_EQ(attrOf(first(shapes[2], "a:gd"), "fmla"), QStringLiteral("val 50000"));
    EXPECT_EQ(attrOf(shapes[2].child("a:ln").first_child(), "val"), QStringLiteral("sysDot"));

    // Without a named frame, finish() hands back the same bytes, while restore() reports nothing
    // to do with an empty optional.
    const QByteArray none = docx(QStringLiteral("<w:p><w:r><w:t>x</w:t></w:r></w:p>"));
    EXPECT_EQ(CadreDocx::finish(none), none);
    EXPECT_FALSE(CadreDocx::restore(none));
}

TEST(CadreDocx, RestoreMakesTheEditorsTable)
{
    const QString frame = docxFrame(cadreName("{\"size\":80}"), QString(), 72000, 72000);
    // The same frame twice: alone in its paragraph, then after text in another. This decides
    // whether the paragraph survives.
    const QByteArray bytes = docx(
        QStringLiteral("<w:p>") + frame + QStringLiteral("</w:p><w:p><w:r><w:t>Before</w:t></w:r>")
        + frame + QStringLiteral("</w:p>"));
    const std::optional<QByteArray> restored = CadreDocx::restore(bytes);
    ASSERT_TRUE(restored);
    const OdtXml::XmlDoc doc = xmlEntry(*restored, QStringLiteral("word/document.xml"));
    std::vector<std::string> shape;
    std::vector<QString> texts;
    // For a table, the first text found is its marker line, so texts[0] shows the marker and not
    // the frame's content.
    for (pugi::xml_node c : first(*doc, "w:body").children()) {
        shape.push_back(c.name());
        texts.push_back(QString::fromUtf8(first(c, "w:t").child_value()));
    }
    // The lone frame's paragraph went away; the one with text stays after the table.
    EXPECT_EQ(shape, (std::vector<std::string>{"w:tbl", "w:p", "w:tbl", "w:p", "w:p"}));
    EXPECT_EQ(texts[0], QStringLiteral("OV-CADRE: {\"size\":80}"));
    EXPECT_EQ(texts[1], QStringLiteral("OV-CADRE-FIN"));
    EXPECT_EQ(texts[4], QStringLiteral("Before"));
    const pugi::xml_node table = first(*doc, "w:tbl");
    // Word counts percentage widths in fiftieths of a percent, so size 80 becomes 80 × 50 = 4000.
    EXPECT_EQ(attrOf(first(table, "w:tblW"), "w:w"), QStringLiteral("4000"));
    EXPECT_EQ(attrOf(first(table, "w:tblW"), "w:type"), QStringLiteral("pct"));
    const pugi::xml_node cell = first(table, "w:tc");
    // The marker is the cell's first paragraph, so the frame's own content starts at the second.
    EXPECT_EQ(QString::fromUtf8(first(cell.first_child().next_sibling(), "w:t").child_value()),
              QStringLiteral("Inside"));
    EXPECT_FALSE(first(*doc, "w:drawing"));
}

TEST(CadreOdt, ApplyMakesFrames)
{
    // Builds the editor's form of a frame: a table of one cell whose first paragraph is the marker
    // with the JSON. The JSON is escaped because it goes into XML text.
    const auto marker = [](const char* json, const QString& rest = {}) {
        return QStringLiteral(
                   "<table:table><table:table-column/><table:table-row><table:table-cell>"
                   "<text:p>OV-CADRE: %1</text:p>%2</table:table-cell></table:table-row>"
                   "</table:table>")
            .arg(QString::fromUtf8(json).toHtmlEscaped(), rest);
    };
    // Five tables, of which only the first two may become frames. The others have no marker, a
    // second cell beside the marked one, or a marker whose JSON is not an object.
    const QString body =
        marker("{\"border\":\"#e11d48\",\"width\":2,\"dash\":\"dashed\",\"size\":80}",
               QStringLiteral("<text:p>Texte</text:p>"))
        + marker("{\"size\":100,\"fill\":\"#fef3c7\",\"shadow\":true,\"rounded\":false}")
        + QStringLiteral("<table:table><table:table-row><table:table-cell><text:p>Plain</text:p>"
                         "</table:table-cell></table:table-row></table:table>")
        + QStringLiteral("<table:table><table:table-row><table:table-cell><text:p>OV-CADRE: {}"
                         "</text:p></table:table-cell><table:table-cell/></table:table-row>"
                         "</table:table>")
        + marker("[1]");
    const QByteArray source = odt(odtStyles({}, {}), odtContent({}, body));
    const QByteArray written = CadreOdt::applyToOdt(source, PageSetup());
    const OdtXml::XmlDoc content = xmlEntry(written, QStringLiteral("content.xml"));
    const pugi::xml_node text = first(*content, "office:text");
    std::vector<std::string> children;
    for (pugi::xml_node c : text.children())
        children.push_back(c.name());
    // The two frames stand in paragraphs of their own, and the three other tables keep their
    // places.
    EXPECT_EQ(children, (std::vector<std::string>{"text:p", "text:p", "table:table", "table:table",
                                                  "table:table"}));

    // Tables are processed last to first: the first frame is number 2.
    const pugi::xml_node p1 = text.first_child();
    EXPECT_EQ(attrOf(p1, "text:style-name"), QStringLiteral("OvCadreP2"));
    const pugi::xml_node f1 = p1.child("draw:frame");
    EXPECT_EQ(attrOf(f1, "draw:style-name"), QStringLiteral("OvCadre2"));
    // Size 80 of a 16 cm text width is 12.8 cm, and the frame is 0.05 cm narrower. The full-size
    // frame below shows the same difference: 15.950 for 16.
    EXPECT_EQ(attrOf(f1, "svg:width"), QStringLiteral("12.750cm"));
    EXPECT_EQ(attrOf(f1, "text:anchor-type"), QStringLiteral("as-char"));
    // The look is readable from the frame's name alone, which is what restore() needs later.
    EXPECT_EQ(CadreLook::fromName(attrOf(f1, "draw:name"))->size, 80);
    EXPECT_EQ(attrOf(f1.child("draw:text-box"), "draw:corner-radius"), QStringLiteral("0.320cm"));
    // The box starts with the content, so the marker paragraph was removed.
    EXPECT_EQ(QString::fromUtf8(f1.child("draw:text-box").child("text:p").child_value()),
              QStringLiteral("Texte"));
    const pugi::xml_node f2 = p1.next_sibling().child("draw:frame");
    EXPECT_EQ(attrOf(f2, "svg:width"), QStringLiteral("15.950cm"));
    EXPECT_FALSE(f2.child("draw:text-box").attribute("draw:corner-radius"));
    // This cell held nothing but its marker, yet the box still gets a paragraph.
    EXPECT_TRUE(f2.child("draw:text-box").child("text:p"));

    // Searches the whole content part by style name. When nothing matches, pugixml returns an
    // empty node on which child() may still be called, so a missing style shows up as a failed
    // comparison.
    const auto style = [&](const char* name) {
        return content->document_element().find_node([&](const pugi::xml_node& n) {
            return attrOf(n, "style:name") == QString::fromUtf8(name);
        });
    };
    const pugi::xml_node g2 = style("OvCadre2").child("style:graphic-properties");
    // The dash kind is carried by the border, while the drawing stroke stays solid with the same
    // width, 2 × 2.54 / 96 = 0.053 cm.
    EXPECT_EQ(attrOf(g2, "fo:border"), QStringLiteral("0.053cm dashed #e11d48"));
    EXPECT_EQ(attrOf(g2, "draw:stroke"), QStringLiteral("solid"));
    EXPECT_EQ(attrOf(g2, "svg:stroke-width"), QStringLiteral("0.053cm"));
    EXPECT_EQ(attrOf(g2, "draw:fill"), QStringLiteral("none"));
    EXPECT_FALSE(g2.attribute("style:shadow"));
    // The left margin centres the frame: (16 - 12.8) / 2 = 1.6 cm. At full size it is 0.
    EXPECT_EQ(attrOf(style("OvCadreP2").child("style:paragraph-properties"), "fo:margin-left"),
              QStringLiteral("1.600cm"));
    const pugi::xml_node g1 = style("OvCadre1").child("style:graphic-properties");
    // No border key in the JSON means no border, although the look still has its default width.
    EXPECT_EQ(attrOf(g1, "fo:border"), QStringLiteral("none"));
    EXPECT_EQ(attrOf(g1, "draw:fill-color"), QStringLiteral("#fef3c7"));
    EXPECT_EQ(attrOf(g1, "style:shadow"), QStringLiteral("#4d4d4d 0.1cm 0.1cm"));
    EXPECT_EQ(attrOf(style("OvCadreP1").child("style:paragraph-properties"), "fo:margin-left"),
              QStringLiteral("0.000cm"));

    // And back: the frames become the editor's tables again.
    const std::optional<QByteArray> restored = CadreOdt::restore(written);
    ASSERT_TRUE(restored);
    const OdtXml::XmlDoc back = xmlEntry(*restored, QStringLiteral("content.xml"));
    const pugi::xml_node firstTable = first(*back, "office:text").first_child();
    EXPECT_STREQ(firstTable.name(), "table:table");
    const pugi::xml_node cell = first(firstTable, "table:table-cell");
    EXPECT_TRUE(QString::fromUtf8(cell.child("text:p").child_value())
                    .startsWith(QStringLiteral("OV-CADRE: {\"border\":\"#e11d48\"")));
    EXPECT_EQ(QString::fromUtf8(cell.child("text:p").next_sibling().child_value()),
              QStringLiteral("Texte"));
    EXPECT_FALSE(first(*back, "draw:frame"));

    // With no marker the bytes come back unchanged. restore() answers with an empty optional both
    // for a document without frames and for bytes that are no package.
    const QByteArray plain = odt(odtStyles({}, {}), odtContent({}, QStringLiteral("<text:p/>")));
    EXPECT_EQ(CadreOdt::applyToOdt(plain, PageSetup()), plain);
    EXPECT_FALSE(CadreOdt::restore(plain));
    EXPECT_FALSE(CadreOdt::restore(QByteArray("junk")));
}

TEST(CadreOdt, RestoreKeepsAParagraphWithText)
{
    const QString body
        = QStringLiteral("<text:p>Avant <draw:frame draw:name=\"%1\"><draw:text-box>"
                         "<text:p>Dedans</text:p></draw:text-box></draw:frame></text:p>")
              .arg(cadreName("{}"));
    const std::optional<QByteArray> restored =
        CadreOdt::restore(odt(odtStyles({}, {}), odtContent({}, body)));
    ASSERT_TRUE(restored);
    const OdtXml::XmlDoc back = xmlEntry(*restored, QStringLiteral("content.xml"));
    const pugi::xml_node text = first(*back, "office:text");
    // The table goes in front of the paragraph, which stays because it has text of its own; only
    // the frame is taken out of it.
    EXPECT_STREQ(text.first_child().name(), "table:table");
    EXPECT_EQ(QString::fromUtf8(text.first_child().next_sibling().child_value()),
              QStringLiteral("Avant "));
}
