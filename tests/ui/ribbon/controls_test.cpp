/*
 * Exercises the ribbon's basic widgets one by one, without a full ribbon: buttons, rows of
 * buttons, a scrolling menu and a tab. Mouse events are sent straight to the widgets, and the
 * tests read back state, target colours and size hints. Where a change is animated, the target
 * value is checked at once and the end of the animation is awaited separately.
 */
#include "hoversurface.h"
#include "ovtheme.h"
#include "ribbonlargebutton.h"
#include "ribbonrows.h"
#include "ribbonsmallbutton.h"
#include "scrollablemenu.h"
#include "tab.h"
#include "testsupport.h"

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;

// Follows one button through its states. Without an action it ignores clicks and keeps the arrow
// cursor; with one, a pressed background wins over the active one, and the active one over the
// transparent resting state.
TEST(HoverSurfaceStates, DisabledWithoutActionAndPrecedenceOfBackgrounds)
{
    const OvPalette& pal = OvPalette::of();
    int runs = 0;
    RibbonSmallButton button({.icon = Icon::bold, .tooltip = "Bold"});
    button.show();
    EXPECT_FALSE(button.hasAction());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_FALSE(button.isPressed());
    EXPECT_EQ(button.cursor().shape(), Qt::ArrowCursor);

    button.setAction([&] { ++runs; });
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(button.targetBackground().alpha(), 0);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(runs, 1);

    // Released outside the surface: no action.
    QTest::mousePress(&button, Qt::LeftButton);
    EXPECT_TRUE(button.isPressed());
    EXPECT_EQ(button.targetBackground(), pal.pressed);
    // The negative position lies outside the button, which lets a user cancel a click by dragging
    // away before letting go.
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_EQ(runs, 1);

    button.setActive(true);
    EXPECT_EQ(button.targetBackground(), pal.active);
    QTest::mousePress(&button, Qt::LeftButton);
    EXPECT_EQ(button.targetBackground(), pal.pressed);
    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_EQ(runs, 2);
    // The colour on screen moves gradually towards the target, so the button settles some time
    // after the last release.
    EXPECT_TRUE(waitUntil([&] { return button.isSettled(); }));
}

// The limit lies between two and three rows. Two normal rows need 2 * 28 + 6 = 62 pixels; three
// dense ones need 3 * 20 + 2 * 2 = 64, where three normal rows would take 96. The gap of 6 asked
// for is therefore replaced by 2 in the dense case.
TEST(RibbonRowsDensity, MoreThanTwoRowsMakeSmallButtonsDense)
{
    const auto make = [] { return new RibbonSmallButton({.icon = Icon::cut}); };
    RibbonSmallButton* a = make();
    RibbonSmallButton* b = make();
    RibbonRows two({{a}, {b}}, 6);
    EXPECT_FALSE(two.isDense());
    EXPECT_EQ(two.gap(), 6);
    EXPECT_EQ(a->sizeHint(), QSize(26, 28));

    RibbonSmallButton* c = make();
    RibbonSmallButton* d = make();
    RibbonSmallButton* e = make();
    RibbonRows three({{c}, {d}, {e}}, 6);
    EXPECT_TRUE(three.isDense());
    EXPECT_EQ(three.gap(), 2);
    EXPECT_EQ(c->sizeHint().height(), 20);
    EXPECT_TRUE(DenseScope::isDense(e));
    // Density belongs to each group: creating the dense one has not changed the buttons of the
    // first.
    EXPECT_FALSE(DenseScope::isDense(a));
}

TEST(RibbonButtons, SizesAndTooltipTitles)
{
    RibbonSmallButton plain({.icon = Icon::cut, .tooltip = "Cut"});
    RibbonSmallButton labelled({.icon = Icon::cut, .tooltip = "Cut", .label = "Couper"});
    RibbonSmallButton menu({.icon = Icon::lineSpacing, .tooltip = "Spacing", .menu = true});
    EXPECT_EQ(plain.sizeHint().width(), 26);
    EXPECT_GT(labelled.sizeHint().width(), 26 + 10);
    EXPECT_EQ(menu.sizeHint().width(), 18 + 2 + 10 + 10);
    EXPECT_TRUE(labelled.toolTip().contains(">Cut</span>"));

    // The line break in the label is for display; the title and the tooltip have a space in its
    // place.
    RibbonLargeButton two({.icon = Icon::paste, .label = "Nouvelle\néquation"});
    EXPECT_EQ(two.title(), "Nouvelle équation");
    EXPECT_TRUE(two.toolTip().contains("Nouvelle équation"));
    EXPECT_EQ(two.sizeHint().height(), 66);
    // The width follows the label within limits: one letter still gets 50 pixels, and a long line
    // stops at 86.
    RibbonLargeButton tiny({.icon = Icon::paste, .label = "A"});
    EXPECT_EQ(tiny.sizeHint().width(), 50);
    RibbonLargeButton wide({.icon = Icon::paste, .label = "A very long single line label"});
    EXPECT_EQ(wide.sizeHint().width(), 86);
}

// Three cases: content too tall for the window is cut to 420, short content keeps its own height
// of 100, and a very low window still gives 240.
TEST(ScrollableMenuHeight, CappedByTheWindowWithinBounds)
{
    QWidget window;
    window.resize(800, 600);
    auto* tall = new QWidget;
    tall->setMinimumHeight(2000);
    ScrollableMenu capped(tall, 200, &window);
    EXPECT_EQ(capped.size(), QSize(200, 420));

    auto* shortContent = new QWidget;
    auto* layout = new QVBoxLayout(shortContent);
    auto* child = new QWidget;
    child->setFixedHeight(100);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    ScrollableMenu fitting(shortContent, 120, &window);
    EXPECT_EQ(fitting.size(), QSize(120, 100));

    // The lower bound wins even over the window: the menu is 240 high in a window of 200, so that
    // a usable part of the list stays visible.
    window.resize(800, 200);
    auto* again = new QWidget;
    again->setMinimumHeight(2000);
    ScrollableMenu floor(again, 200, &window);
    EXPECT_EQ(floor.height(), 240);
}

TEST(TabUnderline, GrowsWhenSelected)
{
    int downs = 0;
    Tab tab("Insertion", std::nullopt, [&] { ++downs; });
    tab.show();
    EXPECT_EQ(tab.underline(), 0);
    // Reacts on the pointer going down, before any release.
    QTest::mousePress(&tab, Qt::LeftButton);
    EXPECT_EQ(downs, 1);
    QTest::mouseRelease(&tab, Qt::LeftButton);
    EXPECT_EQ(downs, 1);
    tab.setSelected(true);
    // The underline grows by animation, so right after selection it has not reached its full value
    // of 1.
    EXPECT_LT(tab.underline(), 1);
    EXPECT_TRUE(waitUntil([&] { return tab.underline() == 1.0; }));
    tab.setSelected(false);
    // Deselecting is immediate: the value is 0 without any waiting.
    EXPECT_EQ(tab.underline(), 0);
}
