/*
 * Checks the ribbon's rules by calling static functions with plain values, so no widget is built
 * and no editor page takes part. Tests with several cases keep them in a table and loop over it,
 * and where SCOPED_TRACE is used a failure names the row that broke. Limits are probed from both
 * sides, as with 379 and 380 ms. The tests share no state, but the number display test counts on
 * no settings being loaded when it runs.
 */
#include "filebutton.h"
#include "fontpicker.h"
#include "fontsizebox.h"
#include "hometab.h"
#include "numberdisplay.h"
#include "ovtheme.h"
#include "ribbon.h"
#include "ribbonrows.h"
#include "ribbontabbar.h"
#include "ribbontooltip.h"
#include "scrollablemenu.h"
#include "tab.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// The state the page reports with one member, e.g. "inTable":true.
EditorState stateWith(const char* member)
{
    // The text is put between the braces as it stands, so it must be a complete name and value
    // pair; "inTable":true becomes {"inTable":true}.
    return EditorState::fromJson(Json::parse(std::string("{") + member + "}"));
}

} // namespace

TEST(TabBarDoublePress, SameTabWithin380MsOnly)
{
    // An arbitrary start. The rows are offsets from it, so what they test is the time elapsed
    // between two presses.
    constexpr qint64 t0 = 1'000'000;
    struct Row
    {
        const char* name;
        std::optional<RibbonTabId> last;
        qint64 lastMs;
        RibbonTabId tab;
        qint64 nowMs;
        bool doublePress;
    };
    // The limit itself is excluded: 379 ms still counts as a double press, 380 ms does not, and
    // two presses at the same instant do. In the last row only 1 ms has passed, so it is the
    // absent previous tab that rules out a double press, not the time.
    const Row rows[] = {
        {"379 ms on the same tab", RibbonTabId::home, t0, RibbonTabId::home, t0 + 379, true},
        {"380 ms on the same tab", RibbonTabId::home, t0, RibbonTabId::home, t0 + 380, false},
        {"at once on the same tab", RibbonTabId::insert, t0, RibbonTabId::insert, t0, true},
        {"quick press on another tab", RibbonTabId::home, t0, RibbonTabId::insert, t0 + 10, false},
        {"first press ever", std::nullopt, RibbonTabBar::initialDownMs(), RibbonTabId::home,
         RibbonTabBar::initialDownMs() + 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RibbonTabBar::isDoublePress(row.last, row.lastMs, row.tab, row.nowMs),
                  row.doublePress);
    }
    // The remembered start is the first instant of 2000.
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(RibbonTabBar::initialDownMs(), Qt::UTC).date(),
              QDate(2000, 1, 1));
}

TEST(TabBarPeek, SecondPressOnThePeekingTabClosesIt)
{
    // Not peeking: any press opens the body.
    EXPECT_TRUE(RibbonTabBar::peekAfterDown(false, RibbonTabId::home, RibbonTabId::insert));
    // The tab pressed here is also the current one, which shows that without a peek the body opens
    // even on the tab already chosen.
    EXPECT_TRUE(RibbonTabBar::peekAfterDown(false, RibbonTabId::insert, RibbonTabId::insert));
    // Peeking on Insert: Insert again closes, Home switches and keeps it open.
    EXPECT_FALSE(RibbonTabBar::peekAfterDown(true, RibbonTabId::insert, RibbonTabId::insert));
    EXPECT_TRUE(RibbonTabBar::peekAfterDown(true, RibbonTabId::insert, RibbonTabId::home));
    // The second flag overrides the first: (true, false) is collapsed, while (true, true) shows
    // the body although the ribbon is set to collapse.
    EXPECT_TRUE(Ribbon::collapsedForDisplay(true, false));
    EXPECT_FALSE(Ribbon::collapsedForDisplay(true, true));
    EXPECT_FALSE(Ribbon::collapsedForDisplay(false, false));
}

TEST(RibbonValidTab, ContextualTabsNeedTheirFlag)
{
    // Each tab is paired with the state member that makes it available. Image, shape and artText
    // share the member "object" and differ by its kind, so the cross check below also shows that
    // the kind is read and not just the presence of an object.
    const std::pair<RibbonTabId, const char*> contextual[] = {
        {RibbonTabId::table, R"("inTable":true)"},
        {RibbonTabId::image, R"("object":{"kind":"image","wrap":"squareLeft","x":0,"y":0,"z":0})"},
        {RibbonTabId::shape, R"("object":{"kind":"shape","wrap":"front","x":0,"y":0,"z":1})"},
        {RibbonTabId::artText, R"("object":{"kind":"artText","wrap":"front","x":0,"y":0,"z":2})"},
        {RibbonTabId::cadre, R"("inCadre":true)"},
    };
    for (RibbonTabId fixed : {RibbonTabId::home, RibbonTabId::insert, RibbonTabId::layout,
                              RibbonTabId::review, RibbonTabId::view}) {
        // A default state offers no table, object or cadre, and the fixed tabs must hold even
        // then.
        EXPECT_EQ(Ribbon::validTab(fixed, EditorState()), fixed);
        EXPECT_FALSE(Ribbon::tabColor(fixed).has_value());
    }
    for (const auto& [tab, flag] : contextual) {
        SCOPED_TRACE(int(tab));
        // Without its flag the tab falls back to home, and with it the tab is kept.
        EXPECT_EQ(Ribbon::validTab(tab, EditorState()), RibbonTabId::home);
        EXPECT_EQ(Ribbon::validTab(tab, stateWith(flag)), tab);
        EXPECT_TRUE(Ribbon::tabColor(tab).has_value());
        // Another table, frame or kind of object does not keep the tab.
        for (const auto& [other, otherFlag] : contextual) {
            if (other != tab) {
                EXPECT_EQ(Ribbon::validTab(tab, stateWith(otherFlag)), RibbonTabId::home);
            }
        }
    }
    // QColor built from a plain number ignores the alpha bits and is opaque, so six hex digits are
    // enough.
    EXPECT_EQ(Ribbon::tabColor(RibbonTabId::table), QColor(0x16A34A));
    EXPECT_EQ(Ribbon::tabColor(RibbonTabId::cadre), QColor(0xE11D48));
}

TEST(FontSizeBoxParse, RoundsToHalfPointsAndClamps)
{
    struct Row
    {
        const char* text;
        // Empty when the text is not a size.
        std::optional<double> sent;
    };
    // Comma and point both work as the separator. Rounding goes to the nearest half with ties
    // upwards: 10.2 doubled is 20.4, which rounds to 20 and gives 10, while 10.25 doubled is 20.5,
    // which rounds to 21 and gives 10.5. The result is held between 8 and 96, so ",5" reads as 0.5
    // and gives 8. A lone comma or a second separator makes the text invalid.
    const Row rows[] = {
        {"10,5", 10.5}, {"10.3", 10.5}, {"10.2", 10},  {"10.25", 10.5}, {"10.75", 11},
        {"7", 8},       {"200", 96},    {"96", 96},    {"8", 8},        {" 12 ", 12},
        {"12.", 12},    {",5", 8},      {",", std::nullopt}, {"", std::nullopt},
        {"1,2,3", std::nullopt}, {"abc", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(FontSizeBox::parse(QString::fromUtf8(row.text)), row.sent);
    }
}

TEST(NextFontSize, StepsThroughTheSizeList)
{
    struct Row
    {
        std::optional<double> from;
        double grow;
        double shrink;
    };
    // A size between two list entries moves to its neighbour, so 13 grows to 14 and shrinks to 12.
    // The ends hold: 8 does not shrink and 96 does not grow. A size outside the list returns to
    // the nearest end in both directions, so growing 100 gives 96 and shrinking 4 gives 8.
    const Row rows[] = {
        {std::nullopt, 12, 10.5}, // absent size: from 11
        {11, 12, 10.5},           {13, 14, 12},  {10, 10.5, 9}, {10.5, 11, 10},
        {8, 9, 8},                {96, 96, 72},  {100, 96, 96}, {4, 8, 8},
        {72, 96, 48},
    };
    for (const Row& row : rows) {
        // -1 marks the absent size in the trace; it is not passed to the function.
        SCOPED_TRACE(row.from ? row.from.value() : -1);
        EXPECT_EQ(HomeTab::nextFontSize(row.from, true), row.grow);
        EXPECT_EQ(HomeTab::nextFontSize(row.from, false), row.shrink);
    }
    EXPECT_EQ(FontSizeBox::sizes().size(), 18u);
}

TEST(NumberDisplay, WholeNumbersPlainDecimalsPerLanguage)
{
    struct Row
    {
        double value;
        const char* fr;
        const char* en;
    };
    // Whole values show no decimal part in either language, and the others differ just by the
    // separator.
    const Row rows[] = {
        {12, "12", "12"},         {2, "2", "2"},        {10.5, "10,5", "10.5"},
        {1.15, "1,15", "1.15"},   {2.5, "2,5", "2.5"},  {96, "96", "96"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(NumberDisplay::format(row.value, "fr"), row.fr);
        EXPECT_EQ(NumberDisplay::format(row.value, "en"), row.en);
    }
    // Without loaded settings the interface is French.
    EXPECT_EQ(NumberDisplay::format(10.5), "10,5");
}

TEST(LineSpacingMark, WithinOneHundredth)
{
    // 1.155 lies 0.005 from 1.15 and marks it, while 1.16 is a full hundredth away and does not.
    EXPECT_TRUE(HomeTab::isSpacingMarked(1.15, 1.15));
    EXPECT_TRUE(HomeTab::isSpacingMarked(1.155, 1.15));
    EXPECT_TRUE(HomeTab::isSpacingMarked(1.5049, 1.5));
    EXPECT_FALSE(HomeTab::isSpacingMarked(1.16, 1.15));
    EXPECT_FALSE(HomeTab::isSpacingMarked(1.2, 1.15));
    // Without a reported spacing no entry is marked.
    EXPECT_FALSE(HomeTab::isSpacingMarked(std::nullopt, 1));
    // Each true adds one. A value slightly off an entry must mark exactly one of the offered
    // spacings, so the tolerance may not reach a neighbouring entry.
    int marked = 0;
    for (double spacing : HomeTab::lineSpacings())
        marked += HomeTab::isSpacingMarked(2.004, spacing);
    EXPECT_EQ(marked, 1);
}

TEST(FontListSections, FilterKeepsOrderAndSeparatesHandwriting)
{
    const QStringList handwriting{"Dancing Script", "Pacifico", "Great Vibes", "Satisfy",
                                  "Caveat"};
    // The five handwriting families come first and in the same order as above; the mid(5) check at
    // the end depends on that.
    const QStringList catalogue{"Dancing Script", "Pacifico", "Great Vibes", "Satisfy", "Caveat",
                                "Carlito", "Liberation Serif", "Liberation Sans", "arial",
                                "Bahnschrift"};
    using S = FontList::Sections;
    // The extra parentheses around S{...} keep the macro from taking the commas inside the braces
    // as argument separators.
    EXPECT_EQ(FontList::sections("sat", catalogue, handwriting), (S{{"Satisfy"}, {}}));
    EXPECT_EQ(FontList::sections("SAT", catalogue, handwriting), (S{{"Satisfy"}, {}}));
    EXPECT_EQ(FontList::sections("lib", catalogue, handwriting),
              (S{{}, {"Liberation Serif", "Liberation Sans"}}));
    EXPECT_EQ(FontList::sections("ca", catalogue, handwriting), (S{{"Caveat"}, {"Carlito"}}));
    EXPECT_EQ(FontList::sections("zzz", catalogue, handwriting), (S{{}, {}}));
    // An empty filter keeps every family, each in one section, so the handwriting ones are not
    // repeated among the others.
    const S all = FontList::sections("", catalogue, handwriting);
    EXPECT_EQ(all.handwriting, handwriting);
    EXPECT_EQ(all.others, catalogue.mid(5));
}

TEST(RibbonSizes, LogoMenuAndRows)
{
    // The step from 56 to 74 comes exactly at 1500, and larger widths do not enlarge the logo
    // further.
    EXPECT_EQ(BigLogo::sizeFor(1499), 56);
    EXPECT_EQ(BigLogo::sizeFor(1500), 74);
    EXPECT_EQ(BigLogo::sizeFor(2400), 74);
    // The three values fit 70 percent of the argument held between 240 and 640: 300 would give 210
    // and is raised, 600 gives 420, and 1200 would give 840 and is cut.
    EXPECT_EQ(ScrollableMenu::maxHeight(300), 240);
    EXPECT_EQ(ScrollableMenu::maxHeight(600), 420);
    EXPECT_EQ(ScrollableMenu::maxHeight(1200), 640);
    // Two rows keep the requested gap of 6, while three rows are squeezed to 2.
    EXPECT_EQ(RibbonRows::effectiveGap(2, 6), 6);
    EXPECT_EQ(RibbonRows::effectiveGap(3, 6), 2);
}

TEST(RibbonTooltipText, TitleShortcutAndHint)
{
    // The light palette is fixed because the colours are compared as literal text below.
    const OvPalette p = OvPalette::light();
    const QString bold = RibbonTooltip::html("Bold", "Ctrl+B", {}, p);
    EXPECT_TRUE(bold.contains("font-weight:600\">Bold</span>&nbsp;&nbsp;"));
    EXPECT_TRUE(bold.contains("color:#6b7280\">(Ctrl+B)</span>"));
    EXPECT_FALSE(bold.contains("<div"));
    // The title is plain text and must be escaped, or its ampersand would be read as markup. With
    // no shortcut, the spaces that set it apart must be missing too.
    const QString hinted = RibbonTooltip::html("A & B", {}, "Hint", p);
    EXPECT_TRUE(hinted.contains("A &amp; B"));
    EXPECT_FALSE(hinted.contains("&nbsp;"));
    EXPECT_TRUE(hinted.contains("<div style=\"color:#6b7280; line-height:150%\">Hint</div>"));
}

TEST(TabColours, FixedAndContextualLabels)
{
    EXPECT_EQ(Tab::textColor(true, std::nullopt, false), OvColors::blue());
    EXPECT_EQ(Tab::textColor(true, std::nullopt, true), QColor(0x8FB0FF));
    // With the first flag off and no contextual colour there is no colour to give, and the answer
    // is an invalid QColor.
    EXPECT_FALSE(Tab::textColor(false, std::nullopt, false).isValid());
    EXPECT_EQ(Tab::textColor(false, QColor(0x16A34A), false), QColor(0x16A34A));
}
