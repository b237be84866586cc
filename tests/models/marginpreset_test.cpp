/*
 * Exercises the margin presets and the text that shows page sizes to the user. The first two tests
 * go both ways between a preset and a page: matches() tells whether a page carries a preset's
 * margins within a small tolerance, and applyTo() writes those margins into a page. The last test
 * checks the French and English wording built from millimetre values. The presets come from
 * MarginPreset::all(), either looped over or looked up by name.
 */
#include "localization.h"
#include "marginpreset.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

PageSetup withMargins(double top, double right, double bottom, double left)
{
    PageSetup p;
    p.marginTopMm = top;
    p.marginRightMm = right;
    p.marginBottomMm = bottom;
    p.marginLeftMm = left;
    return p;
}

// Returns a reference into the list, so it relies on all() handing out storage that outlives this
// call. An unknown name throws, which fails the calling test at once.
const MarginPreset& preset(const char* name)
{
    for (const MarginPreset& p : MarginPreset::all()) {
        if (p.name == QLatin1String(name))
            return p;
    }
    throw std::logic_error(name);
}

} // namespace

TEST(MarginPreset, MatchesWithinAThirdOfAMillimetreOnEverySide)
{
    // The tolerance lies between the cases: 25.2 against 25 is 0.2 mm off and still matches, while
    // 25.3 or 24.7, 0.3 mm off on a single side, does not.
    const struct
    {
        PageSetup page;
        const char* marked; // nullptr: no preset
    } cases[] = {
        {withMargins(25.2, 25, 24.8, 25), "normal"},
        {withMargins(25.3, 25, 25, 25), nullptr},
        {withMargins(25, 25, 25, 24.7), nullptr},
        {withMargins(12.7, 12.7, 12.7, 12.7), "narrow"},
        {withMargins(25.4, 19.05, 25.4, 19.1), "moderate"},
        {withMargins(25.4, 50.8, 25.4, 50.8), "wide"},
        // Moderate's sides swapped are not Moderate.
        {withMargins(19.1, 25.4, 19.1, 25.4), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page.key().toStdString());
        // Collecting the matches instead of stopping at the first one also catches two presets
        // claiming the same page.
        QStringList marked;
        for (const MarginPreset& p : MarginPreset::all()) {
            if (p.matches(c.page))
                marked << p.name;
        }
        EXPECT_EQ(marked, c.marked ? QStringList{QString::fromLatin1(c.marked)} : QStringList{});
    }
}

TEST(MarginPreset, ApplyingChangesOnlyTheFourMargins)
{
    // The fields set here differ from a plain A4 portrait page, so a preset that rebuilt the page
    // from defaults would show.
    PageSetup a5;
    a5.paper = PaperSize::a5;
    a5.orientation = PageOrientation::landscape;
    a5.header = QStringLiteral("En-tête");
    a5.pageNumbers = true;
    const PageSetup wide = preset("wide").applyTo(a5);
    EXPECT_EQ(wide.paper, PaperSize::a5);
    EXPECT_EQ(wide.orientation, PageOrientation::landscape);
    EXPECT_EQ(wide.header, a5.header);
    EXPECT_TRUE(wide.pageNumbers);
    EXPECT_EQ(wide.marginTopMm, 25.4);
    EXPECT_EQ(wide.marginRightMm, 50.8);
    EXPECT_EQ(wide.marginBottomMm, 25.4);
    EXPECT_EQ(wide.marginLeftMm, 50.8);
    EXPECT_TRUE(preset("wide").matches(wide));
}

TEST(PageDisplay, CentimetresPaperLabelsAndSummaries)
{
    const S en(QStringLiteral("en"));
    const S fr(QStringLiteral("fr"));
    // Millimetres are divided by ten and trailing zeros dropped: 25.4 gives 2.54, 25 gives 2.5 and
    // 210 gives 21. Between the languages just the decimal mark changes.
    const struct
    {
        double mm;
        const char* fr;
        const char* en;
    } lengths[] = {
        {25, "2,5 cm", "2.5 cm"},     {25.4, "2,54 cm", "2.54 cm"}, {210, "21 cm", "21 cm"},
        {215.9, "21,59 cm", "21.59 cm"}, {0, "0 cm", "0 cm"},       {19.1, "1,91 cm", "1.91 cm"},
    };
    for (const auto& c : lengths) {
        SCOPED_TRACE(c.mm);
        EXPECT_EQ(PageDisplay::cm(fr, c.mm), QString::fromUtf8(c.fr));
        EXPECT_EQ(PageDisplay::cm(en, c.mm), QString::fromUtf8(c.en));
    }

    EXPECT_EQ(PageDisplay::marginSummary(fr, preset("moderate")),
              QStringLiteral("Haut 2,54 cm · Bas 2,54 cm · Gauche 1,91 cm · Droite 1,91 cm"));
    EXPECT_EQ(PageDisplay::marginSummary(en, preset("moderate")),
              QStringLiteral("Top 2.54 cm · Bottom 2.54 cm · Left 1.91 cm · Right 1.91 cm"));
    EXPECT_EQ(fr.marginPresetName(QStringLiteral("moderate")), QStringLiteral("Modérées"));
    // A name that is no preset falls back to the label of the normal one.
    EXPECT_EQ(en.marginPresetName(QStringLiteral("whatever")), QStringLiteral("Normal"));

    const struct
    {
        PaperSize paper;
        const char* fr;
        const char* en;
        const char* frSize;
    } papers[] = {
        {PaperSize::a4, "A4", "A4", "21 cm × 29,7 cm"},
        {PaperSize::a5, "A5", "A5", "14,8 cm × 21 cm"},
        {PaperSize::a3, "A3", "A3", "29,7 cm × 42 cm"},
        {PaperSize::letter, "Lettre US", "US Letter", "21,59 cm × 27,94 cm"},
        {PaperSize::legal, "Légal US", "US Legal", "21,59 cm × 35,56 cm"},
    };
    for (const auto& c : papers) {
        SCOPED_TRACE(c.en);
        EXPECT_EQ(PageDisplay::paperLabel(fr, c.paper), QString::fromUtf8(c.fr));
        EXPECT_EQ(PageDisplay::paperLabel(en, c.paper), QString::fromUtf8(c.en));
        EXPECT_EQ(PageDisplay::paperSubtitle(fr, c.paper), QString::fromUtf8(c.frSize));
    }
}
