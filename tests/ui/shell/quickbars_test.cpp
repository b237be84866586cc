/*
 * Checks the quick access bar (save, undo, redo) and the quick settings bar (accent, theme,
 * language) by driving real widgets on top of an AppController. Editor state goes in as JSON
 * messages on the controller's bridge, while language, accent and dark mode go through the
 * SettingsService singleton. Clicks come out either as commandSent signals, caught by a spy, or as
 * changed settings that the tests read back. The service must be initialised before the controller
 * is built and reset after it is gone, and theme state shared by the whole process is put back
 * between tests.
 */
#include "appcontroller.h"
#include "languageflag.h"
#include "ovtheme.h"
#include "quickbars.h"
#include "settingsservice.h"
#include "testsupport.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace orvel;
using namespace orvel::test;

namespace {

// Gives every test a settings file in its own temporary directory, so a language or accent chosen
// in one test is not the starting point of the next. The bars are locals of the test bodies and
// are therefore destroyed before TearDown releases the controller they refer to.
class QuickBarsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SettingsService::init(dir.file("settings.json"));
        app = std::make_unique<AppController>();
    }
    void TearDown() override
    {
        // The controller goes first, while the settings service it was built on still exists.
        app.reset();
        SettingsService::reset();
        // Accent, theme, style sheet and palette belong to the process and outlive the fixture.
        // Without these resets a test that picks teal or applies the dark theme would change the
        // colours seen by the tests after it.
        OvColors::setAccent("blue");
        AppTheme::reset();
        qApp->setStyleSheet(QString());
        qApp->setPalette(QApplication::style()->standardPalette());
    }

    static void setLanguage(const QString& code)
    {
        SettingsService::instance().update(
            [code](const AppSettings& s) { return s.copyWith({.language = code}); });
    }
    // Asks the service on every call, so an assertion after a click sees the current value and not
    // one taken earlier.
    static const AppSettings& settings() { return SettingsService::instance().settings(); }

    TempDir dir;
    std::unique_ptr<AppController> app;
};

// Takes the first signal argument of each emission, in the order sent. Comparing the resulting
// list therefore checks which commands went out, how many and in what order.
QStringList commandNames(const QSignalSpy& spy)
{
    QStringList names;
    for (const QList<QVariant>& call : spy)
        names << call.at(0).toString();
    return names;
}

} // namespace

TEST(LanguageFlagTest, FranceAndTheUnitedKingdom)
{
    QImage fr(60, 30, QImage::Format_ARGB32), en(60, 30, QImage::Format_ARGB32);
    // The pairs hold pointers, so the painting lands in fr and en themselves and not in copies.
    for (auto [image, code] : {std::pair{&fr, "fr"}, std::pair{&en, "en"}}) {
        // A QImage made from a size has undefined contents; the fill gives the flag a known
        // background.
        image->fill(Qt::transparent);
        // The painter lives for one pass of the loop, so painting has ended before any pixel is
        // read below.
        QPainter p(image);
        paintLanguageFlag(p, code, QRectF(0, 0, 60, 30));
    }
    // Blue, white and red bands; the Union Flag's red cross in the middle.
    EXPECT_EQ(QColor(fr.pixel(8, 15)).blue() > 60, true);
    // Three equal bands across 60 px are 20 px wide each, so x = 8, 30 and 52 fall in the first,
    // second and third, at half height. White is compared exactly; blue and red only by threshold,
    // which leaves their shade free.
    EXPECT_EQ(QColor(fr.pixel(30, 15)).rgb(), QColor(Qt::white).rgb());
    EXPECT_GT(QColor(fr.pixel(52, 15)).red(), 180);
    EXPECT_GT(QColor(en.pixel(30, 15)).red(), 180);
    // The low blue value is what tells the red cross from white, which would also pass the red
    // test above.
    EXPECT_EQ(QColor(en.pixel(30, 15)).blue() < 80, true);
}

TEST_F(QuickBarsTest, UndoAndRedoFollowTheEditorState)
{
    QuickAccessBar bar(*app);
    bar.show();
    QSignalSpy commands(app.get(), &AppController::commandSent);
    EXPECT_FALSE(bar.undoButton()->isEnabled());
    EXPECT_FALSE(bar.redoButton()->isEnabled());
    EXPECT_EQ(bar.undoButton()->cursor().shape(), Qt::ArrowCursor);
    // The click on the disabled button must send nothing; the cursor above is the visible side of
    // the same rule.
    QTest::mouseClick(bar.undoButton(), Qt::LeftButton);
    EXPECT_TRUE(commands.isEmpty());

    // The message names canUndo alone, and redo has to stay disabled.
    app->bridge().handleMessage(R"({"type":"state","canUndo":true})");
    EXPECT_TRUE(bar.undoButton()->isEnabled());
    EXPECT_FALSE(bar.redoButton()->isEnabled());
    EXPECT_EQ(bar.undoButton()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(bar.undoButton(), Qt::LeftButton);
    QTest::mouseClick(bar.redoButton(), Qt::LeftButton);
    // Both buttons were clicked, but redo is still disabled, so a single command arrives.
    EXPECT_EQ(commandNames(commands), QStringList{"undo"});

    app->bridge().handleMessage(R"({"type":"state","canUndo":false,"canRedo":true})");
    EXPECT_FALSE(bar.undoButton()->isEnabled());
    QTest::mouseClick(bar.redoButton(), Qt::LeftButton);
    // The spy keeps collecting, so the undo sent earlier stays at the head of the list.
    EXPECT_EQ(commandNames(commands), (QStringList{"undo", "redo"}));
}

TEST_F(QuickBarsTest, DisabledButtonsAreDrawnFaded)
{
    QuickAccessBar bar(*app);
    bar.show();
    // The darkest pixel of the icon: the icon colour when enabled, much lighter at 35 %.
    const auto darkest = [](QWidget* w) {
        // Renders the widget as it would be painted now, so the enabled state at the moment of the
        // call decides the result.
        const QImage image = w->grab().toImage();
        // Starts at white and only goes down; a blank image would give 255.
        int darkest = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                darkest = std::min(darkest, qGray(image.pixel(x, y)));
        return darkest;
    };
    // Measured on the same button before and after the message, so both numbers come from the same
    // icon and only the enabled state differs.
    const int disabled = darkest(bar.undoButton());
    app->bridge().handleMessage(R"({"type":"state","canUndo":true})");
    const int enabled = darkest(bar.undoButton());
    EXPECT_LT(enabled, 90);
    // An icon of grey 80 at 35 % over white comes out at about 255 - 0.35 * 175 = 194, some 114
    // lighter than when enabled. A gap of 60 leaves room for antialiasing and a background that is
    // not pure white.
    EXPECT_GT(disabled, enabled + 60);
}

TEST_F(QuickBarsTest, SaveCarriesTheDotWhileDirty)
{
    QuickAccessBar bar(*app);
    EXPECT_FALSE(bar.saveButton()->hasDot());
    // The flag is raised by an editor message and cleared by a direct call on the bridge; the dot
    // has to follow both routes.
    app->bridge().handleMessage(R"({"type":"dirty"})");
    EXPECT_TRUE(bar.saveButton()->hasDot());
    app->bridge().setDirty(false);
    EXPECT_FALSE(bar.saveButton()->hasDot());
}

TEST_F(QuickBarsTest, TextsAndTooltipsPerLanguage)
{
    // One row per language. The save text is checked twice, as the visible label and, with its
    // shortcut, as the tooltip.
    struct Row
    {
        const char* lang;
        const char *save, *saveTip, *undoTip, *redoTip, *accentTip, *themeTip;
    };
    const Row rows[] = {
        {"en", "Save", "Save (Ctrl+S)", "Undo (Ctrl+Z)", "Redo (Ctrl+Y)", "Interface color",
         "Dark mode"},
        {"fr", "Enregistrer", "Enregistrer (Ctrl+S)", "Annuler (Ctrl+Z)", "Rétablir (Ctrl+Y)",
         "Couleur de l'interface", "Mode sombre"},
    };
    // Both bars are built once, before the loop, so the new texts can only come from widgets that
    // react to a language change while alive. Starting from French, the rows switch to English and
    // back again.
    QuickAccessBar access(*app);
    QuickSettingsBar quick(*app);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lang);
        setLanguage(row.lang);
        EXPECT_EQ(access.saveButton()->label(), row.save);
        EXPECT_EQ(access.saveButton()->toolTip(), row.saveTip);
        EXPECT_EQ(access.undoButton()->toolTip(), row.undoTip);
        EXPECT_EQ(access.redoButton()->toolTip(), row.redoTip);
        EXPECT_EQ(quick.accentPicker()->toolTip(), row.accentTip);
        EXPECT_EQ(quick.themeToggle()->toolTip(), row.themeTip);
        // The chips name each language in that language itself, so these two texts are the same in
        // both rows and stay out of the table.
        EXPECT_EQ(quick.languageFlags()->chip("fr")->toolTip(), "Français");
        EXPECT_EQ(quick.languageFlags()->chip("en")->toolTip(), "English");
    }
    EXPECT_EQ(access.height(), kQuickBarHeight);
    EXPECT_EQ(quick.height(), kQuickBarHeight);
}

TEST_F(QuickBarsTest, FlagChipSetsTheLanguage)
{
    QuickSettingsBar bar(*app);
    bar.show();
    LanguageFlags* flags = bar.languageFlags();
    // A fresh settings file starts in French.
    EXPECT_TRUE(flags->chip("fr")->isSelected());
    EXPECT_FALSE(flags->chip("en")->isSelected());

    QTest::mouseClick(flags->chip("en"), Qt::LeftButton);
    EXPECT_EQ(settings().language, "en");
    EXPECT_TRUE(flags->chip("en")->isSelected());
    EXPECT_FALSE(flags->chip("fr")->isSelected());
    // The tooltip of another widget shows that the click retranslated the rest of the bar and did
    // not just move the selection.
    EXPECT_EQ(bar.themeToggle()->toolTip(), "Dark mode");

    QTest::mouseClick(flags->chip("fr"), Qt::LeftButton);
    EXPECT_EQ(settings().language, "fr");
    EXPECT_TRUE(flags->chip("fr")->isSelected());
}

TEST_F(QuickBarsTest, AccentMenuListsTheSevenAccentsAndSetsOne)
{
    // The disc tooltips are translated, and the names expected below are the English ones.
    setLanguage("en");
    QuickSettingsBar bar(*app);
    bar.show();
    AccentPicker* picker = bar.accentPicker();
    // The menu exists only while open, so a null pointer stands for closed here and in the waits
    // further down.
    ASSERT_EQ(picker->menu(), nullptr);
    QTest::mouseClick(picker, Qt::LeftButton);
    ASSERT_NE(picker->menu(), nullptr);
    EXPECT_TRUE(picker->menu()->isVisible());

    const QList<AccentDisc*> discs = picker->menu()->findChildren<AccentDisc*>();
    QStringList ids, names;
    for (const AccentDisc* disc : discs) {
        ids << disc->accentId();
        names << disc->toolTip();
        // Blue is the accent of fresh settings, so it must be the one disc marked as current.
        EXPECT_EQ(disc->isCurrent(), disc->accentId() == "blue");
    }
    // Ids and shown names are separate lists because they differ: pink is shown as Raspberry and
    // red as Burgundy. The order matters in both.
    EXPECT_EQ(ids, (QStringList{"blue", "green", "teal", "purple", "pink", "red", "graphite"}));
    EXPECT_EQ(names, (QStringList{"Blue", "Green", "Teal", "Purple", "Raspberry", "Burgundy",
                                  "Graphite"}));
    // 30 px discs 8 px apart.
    ASSERT_EQ(discs.size(), 7);
    // Distance between centres, which for discs of equal width is one diameter plus the gap: 30 +
    // 8 = 38.
    const int step = discs[1]->geometry().center().x() - discs[0]->geometry().center().x();
    EXPECT_EQ(step, AccentDisc::kDiameter + 8);

    shot(picker->menu(), "quicksettings_accent_menu");
    QTest::mouseClick(picker->menu()->findChild<AccentSwatches*>()->disc("teal"), Qt::LeftButton);
    EXPECT_EQ(settings().accent, "teal");
    // The accent is already stored at this point, but the menu may go away later through the event
    // loop, hence the wait before it is opened again.
    ASSERT_TRUE(waitUntil([&] { return picker->menu() == nullptr; }));

    // Opened again, the menu marks the new accent.
    QTest::mouseClick(picker, Qt::LeftButton);
    ASSERT_NE(picker->menu(), nullptr);
    EXPECT_TRUE(picker->menu()->findChild<AccentSwatches*>()->disc("teal")->isCurrent());
    EXPECT_FALSE(picker->menu()->findChild<AccentSwatches*>()->disc("blue")->isCurrent());
    // Closes the second menu by hand, since no disc was chosen, and waits for it to go so that no
    // popup is still open when the bar is destroyed.
    picker->closeMenu();
    ASSERT_TRUE(waitUntil([&] { return picker->menu() == nullptr; }));
}

TEST_F(QuickBarsTest, ThemeToggleFlipsDarkMode)
{
    setLanguage("en");
    QuickSettingsBar bar(*app);
    bar.show();
    ThemeToggle* toggle = bar.themeToggle();
    // The button shows where a click leads, not the present state: in light mode there is no sun
    // and the tooltip offers dark mode.
    EXPECT_FALSE(toggle->showsSun());
    EXPECT_EQ(toggle->toolTip(), "Dark mode");

    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(settings().darkMode);
    EXPECT_TRUE(toggle->showsSun());
    EXPECT_EQ(toggle->toolTip(), "Light mode");

    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(settings().darkMode);
    EXPECT_FALSE(toggle->showsSun());
}

TEST_F(QuickBarsTest, Screenshots)
{
    for (const bool dark : {false, true}) {
        SettingsService::instance().update([dark](const AppSettings& s) {
            return s.copyWith({.darkMode = dark, .language = QStringLiteral("en")});
        });
        // The theme has to be in place before the strip is built, because its background colour is
        // read from OvPalette just below.
        AppTheme::apply(dark);
        QWidget strip;
        strip.setAutoFillBackground(true);
        QPalette bg = strip.palette();
        bg.setColor(QPalette::Window, OvPalette::of().chrome);
        strip.setPalette(bg);
        auto* row = new QHBoxLayout(&strip);
        row->setContentsMargins(8, 6, 8, 6);
        // Both bars are children of the strip and die with it at the end of the pass, so the dark
        // pass draws newly built widgets.
        auto* access = new QuickAccessBar(*app, &strip);
        auto* quick = new QuickSettingsBar(*app, &strip);
        row->addWidget(access);
        row->addStretch(1);
        row->addWidget(quick);
        // The 12 px are the top and bottom margins of 6 each, which leaves the bars exactly their
        // own height.
        strip.resize(520, kQuickBarHeight + 12);
        strip.show();
        // Puts an enabled undo button and the unsaved dot into the picture, next to a disabled
        // redo button.
        app->bridge().handleMessage(R"({"type":"state","canUndo":true})");
        app->bridge().handleMessage(R"({"type":"dirty"})");
        const QImage image = shot(&strip, dark ? "quickbars_dark" : "quickbars_light");
        // Cards in the surface colour over the chrome background.
        EXPECT_EQ(image.pixelColor(access->geometry().center().x(), access->y() + 2).rgb(),
                  OvPalette::of().surface.rgb());
        // The controller is shared by both passes, so its state is put back for the second one to
        // start like the first.
        app->bridge().setDirty(false);
        app->bridge().handleMessage(R"({"type":"state","canUndo":false})");
    }
}
