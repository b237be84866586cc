/*
 * Checks the status bar and its zoom control in two layers. Static helpers for texts, zoom steps
 * and slider values are tested with tables and no window, then a fixture puts a live StatusBar at
 * the bottom of a window. Document statistics enter by emitting the bridge's statsChanged signal,
 * the zoom is read back from SettingsService, and the reading mode from the AppController. Clicks
 * that open a dialog are followed by polling for the active modal window, which needs the
 * decisions object installed in SetUp.
 */
#include "appcontroller.h"
#include "dialogdecisions.h"
#include "localization.h"
#include "ovdialog.h"
#include "ovtheme.h"
#include "settingsservice.h"
#include "statusbar.h"
#include "testsupport.h"
#include "zoomcontrol.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace orvel;
using namespace orvel::test;

TEST(StatusBarTexts, CountsAgreeInNumberPerLanguage)
{
    const S en(QStringLiteral("en"));
    const S fr(QStringLiteral("fr"));
    // Zero is the row where the languages part: English uses the plural (0 words), French the
    // singular (0 mot). From two on both use the plural.
    const struct
    {
        qint64 count;
        const char* wordsEn;
        const char* wordsFr;
        const char* charsEn;
        const char* charsFr;
    } cases[] = {
        {0, "0 words", "0 mot", "0 characters", "0 caractère"},
        {1, "1 word", "1 mot", "1 character", "1 caractère"},
        {2, "2 words", "2 mots", "2 characters", "2 caractères"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(StatusBar::wordsText(en, c.count), QString::fromUtf8(c.wordsEn));
        EXPECT_EQ(StatusBar::wordsText(fr, c.count), QString::fromUtf8(c.wordsFr));
        EXPECT_EQ(StatusBar::charsText(en, c.count), QString::fromUtf8(c.charsEn));
        EXPECT_EQ(StatusBar::charsText(fr, c.count), QString::fromUtf8(c.charsFr));
    }
    EXPECT_EQ(StatusBar::wordsText(en, 1234), QStringLiteral("1,234 words"));
    // The French thousands separator is some kind of space, and which one can depend on the locale
    // data. The text is therefore checked in pieces: a 1, any space character, then the rest.
    const QString frThousands = StatusBar::wordsText(fr, 1234);
    EXPECT_TRUE(frThousands.startsWith(QStringLiteral("1"))) << frThousands.toStdString();
    EXPECT_TRUE(frThousands.at(1).isSpace()) << frThousands.toStdString();
    EXPECT_TRUE(frThousands.endsWith(QStringLiteral("234 mots")));

    DocStats stats;
    stats.currentPage = 2;
    stats.pages = 5;
    EXPECT_EQ(StatusBar::pageText(en, stats), QStringLiteral("Page 2 of 5"));
    EXPECT_EQ(StatusBar::pageText(fr, stats), QStringLiteral("Page 2 sur 5"));
}

TEST(ZoomControlRules, StepButtonsWalkTheTwelveSteps)
{
    // The rows cover a zoom on a step, between steps and at or past the ends. From 0.97 the
    // neighbours are 1.0 and 0.9. At 5.0 stepping in stays put, and 0.2 lies below the range, so
    // both directions lead to 0.25. A zoom of 1.0005 counts as being on 1.0: otherwise stepping
    // out would give 1.0 and the button would seem to do nothing.
    const struct
    {
        double zoom, in, out;
    } cases[] = {
        {1.0, 1.1, 0.9},   {0.97, 1.0, 0.9},  {5.0, 5.0, 4.0},   {0.25, 0.5, 0.25},
        {0.2, 0.25, 0.25}, {1.0005, 1.1, 0.9}, {4.5, 5.0, 4.0},   {1.25, 1.5, 1.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        EXPECT_DOUBLE_EQ(ZoomControl::zoomStepIn(c.zoom), c.in);
        EXPECT_DOUBLE_EQ(ZoomControl::zoomStepOut(c.zoom), c.out);
    }
}

TEST(ZoomControlRules, SliderSnapsToOneAndRoundsToFivePercent)
{
    // Snapping to 1.0 wins over rounding: 1.03 alone would round to 1.05 and 0.965 to 0.95, yet
    // both give 1.0. Outside that zone the nearest multiple of 0.05 counts, so 1.07 gives 1.05,
    // 2.33 gives 2.35 and 0.31 gives 0.3.
    const struct
    {
        double zoom, expected;
    } cases[] = {
        {1.03, 1.0},  {0.965, 1.0}, {1.07, 1.05}, {0.95, 0.95}, {1.5, 1.5},
        {2.33, 2.35}, {0.25, 0.25}, {5.0, 5.0},   {0.31, 0.3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        // The slider position is the base-2 logarithm of the zoom, so equal distances on it are
        // equal ratios, and the table value has to be converted first.
        EXPECT_DOUBLE_EQ(ZoomControl::zoomFromSlider(std::log2(c.zoom)), c.expected);
    }
    // The slider spans log2(0.25) to log2(5) in thousandths.
    EXPECT_EQ(ZoomControl::sliderValueFor(1.0), 0);
    // Values outside the range are clamped before conversion: 0.1 becomes 0.25, whose logarithm is
    // -2, and 9.0 becomes 5, whose logarithm is about 2.3219 and rounds to 2322.
    EXPECT_EQ(ZoomControl::sliderValueFor(0.1), -2000);
    EXPECT_EQ(ZoomControl::sliderValueFor(9.0), 2322);
    // The rounded end position stands for slightly more than 5 (about 5.0002), and rounding to
    // five percent brings it back to exactly 5.0.
    EXPECT_DOUBLE_EQ(ZoomControl::zoomFromSlider(2322 / 1000.0), 5.0);
    EXPECT_EQ(ZoomControl::percentText(1.25), QStringLiteral("125 %"));
    // The percentage is rounded, not cut off: 99.9 is shown as 100.
    EXPECT_EQ(ZoomControl::percentText(0.999), QStringLiteral("100 %"));
}

namespace {

// Holds a shown window with the bar at its lower edge and a controller that can open real dialogs.
// No language is set here, so the tests start in French unless they call setLanguage.
class StatusBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes before the controller, so that it starts from the temporary file.
        SettingsService::init(dir.file(QStringLiteral("settings.json")));
        window.resize(1100, 300);
        app = std::make_unique<AppController>();
        // Dialogs are opened on behalf of the test window, which is declared before the controller
        // and so outlives it.
        app->setDecisions(std::make_shared<DialogDecisions>(&window));
        bar = new StatusBar(*app, &window);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // The stretch takes the spare height and keeps the bar at its own.
        layout->addStretch(1);
        layout->addWidget(bar);
        window.show();
    }

    void TearDown() override
    {
        // A test that stops at a failed assertion can leave its dialog open. Each one is rejected,
        // and the events processed, before the bar and controller that may be waiting for its
        // answer are taken away.
        while (auto* modal = qobject_cast<OvDialog*>(QApplication::activeModalWidget())) {
            modal->done(QDialog::Rejected);
            QCoreApplication::processEvents();
        }
        // The window would delete its child too, but only when the fixture is destroyed, after the
        // controller is gone. Deleting the bar here keeps the order right, and Qt then removes it
        // from the window, so it is not deleted twice.
        delete bar;
        app.reset();
        SettingsService::reset();
        AppTheme::reset();
        qApp->setStyleSheet(QString());
        qApp->setPalette(QApplication::style()->standardPalette());
    }

    static void setLanguage(const QString& code)
    {
        AppSettingsChange change;
        change.language = code;
        SettingsService::instance().update(
            [&](const AppSettings& s) { return s.copyWith(change); });
    }

    static double zoom() { return SettingsService::instance().settings().zoom; }

    static void click(QWidget* widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    // Waits up to five seconds for a visible modal dialog with the given object name, since it may
    // appear only after the click has returned. Gives null when none turns up, which callers must
    // assert on before using the result.
    static OvDialog* modal(const QString& name)
    {
        OvDialog* found = nullptr;
        waitUntil([&] {
            found = qobject_cast<OvDialog*>(QApplication::activeModalWidget());
            return found && found->objectName() == name && found->isVisible();
        }, 5000);
        // After a timeout the last dialog seen may be a different one, so the name is tested
        // again.
        return found && found->objectName() == name ? found : nullptr;
    }

    TempDir dir;
    QWidget window;
    std::unique_ptr<AppController> app;
    StatusBar* bar = nullptr;
};

} // namespace

TEST_F(StatusBarTest, StartsAtOnePageWithNothingCountedAndFollowsThePage)
{
    EXPECT_EQ(bar->height(), StatusBar::kHeight);
    // Before any report the bar shows one page and zero counts, not empty fields.
    EXPECT_EQ(bar->pageItem()->text(), QStringLiteral("Page 1 sur 1"));
    EXPECT_EQ(bar->wordsItem()->text(), QStringLiteral("0 mot"));
    EXPECT_EQ(bar->charsItem()->text(), QStringLiteral("0 caractère"));
    EXPECT_EQ(bar->languageItem()->text(), QStringLiteral("Français (France)"));
    EXPECT_EQ(bar->languageItem()->icon(), Icon::globe);
    // Only the word count is clickable; the others are drawn as disabled surfaces.
    EXPECT_TRUE(bar->wordsItem()->hasAction());
    EXPECT_FALSE(bar->pageItem()->hasAction());
    EXPECT_FALSE(bar->charsItem()->hasAction());
    EXPECT_FALSE(bar->languageItem()->hasAction());
    EXPECT_EQ(bar->wordsItem()->toolTip(), QStringLiteral("Statistiques"));

    DocStats stats;
    stats.words = 1234;
    stats.chars = 1;
    stats.pages = 3;
    stats.currentPage = 2;
    // Emitting the signal directly leaves out the parsing of editor messages and tests only how
    // the bar reacts to a report.
    emit app->bridge().statsChanged(stats);
    EXPECT_EQ(bar->stats(), stats);
    EXPECT_EQ(bar->pageItem()->text(), QStringLiteral("Page 2 sur 3"));
    EXPECT_EQ(bar->charsItem()->text(), QStringLiteral("1 caractère"));

    // No new report follows, so the bar has to rebuild its texts from the statistics it kept.
    setLanguage(QStringLiteral("en"));
    EXPECT_EQ(bar->wordsItem()->text(), QStringLiteral("1,234 words"));
    EXPECT_EQ(bar->pageItem()->text(), QStringLiteral("Page 2 of 3"));
    EXPECT_EQ(bar->languageItem()->text(), QStringLiteral("English (United Kingdom)"));
    EXPECT_EQ(bar->readModeButton()->toolTip(), QStringLiteral("Read mode"));
    EXPECT_EQ(bar->printLayoutButton()->toolTip(), QStringLiteral("Print layout"));
}

TEST_F(StatusBarTest, ViewButtonsSwitchTheReadingMode)
{
    // The two buttons show one controller flag from opposite sides, so one of them is active at a
    // time.
    EXPECT_FALSE(bar->readModeButton()->isActive());
    EXPECT_TRUE(bar->printLayoutButton()->isActive());
    click(bar->readModeButton());
    EXPECT_TRUE(app->readingMode());
    EXPECT_TRUE(bar->readModeButton()->isActive());
    EXPECT_FALSE(bar->printLayoutButton()->isActive());
    click(bar->printLayoutButton());
    EXPECT_FALSE(app->readingMode());
    EXPECT_TRUE(bar->printLayoutButton()->isActive());
    // A change made elsewhere shows too.
    app->setReadingMode(true);
    EXPECT_TRUE(bar->readModeButton()->isActive());
}

TEST_F(StatusBarTest, StepButtonsAndSliderSetTheZoom)
{
    ZoomControl* control = bar->zoomControl();
    EXPECT_EQ(control->slider()->width(), ZoomControl::kSliderWidth);
    EXPECT_EQ(control->percentButton()->width(), ZoomControl::kPercentWidth);
    EXPECT_EQ(control->percentButton()->toolTip(), QStringLiteral("Zoom…"));
    EXPECT_EQ(control->percentButton()->text(), QStringLiteral("100 %"));
    EXPECT_EQ(control->slider()->value(), 0);

    // The handle must follow a step button, unlike a move of the slider itself, which is checked
    // further down.
    click(control->zoomInButton());
    EXPECT_DOUBLE_EQ(zoom(), 1.1);
    EXPECT_EQ(control->percentButton()->text(), QStringLiteral("110 %"));
    EXPECT_EQ(control->slider()->value(), ZoomControl::sliderValueFor(1.1));
    // Two steps down from 1.1: first to 1.0, then to 0.9.
    click(control->zoomOutButton());
    click(control->zoomOutButton());
    EXPECT_DOUBLE_EQ(zoom(), 0.9);

    // Moving the slider applies the snapped zoom but leaves the handle where it was put.
    const int raw = int(std::lround(std::log2(1.07) * ZoomControl::kSliderUnits));
    control->slider()->setValue(raw);
    EXPECT_DOUBLE_EQ(zoom(), 1.05);
    EXPECT_EQ(control->percentButton()->text(), QStringLiteral("105 %"));
    EXPECT_EQ(control->slider()->value(), raw);
    // Position 43 stands for about 1.03, inside the zone that snaps to 1.0.
    control->slider()->setValue(int(std::lround(std::log2(1.03) * ZoomControl::kSliderUnits)));
    EXPECT_DOUBLE_EQ(zoom(), 1.0);

    // A zoom set elsewhere moves the slider.
    app->setZoom(5.0);
    EXPECT_EQ(control->slider()->value(), control->slider()->maximum());
    // At the upper limit the button changes nothing.
    click(control->zoomInButton());
    EXPECT_DOUBLE_EQ(zoom(), 5.0);
    EXPECT_EQ(control->percentButton()->text(), QStringLiteral("500 %"));
}

TEST_F(StatusBarTest, WordCountOpensTheStatisticsOfTheLatestReport)
{
    // The dialog can only open once the decisions object is able to ask, so the click has to wait
    // for that.
    ASSERT_TRUE(waitUntil([&] { return app->decisions().canAsk(); }));
    DocStats stats;
    stats.words = 231;
    emit app->bridge().statsChanged(stats);
    click(bar->wordsItem());
    OvDialog* dialog = modal(QStringLiteral("statsDialog"));
    ASSERT_NE(dialog, nullptr);
    // The figure must come from the report just emitted, not from the zero the bar started with.
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("statWords"))->text(),
              QStringLiteral("231"));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("statReading"))->text(),
              QStringLiteral("≈ 2 min"));
    dialog->findChild<QAbstractButton*>(QStringLiteral("close"))->click();
    EXPECT_TRUE(waitUntil([&] { return !dialog->isVisible(); }));
}

TEST_F(StatusBarTest, PercentageOpensTheZoomDialogAndAppliesItsAnswer)
{
    ASSERT_TRUE(waitUntil([&] { return app->decisions().canAsk(); }));
    // A zoom that matches one of the dialog's choices, so that the choice can be seen preselected.
    app->setZoom(1.25);
    click(bar->zoomControl()->percentButton());
    OvDialog* dialog = modal(QStringLiteral("zoomDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->findChild<QAbstractButton*>(QStringLiteral("zoom125"))->isChecked());
    dialog->findChild<QAbstractButton*>(QStringLiteral("zoom200"))->click();
    // Choosing 200 % is an answer in itself, with no confirm button to press. The result comes
    // back through the event loop, hence the wait. Comparing with == is fine because 2.0 is exact
    // in binary.
    EXPECT_TRUE(waitUntil([&] { return zoom() == 2.0; }));
    EXPECT_EQ(bar->zoomControl()->percentButton()->text(), QStringLiteral("200 %"));

    // Cancelling keeps the zoom.
    click(bar->zoomControl()->percentButton());
    dialog = modal(QStringLiteral("zoomDialog"));
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QAbstractButton*>(QStringLiteral("cancel"))->click();
    EXPECT_TRUE(waitUntil([&] { return !dialog->isVisible(); }));
    // Gives a late answer the time to arrive; without the pause an unwanted zoom change could slip
    // past the check below.
    QTest::qWait(10);
    EXPECT_DOUBLE_EQ(zoom(), 2.0);
}

TEST_F(StatusBarTest, Screenshots)
{
    setLanguage(QStringLiteral("en"));
    DocStats stats;
    stats.words = 1234;
    stats.chars = 7021;
    stats.pages = 4;
    stats.currentPage = 2;
    emit app->bridge().statsChanged(stats);
    app->setZoom(1.25);
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        AppTheme::apply(dark);
        // Let the layout take the new texts in, as the event loop would.
        QCoreApplication::processEvents();
        // Every item must be at least as wide as its text in its own font, or the text would be
        // cut off.
        for (StatusItem* item : bar->findChildren<StatusItem*>()) {
            SCOPED_TRACE(item->objectName().toStdString());
            EXPECT_GE(item->width(), item->fontMetrics().horizontalAdvance(item->text()));
        }
        const QImage image = shot(bar, dark ? QStringLiteral("statusbar-dark")
                                            : QStringLiteral("statusbar-light"));
        // The image is in device pixels while widget geometry is in logical ones, so positions are
        // multiplied by this ratio before a pixel is read.
        const qreal ratio = image.devicePixelRatio();
        // Fetched after the theme was applied, so the expected colours are those of the current
        // pass.
        const OvPalette& palette = OvPalette::of(bar);
        // The top border, then the status colour.
        EXPECT_EQ(image.pixelColor(int(600 * ratio), 0).rgb(), palette.border.rgb());
        // A point 20 px to the right of the language item, where the bar's bare background shows.
        // An item placed there would break the colour check.
        const QPoint gap = bar->languageItem()->geometry().topRight() + QPoint(20, 10);
        EXPECT_EQ(image.pixelColor(int(gap.x() * ratio), int(gap.y() * ratio)).rgb(),
                  palette.statusBar.rgb());
    }
}
