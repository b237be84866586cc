/*
 * Checks the application controller with no editor page attached: two static helpers first, then a
 * controller whose settings live in a file inside a temporary directory. The fixture initialises
 * the settings singleton before a controller exists, because the setters store through it, and
 * resets it afterwards so the next test starts afresh. Signal spies stand on the controller before
 * the calls they count, since a spy sees nothing emitted earlier.
 */
#include "appcontroller.h"
#include "documentcontroller.h"
#include "settingsservice.h"
#include "testsupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;

namespace {

class AppControllerTest : public ::testing::Test
{
protected:
    // Initialising writes no file by itself; the reading mode test relies on that.
    void SetUp() override { SettingsService::init(dir.file("settings.json")); }
    void TearDown() override { SettingsService::reset(); }

    // As a fixture member it outlives TearDown, so the settings service is reset before the
    // directory object is destroyed.
    TempDir dir;
};

// Drops the arguments but keeps the order, so one comparison covers both the set of commands and
// their sequence.
QStringList names(const std::vector<std::pair<QString, Json>>& commands)
{
    QStringList out;
    for (const auto& [name, args] : commands)
        out << name;
    return out;
}

} // namespace

TEST(AppControllerPure, PageWidthZoomFitsThePageAndClamps)
{
    EXPECT_NEAR(AppController::pageWidthZoom(1200, 210), (1200 - 64) / (210 * 3.7795275590551185),
                1e-12);
    EXPECT_NEAR(AppController::pageWidthZoom(1200, 210), 1.431, 0.001);
    // (300 − 64) ÷ 793.7 is 0.297, above the floor; a narrower area reaches it.
    EXPECT_NEAR(AppController::pageWidthZoom(300, 210), 0.2973, 0.0001);
    // (200 − 64) ÷ 793.7 is about 0.171, below the floor, so the result is raised to 0.25.
    EXPECT_DOUBLE_EQ(AppController::pageWidthZoom(200, 210), 0.25);
    EXPECT_DOUBLE_EQ(AppController::pageWidthZoom(100000, 210), 5.0);
}

TEST(AppControllerPure, SettingsGoToThePageInTheirOrder)
{
    AppSettings s;
    s.language = "en";
    s.darkMode = true;
    s.zoom = 1.5;
    s.defaultFont = "Carlito";
    s.defaultFontSize = 11;
    // The reading mode comes as a separate argument because it is not part of the settings; it
    // ends up as the last command.
    const auto commands = AppController::settingsCommands(s, true);
    EXPECT_EQ(names(commands),
              (QStringList{"setLanguage", "setTheme", "setRuler", "setGrid", "setZoom",
                           "setSpellcheck", "setDefaultFont", "setReadingMode"}));
    EXPECT_EQ(commands[0].second.dump(), R"({"lang":"en"})");
    EXPECT_EQ(commands[1].second.dump(), R"({"dark":true})");
    EXPECT_EQ(commands[4].second.dump(), R"({"factor":1.5})");
    // The size travels as a floating-point number, so the whole value 11 is written as 11.0.
    EXPECT_EQ(commands[6].second.dump(), R"({"family":"Carlito","sizePt":11.0})");
    EXPECT_EQ(commands[7].second.dump(), R"({"on":true})");
}

TEST_F(AppControllerTest, StartsOnTheBackstageHomeWithTheDocumentedState)
{
    AppController app;
    // The status stays at loading because attachEditor is not called here.
    EXPECT_EQ(app.status(), EditorStatus::loading);
    EXPECT_EQ(app.backstage(), BackstagePage::home);
    EXPECT_EQ(app.ribbonTab(), RibbonTabId::home);
    EXPECT_FALSE(app.find().has_value());
    EXPECT_FALSE(app.readingMode());
    EXPECT_FALSE(app.ribbonPeek());
    EXPECT_DOUBLE_EQ(app.viewportWidth(), 1200);
    EXPECT_FALSE(app.decisions().canAsk());
    EXPECT_FALSE(app.doc().hasDocument());
}

TEST_F(AppControllerTest, SettersStoreTheSettingAndLanguageAccentThemeAskForARebuild)
{
    AppController app;
    QSignalSpy rebuilds(&app, &AppController::rebuildRequested);
    app.setZoom(9);
    EXPECT_DOUBLE_EQ(SettingsService::instance().settings().zoom, 5.0);
    app.setZoom(0.1);
    EXPECT_DOUBLE_EQ(SettingsService::instance().settings().zoom, 0.25);
    app.setGrid(true);
    app.setRuler(false);
    app.setSpellcheck(false);
    EXPECT_TRUE(SettingsService::instance().settings().showGrid);
    EXPECT_FALSE(SettingsService::instance().settings().showRuler);
    EXPECT_FALSE(SettingsService::instance().settings().spellcheck);
    // Zoom, grid, ruler and spellcheck change without a rebuild; the spy has been listening since
    // before the first setter.
    EXPECT_EQ(rebuilds.count(), 0);

    app.setLanguage("en");
    app.setAccent("teal");
    app.setDarkMode(true);
    EXPECT_EQ(rebuilds.count(), 3);
    // Persisted, not only in memory.
    const AppSettings stored = SettingsService::load(dir.file("settings.json"));
    EXPECT_EQ(stored.language, "en");
    EXPECT_EQ(stored.accent, "teal");
    EXPECT_TRUE(stored.darkMode);
    EXPECT_DOUBLE_EQ(stored.zoom, 0.25);
}

TEST_F(AppControllerTest, ReadingModeIsNotASetting)
{
    AppController app;
    QSignalSpy spy(&app, &AppController::readingModeChanged);
    app.setReadingMode(true);
    EXPECT_TRUE(app.readingMode());
    EXPECT_EQ(spy.count(), 1);
    // No other setting was touched, so a file here could only come from the reading mode being
    // stored.
    EXPECT_FALSE(QFile::exists(dir.file("settings.json")));
}

TEST_F(AppControllerTest, ToggleRibbonClearsThePeekAndFlipsTheSetting)
{
    AppController app;
    app.setRibbonPeek(true);
    app.toggleRibbon();
    EXPECT_FALSE(app.ribbonPeek());
    EXPECT_TRUE(SettingsService::instance().settings().ribbonCollapsed);
    app.toggleRibbon();
    EXPECT_FALSE(SettingsService::instance().settings().ribbonCollapsed);
}

TEST_F(AppControllerTest, FindPanelAndBackstageExcludeEachOther)
{
    AppController app;
    // The controller starts with the backstage on its home page, so opening the find panel has
    // something to close.
    app.showFind(FindMode::replace);
    EXPECT_FALSE(app.backstage().has_value());
    EXPECT_EQ(app.find(), FindMode::replace);
    app.openBackstage(BackstagePage::open);
    EXPECT_EQ(app.backstage(), BackstagePage::open);
    EXPECT_FALSE(app.find().has_value());
    app.closeBackstage();
    EXPECT_FALSE(app.backstage().has_value());
}

TEST_F(AppControllerTest, CommandsAreAnnouncedWithTheirArguments)
{
    AppController app;
    QSignalSpy spy(&app, &AppController::commandSent);
    app.cmd("fontSize", Json{{"pt", 10.5}});
    app.cmd("bold");
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy[0][0].toString(), "fontSize");
    EXPECT_EQ(spy[0][1].toString(), R"({"pt":10.5})");
    // A command sent without arguments still carries an empty JSON object, so a receiver can parse
    // the text in both cases.
    EXPECT_EQ(spy[1][1].toString(), "{}");
}

TEST_F(AppControllerTest, ZoomPageWidthUsesTheViewportAndThePage)
{
    AppController app;
    app.setViewportWidth(1200);
    app.zoomPageWidth();
    // The same value as pageWidthZoom(1200, 210): with no document open the page is taken as 210
    // mm wide.
    EXPECT_NEAR(SettingsService::instance().settings().zoom, 1.431, 0.001);
}

