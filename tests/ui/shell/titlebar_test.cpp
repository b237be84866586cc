/*
 * Checks the custom title bar: its text, the caption buttons and the dragging and double-clicking
 * of the title. Pure functions are tested first with tables, then a TitleBar is mounted in a
 * ChromeWindow that logs resizes and refuses to close. Title changes come from the bridge's dirty
 * flag and the language setting, and clicks are judged by the state of the window. The window
 * starts hidden, and tests that depend on its state show it first.
 */
#include "appcontroller.h"
#include "documentcontroller.h"
#include "ovtheme.h"
#include "settingsservice.h"
#include "testsupport.h"
#include "titlebar.h"

#include <QCloseEvent>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace orvel;
using namespace orvel::test;

namespace {

// A window that records close requests and refuses them, as the shell does while it asks.
class ChromeWindow final : public QWidget
{
public:
    // Counts the requests, so a test can tell one close from a repeated one.
    int closeRequests = 0;
    // Sizes in the order received, the latest at the back; brief in-between sizes stay on record.
    std::vector<QSize> sizes;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closeRequests;
        // Ignoring the event keeps the window open, so a click on close can be observed without
        // losing the widgets under test.
        event->ignore();
    }
    void resizeEvent(QResizeEvent* event) override
    {
        sizes.push_back(event->size());
        QWidget::resizeEvent(event);
    }
};

class TitleBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SettingsService::init(dir.file("settings.json"));
        // Set before the bar is built; the texts expected below are English, while fresh settings
        // are not.
        setLanguage("en");
        app = std::make_unique<AppController>();
        window.resize(900, 600);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        bar = new TitleBar(*app, &window, &window);
        column->addWidget(bar);
        column->addStretch(1);
    }
    void TearDown() override
    {
        // The bar goes before the controller it was given. Left to the window, it would be deleted
        // only with the fixture's members, after the controller is gone.
        delete bar;
        app.reset();
        SettingsService::reset();
    }

    static void setLanguage(const QString& code)
    {
        SettingsService::instance().update(
            [code](const AppSettings& s) { return s.copyWith({.language = code}); });
    }

    TempDir dir;
    std::unique_ptr<AppController> app;
    ChromeWindow window;
    TitleBar* bar = nullptr;
};

} // namespace

TEST(TitleBarPure, TitleTextCarriesTheDirtyMarkAndTheProductName)
{
    EXPECT_EQ(TitleBar::titleText("Rapport.docx", false), "Rapport.docx  —  ORVEL WORD");
    // The mark sits between the name and the separator, and the separator's two spaces stay as
    // they are.
    EXPECT_EQ(TitleBar::titleText("Rapport.docx", true), "Rapport.docx •  —  ORVEL WORD");
    // An empty name is not replaced here; the title for an untitled document has to be supplied by
    // the caller.
    EXPECT_EQ(TitleBar::titleText("", false), "  —  ORVEL WORD");
}

TEST(TitleBarPure, WindowStateChangesAreClassified)
{
    using E = WindowButtons::StateEvent;
    struct Row
    {
        const char* name;
        Qt::WindowStates from, to;
        E event;
    };
    // Qt keeps the maximized flag while a window is minimized, so the two can be set together.
    // Leaving the minimized state is a restore even when the window comes back maximized, and
    // entering it is no event even from maximized. Other flags, such as the active one, are
    // ignored.
    const Row rows[] = {
        {"normal to maximized", Qt::WindowNoState, Qt::WindowMaximized, E::maximize},
        {"maximized to normal", Qt::WindowMaximized, Qt::WindowNoState, E::unmaximize},
        {"minimized to normal", Qt::WindowMinimized, Qt::WindowNoState, E::restore},
        {"minimized to maximized", Qt::WindowMinimized | Qt::WindowMaximized, Qt::WindowMaximized,
         E::restore},
        {"maximized to minimized", Qt::WindowMaximized, Qt::WindowMinimized | Qt::WindowMaximized,
         E::none},
        {"normal to minimized", Qt::WindowNoState, Qt::WindowMinimized, E::none},
        {"active flag only", Qt::WindowNoState, Qt::WindowActive, E::none},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(WindowButtons::classify(row.from, row.to), row.event);
    }
}

TEST(TitleBarPure, CaptionHoverColours)
{
    EXPECT_EQ(CaptionButton::hoverColor(Icon::close), QColor(0xC4, 0x2B, 0x1C));
    for (const Icon glyph :
         {Icon::minimize, Icon::maximize, Icon::restore}) {
        const QColor c = CaptionButton::hoverColor(glyph);
        // rgb() leaves the alpha out, so the colour and its opacity are checked apart.
        EXPECT_EQ(c.rgb(), QColor(Qt::white).rgb());
        // The tolerance allows for alpha being stored in whole steps: 0.14 of 255 is 35.7, and 36
        // / 255 is about 0.141.
        EXPECT_NEAR(c.alphaF(), 0.14, 0.005);
    }
}

TEST_F(TitleBarTest, UntitledDocumentThenTheDirtyMark)
{
    EXPECT_EQ(bar->text(), "Untitled document  —  ORVEL WORD");
    app->bridge().handleMessage(R"({"type":"dirty"})");
    EXPECT_EQ(bar->text(), "Untitled document •  —  ORVEL WORD");
    // The language switch rebuilds the title and must keep the dirty mark.
    setLanguage("fr");
    EXPECT_EQ(bar->text(), "Document sans titre •  —  ORVEL WORD");
}

TEST_F(TitleBarTest, MaximizeShowsTheRestoreGlyphAndBack)
{
    window.show();
    WindowButtons* buttons = bar->windowButtons();
    EXPECT_FALSE(buttons->isMaximized());
    EXPECT_EQ(buttons->maximizeButton()->glyph(), Icon::maximize);
    EXPECT_EQ(buttons->maximizeButton()->toolTip(), "Maximize");

    // The same button does both jobs, so its glyph and tooltip have to change with the window
    // state, or the next click would not do what it shows.
    QTest::mouseClick(buttons->maximizeButton(), Qt::LeftButton);
    EXPECT_TRUE(window.isMaximized());
    EXPECT_TRUE(buttons->isMaximized());
    EXPECT_EQ(buttons->maximizeButton()->glyph(), Icon::restore);
    EXPECT_EQ(buttons->maximizeButton()->toolTip(), "Restore down");

    QTest::mouseClick(buttons->maximizeButton(), Qt::LeftButton);
    EXPECT_FALSE(window.isMaximized());
    EXPECT_FALSE(buttons->isMaximized());
    EXPECT_EQ(buttons->maximizeButton()->glyph(), Icon::maximize);

    // State changes made elsewhere (the window manager, a double-click) are followed too.
    window.showMaximized();
    // No button was clicked here; the glyph can only follow from the window's own state change.
    EXPECT_EQ(buttons->maximizeButton()->glyph(), Icon::restore);
    window.showNormal();
    EXPECT_EQ(buttons->maximizeButton()->glyph(), Icon::maximize);
}

TEST_F(TitleBarTest, UnmaximizeNudgesTheWindowSize)
{
    window.show();
    window.showMaximized();
    window.showNormal();
    // Lets the resizing settle, so that the size taken next is the restored one.
    ASSERT_TRUE(waitUntil(
        [&] { return !window.sizes.empty() && window.size() == window.sizes.back(); }));
    const QSize normal = window.size();
    // After leaving the maximized state the window grows by one pixel each way and shrinks back,
    // for example 900 x 600, 901 x 601, 900 x 600. The larger size may be gone before the test
    // looks, so the whole record is searched.
    ASSERT_TRUE(waitUntil([&] {
        return std::find(window.sizes.begin(), window.sizes.end(), normal + QSize(1, 1))
               != window.sizes.end();
    }));
    // The last recorded size must be the normal one again, or the window would grow by a pixel
    // each time.
    ASSERT_TRUE(waitUntil([&] { return window.sizes.back() == normal; }));
    EXPECT_EQ(window.size(), normal);
}

TEST_F(TitleBarTest, CaptionButtonsActOnTheWindow)
{
    window.show();
    WindowButtons* buttons = bar->windowButtons();
    EXPECT_EQ(buttons->minimizeButton()->toolTip(), "Minimize");
    EXPECT_EQ(buttons->closeButton()->toolTip(), "Close");
    EXPECT_EQ(buttons->closeButton()->size(), QSize(46, 40));

    QTest::mouseClick(buttons->closeButton(), Qt::LeftButton);
    // One request arrived and was refused, which is why the window is still visible.
    EXPECT_EQ(window.closeRequests, 1);
    EXPECT_TRUE(window.isVisible());

    // Comes last because it leaves the window minimized.
    QTest::mouseClick(buttons->minimizeButton(), Qt::LeftButton);
    EXPECT_TRUE(window.isMinimized());
}

TEST_F(TitleBarTest, DoubleClickOnTheTitleTogglesMaximized)
{
    window.show();
    auto* title = bar->findChild<TitleArea*>();
    ASSERT_NE(title, nullptr);
    QTest::mouseDClick(title, Qt::LeftButton);
    EXPECT_TRUE(window.isMaximized());
    QTest::mouseDClick(title, Qt::LeftButton);
    EXPECT_FALSE(window.isMaximized());
}

TEST_F(TitleBarTest, DraggingTheTitleMovesTheWindow)
{
    // The offscreen platform has no system move, so this is the manual fallback.
    window.move(100, 100);
    window.show();
    // Read back and not taken as (100, 100), so the check does not depend on where the platform
    // really put the window.
    const QPoint start = window.pos();
    auto* title = bar->findChild<TitleArea*>();
    QTest::mousePress(title, Qt::LeftButton, Qt::NoModifier, QPoint(100, 20));
    // The pointer moves from (100, 20) to (150, 30), so the window must move by (50, 10).
    QTest::mouseMove(title, QPoint(150, 30));
    // The position is relative to the title, which has moved along with the window. The same local
    // point is now a further (50, 10) away on screen, and the release must not shift the window
    // again.
    QTest::mouseRelease(title, Qt::LeftButton, Qt::NoModifier, QPoint(150, 30));
    EXPECT_EQ(window.pos(), start + QPoint(50, 10));
}

TEST_F(TitleBarTest, TooltipsFollowTheLanguage)
{
    // The buttons were created in English, so their tooltips have to be replaced while they exist.
    setLanguage("fr");
    WindowButtons* buttons = bar->windowButtons();
    EXPECT_EQ(buttons->minimizeButton()->toolTip(), "Réduire");
    EXPECT_EQ(buttons->maximizeButton()->toolTip(), "Agrandir");
    EXPECT_EQ(buttons->closeButton()->toolTip(), "Fermer");
    window.show();
    window.showMaximized();
    // The restore tooltip appears only now, so it must be looked up in the current language at the
    // state change.
    EXPECT_EQ(buttons->maximizeButton()->toolTip(), "Niveau inférieur");
}

TEST_F(TitleBarTest, Screenshots)
{
    window.resize(720, 40);
    window.show();
    const QImage clean = shot(bar, "titlebar");
    // The image is in device pixels, so the bar's logical height is scaled before comparing.
    EXPECT_EQ(clean.height(), TitleBar::kHeight * int(clean.devicePixelRatio()));
    // The left end is the accent colour of the title gradient.
    EXPECT_EQ(clean.pixelColor(2, 38).rgb(), OvColors::blue().rgb());
    // The dirty and maximized pictures are only recorded; nothing in them is compared here.
    app->bridge().handleMessage(R"({"type":"dirty"})");
    shot(bar, "titlebar_dirty");
    window.showMaximized();
    shot(bar, "titlebar_maximized");
}
