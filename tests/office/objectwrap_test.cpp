/*
 * Follows one value, an ObjectWrap of mode, x, y and z, through the forms it takes: a coded object
 * name, the anchors of a DOCX, the frames of an ODT and the data attributes of an HTML img tag.
 * The readers return one entry per picture in document order, and the HTML side pairs entries with
 * img tags by position alone, so what is listed matters as much as its values. Offsets are pixels
 * at 96 per inch, which is 9525 EMU or 2.54 / 96 cm each. The ODT writer takes its input from
 * frame names, and one test reads its output back to close the circle.
 */
#include "objectwrap.h"

#include "packagefixtures.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;

namespace {

// Builds a paragraph with one floating object. The arguments go into the XML as they are, so they
// must already be well formed; with picture false there is no a:blip, which leaves a shape that
// holds no image.
QString anchored(const QString& attrs, const QString& inner, bool picture = true)
{
    return QStringLiteral("<w:p><w:r><w:drawing><wp:anchor %1>%2<wp:docPr id=\"1\" name=\"x\"/>%3"
                          "</wp:anchor></w:drawing></w:r></w:p>")
        .arg(attrs, inner,
             picture ? QStringLiteral(
                 "<a:graphic><a:graphicData><a:blip/></a:graphicData></a:graphic>")
                     : QString());
}

// A picture placed in the text line: it has no relativeHeight and so takes no part in the ranking
// of the anchors.
QString inlinePicture()
{
    return QStringLiteral("<w:p><w:r><w:drawing><wp:inline><a:blip/></wp:inline></w:drawing>"
                          "</w:r></w:p>");
}

// The defaults describe an object with no offset at level 0, which is also what the readers give
// for an inline picture.
ObjectWrap wrap(const char* mode, double x = 0, double y = 0, int z = 0)
{
    return ObjectWrap{QString::fromUtf8(mode), x, y, z};
}

} // namespace

// The fields after the prefix are separated by dashes, and a dash is a minus sign too, so a
// negative field shows up as two dashes in a row.
TEST(ObjectWrap, FromName)
{
    EXPECT_EQ(ObjectWrap::fromName(QStringLiteral("ov-wrap-front-100-50-3")),
              wrap("front", 100, 50, 3));
    // x is read from "-12.5" and z from "-2"; "1.2.3" is not a number, so y falls back to 0
    // without spoiling the rest. Text after the space is ignored.
    EXPECT_EQ(ObjectWrap::fromName(QStringLiteral("ov-wrap-behind--12.5-1.2.3--2 extra")),
              wrap("behind", -12.5, 0, -2));
    // An unknown mode rejects the whole name.
    EXPECT_FALSE(ObjectWrap::fromName(QStringLiteral("ov-wrap-floating-1-2-3")));
    // The prefix has to stand at the very start of the name.
    EXPECT_FALSE(ObjectWrap::fromName(QStringLiteral("x ov-wrap-front-1-2-3")));
    EXPECT_FALSE(ObjectWrap::fromName(std::nullopt));
}

TEST(ObjectWrapDocx, ReadsWrapsAndRanks)
{
    // 952500 / 9525 = 100 pixels across and 476250 / 9525 = 50 pixels down.
    const QString offsets = QStringLiteral(
        "<wp:positionH relativeFrom=\"column\"><wp:posOffset>952500</wp:posOffset></wp:positionH>"
        "<wp:positionV "
        "relativeFrom=\"paragraph\"><wp:posOffset>476250</wp:posOffset></wp:positionV>");
    // DOCX says where the text goes, ObjectWrap where the picture goes: wrapText "left" therefore
    // means squareRight. An explicit right alignment gives squareRight even with text on both
    // sides, and with neither hint the picture counts as squareLeft. A wrap above and below has no
    // mode of its own and reads as inline.
    const QString body
        = inlinePicture()
          + anchored(QStringLiteral("relativeHeight=\"300\" behindDoc=\"1\""),
                     offsets + QStringLiteral("<wp:wrapNone/>"))
          + anchored(QStringLiteral("relativeHeight=\"100\""),
                     QStringLiteral("<wp:wrapSquare wrapText=\"left\"/>"))
          + anchored(QStringLiteral("relativeHeight=\"200\""),
                     QStringLiteral("<wp:positionH><wp:align>right</wp:align></wp:positionH>"
                                    "<wp:wrapTight wrapText=\"bothSides\"/>"))
          + anchored(QStringLiteral("relativeHeight=\"200\""), QStringLiteral("<wp:wrapTight/>"))
          + anchored(QStringLiteral("relativeHeight=\"50\""),
                     QStringLiteral("<wp:wrapTopAndBottom/>"))
          // A shape without a picture is not listed but takes part in the ranks.
          + anchored(QStringLiteral("relativeHeight=\"10\""), QStringLiteral("<wp:wrapNone/>"),
                     false)
          + anchored(QStringLiteral("relativeHeight=\"400\" behindDoc=\"0\""),
                     QStringLiteral("<wp:wrapNone/>"));
    const QList<ObjectWrap> wraps = ObjectWrapDocx::read(docx(body));
    // z is one more than the number of anchors with a lower relativeHeight, with the shape
    // included. The heights 10, 50, 100, 200, 200, 300, 400 rank 1, 2, 3, 4, 4, 6, 7: equal
    // heights share a rank and the next one skips a number. Inline results carry 0 whatever their
    // height was.
    const QList<ObjectWrap> expected = {
        wrap("inline"),
        wrap("behind", 100, 50, 6),
        wrap("squareRight", 0, 0, 3),
        wrap("squareRight", 0, 0, 4),
        wrap("squareLeft", 0, 0, 4),
        wrap("inline"),
        wrap("front", 0, 0, 7),
    };
    ASSERT_EQ(wraps.size(), expected.size());
    for (qsizetype i = 0; i < wraps.size(); ++i)
        EXPECT_EQ(wraps[i], expected[i]) << i << " " << wraps[i].toString().toStdString();
    // Bytes that are not a package give an empty list rather than an exception.
    EXPECT_TRUE(ObjectWrapDocx::read(QByteArray("junk")).isEmpty());
}

// In ODT the wrap sits in a graphic style while anchor, offsets and z-index sit on the frame, so
// the reader has to join the two by style name.
TEST(ObjectWrapOdt, ReadsFrames)
{
    const QString styles = QStringLiteral(
        "<style:style style:name=\"fr1\" style:family=\"graphic\"><style:graphic-properties "
        "style:wrap=\"parallel\" style:horizontal-pos=\"left\"/></style:style>"
        "<style:style style:name=\"fr2\" style:family=\"graphic\"><style:graphic-properties "
        "style:wrap=\"dynamic\" style:horizontal-pos=\"right\"/></style:style>"
        "<style:style style:name=\"fr3\" style:family=\"graphic\"><style:graphic-properties "
        "style:wrap=\"run-through\" style:run-through=\"foreground\"/></style:style>"
        "<style:style style:name=\"fr4\" style:family=\"graphic\"><style:graphic-properties "
        "style:wrap=\"none\"/></style:style>");
    // The one-argument arg() below replaces every %1, so this image lands in each of the five
    // picture frames.
    const QString image = QStringLiteral("<draw:image xlink:href=\"Pictures/a.png\"/>");
    const QString body
        = QStringLiteral(
              "<text:p>"
              "<draw:frame draw:style-name=\"fr1\" draw:z-index=\"-2\">%1</draw:frame>"
              "<draw:frame draw:style-name=\"fr2\" text:anchor-type=\"char\">%1</draw:frame>"
              "<draw:frame draw:style-name=\"fr3\" svg:x=\"2.646cm\" svg:y=\"1cm\" "
              "draw:z-index=\"5\">%1</draw:frame>"
              "<draw:frame draw:style-name=\"fr1\" text:anchor-type=\"as-char\">%1</draw:frame>"
              "<draw:frame draw:style-name=\"fr4\">%1</draw:frame>"
              "<draw:frame draw:style-name=\"fr3\"><draw:text-box/></draw:frame>"
              "</text:p>")
              .arg(image);
    const QList<ObjectWrap> wraps =
        ObjectWrapOdt::read(odt(odtStyles({}, {}), odtContent(styles, body)));
    // Six frames give five entries, because the one with a text box holds no picture. The z-index
    // is taken as it stands, negative values included, and is 0 when absent. 2.646cm comes to 100
    // pixels and 1cm, which is 37.8, to 38. The as-char anchor makes the fourth frame inline
    // although its style fr1 asks for wrapping.
    const QList<ObjectWrap> expected = {wrap("squareLeft", 0, 0, -2), wrap("squareRight"),
                                        wrap("front", 100, 38, 5), wrap("inline"), wrap("inline")};
    ASSERT_EQ(wraps.size(), expected.size());
    for (qsizetype i = 0; i < wraps.size(); ++i)
        EXPECT_EQ(wraps[i], expected[i]) << i << " " << wraps[i].toString().toStdString();
}

TEST(ObjectWrapOdt, WritesNamedFrames)
{
    // The first frame carries an old style, anchor and svg:x, which shows that the values coded in
    // its name replace what was there.
    const QString body = QStringLiteral(
        "<text:p><draw:frame draw:name=\"ov-wrap-front-100-50-3\" draw:style-name=\"fr1\" "
        "text:anchor-type=\"as-char\" svg:x=\"9cm\"><draw:image/></draw:frame>"
        "<draw:frame draw:name=\"ov-wrap-inline-0-0-0\" text:anchor-type=\"as-char\"/>"
        "<draw:frame draw:name=\"ov-wrap-squareLeft-0-0--2\"/></text:p>");
    const QByteArray written =
        ObjectWrapOdt::applyToOdt(odt(odtStyles({}, {}), odtContent({}, body)));
    const OdtXml::XmlDoc content = xmlEntry(written, QStringLiteral("content.xml"));
    // pugixml nodes are handles into the document, so content has to outlive front and the nodes
    // reached from it.
    const pugi::xml_node front = first(*content, "draw:frame");
    EXPECT_EQ(attrOf(front, "draw:style-name"), QStringLiteral("OvWrap1"));
    EXPECT_EQ(attrOf(front, "text:anchor-type"), QStringLiteral("paragraph"));
    EXPECT_EQ(attrOf(front, "draw:z-index"), QStringLiteral("3"));
    // 100 * 2.54 / 96 = 2.6458, written with three decimals; 50 pixels give 1.323 in the same way.
    EXPECT_EQ(attrOf(front, "svg:x"), QStringLiteral("2.646cm"));
    EXPECT_EQ(attrOf(front, "svg:y"), QStringLiteral("1.323cm"));
    // An inline name means nothing has to be written: the anchor stays and no style is added.
    const pugi::xml_node untouched = front.next_sibling();
    EXPECT_EQ(attrOf(untouched, "text:anchor-type"), QStringLiteral("as-char"));
    EXPECT_FALSE(untouched.attribute("draw:style-name"));
    const pugi::xml_node left = untouched.next_sibling();
    EXPECT_EQ(attrOf(left, "draw:style-name"), QStringLiteral("OvWrap2"));
    // The name asks for level -2, but the frame is written with 0.
    EXPECT_EQ(attrOf(left, "draw:z-index"), QStringLiteral("0"));
    // Square modes take their place from the style's horizontal position, so no offset is written.
    EXPECT_FALSE(left.attribute("svg:x"));

    // The content had no automatic styles of its own, so the first graphic properties found belong
    // to OvWrap1.
    const pugi::xml_node style1 = first(*content, "style:graphic-properties");
    EXPECT_EQ(attrOf(style1.parent(), "style:parent-style-name"), QStringLiteral("Graphics"));
    EXPECT_EQ(attrOf(style1, "style:wrap"), QStringLiteral("run-through"));
    EXPECT_EQ(attrOf(style1, "style:run-through"), QStringLiteral("foreground"));
    const pugi::xml_node style2 = style1.parent().next_sibling().child("style:graphic-properties");
    // The reverse of the reading rule: the picture stands on the left, so the text runs on its
    // right.
    EXPECT_EQ(attrOf(style2, "style:wrap"), QStringLiteral("right"));
    EXPECT_EQ(attrOf(style2, "style:horizontal-pos"), QStringLiteral("left"));
    EXPECT_EQ(attrOf(style2, "style:number-wrapped-paragraphs"), QStringLiteral("no-limit"));

    // What was written reads back (the reader lists only frames holding a picture).
    const QList<ObjectWrap> back = ObjectWrapOdt::read(written);
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0], wrap("front", 100, 50, 3));

    const QByteArray plain = odt(odtStyles({}, {}), odtContent({}, QStringLiteral("<text:p/>")));
    // With no coded frame name in the document the package comes back byte for byte.
    EXPECT_EQ(ObjectWrapOdt::applyToOdt(plain), plain);
}

TEST(ObjectWrapHtml, Inject)
{
    // The second tag is upper case, closes itself and already has a data-ov-x, so it tests
    // matching, where attributes are inserted, and the replacement of an old value.
    const QString three = QStringLiteral(
        "<p><img src=\"a.png\"></p><p><IMG src=\"b.png\" data-ov-x=\"9\"/></p><img src=\"c\">");
    const QList<ObjectWrap> middle = {wrap("inline"), wrap("behind", 100, 50, 2), wrap("inline")};
    EXPECT_EQ(
        ObjectWrapHtml::inject(three, middle),
        QStringLiteral("<p><img src=\"a.png\"></p><p><IMG src=\"b.png\" data-ov-wrap=\"behind\" "
                       "data-ov-x=\"100\" data-ov-y=\"50\" data-ov-z=\"2\"/></p><img src=\"c\">"));
    // Numbers are written with at most one decimal and no trailing zero: 12.25 becomes 12.3 and 12
    // stays 12. The old data-ov-x on the second picture survives because an inline entry leaves
    // its tag alone.
    EXPECT_EQ(ObjectWrapHtml::inject(three, {wrap("front", 12.25, 12, 1), wrap("inline"),
                                             wrap("inline")}),
              QStringLiteral("<p><img src=\"a.png\" data-ov-wrap=\"front\" data-ov-x=\"12.3\" "
                             "data-ov-y=\"12\" data-ov-z=\"1\"></p><p><IMG src=\"b.png\" "
                             "data-ov-x=\"9\"/></p><img src=\"c\">"));
    // Counts that differ, or nothing but inline pictures: untouched.
    EXPECT_EQ(ObjectWrapHtml::inject(three, {wrap("front"), wrap("front")}), three);
    // Here the counts agree, but three inline entries leave nothing to write.
    EXPECT_EQ(ObjectWrapHtml::inject(three, {wrap("inline"), wrap("inline"), wrap("inline")}),
              three);
    EXPECT_EQ(ObjectWrapHtml::inject(QStringLiteral("<p>x</p>"), {}), QStringLiteral("<p>x</p>"));
}
