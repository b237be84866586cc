/*
 * Checks length conversion and paper choice against tables of inputs and expected results. Text
 * lengths become millimetres, millimetres become centimetre text or whole twips, and a measured
 * page becomes a PageSetup with a paper, an orientation and rounded margins. The last test also
 * sends its pages through JSON and back. The tables are local to each test, so no state is shared.
 */
#include "pageunits.h"

#include <gtest/gtest.h>

using namespace orvel;

TEST(PageUnits, OdfLengths)
{
    // An empty mm means the text must be refused. A bare number counts as millimetres and spaces
    // around number and unit are accepted, but an upper-case unit, a relative one such as em and a
    // number with two points are not.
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
        // Stops the test on a mismatch, because both optionals are dereferenced below.
        ASSERT_EQ(got.has_value(), r.mm.has_value());
        if (got) {
            EXPECT_NEAR(*got, *r.mm, 1e-9);
        }
    }
    EXPECT_FALSE(PageUnits::odfToMm(std::nullopt));
}

TEST(PageUnits, WrittenLengthsAndRounding)
{
    // Three decimals are kept and trailing zeros dropped: 0.5291666 mm is 0.05291666 cm, written
    // 0.053cm, while 210 mm is written 21cm.
    const std::pair<double, const char*> cm[] = {
        {25, "2.5cm"},  {210, "21cm"}, {297, "29.7cm"}, {12.5, "1.25cm"},
        {0, "0cm"},     {0.5291666, "0.053cm"}, {100, "10cm"}, {1000, "100cm"},
    };
    for (const auto& [mm, text] : cm)
        EXPECT_EQ(PageUnits::mmToCm(mm), QString::fromUtf8(text)) << mm;
    // A twip is 1/1440 inch, so 210 mm gives 210 / 25.4 × 1440 = 11905.5, rounded to 11906.
    const std::pair<double, int> twips[] = {{210, 11906}, {297, 16838}, {25, 1417}, {12.5, 709}};
    for (const auto& [mm, tw] : twips)
        EXPECT_EQ(PageUnits::mmToTwips(mm), tw) << mm;
    EXPECT_DOUBLE_EQ(PageUnits::round1(25.44), 25.4);
    EXPECT_DOUBLE_EQ(PageUnits::round1(25.46), 25.5);
}

TEST(PageUnits, PaperMatchingAndPageFrom)
{
    // The sides may come in either order. 212 is exactly 2 mm from 210 and still matches, and 100
    // x 100, near no named paper, falls back to A4.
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
    // With landscape not set, the sides decide: 297 wide by 210 high is landscape.
    PageSetup page = PageUnits::pageFrom(m);
    EXPECT_EQ(page.paper, PaperSize::a4);
    EXPECT_EQ(page.orientation, PageOrientation::landscape);
    EXPECT_DOUBLE_EQ(page.marginLeftMm, 25.4);
    EXPECT_DOUBLE_EQ(page.marginRightMm, 25.5);
    // An explicit value wins over the sides, which are still 297 by 210.
    m.landscape = false;
    EXPECT_EQ(PageUnits::pageFrom(m).orientation, PageOrientation::portrait);
}

// A paper none of the named ones is within 2 mm of keeps its own size instead of becoming A4.
TEST(PageUnits, OwnPaperSizesAreKept)
{
    const struct
    {
        double width, height;
        bool custom;
        double pageWidth, pageHeight;
    } rows[] = {
        {140, 210, true, 140, 210},
        {210, 150, true, 210, 150}, // landscape: the paper is 150 × 210
        {210, 297, false, 210, 297},
        {211.9, 296, false, 210, 297},
        {0, 0, false, 210, 297},     // no size given: the default paper
        {2000, 3000, false, 210, 297},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(r.width).arg(r.height).toStdString());
        PageUnits::Measured m;
        m.width = r.width;
        m.height = r.height;
        m.top = m.bottom = m.left = m.right = 15;
        const PageSetup page = PageUnits::pageFrom(m);
        EXPECT_EQ(page.hasCustomPaper(), r.custom);
        EXPECT_DOUBLE_EQ(page.widthMm(), r.pageWidth);
        EXPECT_DOUBLE_EQ(page.heightMm(), r.pageHeight);
        // Through the package's JSON and back, as a reader of the extra keys sees it.
        EXPECT_EQ(PageSetup::fromJson(page.toJson()), page);
    }

    PageSetup booklet;
    booklet.customWidthMm = 140;
    booklet.customHeightMm = 210;
    const Json json = booklet.toJson();
    EXPECT_EQ(json["paper"], "a4"); // what a reader without the extra keys takes
    EXPECT_EQ(json["paperWidthMm"], 140.0);
    // A named paper chosen later replaces it; absurd sizes are dropped for the named paper.
    EXPECT_FALSE(booklet.copyWith({.paper = PaperSize::a5}).hasCustomPaper());
    EXPECT_DOUBLE_EQ(booklet.copyWith({.paper = PaperSize::a5}).widthMm(), 148);
    // One side out of range is enough to lose the custom paper: the height stays 210 in both cases
    // below.
    Json absurd = json;
    absurd["paperWidthMm"] = 1e9;
    EXPECT_FALSE(PageSetup::fromJson(absurd).hasCustomPaper());
    absurd["paperWidthMm"] = 10;
    EXPECT_FALSE(PageSetup::fromJson(absurd).hasCustomPaper());
}
