#include "odtxml.h"
#include "packagefixtures.h"
#include "pageunits.h"
#include "testsupport.h"
#include "ziptools.h"

#include <gtest/gtest.h>

#include <zip.h>

using namespace orvel;
using namespace orvel::test;

namespace {

struct StoredEntry
{
    QString name;
    bool stored;
};

std::vector<StoredEntry> layout(const QByteArray& bytes)
{
    zip_error_t error;
    zip_source_t* src = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0,
                                                 &error);
    zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &error);
    std::vector<StoredEntry> out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, zip_uint64_t(i), 0, &st);
        out.push_back({QString::fromUtf8(st.name), st.comp_method == ZIP_CM_STORE});
    }
    zip_discard(za);
    return out;
}

} // namespace

TEST(ZipTools, RebuildKeepsOrderMovesMimetypeFirstAndDropsFolders)
{
    const QByteArray source = ZipTools::buildZip({{QStringLiteral("content.xml"), "<c/>"},
                                                  {QStringLiteral("Pictures/"), QByteArray()},
                                                  {QStringLiteral("mimetype"), "application/x"},
                                                  {QStringLiteral("styles.xml"), "<s/>"}});
    const ZipPackage package(source);
    const QByteArray rebuilt = ZipTools::rebuildZip(
        package, {{QStringLiteral("new.xml"), "<n/>"}, {QStringLiteral("styles.xml"), "<t/>"}});
    const std::vector<StoredEntry> entries = layout(rebuilt);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, QStringLiteral("mimetype"));
    EXPECT_TRUE(entries[0].stored);
    EXPECT_EQ(entries[1].name, QStringLiteral("content.xml"));
    EXPECT_FALSE(entries[1].stored);
    EXPECT_EQ(entries[2].name, QStringLiteral("styles.xml"));
    EXPECT_EQ(entries[3].name, QStringLiteral("new.xml"));
    EXPECT_EQ(entry(rebuilt, QStringLiteral("styles.xml")), QByteArray("<t/>"));
    EXPECT_EQ(entry(rebuilt, QStringLiteral("mimetype")), QByteArray("application/x"));

    // A DOCX has no mimetype and gets none.
    const QByteArray docxBytes = docx(QStringLiteral("<w:p/>"));
    const ZipPackage docxPackage(docxBytes);
    for (const StoredEntry& e : layout(ZipTools::rebuildZip(docxPackage, {})))
        EXPECT_NE(e.name, QStringLiteral("mimetype"));

    EXPECT_THROW(ZipPackage(QByteArray("PK\x03\x04 not really", 15)), PackageError);
    EXPECT_THROW(ZipPackage(docxBytes.left(docxBytes.size() / 2)), PackageError);
}

TEST(PageUnits, OdfLengths)
{
    struct Row
    {
        const char* text;
        std::optional<double> mm;
    } rows[] = {
        {"1in", 25.4},      {"1inch", 25.4},     {" 1 in ", 25.4},  {"1cm", 10},
        {"1pt", 25.4 / 72}, {"1pc", 25.4 / 6},   {"1px", 25.4 / 96}, {"7", 7},
        {"7mm", 7},         {"-5mm", -5},        {"2.5cm", 25},
        {"1 CM", {}},       {"12em", {}},        {"1.2.3cm", {}},   {"", {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        const std::optional<double> got = PageUnits::odfToMm(QString::fromUtf8(r.text));
        ASSERT_EQ(got.has_value(), r.mm.has_value());
        if (got) {
            EXPECT_NEAR(*got, *r.mm, 1e-9);
        }
    }
    EXPECT_FALSE(PageUnits::odfToMm(std::nullopt));
}

TEST(PageUnits, WrittenLengthsAndRounding)
{
    const std::pair<double, const char*> cm[] = {
        {25, "2.5cm"},  {210, "21cm"}, {297, "29.7cm"}, {12.5, "1.25cm"},
        {0, "0cm"},     {0.5291666, "0.053cm"}, {100, "10cm"}, {1000, "100cm"},
    };
    for (const auto& [mm, text] : cm)
        EXPECT_EQ(PageUnits::mmToCm(mm), QString::fromUtf8(text)) << mm;
    const std::pair<double, int> twips[] = {{210, 11906}, {297, 16838}, {25, 1417}, {12.5, 709}};
    for (const auto& [mm, tw] : twips)
        EXPECT_EQ(PageUnits::mmToTwips(mm), tw) << mm;
    EXPECT_DOUBLE_EQ(PageUnits::round1(25.44), 25.4);
    EXPECT_DOUBLE_EQ(PageUnits::round1(25.46), 25.5);
}

TEST(PageUnits, PaperMatchingAndPageFrom)
{
    struct Row
    {
        double a, b;
        PaperSize paper;
    } rows[] = {
        {297, 210, PaperSize::a4},    {210, 297, PaperSize::a4},    {211.9, 296, PaperSize::a4},
        {212, 297, PaperSize::a4},    {216, 279, PaperSize::letter}, {216, 356, PaperSize::legal},
        {100, 100, PaperSize::a4},    {148, 210, PaperSize::a5},    {420, 297, PaperSize::a3},
    };
    for (const Row& r : rows)
        EXPECT_EQ(PaperSizes::closest(r.a, r.b), r.paper) << r.a << " x " << r.b;

    PageUnits::Measured m;
    m.bottom = 20;
    m.height = 210;
    m.left = 25.44;
    m.right = 25.46;
    m.top = 10;
    m.width = 297;
    PageSetup page = PageUnits::pageFrom(m);
    EXPECT_EQ(page.paper, PaperSize::a4);
    EXPECT_EQ(page.orientation, PageOrientation::landscape);
    EXPECT_DOUBLE_EQ(page.marginLeftMm, 25.4);
    EXPECT_DOUBLE_EQ(page.marginRightMm, 25.5);
    m.landscape = false;
    EXPECT_EQ(PageUnits::pageFrom(m).orientation, PageOrientation::portrait);
}

TEST(OdtXml, ParagraphAndBlockText)
{
    const OdtXml::XmlDoc doc = OdtXml::parse(
        (QStringLiteral("<style:header") + odfNamespaces()
         + QStringLiteral(
             ">"
             "<text:p>  </text:p>"
             "<text:p>a<text:s text:c=\"3\"/>b<text:s text:c=\"x\"/>c<text:tab/>d</text:p>"
             "<text:h>Titre<text:line-break/> suite </text:h>"
             "<text:p>Page <text:page-number>7</text:page-number><!-- n --></text:p>"
             "<text:p/>"
             "</style:header>"))
            .toUtf8());
    const pugi::xml_node header = doc->document_element();
    const auto [para1Field, para1]
        = OdtXml::odfParagraphText(first(header, "text:p").next_sibling());
    EXPECT_FALSE(para1Field);
    EXPECT_EQ(para1, QStringLiteral("a   b c d"));
    const auto [field, text] = OdtXml::odfBlockText(header);
    EXPECT_TRUE(field);
    EXPECT_EQ(text, QStringLiteral("a   b c d\nTitre\nsuite\nPage"));
    EXPECT_EQ(OdtXml::odfBlockText(pugi::xml_node()), std::make_pair(false, QString()));
}

TEST(OdtXml, ExternalEntitiesAreNeverExpanded)
{
    TempDir dir;
    dir.write(QStringLiteral("secret.txt"), "TOP-SECRET");
    const QByteArray xml = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file://"
                           + dir.file(QStringLiteral("secret.txt")).toUtf8()
                           + "\">]><r>&x;</r>";
    const OdtXml::XmlDoc doc = OdtXml::parse(xml);
    EXPECT_FALSE(OdtXml::serialize(*doc).contains("TOP-SECRET"));
    EXPECT_THROW(OdtXml::parse("<r><unclosed></r>"), OdtXml::XmlError);
}
