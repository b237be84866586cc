/*
 * Checks the colour helpers behind the ribbon's pickers: writing and parsing hexadecimal text,
 * deriving a column of shades from a base colour, and remembering picks per kind of use. Colours
 * are mostly compared as text, so a failure prints readable values. The remembered picks are
 * static state shared by the whole process, so the tests on them use a fixture that clears it
 * before and after each one.
 */
#include "colorpickerbutton.h"
#include "officepalette.h"
#include "ovtheme.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// The text form drops alpha, so lists compared this way match on red, green and blue alone.
QStringList hexes(const std::vector<QColor>& colors)
{
    QStringList out;
    for (const QColor& c : colors)
        out << hexOf(c);
    return out;
}

// Copies the array into a vector so that both kinds of list go through the same conversion.
template<size_t N>
QStringList hexes(const std::array<QColor, N>& colors)
{
    return hexes(std::vector<QColor>(colors.begin(), colors.end()));
}

// Clearing on both sides means a test neither inherits earlier picks nor leaves its own to
// whatever runs next in the process.
class ColorMemoryTest : public ::testing::Test
{
protected:
    void SetUp() override { ColorMemory::reset(); }
    void TearDown() override { ColorMemory::reset(); }
};

} // namespace

TEST(HexOf, WritesSixUpperCaseDigitsAndDropsAlpha)
{
    EXPECT_EQ(hexOf(QColor(1, 2, 3)), "#010203");
    EXPECT_EQ(hexOf(QColor(0xab, 0xcd, 0xef)), "#ABCDEF");
    EXPECT_EQ(hexOf(QColor(255, 0, 0, 10)), "#FF0000");
    EXPECT_EQ(hexOf(QColor(0, 0, 0)), "#000000");
}

TEST(ColorOf, ParsesWhatRecordsHold)
{
    struct Row
    {
        const char* name;
        std::optional<QString> text;
        std::optional<QString> expected; // hexOf of the result, nullopt for null
    };
    const Row rows[] = {
        {"null stays null", std::nullopt, std::nullopt},
        {"three digits doubled", QStringLiteral("#abc"), QStringLiteral("#AABBCC")},
        {"six digits", QStringLiteral("#1E4FD8"), QStringLiteral("#1E4FD8")},
        {"no hash", QStringLiteral("ff9f1c"), QStringLiteral("#FF9F1C")},
        {"alpha digits above bit 23 ignored", QStringLiteral("#80FF0000"),
         QStringLiteral("#FF0000")},
        {"not hexadecimal", QStringLiteral("zz"), std::nullopt},
        {"empty after the hash", QStringLiteral("#"), std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<QColor> c = colorOf(row.text);
        // Stops the test on a mismatch, because the lines below read the expected text whenever a
        // colour was returned.
        ASSERT_EQ(c.has_value(), row.expected.has_value());
        if (c) {
            EXPECT_EQ(hexOf(*c), *row.expected);
            // The result is opaque even for "#80FF0000", whose leading 80 could be taken for an
            // alpha value.
            EXPECT_EQ(c->alpha(), 255);
        }
    }
}

// A column always starts with the base colour, and its brightness selects how the other five are
// mixed. White and the blue are checked twice: against mixColor, which shows the proportions, and
// against fixed text, which also pins the rounding.
TEST(OfficePaletteShades, LightDarkAndMediumColumns)
{
    const QColor white(255, 255, 255);
    const QColor black(0, 0, 0);
    // White runs down to mid grey.
    EXPECT_EQ(hexes(OfficePalette::shades(white)),
              hexes(std::vector<QColor>{white, mixColor(white, black, 0.05),
                                        mixColor(white, black, 0.15), mixColor(white, black, 0.25),
                                        mixColor(white, black, 0.35),
                                        mixColor(white, black, 0.5)}));
    // The third argument of mixColor is the share of the second colour: 5 % black in white leaves
    // 255 * 0.95 = 242, or F2, and 50 % gives 127.5, rounded up to 80. Black uses the same shares
    // of white in the opposite order, from 50 % (80) down to 5 % (0D).
    EXPECT_EQ(hexes(OfficePalette::shades(white)),
              (QStringList{"#FFFFFF", "#F2F2F2", "#D9D9D9", "#BFBFBF", "#A6A6A6", "#808080"}));
    // Black: its lightest tint first, then darker ones.
    EXPECT_EQ(hexes(OfficePalette::shades(black)),
              (QStringList{"#000000", "#808080", "#595959", "#404040", "#262626", "#0D0D0D"}));
    // A mid blue: base, three tints, two shades.
    const QColor blue(0x4472C4);
    EXPECT_EQ(hexes(OfficePalette::shades(blue)),
              hexes(std::vector<QColor>{blue, mixColor(blue, white, 0.8),
                                        mixColor(blue, white, 0.6), mixColor(blue, white, 0.4),
                                        mixColor(blue, black, 0.25), mixColor(blue, black, 0.5)}));
    // For the red channel, 0x44 is 68: 80 % white gives 68 + 0.8 * 187 = 217.6, rounded to DA, and
    // 25 % black gives 51, or 33.
    EXPECT_EQ(hexes(OfficePalette::shades(blue)),
              (QStringList{"#4472C4", "#DAE3F3", "#B4C7E7", "#8FAADC", "#335693", "#223962"}));
}

TEST(OfficePaletteShades, LuminanceThresholdsFollowWcag)
{
    // White and black are the two ends of the relative luminance scale. Green weighs far more than
    // blue in it, which is why pure yellow, with no blue at all, still reaches 0.2126 + 0.7152 =
    // 0.93.
    EXPECT_DOUBLE_EQ(OfficePalette::luminance(QColor(255, 255, 255)), 1.0);
    EXPECT_DOUBLE_EQ(OfficePalette::luminance(QColor(0, 0, 0)), 0.0);
    // #E7E6E6 (0.79) is not "very light": it gets tints and shades like a medium colour.
    EXPECT_LT(OfficePalette::luminance(QColor(0xE7E6E6)), 0.85);
    // The second entry reveals the kind of column: 80 % white here, where a very light colour such
    // as white would have 5 % black.
    EXPECT_EQ(hexOf(OfficePalette::shades(QColor(0xE7E6E6))[1]),
              hexOf(mixColor(QColor(0xE7E6E6), QColor(255, 255, 255), 0.8)));
    // Bars above 0.9 get an outline: white, ivory and even pure yellow (0.93), not the
    // default shading colour #DEEAF6 (0.81).
    EXPECT_TRUE(ColorPickerButton::needsOutline(QColor(0xFFFFFF)));
    EXPECT_TRUE(ColorPickerButton::needsOutline(QColor(0xFFFFF0)));
    EXPECT_TRUE(ColorPickerButton::needsOutline(QColor(0xFFFF00)));
    EXPECT_FALSE(ColorPickerButton::needsOutline(QColor(0xDEEAF6)));
    EXPECT_FALSE(ColorPickerButton::needsOutline(QColor(0xC00000)));
}

TEST_F(ColorMemoryTest, StartsWithTheDefaultColoursAndNoRecents)
{
    // The default colours are available at once but do not count as picks, so the recent lists
    // stay empty.
    EXPECT_EQ(hexOf(ColorMemory::last(ColorKind::text)), "#C00000");
    EXPECT_EQ(hexOf(ColorMemory::last(ColorKind::highlight)), "#FFFF00");
    EXPECT_EQ(hexOf(ColorMemory::last(ColorKind::fill)), "#DEEAF6");
    for (ColorKind kind : {ColorKind::text, ColorKind::highlight, ColorKind::fill})
        EXPECT_TRUE(ColorMemory::recent(kind).empty());
}

TEST_F(ColorMemoryTest, RecentListMovesARepeatToTheFrontAndStaysPerKind)
{
    ColorMemory::remember(ColorKind::text, QColor(0xFF0000));
    ColorMemory::remember(ColorKind::text, QColor(0x00B050));
    ColorMemory::remember(ColorKind::text, QColor(0xFF0000));
    // Picking red again moves its entry instead of adding one: red, green, red leaves two colours,
    // not three.
    EXPECT_EQ(hexes(ColorMemory::recent(ColorKind::text)), (QStringList{"#FF0000", "#00B050"}));
    EXPECT_EQ(hexOf(ColorMemory::last(ColorKind::text)), "#FF0000");
    EXPECT_TRUE(ColorMemory::recent(ColorKind::highlight).empty());
    EXPECT_TRUE(ColorMemory::recent(ColorKind::fill).empty());
    EXPECT_EQ(hexOf(ColorMemory::last(ColorKind::fill)), "#DEEAF6");
}

// The expected list is built by putting each pick in front, then dropping the oldest, #0A0000. The
// newest has red 11 * 10 = 110, or 6E.
TEST_F(ColorMemoryTest, ElevenPicksKeepTheLastTenNewestFirst)
{
    QStringList expected;
    for (int i = 1; i <= 11; ++i) {
        const QColor c(i * 10, 0, 0);
        ColorMemory::remember(ColorKind::fill, c);
        expected.prepend(hexOf(c));
    }
    expected.removeLast();
    EXPECT_EQ(hexes(ColorMemory::recent(ColorKind::fill)), expected);
    EXPECT_EQ(ColorMemory::recent(ColorKind::fill).size(), 10u);
    EXPECT_EQ(hexOf(ColorMemory::recent(ColorKind::fill).front()), "#6E0000");
}
