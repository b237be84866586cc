/*
 * Checks the tidying of property lists in a DOCX: of each repeated property one stays, the rest is
 * put in schema order, and other content is left alone. Input is written as XML strings and packed
 * into a package, DocxTidy::apply turns package bytes into package bytes, and innerOf takes one
 * part out again as text. The comparison is by exact text, so the order of attributes and the
 * spacing in the expected strings matter. A package that is already tidy or cannot be read has to
 * come back with the same bytes.
 */
#include "docxtidy.h"

#include "packagefixtures.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;

namespace {

const QString kW14 = QStringLiteral("http://schemas.microsoft.com/office/word/2010/wordml");

// The part's root element's content, as written back.
QString innerOf(const QByteArray& docx, const QString& part)
{
    const ZipPackage package(docx);
    const OdtXml::XmlDoc doc = OdtXml::readXmlEntry(package, part);
    // Returns a text that no case expects, so a missing or unreadable part fails the comparison
    // and names itself instead of being dereferenced.
    if (!doc)
        return QStringLiteral("(no %1)").arg(part);
    const QString xml = QString::fromUtf8(OdtXml::serialize(*doc));
    // Looking for the end of the tag only from the first w: element on skips an XML declaration.
    // The cut then runs to the last closing w: tag, so the root needs the w prefix and a closing
    // tag of its own. For the document part this leaves w:body, tags included.
    const qsizetype open = xml.indexOf(QLatin1Char('>'), xml.indexOf(QLatin1String("<w:")));
    return xml.mid(open + 1, xml.lastIndexOf(QLatin1String("</w:")) - open - 1);
}

// A whole paragraph with one run. The properties keep the order given, so the same helper writes
// the untidy input and the tidy result.
QString run(const QString& properties)
{
    return QStringLiteral("<w:p><w:r><w:rPr>") + properties
           + QStringLiteral("</w:rPr><w:t>x</w:t></w:r></w:p>");
}

} // namespace

TEST(DocxTidy, OnePropertyOfEachKindInTheSchemasOrder)
{
    struct Case
    {
        const char* name;
        QString body;
        QString expected;
    };
    // The first of a kind stays, then the order is set. From b, szCs 22, b 0, rFonts A, szCs 30,
    // rFonts B remain b, szCs 22 and rFonts A, written as rFonts, b, szCs. In the paragraph case
    // jc left beats the later center, and the w:rPr inside w:pPr is placed as one property and
    // tidied itself. An extension moves along with the property before it: w14:ligatures stays
    // behind w:lang when w:b goes ahead of both.
    const Case cases[] = {
        // What LibreOffice writes.
        {"a raised run with a size of its own: the first w:sz, the reduced one, stays",
         run(QStringLiteral("<w:position w:val=\"7\"/><w:sz w:val=\"16\"/><w:sz w:val=\"20\"/>")),
         run(QStringLiteral("<w:position w:val=\"7\"/><w:sz w:val=\"16\"/>"))},
        {"a page field's run: size before font and colour",
         run(QStringLiteral("<w:sz w:val=\"20\"/><w:rFonts w:ascii=\"Calibri\"/>"
                            "<w:color w:val=\"404040\"/>")),
         run(QStringLiteral("<w:rFonts w:ascii=\"Calibri\"/><w:color w:val=\"404040\"/>"
                            "<w:sz w:val=\"20\"/>"))},
        // Any property, either list.
        {"every kind of run property once, the first of each",
         run(QStringLiteral("<w:b/><w:szCs w:val=\"22\"/><w:b w:val=\"0\"/>"
                            "<w:rFonts w:ascii=\"A\"/><w:szCs w:val=\"30\"/>"
                            "<w:rFonts w:ascii=\"B\"/>")),
         run(QStringLiteral("<w:rFonts w:ascii=\"A\"/><w:b/><w:szCs w:val=\"22\"/>"))},
        {"paragraph properties, their mark's run properties inside",
         QStringLiteral("<w:p><w:pPr><w:jc w:val=\"left\"/><w:rPr><w:sz w:val=\"2\"/>"
                        "<w:b/></w:rPr><w:pStyle w:val=\"A\"/><w:jc w:val=\"center\"/>"
                        "<w:bidi/></w:pPr></w:p>"),
         QStringLiteral("<w:p><w:pPr><w:pStyle w:val=\"A\"/><w:bidi/><w:jc w:val=\"left\"/>"
                        "<w:rPr><w:b/><w:sz w:val=\"2\"/></w:rPr></w:pPr></w:p>")},
        {"the paragraph mark's revision marks come first",
         QStringLiteral("<w:p><w:pPr><w:rPr><w:b/><w:ins w:id=\"1\" w:author=\"a\"/>"
                        "</w:rPr></w:pPr></w:p>"),
         QStringLiteral("<w:p><w:pPr><w:rPr><w:ins w:id=\"1\" w:author=\"a\"/><w:b/>"
                        "</w:rPr></w:pPr></w:p>")},
        {"an extension stays behind the property it followed",
         QStringLiteral("<w:p><w:r><w:rPr xmlns:w14=\"%1\"><w:lang w:val=\"ar\"/>"
                        "<w14:ligatures w14:val=\"all\"/><w:b/></w:rPr></w:r></w:p>")
             .arg(kW14),
         QStringLiteral("<w:p><w:r><w:rPr xmlns:w14=\"%1\"><w:b/><w:lang w:val=\"ar\"/>"
                        "<w14:ligatures w14:val=\"all\"/></w:rPr></w:r></w:p>")
             .arg(kW14)},
        // Not ours to touch.
        {"DrawingML's own a:rPr",
         QStringLiteral("<w:p><w:r><w:drawing><a:p><a:r><a:rPr><a:solidFill/>"
                        "<a:latin typeface=\"x\"/><a:solidFill/></a:rPr></a:r></a:p></w:drawing>"
                        "</w:r></w:p>"),
         QStringLiteral("<w:p><w:r><w:drawing><a:p><a:r><a:rPr><a:solidFill/>"
                        "<a:latin typeface=\"x\"/><a:solidFill/></a:rPr></a:r></a:p></w:drawing>"
                        "</w:r></w:p>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray in = docx(c.body);
        // innerOf strips only the root of the document part, so w:body has to be put around the
        // expected text.
        EXPECT_EQ(innerOf(DocxTidy::apply(in), QStringLiteral("word/document.xml")),
                  QStringLiteral("<w:body>") + c.expected + QStringLiteral("</w:body>"));
    }
}

TEST(DocxTidy, EveryWordPartAndNothingElse)
{
    // Both faults in one list: w:sz appears twice, and the first stands before w:b. Tidied, the
    // first size, 20, remains and moves behind w:b.
    const QString twice = QStringLiteral("<w:rPr><w:sz w:val=\"20\"/><w:b/><w:sz w:val=\"22\"/>"
                                         "</w:rPr>");
    const QString once = QStringLiteral("<w:rPr><w:b/><w:sz w:val=\"20\"/></w:rPr>");
    // The same list goes into the style defaults, a footer and a custom XML part. The last lies
    // outside the word folder and has to come back byte for byte.
    const QByteArray in = docx(
        run(QStringLiteral("<w:b/>")),
        {{QStringLiteral("word/styles.xml"),
          wordPart("styles", QStringLiteral("<w:docDefaults><w:rPrDefault>") + twice
                                 + QStringLiteral("</w:rPrDefault></w:docDefaults>"))},
         {QStringLiteral("word/footer1.xml"),
          wordPart("ftr", QStringLiteral("<w:p><w:r>") + twice
                              + QStringLiteral("<w:t>1</w:t></w:r></w:p>"))},
         {QStringLiteral("customXml/item1.xml"), wordPart("x", twice)}});
    const QByteArray out = DocxTidy::apply(in);
    EXPECT_EQ(innerOf(out, QStringLiteral("word/styles.xml")),
              QStringLiteral("<w:docDefaults><w:rPrDefault>") + once
                  + QStringLiteral("</w:rPrDefault></w:docDefaults>"));
    EXPECT_EQ(innerOf(out, QStringLiteral("word/footer1.xml")),
              QStringLiteral("<w:p><w:r>") + once + QStringLiteral("<w:t>1</w:t></w:r></w:p>"));
    EXPECT_EQ(ZipPackage(out).read(QStringLiteral("customXml/item1.xml")),
              wordPart("x", twice));
}

TEST(DocxTidy, LeavesTidyAndUnreadablePackagesAsTheyAre)
{
    // The first is in order with nothing repeated; the other two cannot be tidied at all. apply
    // throws for none of them, and since package bytes are compared, even a repacking that changed
    // the zip would be noticed.
    const QByteArray cases[] = {
        docx(run(QStringLiteral("<w:rFonts w:ascii=\"A\"/><w:b/><w:sz w:val=\"20\"/>"))),
        QByteArray("not a zip"),
        ZipTools::buildZip({{QStringLiteral("word/document.xml"), "<w:document>"}}),
    };
    for (const QByteArray& bytes : cases)
        EXPECT_EQ(DocxTidy::apply(bytes), bytes);
}
