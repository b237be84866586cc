/*
 * Checks the Layout, Review and View tabs by what they change in the document controller, the
 * settings and the view mode, and by how their buttons and menus show those values again. Page
 * setups are applied asynchronously, so a test triggers an entry, waits until the controller's
 * page() has changed, and then looks at the controls. Settings, find mode and reading mode are
 * checked straight after the trigger, without a wait. Menus are opened again after a change before
 * their marks are read. The last test goes through the tabs and the Layout menus in both themes
 * and takes pictures of them.
 */
#include "checktoggle.h"
#include "documentcontroller.h"
#include "hoversurface.h"
#include "layouttab.h"
#include "reviewtab.h"
#include "ribbon.h"
#include "ribbonbody.h"
#include "ribbondropdown.h"
#include "ribbonlargebutton.h"
#include "ribbonmenuitem.h"
#include "ribbontesting.h"
#include "uitesting.h"

#include <QImage>

using namespace orvel;
using namespace orvel::test;

namespace {

// The Layout, Review and View tabs over a controller whose page is never attached: page setups
// go to the document controller, settings to the settings service.
class PageTabs : public RibbonFixture
{
protected:
    // The tab takes the language in force when it is built, so setLanguage() comes before this
    // where a test needs English. The caller's local pointer destroys the tab at the end of the
    // test body, before the fixture's TearDown().
    template<typename Tab>
    std::unique_ptr<Tab> make()
    {
        auto tab = std::make_unique<Tab>(*app);
        tab->show();
        return tab;
    }

    // Starts the asynchronous change and waits for its done flag, so that page() already holds the
    // new setup when this returns. If the wait fails, the ASSERT leaves this helper but not the
    // test.
    void applyPage(const PageSetup& page)
    {
        auto done = startVoid(app->doc().applyPage(page));
        ASSERT_TRUE(waitUntil([&] { return done->done; }));
    }

    // The entries of an opened menu, as "label|subtitle|marked".
    static QStringList entries(RibbonDropdown* menu)
    {
        QStringList out;
        for (const RibbonMenuItem* item : menu->popup()->findChildren<RibbonMenuItem*>())
            out << item->label() + QLatin1Char('|') + item->options().subtitle
                       + (item->isMarked() ? QStringLiteral("|marked") : QString());
        return out;
    }

    // Searches by object name, such as "margins:wide", which does not depend on the language. It
    // returns null when the menu has no such entry; the check on "paper:custom" relies on that.
    static RibbonMenuItem* entry(RibbonDropdown* menu, const QString& name)
    {
        return menu->popup()->findChild<RibbonMenuItem*>(name);
    }
};

} // namespace

TEST_F(PageTabs, MarginPresetsAreMarkedAndApplied)
{
    auto tab = make<LayoutTab>();
    RibbonDropdown* menu = tab->marginsMenu();
    menu->open();
    ASSERT_TRUE(menu->isOpen());
    // Four presets and the entry for custom margins, which has an empty subtitle.
    EXPECT_EQ(menu->popup()->findChildren<RibbonMenuItem*>().size(), 5);
    // Margins are kept in millimetres and shown in centimetres: the 25 mm of a new page read "2,5
    // cm" and so mark the normal preset.
    EXPECT_EQ(entries(menu),
              (QStringList{
                  QStringLiteral("Normales|Haut 2,5 cm · Bas 2,5 cm\nGauche 2,5 cm · Droite 2,5 cm|marked"),
                  QStringLiteral("Étroites|Haut 1,27 cm · Bas 1,27 cm\nGauche 1,27 cm · Droite 1,27 cm"),
                  QStringLiteral("Modérées|Haut 2,54 cm · Bas 2,54 cm\nGauche 1,91 cm · Droite 1,91 cm"),
                  QStringLiteral("Larges|Haut 2,54 cm · Bas 2,54 cm\nGauche 5,08 cm · Droite 5,08 cm"),
                  QStringLiteral("Marges personnalisées…|"),
              }));
    EXPECT_EQ(menu->popup()->width() >= 300, true);

    // A5 landscape keeps its paper and orientation; only the margins change.
    applyPage(PageSetup{}.copyWith({.paper = PaperSize::a5,
                                    .orientation = PageOrientation::landscape}));
    menu->open();
    entry(menu, QStringLiteral("margins:wide"))->trigger();
    EXPECT_FALSE(menu->isOpen());
    // The wide preset's 5,08 cm at the sides is 50.8 mm in the page setup, and its 2,54 cm at the
    // top is the 25.4 checked below.
    ASSERT_TRUE(waitUntil([&] { return app->doc().page().marginLeftMm == 50.8; }));
    const PageSetup page = app->doc().page();
    EXPECT_EQ(page.paper, PaperSize::a5);
    EXPECT_EQ(page.orientation, PageOrientation::landscape);
    EXPECT_EQ(page.marginTopMm, 25.4);
    // Opened again so that the marks are read from the new setup.
    menu->open();
    QStringList marked;
    for (const QString& e : entries(menu))
        if (e.endsWith(QStringLiteral("|marked")))
            marked << e.section(QLatin1Char('|'), 0, 0);
    // Section 0 of an entry is its label, so "Larges|Haut…|marked" is reduced to "Larges".
    // Comparing the whole list also shows that the mark has left the normal preset.
    EXPECT_EQ(marked, QStringList{QStringLiteral("Larges")});
    menu->close();
}

TEST_F(PageTabs, OrientationAndPaperFollowThePageSetup)
{
    // Set before the tab is built, so that titles are English and sizes use a point, as in "29.7
    // cm".
    setLanguage(QStringLiteral("en"));
    auto tab = make<LayoutTab>();
    EXPECT_TRUE(tab->portraitButton()->isActive());
    EXPECT_FALSE(tab->landscapeButton()->isActive());
    EXPECT_EQ(tab->landscapeButton()->title(), QStringLiteral("Landscape"));

    tab->landscapeButton()->trigger();
    ASSERT_TRUE(waitUntil(
        [&] { return app->doc().page().orientation == PageOrientation::landscape; }));
    EXPECT_TRUE(tab->landscapeButton()->isActive());
    EXPECT_FALSE(tab->portraitButton()->isActive());
    // A new orientation is a change to the document, so it counts as unsaved.
    EXPECT_TRUE(app->doc().isDirty());

    // A change made elsewhere (an opened document, an undo) shows too.
    applyPage(app->doc().page().copyWith({.orientation = PageOrientation::portrait}));
    EXPECT_TRUE(tab->portraitButton()->isActive());

    RibbonDropdown* paper = tab->paperMenu();
    paper->open();
    ASSERT_TRUE(paper->isOpen());
    EXPECT_EQ(entries(paper), (QStringList{
                                  QStringLiteral("A4|21 cm × 29.7 cm|marked"),
                                  QStringLiteral("A5|14.8 cm × 21 cm"),
                                  QStringLiteral("A3|29.7 cm × 42 cm"),
                                  QStringLiteral("US Letter|21.59 cm × 27.94 cm"),
                                  QStringLiteral("US Legal|21.59 cm × 35.56 cm"),
                              }));
    // The menu is searched by the stable id, and the mark must move from A4 to the chosen paper.
    entry(paper, QStringLiteral("paper:legal"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return app->doc().page().paper == PaperSize::legal; }));
    paper->open();
    EXPECT_TRUE(entry(paper, QStringLiteral("paper:legal"))->isMarked());
    EXPECT_FALSE(entry(paper, QStringLiteral("paper:a4"))->isMarked());
    paper->close();
}

// A page with its own width and height gets an extra entry in the paper menu, marked and labelled
// with that size: 140 by 210 mm becomes "14 cm × 21 cm". Picking a standard paper drops the custom
// size, and the entry is gone at the next opening.
TEST_F(PageTabs, ADocumentsOwnPaperSizeShowsAsCustom)
{
    auto tab = make<LayoutTab>();
    PageSetup booklet;
    booklet.customWidthMm = 140;
    booklet.customHeightMm = 210;
    applyPage(booklet);
    RibbonDropdown* paper = tab->paperMenu();
    paper->open();
    shot(paper->popup(), QStringLiteral("paper-size-menu-custom-light"));
    QStringList marked;
    // The full text is kept here, unlike in the margins test, because the size in the subtitle is
    // part of what is checked.
    for (const QString& e : entries(paper))
        if (e.endsWith(QStringLiteral("|marked")))
            marked << e;
    EXPECT_EQ(marked, QStringList{QStringLiteral("Personnalisé|14 cm × 21 cm|marked")});
    entry(paper, QStringLiteral("paper:a5"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return !app->doc().page().hasCustomPaper(); }));
    EXPECT_EQ(app->doc().page().paper, PaperSize::a5);
    paper->open();
    EXPECT_EQ(entry(paper, QStringLiteral("paper:custom")), nullptr);
    paper->close();
}

// On A4, 210 mm less 180 mm of margins leaves exactly the 30 mm minimum, so nothing is reduced and
// nothing is said. A5 is 148 mm wide and would leave -32 mm. The side margins may then take 118 mm
// together, about 59 mm each, which is why the left one is expected above 55.
TEST_F(PageTabs, AnotherPaperNeverLeavesMarginsWithoutRoom)
{
    auto tab = make<LayoutTab>();
    // Connected before the first page setup, so that the count of 0 below covers it.
    QSignalSpy said(&app->doc(), &DocumentController::notified);
    // 9 + 9 cm at the sides of A4 leave 3 cm; on A5 they would leave less than nothing.
    applyPage(PageSetup{}.copyWith({.marginRightMm = 90, .marginLeftMm = 90}));
    EXPECT_EQ(said.count(), 0);
    tab->paperMenu()->open();
    entry(tab->paperMenu(), QStringLiteral("paper:a5"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return app->doc().page().paper == PaperSize::a5; }));
    const PageSetup page = app->doc().page();
    // The small tolerance absorbs floating-point error in the subtraction.
    EXPECT_GE(page.widthMm() - page.marginLeftMm - page.marginRightMm, 30 - 1e-9);
    EXPECT_NEAR(page.marginLeftMm, page.marginRightMm, 0.1);
    EXPECT_GT(page.marginLeftMm, 55);
    // The width was the problem, so the top margin keeps its 25 mm.
    EXPECT_EQ(page.marginTopMm, 25);
    ASSERT_EQ(said.count(), 1);
    EXPECT_EQ(said[0][0].toString(), QStringLiteral("Les marges ont été réduites pour garder une "
                                                    "zone de texte d'au moins 3 cm."));
}

TEST_F(PageTabs, ReviewAndViewFollowTheSettingsAndTheViewMode)
{
    auto review = make<ReviewTab>();
    auto view = make<ViewTab>();
    // The starting value is read and not assumed; the checks after the trigger compare with its
    // opposite.
    const bool spelling = app->settings().spellcheck;
    RibbonLargeButton* spell = review->largeButton(QStringLiteral("spelling"));
    ASSERT_NE(spell, nullptr);
    EXPECT_EQ(spell->isActive(), spelling);
    EXPECT_EQ(spell->options().hint,
              QStringLiteral("Souligne les fautes en rouge ; clic droit sur un mot pour les "
                             "suggestions."));
    spell->trigger();
    EXPECT_EQ(app->settings().spellcheck, !spelling);
    EXPECT_EQ(spell->isActive(), !spelling);
    EXPECT_EQ(review->largeButton(QStringLiteral("wordCount"))->title(),
              QStringLiteral("Statistiques"));
    review->largeButton(QStringLiteral("replace"))->trigger();
    EXPECT_EQ(app->find(), FindMode::replace);

    // The two buttons show one reading mode from opposite sides, so exactly one of them is active
    // at each step.
    RibbonLargeButton* read = view->largeButton(QStringLiteral("readMode"));
    RibbonLargeButton* print = view->largeButton(QStringLiteral("printLayout"));
    EXPECT_FALSE(read->isActive());
    EXPECT_TRUE(print->isActive());
    read->trigger();
    EXPECT_TRUE(app->readingMode());
    EXPECT_TRUE(read->isActive());
    EXPECT_FALSE(print->isActive());
    print->trigger();
    EXPECT_FALSE(read->isActive());
    EXPECT_TRUE(print->isActive());

    CheckToggle* ruler = view->checkToggle(QStringLiteral("ruler"));
    CheckToggle* grid = view->checkToggle(QStringLiteral("gridlines"));
    ASSERT_TRUE(ruler && grid);
    EXPECT_EQ(ruler->isTicked(), app->settings().showRuler);
    const bool showRuler = app->settings().showRuler;
    ruler->trigger();
    EXPECT_EQ(app->settings().showRuler, !showRuler);
    EXPECT_EQ(ruler->isTicked(), !showRuler);
    // The grid toggle has to keep following its own setting after the ruler has been switched.
    EXPECT_EQ(grid->isTicked(), app->settings().showGrid);

    // Starts away from 100 %, since otherwise the reset to 1.0 would prove nothing.
    app->setZoom(3.5);
    view->largeButton(QStringLiteral("zoom100"))->trigger();
    EXPECT_EQ(app->settings().zoom, 1.0);
    EXPECT_EQ(view->largeButton(QStringLiteral("zoom"))->title(), QStringLiteral("Zoom…"));
}

TEST_F(PageTabs, PicturesOfTheThreeTabsAndTheirMenus)
{
    setLanguage(QStringLiteral("en"));
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // Applied before the widgets are created, so that they are built in the theme being
        // pictured.
        AppTheme::apply(dark);
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        auto window = std::make_unique<QWidget>();
        window->resize(1300, 160);
        // The window owns the ribbon as its parent, so the raw pointer is valid for this round of
        // the loop.
        auto* ribbon = new Ribbon(*app, window.get());
        ribbon->setGeometry(0, 0, 1300, 160);
        window->show();
        for (RibbonTabId id : {RibbonTabId::layout, RibbonTabId::review, RibbonTabId::view}) {
            app->setRibbonTab(id);
            // A picture taken too early would show a half-finished transition. The wait therefore
            // asks for the right tab, a settled body, no fade effect left on the content, and
            // hover surfaces that have come to rest.
            waitUntil([&] {
                const auto surfaces = ribbon->findChildren<HoverSurface*>();
                // The new content has faded in.
                return ribbon->displayedTab() == id && ribbon->isBodySettled()
                       && ribbon->body()->content()->graphicsEffect() == nullptr
                       && std::all_of(surfaces.begin(), surfaces.end(),
                                      [](const HoverSurface* s) { return s->isSettled(); });
            });
            const QString name = id == RibbonTabId::layout   ? QStringLiteral("layout")
                                 : id == RibbonTabId::review ? QStringLiteral("review")
                                                             : QStringLiteral("view");
            const QImage image = shot(ribbon, name + QStringLiteral("-tab-") + theme);
            EXPECT_FALSE(image.isNull());
        }
        // The loop above ended on the View tab. The Layout tab is needed again, because its menus
        // are reached through the body's content.
        app->setRibbonTab(RibbonTabId::layout);
        auto* layout = qobject_cast<LayoutTab*>(ribbon->body()->content());
        ASSERT_TRUE(layout);
        for (RibbonDropdown* menu : {layout->marginsMenu(), layout->paperMenu()}) {
            menu->open();
            ASSERT_TRUE(menu->isOpen());
            const QString what = menu == layout->marginsMenu() ? QStringLiteral("margins")
                                                               : QStringLiteral("paper-size");
            shot(menu->popup(), what + QStringLiteral("-menu-") + theme);
            menu->close();
        }
        // Undone at the end of each round, so that the theme does not carry over into the next
        // one.
        AppTheme::reset();
    }
}
