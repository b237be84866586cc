/*
 * Draws a real ribbon in a window, feeds it editor state through the fixture and takes named
 * pictures of the ribbon and its popups. The checks are coarse, such as enough differing pixels or
 * one known background colour, and no picture is compared with a stored one. The theme has to be
 * applied before build(), which shows the ribbon, sends the state and then waits for the fades to
 * end.
 */
#include "colorpickerbutton.h"
#include "fontpicker.h"
#include "hometab.h"
#include "hoversurface.h"
#include "ribbon.h"
#include "ribbonbody.h"
#include "ribbondropdown.h"
#include "ribbonmenuitem.h"
#include "ribbontesting.h"

#include <QImage>
#include <QLineEdit>

using namespace orvel;
using namespace orvel::test;

namespace {

class RibbonShots : public RibbonFixture
{
protected:
    // A 1500 px window holding the ribbon in the current theme, with some formatting reported.
    std::unique_ptr<QWidget> build()
    {
        // The window owns the ribbon, and the ribbon was given *app. Keeping the result in a local
        // of the test body destroys both before TearDown resets app.
        auto window = std::make_unique<QWidget>();
        window->resize(1500, 160);
        auto* ribbon = new Ribbon(*app, window.get());
        ribbon->setGeometry(0, 0, 1500, 160);
        window->show();
        state(R"("bold":true,"fontFamily":"Liberation Sans","fontSize":11,"heading":1,)"
              R"("align":"center","bulletList":true)");
        // Pictures of settled controls: no card, tab or background fade midway.
        waitUntil([&] {
            const auto surfaces = ribbon->findChildren<HoverSurface*>();
            return ribbon->isBodySettled()
                   && std::all_of(surfaces.begin(), surfaces.end(),
                                  [](const HoverSurface* s) { return s->isSettled(); });
        });
        return window;
    }

    // Some pixels differ from the first one: the picture is not a blank surface.
    static bool hasContent(const QImage& image)
    {
        // The image must have at least one pixel. Every third pixel in both directions is sampled,
        // so 1500 by 160 gives 500 times 54, or 27000 samples, of which more than 200 must differ.
        // A surface of one colour gives 0.
        const QRgb first = image.pixel(0, 0);
        int differing = 0;
        for (int y = 0; y < image.height(); y += 3) {
            for (int x = 0; x < image.width(); x += 3)
                differing += image.pixel(x, y) != first;
        }
        return differing > 200;
    }
};

} // namespace

TEST_F(RibbonShots, HomeTabInBothThemesAndTheFontColourMenu)
{
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        AppTheme::apply(dark);
        auto window = build();
        Ribbon* ribbon = window->findChild<Ribbon*>();
        ASSERT_TRUE(ribbon);
        const QImage image = shot(ribbon, dark ? "ribbon_home_dark" : "ribbon_home_light");
        // QImage counts device pixels, so the logical width is multiplied by the ratio of the
        // screen.
        EXPECT_EQ(image.width(), 1500 * image.devicePixelRatio());
        EXPECT_TRUE(hasContent(image));
        // The ribbon's background is the theme's chrome colour.
        const OvPalette& palette = OvPalette::of(ribbon);
        // Two pixels in from the bottom left corner the bare background shows, clear of the body's
        // content.
        EXPECT_EQ(QColor(image.pixel(2, image.height() - 2)), palette.chrome);

        auto* home = qobject_cast<HomeTab*>(ribbon->body()->content());
        ASSERT_TRUE(home);
        RibbonDropdown* menu = home->colorButton(ColorKind::text)->dropdown();
        menu->open();
        ASSERT_TRUE(menu->isOpen());
        const QImage popup =
            shot(menu->popup(), dark ? "ribbon_fontcolor_menu_dark" : "ribbon_fontcolor_menu");
        EXPECT_TRUE(hasContent(popup));
        menu->close();

        // The font list filtered down to one handwriting family.
        RibbonDropdown* fonts = home->fontPicker()->dropdown();
        fonts->open();
        // The list is asked for once the dropdown is open, and a null one ends the test before it
        // is used.
        ASSERT_TRUE(home->fontPicker()->list());
        FontList* list = home->fontPicker()->list();
        list->searchField()->setText("a");
        // findChildren returns hidden items as well, so the visibility of the first one is checked
        // separately.
        const auto items = list->findChildren<RibbonMenuItem*>();
        ASSERT_FALSE(items.isEmpty());
        EXPECT_TRUE(items.front()->isVisible());
        EXPECT_TRUE(hasContent(shot(fonts->popup(), dark ? "ribbon_font_list_dark"
                                                          : "ribbon_font_list")));
        fonts->close();
        AppTheme::reset();
    }
}

TEST_F(RibbonShots, CollapsedWithContextualTabs)
{
    AppTheme::apply(false);
    auto window = build();
    Ribbon* ribbon = window->findChild<Ribbon*>();
    // The table has to be reported before its tab is chosen, because a contextual tab without its
    // flag falls back to home.
    state(R"("inTable":true,"object":{"kind":"image","wrap":"inline","x":0,"y":0,"z":0})");
    app->setRibbonTab(RibbonTabId::table);
    app->toggleRibbon();
    // The body is still on its way out just after the toggle; a picture or a visibility check
    // taken then would depend on timing.
    ASSERT_TRUE(waitUntil([&] { return ribbon->isBodySettled(); }));
    EXPECT_TRUE(ribbon->isCollapsedForDisplay());
    const QImage image = shot(ribbon, "ribbon_collapsed_contextual");
    EXPECT_TRUE(hasContent(image));
    // Only the tab bar is left: the body's card is gone.
    EXPECT_FALSE(ribbon->body()->isVisible());
}
