/*
 * Checks the ribbon as a whole: which tab is displayed, when the body is collapsed, peeking or
 * pinned, which contextual tabs show, and how the row copes with a narrow window. Presses enter
 * through the tab bar's onDown(), either as real mouse events or with a chosen time in
 * milliseconds, which makes the double-press limit testable without sleeping. The controller holds
 * the chosen tab, the peek flag and the collapse setting, and the ribbon derives what it displays
 * from them and the editor state. The displayed tab may therefore differ from the stored one for a
 * moment, and animated changes are awaited.
 */
#include "filebutton.h"
#include "hometab.h"
#include "localization.h"
#include "placeholdertab.h"
#include "ribbon.h"
#include "ribbonbody.h"
#include "ribbonsmallbutton.h"
#include "ribbontabbar.h"
#include "ribbontesting.h"
#include "tab.h"

#include <QDateTime>
#include <QTest>
#include <QWheelEvent>

using namespace orvel;
using namespace orvel::test;

namespace {

// An arbitrary base for hand-made press times; just the differences between presses count.
constexpr qint64 t0 = 5'000'000;

class RibbonTest : public RibbonFixture
{
protected:
    // The ribbon is a child of a plain window without a layout, so its geometry is set by hand and
    // does not follow later window resizes.
    void SetUp() override
    {
        RibbonFixture::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(1400, 200);
        ribbon = new Ribbon(*app, window.get());
        ribbon->setGeometry(0, 0, 1400, 160);
        window->show();
    }

    // Destroying the window also deletes the ribbon, its child, before the base fixture tears
    // down.
    void TearDown() override
    {
        window.reset();
        RibbonFixture::TearDown();
    }

    // The stored setting alone. While the ribbon peeks it stays true although the body is open, so
    // it is not the same as isCollapsedForDisplay().
    bool collapsedSetting() const { return app->settings().ribbonCollapsed; }
    RibbonTabBar* bar() const { return ribbon->tabBar(); }
    bool bodySettledOpen() const
    {
        return ribbon->isBodySettled() && !ribbon->isCollapsedForDisplay();
    }
    // Being collapsed is not enough here: the animation must have ended and the body must be
    // hidden as well.
    bool bodySettledClosed() const
    {
        return ribbon->isBodySettled() && ribbon->isCollapsedForDisplay()
               && !ribbon->body()->isVisible();
    }

    std::unique_ptr<QWidget> window;
    Ribbon* ribbon = nullptr;
};

} // namespace

TEST_F(RibbonTest, StartsOnHomeWithTheFixedTabsAndTheBodyShown)
{
    EXPECT_EQ(ribbon->displayedTab(), RibbonTabId::home);
    EXPECT_TRUE(qobject_cast<HomeTab*>(ribbon->body()->content()));
    EXPECT_TRUE(bar()->tab(RibbonTabId::home)->isSelected());
    // At the start no contextual tab has its condition met, so a tab is shown exactly when it is
    // not contextual.
    for (RibbonTabId id : kRibbonTabs)
        EXPECT_EQ(bar()->isTabShown(id), !isContextualTab(id)) << int(id);
    EXPECT_EQ(bar()->tab(RibbonTabId::home)->label(), "Accueil");
    EXPECT_EQ(bar()->fileButton()->label(), "Fichier");
    EXPECT_TRUE(ribbon->body()->isVisible());
    // The small logo stands in for the one in the body, so it appears once the body is collapsed.
    EXPECT_FALSE(bar()->smallLogo()->isVisible());
    EXPECT_EQ(bar()->height(), 42);
    EXPECT_EQ(ribbon->body()->height(), 96);
}

// The presses fall at 0, 380, 759, 769 and 779 ms. The gap of 380 is just too long, but that
// second press starts a new pair, and 379 ms later the third one toggles. The fourth comes quickly
// but on another tab, so it counts as single. The fifth follows it on the same tab after 10 ms and
// is a double press.
TEST_F(RibbonTest, DoublePressTogglesOnlyUnder380MsOnTheSameTab)
{
    bar()->onDown(RibbonTabId::home, t0);
    bar()->onDown(RibbonTabId::home, t0 + 380);
    EXPECT_FALSE(collapsedSetting());

    bar()->onDown(RibbonTabId::home, t0 + 380 + 379);
    EXPECT_TRUE(collapsedSetting());
    EXPECT_TRUE(waitUntil([&] { return bodySettledClosed(); }));
    EXPECT_TRUE(bar()->smallLogo()->isVisible());

    // A quick press on another tab is a single press: with the ribbon collapsed it peeks.
    bar()->onDown(RibbonTabId::insert, t0 + 380 + 379 + 10);
    EXPECT_TRUE(collapsedSetting());
    EXPECT_TRUE(app->ribbonPeek());
    EXPECT_EQ(app->ribbonTab(), RibbonTabId::insert);

    // Double press while peeking: pins the ribbon again and clears the peek.
    bar()->onDown(RibbonTabId::insert, t0 + 380 + 379 + 20);
    EXPECT_FALSE(collapsedSetting());
    EXPECT_FALSE(app->ribbonPeek());
    EXPECT_TRUE(waitUntil([&] { return bodySettledOpen(); }));
}

// The two presses on Home are 100 ms apart, well under the limit, but the one on Insert lies
// between them. A press is compared with the one just before it, not with the last one on its own
// tab.
TEST_F(RibbonTest, QuickPressesOnDifferentTabsNeverToggle)
{
    bar()->onDown(RibbonTabId::home, t0);
    bar()->onDown(RibbonTabId::insert, t0 + 50);
    bar()->onDown(RibbonTabId::home, t0 + 100);
    EXPECT_FALSE(collapsedSetting());
    EXPECT_FALSE(app->ribbonPeek());
    EXPECT_EQ(app->ribbonTab(), RibbonTabId::home);
}

TEST_F(RibbonTest, PeekWhileCollapsed)
{
    // Collapses the ribbon through the controller. Peeking is then a temporary opening on top of
    // that setting, which is still true at the end of the test.
    app->toggleRibbon();
    ASSERT_TRUE(waitUntil([&] { return bodySettledClosed(); }));

    // A press on Insert shows the body on Insert; the real pointer-down reaches onDown.
    QTest::mousePress(bar()->tab(RibbonTabId::insert), Qt::LeftButton);
    QTest::mouseRelease(bar()->tab(RibbonTabId::insert), Qt::LeftButton);
    EXPECT_TRUE(app->ribbonPeek());
    EXPECT_EQ(app->ribbonTab(), RibbonTabId::insert);
    EXPECT_TRUE(waitUntil([&] { return bodySettledOpen(); }));
    EXPECT_EQ(ribbon->displayedTab(), RibbonTabId::insert);
    auto* placeholder = qobject_cast<PlaceholderTab*>(ribbon->body()->content());
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->title(), "Insertion");
    EXPECT_EQ(ribbon->body()->pinButton()->tooltipTitle(), S::current().pinRibbon());

    // A second single press on the peeking tab hides it again.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    bar()->onDown(RibbonTabId::insert, now + 1000);
    EXPECT_FALSE(app->ribbonPeek());
    EXPECT_TRUE(waitUntil([&] { return bodySettledClosed(); }));

    // Peek on Insert, then Home: the body stays open and switches to Home.
    bar()->onDown(RibbonTabId::insert, now + 2000);
    bar()->onDown(RibbonTabId::home, now + 3000);
    EXPECT_TRUE(app->ribbonPeek());
    EXPECT_EQ(app->ribbonTab(), RibbonTabId::home);
    EXPECT_TRUE(waitUntil([&] { return bodySettledOpen(); }));
    EXPECT_TRUE(qobject_cast<HomeTab*>(ribbon->body()->content()));
    EXPECT_TRUE(collapsedSetting());
}

// The button names what the next press will do, so its tooltip changes from collapsing to pinning
// as soon as the setting flips.
TEST_F(RibbonTest, PinButtonTogglesTheCollapseSetting)
{
    RibbonSmallButton* pin = ribbon->body()->pinButton();
    EXPECT_EQ(pin->tooltipTitle(), S::current().collapseRibbon());
    pin->trigger();
    EXPECT_TRUE(collapsedSetting());
    EXPECT_EQ(pin->tooltipTitle(), S::current().pinRibbon());
    EXPECT_TRUE(waitUntil([&] { return bodySettledClosed(); }));
}

TEST_F(RibbonTest, LeavingTheTableFallsBackToHomeAfterTheFrame)
{
    // The state comes first: without it the table tab would not be available and the ribbon would
    // fall back to Home.
    state(R"("inTable":true)");
    app->setRibbonTab(RibbonTabId::table);
    EXPECT_TRUE(bar()->isTabShown(RibbonTabId::table));
    EXPECT_EQ(ribbon->displayedTab(), RibbonTabId::table);
    EXPECT_TRUE(bar()->tab(RibbonTabId::table)->isSelected());

    state();
    // Home is displayed at once; the stored tab follows after the frame.
    EXPECT_EQ(ribbon->displayedTab(), RibbonTabId::home);
    EXPECT_TRUE(bar()->tab(RibbonTabId::home)->isSelected());
    EXPECT_FALSE(bar()->isTabShown(RibbonTabId::table));
    EXPECT_TRUE(qobject_cast<HomeTab*>(ribbon->body()->content()));
    // The old value is still stored at this point, which shows that the correction is deferred and
    // not made inside the state change.
    EXPECT_EQ(app->ribbonTab(), RibbonTabId::table);
    EXPECT_TRUE(waitUntil([&] { return app->ribbonTab() == RibbonTabId::home; }));
}

// Asking for a contextual tab by id is not enough to show it. The ribbon displays Home and the
// stored tab follows a little later.
TEST_F(RibbonTest, AContextualTabIsNeverShownWithoutItsFlag)
{
    app->setRibbonTab(RibbonTabId::image);
    EXPECT_EQ(ribbon->displayedTab(), RibbonTabId::home);
    EXPECT_FALSE(bar()->isTabShown(RibbonTabId::image));
    EXPECT_FALSE(bar()->tab(RibbonTabId::image)->isVisible());
    EXPECT_TRUE(waitUntil([&] { return app->ribbonTab() == RibbonTabId::home; }));

    // Another kind of object does not bring it either.
    state(R"("object":{"kind":"shape","wrap":"front","x":1,"y":2,"z":0})");
    EXPECT_TRUE(bar()->isTabShown(RibbonTabId::shape));
    EXPECT_FALSE(bar()->isTabShown(RibbonTabId::image));
    EXPECT_TRUE(bar()->tab(RibbonTabId::shape)->isVisible());

    // An object and a surrounding cadre count independently, so two contextual tabs can be shown
    // together, while the shape tab goes with its object.
    state(R"("object":{"kind":"image","wrap":"inline","x":0,"y":0,"z":0},"inCadre":true)");
    EXPECT_TRUE(bar()->isTabShown(RibbonTabId::image));
    EXPECT_TRUE(bar()->isTabShown(RibbonTabId::cadre));
    EXPECT_FALSE(bar()->isTabShown(RibbonTabId::shape));
    // No release follows: the tab is chosen as the button goes down.
    QTest::mousePress(bar()->tab(RibbonTabId::image), Qt::LeftButton);
    EXPECT_EQ(app->ribbonTab(), RibbonTabId::image);
    EXPECT_EQ(ribbon->displayedTab(), RibbonTabId::image);
}

TEST_F(RibbonTest, FileButtonAndLogoOpenTheBackstage)
{
    // Closed first, so that the click below is what opens the backstage.
    app->closeBackstage();
    ASSERT_FALSE(app->backstage().has_value());
    QTest::mouseClick(bar()->fileButton(), Qt::LeftButton);
    EXPECT_EQ(app->backstage(), BackstagePage::home);
    app->closeBackstage();
    QTest::mouseClick(ribbon->body()->logo(), Qt::LeftButton);
    EXPECT_EQ(app->backstage(), BackstagePage::home);
}

// The limit is a window width of 1500: at 1499 the logo is 56 wide, one pixel more makes it 74.
// Only the window is resized here; the ribbon keeps its 1400, so the logo cannot be going by the
// ribbon's own width.
TEST_F(RibbonTest, LogoFollowsTheWindowWidth)
{
    window->resize(1499, 200);
    EXPECT_TRUE(waitUntil([&] { return ribbon->body()->logo()->logoSize() == 56; }));
    EXPECT_EQ(ribbon->body()->logo()->width(), 56);
    window->resize(1500, 200);
    EXPECT_TRUE(waitUntil([&] { return ribbon->body()->logo()->logoSize() == 74; }));
    EXPECT_EQ(ribbon->body()->logo()->width(), 74);
}

TEST_F(RibbonTest, TrailingSlotsHoldTheQuickBars)
{
    // Created without a parent; the ribbon places them in its tab bar, whose descendants they then
    // are.
    auto* settings = new QWidget;
    auto* access = new QWidget;
    settings->setFixedSize(40, 20);
    access->setFixedSize(30, 20);
    ribbon->setTrailingWidgets(settings, access);
    EXPECT_TRUE(bar()->isAncestorOf(settings));
    EXPECT_TRUE(bar()->isAncestorOf(access));
    EXPECT_TRUE(waitUntil([&] { return settings->isVisible() && access->isVisible(); }));
    // Quick settings first, then quick access, at the right end.
    EXPECT_LT(settings->mapTo(bar(), QPoint()).x(), access->mapTo(bar(), QPoint()).x());
    EXPECT_GT(access->mapTo(bar(), QPoint()).x(), bar()->width() / 2);
}

// The existing tabs change their labels without the ribbon being built again by the test. The body
// is given time, and has to end on a Home tab.
TEST_F(RibbonTest, LanguageChangeRelabelsTheTabs)
{
    setLanguage("en");
    EXPECT_EQ(bar()->tab(RibbonTabId::home)->label(), "Home");
    EXPECT_EQ(bar()->tab(RibbonTabId::artText)->label(), "OrvelArt");
    EXPECT_EQ(bar()->fileButton()->label(), "File");
    EXPECT_TRUE(waitUntil([&] { return qobject_cast<HomeTab*>(ribbon->body()->content()); }));
}

// A plain TEST, so no fixture prepares the settings service. Building the ribbon must then throw a
// logic_error with this message.
TEST(RibbonWithoutSettings, ReportsTheMissingSettingsService)
{
    // Drops a service that an earlier test in the same process might have left behind.
    SettingsService::reset();
    AppController app;
    try {
        Ribbon ribbon(app);
        FAIL() << "built without settings";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "SettingsService.init() n'a pas été appelé.");
    }
}

TEST_F(RibbonTest, TransitionsSettleWithoutLeftovers)
{
    // Switching tabs fades the new content in while it rises into place.
    app->setRibbonTab(RibbonTabId::insert);
    QWidget* content = ribbon->body()->content();
    ASSERT_TRUE(qobject_cast<PlaceholderTab*>(content));
    // The effect has to be there at first; otherwise waiting for it to vanish would also pass
    // without any fade.
    EXPECT_TRUE(content->graphicsEffect());
    EXPECT_TRUE(waitUntil([&] { return content->graphicsEffect() == nullptr; }));
    EXPECT_TRUE(waitUntil([&] { return content->pos() == QPoint(0, 0); }));

    // A contextual tab widens and fades in, then is sized by its label again.
    state(R"("object":{"kind":"artText","wrap":"front","x":0,"y":0,"z":1})");
    Tab* art = bar()->tab(RibbonTabId::artText);
    EXPECT_TRUE(art->isVisible());
    EXPECT_TRUE(waitUntil([&] { return art->graphicsEffect() == nullptr; }));
    // QWIDGETSIZE_MAX is Qt's value for no limit. A maximum left over from the widening would cut
    // off a longer label later.
    EXPECT_EQ(art->maximumWidth(), QWIDGETSIZE_MAX);
    EXPECT_TRUE(waitUntil([&] { return art->width() == art->sizeHint().width(); }));
}

// In a narrow window the tabs give up some of the room around their labels first; too narrow
// even for that, a contextual tab that comes with the selection is scrolled into sight, and the
// wheel moves the row back to the first tabs.
TEST_F(RibbonTest, ANarrowRowShowsTheContextualTabAndScrollsWithTheWheel)
{
    // isVisible() stays true for a tab that is scrolled out of the row. visibleRegion() leaves out
    // what the parents clip, so it equals the full rectangle only when the tab can be seen whole.
    const auto wholeInSight = [](Tab* tab) {
        return tab->isVisible() && tab->visibleRegion().boundingRect() == tab->rect();
    };
    // The ribbon does not follow the window by itself, so both are narrowed.
    const auto narrowTo = [&](int width) {
        window->resize(width, 200);
        ribbon->setGeometry(0, 0, width, 160);
    };
    Tab* home = bar()->tab(RibbonTabId::home);
    Tab* table = bar()->tab(RibbonTabId::table);

    // At this width shrinking the tabs is enough: Home and the table tab are both whole, and Home
    // lies between its minimum and its preferred width.
    narrowTo(660);
    state(R"("inTable":true)");
    EXPECT_TRUE(waitUntil([&] { return wholeInSight(table) && table->graphicsEffect() == nullptr; }));
    EXPECT_TRUE(wholeInSight(home));
    EXPECT_LT(home->width(), home->sizeHint().width()) << "no room was short: no test";
    EXPECT_GE(home->width(), home->minimumSizeHint().width());
    shot(window.get(), QStringLiteral("ribbon-narrow-window-table-tab"));

    narrowTo(480);
    EXPECT_TRUE(waitUntil([&] { return wholeInSight(table); })) << "the table tab is out of sight";
    EXPECT_FALSE(wholeInSight(home)) << "the row is wide enough for every tab: no test";
    // The tabs sit on a row widget inside the scrolling viewport, hence two parents up. The wheel
    // event has to go to that viewport.
    QWidget* viewport = home->parentWidget()->parentWidget();
    // Each turn is one wheel notch, 120 units upwards. sendEvent() delivers it at once, so the
    // condition sees the moved row, and the limit of 20 ends the loop if the row never gets there.
    for (int i = 0; i < 20 && !wholeInSight(home); ++i) {
        QWheelEvent up(QPointF(10, 10), viewport->mapToGlobal(QPointF(10, 10)), QPoint(),
                       QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &up);
    }
    EXPECT_TRUE(wholeInSight(home));
}
