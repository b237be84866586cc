/*
 * Checks how the sections of a DOCX become a PageSetup and how a PageSetup is written back into
 * them. The tests build small packages in memory from XML strings, hand the bytes to
 * DocxPageReader or DocxPageWriter, and compare the returned setup or the XML in the output. A run
 * goes into a para, paras and a section form the body, and rels ties the r:id of a header or
 * footer reference to its part. Damage is handled differently on the two sides: reading falls back
 * to default values, while applying a page throws a DocumentException.
 */
#include "docxpage.h"

#include "documentexception.h"
#include "packagefixtures.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;

namespace {

// An r:id in a section names nothing by itself; it is looked up in this part, so a header or
// footer is found only if the package has a matching entry here.
const QString kRels = QStringLiteral("word/_rels/document.xml.rels");

// Sizes and margins are in twips, 1440 to the inch, so 11906 by 16838 is A4, 210 by 297 mm. An
// empty pgSz or pgMar leaves that element out. The references go first, which is where the schema
// puts them.
QString section(const QString& pgSz, const QString& pgMar, const QString& refs = {})
{
    return QStringLiteral("<w:sectPr>") + refs + pgSz + pgMar + QStringLiteral("</w:sectPr>");
}

QByteArray rels(const QString& inner)
{
    return (QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                           "relationships\">")
            + inner + QStringLiteral("</Relationships>"))
        .toUtf8();
}

// The inside goes in as raw XML, so a caller can pass runs, fields or a w:pPr with a section
// break, and has to escape plain text itself.
QString para(const QString& inner)
{
    return QStringLiteral("<w:p>") + inner + QStringLiteral("</w:p>");
}

// Also used for the cached result of a field, the value a word processor last showed, which the
// reader is expected to replace for page fields.
QString run(const QString& text)
{
    return QStringLiteral("<w:r><w:t>") + text + QStringLiteral("</w:t></w:r>");
}

} // namespace

TEST(DocxPageReader, PaperOrientationAndMargins)
{
    // 1134 twips are 20.0025 mm and 1701 twips are 30.0038 mm. The rows expect 20 and 30, so the
    // reader has to round after converting.
    const QString a4Margins = QStringLiteral(
        "<w:pgMar w:top=\"1134\" w:right=\"1417\" w:bottom=\"1701\" w:left=\"1417\"/>");
    // One body and the page expected from it, margins in millimetres. The left and right margins
    // stand in the XML but are not compared here.
    struct Row
    {
        const char* name;
        QString body;
        PaperSize paper;
        PageOrientation orientation;
        double top, bottom;
    } rows[] = {
        {"landscape attribute",
         section(QStringLiteral("<w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/>"),
                 a4Margins),
         PaperSize::a4, PageOrientation::landscape, 20, 30},
        {"landscape from the sizes",
         section(QStringLiteral("<w:pgSz w:w=\"16838\" w:h=\"11906\"/>"), a4Margins),
         PaperSize::a4, PageOrientation::landscape, 20, 30},
        {"portrait attribute wins",
         section(QStringLiteral("<w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"portrait\"/>"),
                 a4Margins),
         PaperSize::a4, PageOrientation::portrait, 20, 30},
        {"letter", section(QStringLiteral("<w:pgSz w:w=\"12240\" w:h=\"15840\"/>"), a4Margins),
         PaperSize::letter, PageOrientation::portrait, 20, 30},
        {"200 x 200 mm is no paper",
         section(QStringLiteral("<w:pgSz w:w=\"11339\" w:h=\"11339\"/>"), a4Margins),
         PaperSize::a4, PageOrientation::portrait, 20, 30},
        {"negative top margin counts by its size",
         section(QStringLiteral("<w:pgSz w:w=\"11906\" w:h=\"16838\"/>"),
                 QStringLiteral("<w:pgMar w:top=\"-1440\" w:bottom=\"x\"/>")),
         PaperSize::a4, PageOrientation::portrait, 25.4, 25},
        {"body section wins over a paragraph section",
         para(QStringLiteral("<w:pPr>")
              + section(QStringLiteral("<w:pgSz w:w=\"16838\" w:h=\"11906\"/>"), a4Margins)
              + QStringLiteral("</w:pPr>"))
             + section(QStringLiteral("<w:pgSz w:w=\"8391\" w:h=\"11906\"/>"), a4Margins),
         PaperSize::a5, PageOrientation::portrait, 20, 30},
        {"no section", para(run(QStringLiteral("x"))), PaperSize::a4, PageOrientation::portrait,
         25, 25},
    };
    // The rows fix what wins over what. w:orient beats the sizes, so 16838 by 11906 marked
    // portrait is portrait A4; without the attribute the greater width makes it landscape. 11339
    // by 11339 matches no known paper and stays A4. A top margin of -1440 counts as one inch, 25.4
    // mm, while the unreadable "x" leaves the bottom at the default 25. In the row with two
    // sections, 8391 by 11906 is 148 by 210 mm, the A5 of the body's own section.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const PageSetup page = DocxPageReader::read(docx(r.body));
        EXPECT_EQ(page.paper, r.paper);
        EXPECT_EQ(page.orientation, r.orientation);
        // The comparison allows only a few units in the last place, so an unrounded 20.0025 would
        // fail.
        EXPECT_DOUBLE_EQ(page.marginTopMm, r.top);
        EXPECT_DOUBLE_EQ(page.marginBottomMm, r.bottom);
    }
    // Damaged packages read as the default page.
    EXPECT_EQ(DocxPageReader::read(QByteArray("PK\x03\x04junk", 8)), PageSetup());
    // This one opens as a zip, but its document part is not well-formed XML. Both kinds of damage
    // have to end in a default setup and not in an exception.
    EXPECT_EQ(DocxPageReader::read(ZipTools::buildZip(
                  {{QStringLiteral("word/document.xml"), "<w:document><unclosed>"}})),
              PageSetup());
}

TEST(DocxPageReader, HeaderAndFooterTexts)
{
    // The first-page reference stands before the default one, so taking the first
    // w:headerReference found would wrongly give "First".
    const QString refs = QStringLiteral(
        "<w:headerReference w:type=\"first\" r:id=\"rFirst\"/>"
        "<w:headerReference w:type=\"default\" r:id=\"rHead\"/>"
        "<w:footerReference w:type=\"default\" r:id=\"rFoot\"/>");
    // Targets come in two forms: header1.xml is relative to the folder of the document part,
    // /word/footer1.xml starts at the package root. Both have to lead to a part under word/.
    const QByteArray relations = rels(QStringLiteral(
        "<Relationship Id=\"rFirst\" Target=\"first.xml\"/>"
        "<Relationship Id=\"rHead\" Target=\"header1.xml\"/>"
        "<Relationship Id=\"rFoot\" Target=\"/word/footer1.xml\"/>"));
    // Three paragraphs, three outcomes. The empty one adds no blank line, the tab between the two
    // runs becomes a space and gives "Report 2026", and the one that is only a PAGE field leaves
    // no text but turns on pageNumbers.
    const QByteArray header = wordPart(
        "hdr", para({})
                   + para(run(QStringLiteral("Report")) + QStringLiteral("<w:r><w:tab/></w:r>")
                          + run(QStringLiteral("2026")))
                   + para(QStringLiteral("<w:fldSimple w:instr=\" PAGE \">")
                          + run(QStringLiteral("3")) + QStringLiteral("</w:fldSimple>")));
    // A complex field is spread over runs: begin, instruction, separate, cached result, end. The
    // cached 12 has to go and the {NUMPAGES} mark take its place. Unlike a page number, a page
    // total alone in its paragraph stays in the text.
    const QByteArray footer = wordPart(
        "ftr", para(QStringLiteral("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
                                   "<w:r><w:instrText> NUMPAGES </w:instrText></w:r>"
                                   "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>")
                    + run(QStringLiteral("12"))
                    + QStringLiteral("<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>")));
    const QByteArray bytes = docx(
        section(QStringLiteral("<w:pgSz w:w=\"11906\" w:h=\"16838\"/>"), {}, refs),
        {{kRels, relations},
         {QStringLiteral("word/first.xml"), wordPart("hdr", para(run(QStringLiteral("First"))))},
         {QStringLiteral("word/header1.xml"), header},
         {QStringLiteral("word/footer1.xml"), footer}});
    const PageSetup page = DocxPageReader::read(bytes);
    EXPECT_EQ(page.header, QStringLiteral("Report 2026"));
    EXPECT_EQ(page.footer, QStringLiteral("{NUMPAGES}"));
    // Comes from the header here, as the footer has no PAGE field. The flag does not tell which of
    // the two held the number.
    EXPECT_TRUE(page.pageNumbers);

    // A reference whose relationship is missing gives no text and no page numbers.
    const PageSetup lost = DocxPageReader::read(docx(
        section(QStringLiteral("<w:pgSz w:w=\"11906\" w:h=\"16838\"/>"), {},
                QStringLiteral("<w:headerReference w:type=\"default\" r:id=\"nope\"/>")),
        {{kRels, relations}}));
    EXPECT_EQ(lost.header, QString());
    EXPECT_FALSE(lost.pageNumbers);
}

// As Word shows a document of several sections: a section without its own header or footer
// continues the previous one's, and the section that fills most pages gives them; a title
// page's own header is not the other pages'. A text box, written twice (drawing and VML), counts
// once.
TEST(DocxPageReader, HeaderAndFooterOfTheSectionOnMostPages)
{
    const QString a4 = QStringLiteral("<w:pgSz w:w=\"11906\" w:h=\"16838\"/>");
    // A section break is a paragraph whose w:pPr holds the w:sectPr. It closes the section the
    // paragraph belongs to, so a section's content stands before its properties.
    const auto breakWith = [&](const QString& refs) {
        return QStringLiteral("<w:p><w:pPr>") + section(a4, {}, refs)
               + QStringLiteral("</w:pPr></w:p>");
    };
    const auto ref = [](const char* kind, const char* type, const char* id) {
        return QStringLiteral("<w:%1Reference w:type=\"%2\" r:id=\"%3\"/>")
            .arg(QLatin1String(kind), QLatin1String(type), QLatin1String(id));
    };
    // QString::arg fills both %1 marks with the same paragraph, once in the drawing and once in
    // the fallback for older readers. Reading both branches would give the text twice.
    const QString box = QStringLiteral(
        "<w:p><w:r><mc:AlternateContent><mc:Choice><w:drawing><w:txbxContent>%1</w:txbxContent>"
        "</w:drawing></mc:Choice><mc:Fallback><w:pict><w:txbxContent>%1</w:txbxContent></w:pict>"
        "</mc:Fallback></mc:AlternateContent></w:r></w:p>")
                            .arg(para(run(QStringLiteral("Boîte"))));
    // One set of parts serves all the packages of this test. Only the references in the body
    // differ, so a part that is not referred to must add nothing.
    const ZipTools::Replacements parts{
        {kRels, rels(QStringLiteral("<Relationship Id=\"rHead\" Target=\"header1.xml\"/>"
                                    "<Relationship Id=\"rFoot\" Target=\"footer1.xml\"/>"
                                    "<Relationship Id=\"rFirst\" Target=\"header2.xml\"/>"
                                    "<Relationship Id=\"rBox\" Target=\"header3.xml\"/>"))},
        {QStringLiteral("word/header1.xml"), wordPart("hdr", para(run(QStringLiteral("Auteur"))))},
        {QStringLiteral("word/footer1.xml"), wordPart("ftr", para(run(QStringLiteral("Revue"))))},
        {QStringLiteral("word/header2.xml"), wordPart("hdr", para(run(QStringLiteral("Titre"))))},
        {QStringLiteral("word/header3.xml"), wordPart("hdr", box)},
    };
    // Three sections. The first holds "Titre" and sets the footer, the second is just its break
    // paragraph and sets the header, and the third holds a, b and c and is closed by the body's
    // section. The third is the longest and has no default references, so it takes "Auteur" from
    // the second and "Revue" from the first. Its own first-page header, also "Titre", must not
    // appear in the result.
    const QString body = para(run(QStringLiteral("Titre"))) + breakWith(ref("footer", "default", "rFoot"))
                         + breakWith(ref("header", "default", "rHead"))
                         + para(run(QStringLiteral("a"))) + para(run(QStringLiteral("b")))
                         + para(run(QStringLiteral("c")))
                         + section(a4, {}, QStringLiteral("<w:titlePg/>")
                                               + ref("header", "first", "rFirst"));
    const PageSetup page = DocxPageReader::read(docx(body, parts));
    EXPECT_EQ(page.header, QStringLiteral("Auteur"));
    EXPECT_EQ(page.footer, QStringLiteral("Revue"));

    // A header on the title page alone: the other pages have none.
    const PageSetup titleOnly = DocxPageReader::read(docx(
        section(a4, {}, QStringLiteral("<w:titlePg/>") + ref("header", "first", "rFirst")), parts));
    EXPECT_EQ(titleOnly.header, QString());

    const PageSetup boxed =
        DocxPageReader::read(docx(section(a4, {}, ref("header", "default", "rBox")), parts));
    EXPECT_EQ(boxed.header, QStringLiteral("Boîte"));
}

// "Page X of Y" keeps both fields where they stand; only a paragraph that is the page number
// alone becomes the page setup's page numbers.
TEST(DocxPageReader, PageFieldsInsideFooterText)
{
    // The instruction is split over two w:instrText runs, so the pieces belong together and the
    // switch after the field name must not change the outcome. shown is the cached result between
    // separate and end.
    const auto complex = [](const char* instr, const char* shown) {
        return QStringLiteral("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
                              "<w:r><w:instrText xml:space=\"preserve\">%1</w:instrText></w:r>"
                              "<w:r><w:instrText> \\* MERGEFORMAT </w:instrText></w:r>"
                              "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>")
                   .arg(QString::fromUtf8(instr))
               + run(QString::fromUtf8(shown))
               + QStringLiteral("<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>");
    };
    // The short form keeps the instruction in an attribute and the cached result in child runs; it
    // has to give the same marks as the complex form.
    const auto simple = [](const char* instr, const char* shown) {
        return QStringLiteral("<w:fldSimple w:instr=\"%1\">").arg(QString::fromUtf8(instr))
               + run(QString::fromUtf8(shown)) + QStringLiteral("</w:fldSimple>");
    };
    struct Case
    {
        const char* name;
        QString paragraphs;
        // The marks {PAGE} and {NUMPAGES} stand where the fields were, with the text around them
        // kept.
        QString footer;
        bool pageNumbers;
    };
    // SECTIONPAGES gives the same {NUMPAGES} mark as NUMPAGES. PAGEREF only begins like PAGE, so
    // the whole field name counts, and its cached 7 stays as plain text. In the case with the
    // number alone, PAGE has no spaces around it, and its paragraph leaves no empty line behind
    // "Société".
    const Case cases[] = {
        {"page x of y, complex fields",
         para(run(QStringLiteral("Page ")) + complex(" PAGE ", "3") + run(QStringLiteral(" of "))
              + complex(" NUMPAGES ", "12")),
         QStringLiteral("Page {PAGE} of {NUMPAGES}"), false},
        {"page x of y, simple fields",
         para(run(QStringLiteral("Page ")) + simple(" PAGE ", "3") + run(QStringLiteral(" sur "))
              + simple(" SECTIONPAGES ", "12")),
         QStringLiteral("Page {PAGE} sur {NUMPAGES}"), false},
        {"page number alone under a line of text",
         para(run(QStringLiteral("Société"))) + para(complex("PAGE", "3")),
         QStringLiteral("Société"), true},
        {"a page reference is not the page number",
         para(run(QStringLiteral("Voir page ")) + complex(" PAGEREF _Toc1 \\h ", "7")),
         QStringLiteral("Voir page 7"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = docx(
            section(QStringLiteral("<w:pgSz w:w=\"11906\" w:h=\"16838\"/>"), {},
                    QStringLiteral("<w:footerReference w:type=\"default\" r:id=\"rFoot\"/>")),
            {{kRels, rels(QStringLiteral("<Relationship Id=\"rFoot\" Target=\"footer1.xml\"/>"))},
             {QStringLiteral("word/footer1.xml"), wordPart("ftr", c.paragraphs)}});
        const PageSetup page = DocxPageReader::read(bytes);
        // Checked as a pair because a page number belongs in one place: as a mark in the text with
        // the flag off, or as the flag with no mark.
        EXPECT_EQ(page.footer, c.footer);
        EXPECT_EQ(page.pageNumbers, c.pageNumbers);
    }
}

// What the page model cannot hold is counted, to be said to the user.
TEST(DocxPageReader, LimitsCountSectionsAndHeaderPictures)
{
    const QString page = QStringLiteral("<w:pgSz w:w=\"11906\" w:h=\"16838\"/>");
    const QString headerRef = QStringLiteral("<w:headerReference w:type=\"default\" r:id=\"rHead\"/>");
    const QByteArray relations =
        rels(QStringLiteral("<Relationship Id=\"rHead\" Target=\"header1.xml\"/>"));
    // Text and section break in one paragraph. Two of these and the body's own section make the
    // three sections expected below.
    const auto withSectionBreak = [&](const QString& text) {
        return QStringLiteral("<w:p><w:pPr>") + section(page, {}) + QStringLiteral("</w:pPr>")
               + run(text) + QStringLiteral("</w:p>");
    };
    // The drawing is empty and refers to no image, so the drawing markup alone has to count as a
    // picture.
    const QByteArray picture = wordPart(
        "hdr", para(QStringLiteral("<w:r><w:drawing><wp:inline xmlns:wp=\"urn:wp\"/></w:drawing></w:r>")));
    struct Case
    {
        const char* name;
        QByteArray docx;
        // Initialised in the cases as the number of sections, then whether a header holds a
        // picture.
        DocumentLimits limits;
    };
    const Case cases[] = {
        {"one section, a text header",
         docx(section(page, {}, headerRef),
              {{kRels, relations}, {QStringLiteral("word/header1.xml"), wordPart("hdr", para(run(QStringLiteral("En-tête"))))}}),
         {1, false}},
        {"three sections",
         docx(withSectionBreak(QStringLiteral("un")) + withSectionBreak(QStringLiteral("deux"))
              + section(page, {})),
         {3, false}},
        {"a logo in the header",
         docx(section(page, {}, headerRef),
              {{kRels, relations}, {QStringLiteral("word/header1.xml"), picture}}),
         {1, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DocxPageReader::limits(c.docx), c.limits);
    }
    // Bytes that are no package give the default limits and no exception, in line with read.
    EXPECT_EQ(DocxPageReader::limits(QByteArray("junk")), DocumentLimits());
}

// A section left out would keep its old paper, so pages before a break would differ from those
// after it.
TEST(DocxPageWriter, WritesEverySection)
{
    // The two sections start in different states. The paragraph's has a size and margins that must
    // be overwritten, the body's has neither and needs both inserted among the elements it already
    // holds.
    const QByteArray bytes = docx(
        para(QStringLiteral("<w:pPr><w:sectPr><w:pgSz w:w=\"1\" w:h=\"2\" w:orient=\"landscape\"/>"
                            "<w:pgMar w:top=\"1\" w:gutter=\"0\"/></w:sectPr></w:pPr>"))
        + QStringLiteral("<w:sectPr><w:footerReference w:type=\"default\" r:id=\"f\"/>"
                         "<w:type w:val=\"nextPage\"/><w:cols w:space=\"720\"/></w:sectPr>"));
    // Only the orientation differs from the default setup, so the margins expected below are the
    // default 25 mm: 1417.3 twips, written as 1417.
    const PageSetup landscape =
        PageSetup().copyWith({.orientation = PageOrientation::landscape});
    // The pugi nodes below are handles into this document, so it has to outlive body and the
    // sections taken from it.
    const OdtXml::XmlDoc doc =
        xmlEntry(DocxPageWriter::apply(bytes, landscape), QStringLiteral("word/document.xml"));
    const pugi::xml_node body = first(*doc, "w:body");
    // The schema puts the body's own w:sectPr last in w:body, so it can be taken without a search.
    const pugi::xml_node bodySection = body.last_child();
    // New elements go after the references and the section type, pgMar right after pgSz.
    const char* expectedOrder[] = {"w:footerReference", "w:type", "w:pgSz", "w:pgMar", "w:cols"};
    pugi::xml_node c = bodySection.first_child();
    // Elements and names advance in step. A missing element ends the test at once, and one in the
    // wrong place shows as a name mismatch.
    for (const char* name : expectedOrder) {
        ASSERT_TRUE(c) << name;
        EXPECT_STREQ(c.name(), name);
        c = c.next_sibling();
    }
    for (const pugi::xml_node& sect : {first(body, "w:pPr").first_child(), bodySection}) {
        // Landscape swaps the numbers themselves: the long side, 297 mm or 16838 twips, goes into
        // w:w, and w:orient says the same.
        const pugi::xml_node size = sect.child("w:pgSz");
        EXPECT_EQ(attrOf(size, "w:w"), QStringLiteral("16838"));
        EXPECT_EQ(attrOf(size, "w:h"), QStringLiteral("11906"));
        EXPECT_EQ(attrOf(size, "w:orient"), QStringLiteral("landscape"));
        // In the first section w:top stood before w:gutter. The check after this loop expects
        // w:gutter first, so the writer's own attributes have to end up behind those it leaves
        // alone.
        const pugi::xml_node margins = sect.child("w:pgMar");
        for (const char* side : {"w:top", "w:bottom", "w:left", "w:right"})
            EXPECT_EQ(attrOf(margins, side), QStringLiteral("1417")) << side;
        // Half of the 25 mm margin is 12.5 mm, which is 708.66 twips and rounds to 709.
        EXPECT_EQ(attrOf(margins, "w:header"), QStringLiteral("709"));
        EXPECT_EQ(attrOf(margins, "w:footer"), QStringLiteral("709"));
    }
    // Attributes we do not own stay, and come first.
    EXPECT_STREQ(first(body, "w:pPr").first_child().child("w:pgMar").first_attribute().name(),
                 "w:gutter");

    // Portrait removes the orientation; the header distance is half the margin, capped.
    const PageSetup tall = PageSetup().copyWith({.marginTopMm = 10, .marginBottomMm = 40});
    const OdtXml::XmlDoc portrait =
        xmlEntry(DocxPageWriter::apply(bytes, tall), QStringLiteral("word/document.xml"));
    const pugi::xml_node last = first(*portrait, "w:body").last_child();
    EXPECT_FALSE(last.child("w:pgSz").attribute("w:orient"));
    // A top margin of 10 mm gives 5 mm, or 283 twips. The bottom margin of 40 mm would give 20 mm,
    // or 1134 twips, but the cap holds the footer at 709, the same 12.5 mm as above.
    EXPECT_EQ(attrOf(last.child("w:pgMar"), "w:header"), QStringLiteral("283"));
    EXPECT_EQ(attrOf(last.child("w:pgMar"), "w:footer"), QStringLiteral("709"));

    // A DOCX is read back with the page that was written, a paper of its own size too.
    EXPECT_EQ(DocxPageReader::read(DocxPageWriter::apply(bytes, landscape)), landscape);
    // The custom size is given upright, 140 by 210, while the orientation stays landscape. The
    // page read back is therefore 210 wide and 140 high, and the tolerance takes up the rounding
    // to whole twips.
    PageSetup booklet = landscape;
    booklet.customWidthMm = 140;
    booklet.customHeightMm = 210;
    const PageSetup reread = DocxPageReader::read(DocxPageWriter::apply(bytes, booklet));
    EXPECT_TRUE(reread.hasCustomPaper());
    EXPECT_NEAR(reread.widthMm(), 210, 0.1);
    EXPECT_NEAR(reread.heightMm(), 140, 0.1);
    EXPECT_EQ(reread.orientation, PageOrientation::landscape);
}

TEST(DocxPageWriter, DamagedPackagesAreCorrupt)
{
    // Each input gets one step further than the one before: no zip at all, a zip without a
    // document part, and a document part that is not well-formed XML. All three must end in the
    // same error code.
    const QByteArray cases[] = {
        QByteArray("not a zip"),
        ZipTools::buildZip({{QStringLiteral("word/other.xml"), "<x/>"}}),
        ZipTools::buildZip({{QStringLiteral("word/document.xml"), "<w:document>"}}),
    };
    for (const QByteArray& bytes : cases) {
        try {
            DocxPageWriter::apply(bytes, PageSetup());
            // Reached only if apply returns. Another type of exception is not caught here and
            // fails the test through the framework.
            ADD_FAILURE() << "no failure";
        } catch (const DocumentException& e) {
            EXPECT_EQ(e.code(), DocumentErrorCode::corrupt);
        }
    }
}

TEST(DocxPageWriter, CopiesPictureDescriptionsIntoTitles)
{
    // One picture with a description to copy, one whose own title must win over its description,
    // and one with an empty description.
    const QString pictures = QStringLiteral(
        "<wp:docPr id=\"1\" name=\"Picture 1\" descr=\"Logo &amp; co\"/>"
        "<pic:cNvPr id=\"2\" name=\"p\" descr=\"Kept\" title=\"Own\"/>"
        "<wp:docPr id=\"3\" name=\"Picture 3\" descr=\"\"></wp:docPr>");
    const std::optional<QByteArray> out
        = DocxPageWriter::copyImageDescrToTitle(docx(para(pictures)));
    ASSERT_TRUE(out);
    const QByteArray xml = entry(*out, QStringLiteral("word/document.xml"));
    // The ampersand has to stay escaped exactly once in both attributes; escaping it again would
    // change the text a reader sees.
    EXPECT_TRUE(xml.contains("<wp:docPr id=\"1\" name=\"Picture 1\" descr=\"Logo &amp; co\" "
                             "title=\"Logo &amp; co\"/>"));
    EXPECT_TRUE(xml.contains("<pic:cNvPr id=\"2\" name=\"p\" descr=\"Kept\" title=\"Own\"/>"));
    // An empty description gives no title (the element may now be written self-closed).
    EXPECT_TRUE(xml.contains("<wp:docPr id=\"3\" name=\"Picture 3\" descr=\"\""));
    // One title copied and one that was there already. A third would mean the empty description
    // had produced one.
    EXPECT_EQ(xml.count("title=\""), 2);

    // No picture to change and no readable package both give an empty optional, so unlike apply
    // this call does not throw on junk.
    EXPECT_FALSE(DocxPageWriter::copyImageDescrToTitle(docx(para(run(QStringLiteral("x"))))));
    EXPECT_FALSE(DocxPageWriter::copyImageDescrToTitle(QByteArray("junk")));
}

// Writers choose their own prefixes: the drawing is found by its namespace, and a look-alike
// prefix bound to another namespace is left alone.
TEST(DocxPageWriter, TitlesFollowNamespacesNotPrefixes)
{
    const QString pictures = QStringLiteral(
        "<d:docPr xmlns:d=\"http://schemas.openxmlformats.org/drawingml/2006/"
        "wordprocessingDrawing\" id=\"1\" name=\"a\" descr=\"Chart\"/>"
        "<wp:docPr xmlns:wp=\"urn:other\" id=\"2\" name=\"b\" descr=\"Other\"/>");
    const std::optional<QByteArray> out
        = DocxPageWriter::copyImageDescrToTitle(docx(para(pictures)));
    ASSERT_TRUE(out);
    const QByteArray xml = entry(*out, QStringLiteral("word/document.xml"));
    EXPECT_TRUE(xml.contains("descr=\"Chart\" title=\"Chart\"/>")) << xml.constData();
    // The element closes right after descr, which shows that no title was added.
    EXPECT_TRUE(xml.contains("descr=\"Other\"/>")) << xml.constData();
}
