/*
 * Reads and writes the page setup of ODT packages built in memory. In ODT a paragraph or table
 * style names a master page, which names a page layout, and the tests build these links by hand to
 * see that the reader follows them from the body. ODT also keeps header and footer outside the
 * page margin, while PageSetup has one margin that reaches to the text; the reader adds the parts
 * up and the writer splits them again. Unusable bytes give default values when reading but a
 * DocumentException when writing.
 */
#include "odtpage.h"

#include "documentexception.h"
#include "packagefixtures.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;

namespace {

// The arguments are XML fragments placed as they are. The header and footer styles come after the
// properties, and an empty one leaves no trace in the layout.
QString layout(const QString& name, const QString& props, const QString& headerStyle = {},
               const QString& footerStyle = {})
{
    return QStringLiteral("<style:page-layout style:name=\"%1\"><style:page-layout-properties %2/>"
                          "%3%4</style:page-layout>")
        .arg(name, props, headerStyle, footerStyle);
}

// inner holds the header and footer elements; layoutName has to match the name of a layout, since
// that is the link the reader follows.
QString master(const QString& name, const QString& layoutName, const QString& inner = {})
{
    return QStringLiteral("<style:master-page style:name=\"%1\" style:page-layout-name=\"%2\">%3"
                          "</style:master-page>")
        .arg(name, layoutName, inner);
}

// Describes the space a header takes in the layout. The header's text is in the master page
// instead, so a layout can have this block while no header is shown.
QString headerStyle(const QString& attrs)
{
    return QStringLiteral("<style:header-style><style:header-footer-properties %1/>"
                          "</style:header-style>")
        .arg(attrs);
}

} // namespace

TEST(OdtPageReader, MarginsAddTheHeaderBlock)
{
    // Left and right margins are missing on purpose from this list: the 20 expected for the left
    // one below is what the reader supplies by itself.
    const QString props = QStringLiteral("fo:page-width=\"21cm\" fo:page-height=\"29.7cm\" "
                                         "fo:margin-top=\"2cm\" fo:margin-bottom=\"2cm\"");
    const QString header = QStringLiteral("<style:header><text:p>Titre</text:p></style:header>");
    // With a 2cm margin, the fixed row adds height and spacing: 20 + 1 + 2.5 = 23.5 mm. Dynamic
    // spacing leaves the gap out, 20 + 1 = 21. An svg:height counts like a minimum height, 20 + 5
    // = 25. A header with nothing but a space in it adds nothing, so the margin stays at 20.
    struct Row
    {
        const char* name;
        QString headerStyleAttrs;
        QString headerBlock;
        double top;
    } rows[] = {
        {"fixed spacing", QStringLiteral("fo:min-height=\"0.1cm\" fo:margin-bottom=\"0.25cm\""),
         header, 23.5},
        {"dynamic spacing",
         QStringLiteral("fo:min-height=\"0.1cm\" fo:margin-bottom=\"0.25cm\" "
                        "style:dynamic-spacing=\"true\""),
         header, 21},
        {"svg height", QStringLiteral("svg:height=\"0.5cm\""), header, 25},
        {"empty header", QStringLiteral("fo:min-height=\"0.1cm\" fo:margin-bottom=\"0.25cm\""),
         QStringLiteral("<style:header><text:p> </text:p></style:header>"), 20},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const QByteArray bytes = odt(
            odtStyles(layout(QStringLiteral("pm1"), props, headerStyle(r.headerStyleAttrs)),
                      master(QStringLiteral("Standard"), QStringLiteral("pm1"), r.headerBlock)),
            odtContent({}, QStringLiteral("<text:p>x</text:p>")));
        const PageSetup page = OdtPageReader::read(bytes);
        EXPECT_DOUBLE_EQ(page.marginTopMm, r.top);
        // There is no footer, so the bottom margin is the plain 2cm.
        EXPECT_DOUBLE_EQ(page.marginBottomMm, 20);
        EXPECT_DOUBLE_EQ(page.marginLeftMm, 20);
    }
}

TEST(OdtPageReader, ChoosesTheBodysMasterPage)
{
    // The two sheets differ in size and orientation, so the result tells which master page was
    // picked: 21 x 29.7 cm reads as A4 portrait and 21 x 14.8 cm as A5 landscape.
    const QString layouts =
        layout(QStringLiteral("portrait"), QStringLiteral("fo:page-width=\"21cm\" "
                                                          "fo:page-height=\"29.7cm\""))
        + layout(QStringLiteral("wide"), QStringLiteral("fo:page-width=\"21cm\" "
                                                        "fo:page-height=\"14.8cm\" "
                                                        "style:print-orientation=\"landscape\""));
    // The footer has a text line and a separate line with the page number; they are expected in
    // two different fields of PageSetup.
    const QString masters
        = master(QStringLiteral("Standard"), QStringLiteral("portrait"))
          + master(QStringLiteral("Landscape"), QStringLiteral("wide"),
                   QStringLiteral("<style:footer><text:p>Page</text:p><text:p><text:page-number>"
                                  "1</text:page-number></text:p></style:footer>"));
    // These go into styles.xml while the automatic styles below go into content.xml, so the lookup
    // of a parent has to cross from one part to the other.
    const QString named = QStringLiteral(
        "<style:style style:name=\"Base\" style:family=\"paragraph\" "
        "style:master-page-name=\"Landscape\"/>"
        "<style:style style:name=\"Middle\" style:family=\"paragraph\" "
        "style:parent-style-name=\"Base\"/>");
    // P1 names no master page itself; the reader gets there by P1, Middle, Base and then
    // Landscape. A table style can name one directly.
    const QString automatic = QStringLiteral(
        "<style:style style:name=\"P1\" style:family=\"paragraph\" "
        "style:parent-style-name=\"Middle\"/>"
        "<style:style style:name=\"Tbl\" style:family=\"table\" "
        "style:master-page-name=\"Landscape\"/>");
    // The first row puts text:sequence-decls ahead of the paragraph: the reader has to pass over
    // such declarations to find the element that really starts the page.
    struct Row
    {
        const char* name;
        QString body;
        PageOrientation orientation;
    } rows[] = {
        {"inherited through two parents",
         QStringLiteral("<text:sequence-decls/><text:p text:style-name=\"P1\">x</text:p>"),
         PageOrientation::landscape},
        {"a table's style", QStringLiteral("<table:table table:style-name=\"Tbl\"/>"),
         PageOrientation::landscape},
        {"no master page named: Standard", QStringLiteral("<text:p>x</text:p>"),
         PageOrientation::portrait},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const PageSetup page = OdtPageReader::read(
            odt(odtStyles(layouts, masters, named), odtContent(automatic, r.body)));
        EXPECT_EQ(page.orientation, r.orientation);
        EXPECT_EQ(page.paper, r.orientation == PageOrientation::landscape ? PaperSize::a5
                                                                          : PaperSize::a4);
        // The number line sets only the flag and leaves no text behind, so the footer is "Page"
        // and not "Page" followed by "1".
        EXPECT_EQ(page.pageNumbers, r.orientation == PageOrientation::landscape);
        EXPECT_EQ(page.footer, r.orientation == PageOrientation::landscape ? QStringLiteral("Page")
                                                                           : QString());
        // One page style and no picture in the footer give the default limits in all three rows.
        EXPECT_EQ(OdtPageReader::limits(
                      odt(odtStyles(layouts, masters, named), odtContent(automatic, r.body))),
                  DocumentLimits());
    }
    // Reading never fails on such bytes; the caller gets a default setup.
    EXPECT_EQ(OdtPageReader::read(QByteArray("junk")), PageSetup());

    // A paragraph that starts a page of another style makes a second section; a picture in
    // the footer of a page style the text uses is counted.
    const QString back = QStringLiteral("<style:style style:name=\"Back\" style:family=\"paragraph\" "
                                        "style:master-page-name=\"Standard\"/>");
    // Here the picture belongs to Standard, which only the second paragraph uses, so finding it
    // means looking past the page style of the first one.
    const QString withLogo =
        master(QStringLiteral("Standard"), QStringLiteral("portrait"),
               QStringLiteral("<style:footer><text:p><draw:frame><draw:image xlink:href=\"Pictures/"
                              "logo.png\"/></draw:frame></text:p></style:footer>"))
        + master(QStringLiteral("Landscape"), QStringLiteral("wide"));
    // The first paragraph starts on Landscape through P1 and the second moves to Standard through
    // Back: two sections.
    const QString twoStyles = QStringLiteral("<text:p text:style-name=\"P1\">x</text:p>"
                                             "<text:p text:style-name=\"Back\">y</text:p>");
    // The first value is the number of sections, the second whether a picture was found in a
    // header or footer in use.
    EXPECT_EQ(OdtPageReader::limits(
                  odt(odtStyles(layouts, masters, named), odtContent(automatic + back, twoStyles))),
              (DocumentLimits{2, false}));
    EXPECT_EQ(OdtPageReader::limits(odt(odtStyles(layouts, withLogo, named),
                                        odtContent(automatic + back, twoStyles))),
              (DocumentLimits{2, true}));
    EXPECT_EQ(OdtPageReader::limits(QByteArray("junk")), DocumentLimits());
}

// A write has to replace what the source says about margins, header and footer without touching
// layouts that are not in use, and its result has to survive a read.
TEST(OdtPageWriter, SplitsMarginsAndWritesBlocks)
{
    // Each part of the source can get in the way: a margin shorthand, a second layout with its own
    // margin, a header just for the first page and a footer just for left pages.
    const QByteArray source = odt(
        odtStyles(
            layout(QStringLiteral("pm1"), QStringLiteral("fo:margin=\"1cm\""))
                + layout(QStringLiteral("unused"), QStringLiteral("fo:margin-top=\"9cm\"")),
            master(QStringLiteral("Standard"), QStringLiteral("pm1"),
                   QStringLiteral("<style:header-first><text:p>F</text:p></style:header-first>"
                                  "<style:footer-left><text:p>L</text:p></style:footer-left>"))),
        odtContent({}, QStringLiteral("<text:p>x</text:p>")));
    // The header has an empty middle line and the footer consists of the page number alone. The
    // margins of 10 and 40 mm differ so that each split can be told apart.
    const PageSetup page = PageSetup().copyWith({.paper = PaperSize::a5,
                                                 .orientation = PageOrientation::landscape,
                                                 .marginTopMm = 10,
                                                 .marginBottomMm = 40,
                                                 .header = QStringLiteral("A\n\nB"),
                                                 .pageNumbers = true});
    const QByteArray written = OdtPageWriter::apply(source, page);
    const OdtXml::XmlDoc styles = xmlEntry(written, QStringLiteral("styles.xml"));
    // pm1 is first in the source, so the first properties found are those of the layout in use.
    const pugi::xml_node props = first(*styles, "style:page-layout-properties");
    EXPECT_EQ(attrOf(props, "fo:page-width"), QStringLiteral("21cm"));
    EXPECT_EQ(attrOf(props, "fo:page-height"), QStringLiteral("14.8cm"));
    EXPECT_EQ(attrOf(props, "style:print-orientation"), QStringLiteral("landscape"));
    // The 10 mm are split into 5 outside, 2.5 of header height and 2.5 of spacing. The 40 mm at
    // the bottom are split into 12.5, 25 and 2.5. Each sum has to equal the requested margin, or
    // the text would move with every save.
    EXPECT_EQ(attrOf(props, "fo:margin-top"), QStringLiteral("0.5cm"));
    EXPECT_EQ(attrOf(props, "fo:margin-bottom"), QStringLiteral("1.25cm"));
    // The shorthand has to go once the single margins are written, so that the layout does not
    // state its margins twice.
    EXPECT_FALSE(props.attribute("fo:margin"));
    const pugi::xml_node headerProps =
        first(*styles, "style:header-style").child("style:header-footer-properties");
    EXPECT_EQ(attrOf(headerProps, "fo:min-height"), QStringLiteral("0.25cm"));
    EXPECT_EQ(attrOf(headerProps, "fo:margin-bottom"), QStringLiteral("0.25cm"));
    const pugi::xml_node footerProps =
        first(*styles, "style:footer-style").child("style:header-footer-properties");
    EXPECT_EQ(attrOf(footerProps, "fo:min-height"), QStringLiteral("2.5cm"));
    EXPECT_EQ(attrOf(footerProps, "fo:margin-top"), QStringLiteral("0.25cm"));
    // The layout no master page uses is left alone.
    EXPECT_TRUE(QString::fromUtf8(entry(written, QStringLiteral("styles.xml")))
                    .contains(QStringLiteral("fo:margin-top=\"9cm\"")));

    const pugi::xml_node masterPage = first(*styles, "style:master-page");
    // A leftover first-page header or left-page footer would still be shown on those pages in
    // place of the new one.
    EXPECT_FALSE(masterPage.child("style:header-first"));
    EXPECT_FALSE(masterPage.child("style:footer-left"));
    // One paragraph per line of the header. The empty line has to stay as an empty paragraph, or
    // the lines would move together and reading would give "A" and "B" without the gap.
    std::vector<QString> headerLines;
    for (pugi::xml_node p : masterPage.child("style:header").children("text:p"))
        headerLines.push_back(QString::fromUtf8(p.child_value()));
    EXPECT_EQ(headerLines,
              (std::vector<QString>{QStringLiteral("A"), QString(), QStringLiteral("B")}));
    // The setup has no footer text, so the number is the first paragraph of the footer.
    const pugi::xml_node number = masterPage.child("style:footer").child("text:p");
    EXPECT_EQ(attrOf(number, "text:style-name"), QStringLiteral("OvPageNumber"));
    EXPECT_EQ(attrOf(number.child("text:page-number"), "text:select-page"),
              QStringLiteral("current"));
    // The automatic styles were created just before the master styles.
    EXPECT_STREQ(first(*styles, "office:master-styles").previous_sibling().name(),
                 "office:automatic-styles");

    // What the writer wrote reads back as the same page.
    EXPECT_EQ(OdtPageReader::read(written), page);
    // Starts again from the untouched source with default margins, one header line and no page
    // number, which covers a page without a footer.
    const PageSetup plain = PageSetup().copyWith({.header = QStringLiteral("Title")});
    const PageSetup back = OdtPageReader::read(OdtPageWriter::apply(source, plain));
    EXPECT_EQ(back, plain);
    // A second write replaces our paragraph styles instead of adding more.
    const QByteArray twice = OdtPageWriter::apply(written, page);
    // The pattern has a colon, as in the definition of a style. Paragraphs refer to it with
    // text:style-name, which has a hyphen, so uses are not counted.
    EXPECT_EQ(QString::fromUtf8(entry(twice, QStringLiteral("styles.xml")))
                  .count(QStringLiteral("style:name=\"OvPageNumber\"")),
              1);
}

// Writing into a package that cannot be understood has to fail, since returning something would
// mean handing back a document without the requested page.
TEST(OdtPageWriter, DamagedPackagesAreCorrupt)
{
    // The cases fail at different stages: no zip at all, a zip without styles.xml, and a
    // styles.xml whose root element is never closed.
    const QByteArray cases[] = {
        QByteArray("junk"),
        ZipTools::buildZip({{QStringLiteral("content.xml"), "<x/>"}}),
        ZipTools::buildZip({{QStringLiteral("styles.xml"), "<office:document-styles>"}}),
    };
    for (const QByteArray& bytes : cases) {
        try {
            OdtPageWriter::apply(bytes, PageSetup());
            // Reached only if apply returned. The failure is not fatal, so the remaining cases
            // still run.
            ADD_FAILURE() << "no failure";
        } catch (const DocumentException& e) {
            // Only this exception type is caught; another one leaves the test and is reported by
            // GoogleTest as a failure.
            EXPECT_EQ(e.code(), DocumentErrorCode::corrupt);
        }
    }
}
