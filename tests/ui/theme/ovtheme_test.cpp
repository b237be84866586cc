/*
 * Checks that one accent colour drives the whole theme: its own shades, the tinted light and dark
 * palettes, the palette a widget draws with, and the gradients. Accent and theme are static state
 * shared by the process, so tests that set no accent rely on blue being current. The fixture puts
 * both back after each test.
 */
#include "ovtheme.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

class ThemeTest : public ::testing::Test
{
protected:
    // Runs after a failed expectation too. Without it a purple accent or an applied theme would
    // carry over into the next test.
    void TearDown() override
    {
        AppTheme::reset();
        OvColors::setAccent("blue");
    }
};

} // namespace

TEST_F(ThemeTest, AccentsByIdFallBackToBlue)
{
    EXPECT_EQ(OvAccent::all().size(), 7u);
    EXPECT_EQ(OvAccent::byId("teal").primary, QColor(0x0E7490));
    // An unknown id and an empty one both give the blue accent.
    EXPECT_EQ(OvAccent::byId("orange").id, "blue");
    EXPECT_EQ(OvAccent::byId("").id, "blue");
    OvColors::setAccent("purple");
    EXPECT_EQ(OvColors::blue(), QColor(0x6D28D9));
    EXPECT_EQ(OvColors::blueLight(), QColor(0x7C3AED));
    EXPECT_EQ(OvColors::blueDark(), QColor(0x5B21B6));
    // The accent was purple here, so an unknown id resets it to blue and does not keep the
    // previous one.
    OvColors::setAccent("nope");
    EXPECT_EQ(OvColors::accent().id, "blue");
}

TEST_F(ThemeTest, LightTintingMixesTheSurfaceTowardsTheAccent)
{
    // White mixed 7 % towards the accent, per channel, rounded.
    const auto expectMix = [](const QColor& got, const QColor& tint, double t) {
        // For red 0x1E (30) at 0.07 this is 255 - 225 * 0.07 = 239.25, rounded to 239.
        EXPECT_EQ(got.red(), qRound(255 + (tint.red() - 255) * t));
        EXPECT_EQ(got.green(), qRound(255 + (tint.green() - 255) * t));
        EXPECT_EQ(got.blue(), qRound(255 + (tint.blue() - 255) * t));
    };
    const OvPalette blue = AppTheme::lightPalette();
    expectMix(blue.hover, QColor(0x1E4FD8), 0.07);
    expectMix(blue.pressed, QColor(0x1E4FD8), 0.14);
    expectMix(blue.active, QColor(0x1E4FD8), 0.15);
    expectMix(blue.activeBorder, QColor(0x1E4FD8), 0.40);
    OvColors::setAccent("green");
    // The palette is asked for again, since its tints follow the accent current at the call.
    expectMix(AppTheme::lightPalette().hover, QColor(0x0F7B5F), 0.07);
    // The twelve other colours are the table's.
    EXPECT_EQ(blue.surface, QColor(0xFFFFFF));
    EXPECT_EQ(blue.workspace, QColor(0xE9ECF1));
    // fromRgba keeps the alpha 0x4A; the plain QColor(0x...) constructor would make the colour
    // opaque.
    EXPECT_EQ(blue.shadow, QColor::fromRgba(0x4A1A1E2A));
}

TEST_F(ThemeTest, DarkTintingUsesTheLightVariant)
{
    const OvPalette dark = AppTheme::darkPalette();
    EXPECT_TRUE(dark.isDark());
    EXPECT_FALSE(AppTheme::lightPalette().isDark());
    EXPECT_EQ(dark.active, mixColor(QColor(0x242833), QColor(0x2D63F0), 0.28));
    EXPECT_EQ(dark.hover, mixColor(QColor(0x242833), QColor(0x2D63F0), 0.12));
    EXPECT_EQ(dark.text, QColor(0xE8EAF0));
}

TEST_F(ThemeTest, ViewsOutsideAnyThemeDrawWithTheUntintedLightPalette)
{
    QWidget view;
    // Must come before the first apply(): afterwards the same parentless widget gets the tinted
    // palette.
    EXPECT_EQ(OvPalette::of(&view), OvPalette::light());
    AppTheme::apply(true);
    EXPECT_TRUE(AppTheme::isDark());
    EXPECT_EQ(OvPalette::of(&view), AppTheme::darkPalette());
    // apply() also changes the application-wide Qt palette, not just OvPalette.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0x20232C));
    AppTheme::apply(false);
    EXPECT_EQ(OvPalette::of(&view), AppTheme::lightPalette());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0xF4F6FA));
}

TEST_F(ThemeTest, GradientsRunFromTheAccent)
{
    OvColors::setAccent("red");
    const QLinearGradient title = OvColors::titleGradient(QRectF(0, 0, 100, 40));
    EXPECT_EQ(title.stops().front().second, QColor(0xB91C3B));
    EXPECT_EQ(title.stops().back().second, QColor(0xD0244A));
    // The title gradient runs left to right across the rectangle's width, the backstage one down
    // its height.
    EXPECT_EQ(title.finalStop(), QPointF(100, 0));
    const QLinearGradient back = OvColors::backstageGradient(QRectF(0, 0, 100, 40));
    EXPECT_EQ(back.stops().back().second, QColor(0x8F1530));
    EXPECT_EQ(back.finalStop(), QPointF(0, 40));
}
