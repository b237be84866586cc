/*
 * Drives the find panel with simulated keys and clicks against a fake page that records what is
 * sent and answers a moment later. A typed text waits out a delay, goes out as a "find" request,
 * and its answer sets the counts shown in the field; commands such as "findClear" expect no
 * answer. Since answers arrive through the event loop, tests wait for requests and for the pending
 * count to reach zero before they check results. The pure functions for records, answers and count
 * texts are tested without a panel, and the snack bar has a test of its own.
 */
#include "appcontroller.h"
#include "editorbridgeexception.h"
#include "findpanel.h"
#include "localization.h"
#include "ovtheme.h"
#include "settingsservice.h"
#include "snackbar.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QStyle>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <qcoro/qcorotimer.h>

#include <memory>

using namespace orvel;
using namespace orvel::test;

namespace {

// Stands in for the editor page: records every request and command, answers from a table.
struct FakePage
{
    // Name and record in the order sent. Tests clear it to look only at what a later action sends.
    std::vector<std::pair<QString, Json>> requests;
    QStringList commands;
    // Called when the answer is due, not when the request is sent, so a change made in between
    // still affects a waiting request. By default the page finds nothing.
    std::function<Json(const QString& name)> answer = [](const QString&) {
        return Json{{"count", 0}, {"current", 0}};
    };
    // While set, requests end in an EditorBridgeException with this text instead of an answer.
    std::optional<QString> failure;
    // Requests sent and not answered yet.
    int pending = 0;

    // The returned function points back to this object, so the page must outlive the requests it
    // has taken.
    FindPanel::RequestFn requestFn()
    {
        return [this](QString name, Json record) -> QCoro::Task<Json> {
            // Recorded before the first wait, because a QCoro task starts running at once: a test
            // sees the request as soon as the panel has made it.
            requests.emplace_back(name, record);
            ++pending;
            // Answers arrive later, as the page's do.
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            // Lowered before the throw as well, so a failed request counts as answered and does
            // not block the waits.
            --pending;
            if (failure)
                throw EditorBridgeException(*failure);
            co_return answer(name);
        };
    }
    FindPanel::ExecFn execFn()
    {
        // Commands are kept by name alone; their record is dropped.
        return [this](QString name, Json) { commands << name; };
    }
    QStringList requestNames() const
    {
        QStringList names;
        for (const auto& [name, record] : requests)
            names << name;
        return names;
    }
};

class FindPanelTest : public ::testing::Test
{
protected:
    // The settings service must exist before setLanguage() writes to it. English is set explicitly
    // because the tests compare visible texts.
    void SetUp() override
    {
        SettingsService::init(dir.file("settings.json"));
        setLanguage("en");
        app = std::make_unique<AppController>();
    }
    void TearDown() override
    {
        // The fake page must outlive its answers.
        waitUntil([&] { return page.pending == 0; });
        // Taken down in the reverse order of SetUp: the controller first, then the settings.
        app.reset();
        SettingsService::reset();
    }

    static void setLanguage(const QString& code)
    {
        // The function receives the current settings and returns a copy in which only the language
        // differs.
        SettingsService::instance().update(
            [code](const AppSettings& s) { return s.copyWith({.language = code}); });
    }

    std::unique_ptr<FindPanel> makePanel(FindMode mode = FindMode::find)
    {
        // The panel is not told its mode directly; it takes it from the controller, so the mode
        // has to be set there first.
        app->showFind(mode);
        // With no parent the caller owns the panel. It works with app and page, so it must be gone
        // before the fixture is.
        auto panel = std::make_unique<FindPanel>(*app, nullptr, page.requestFn(), page.execFn());
        panel->show();
        return panel;
    }

    // Types into the search field and waits for the one search the typing delay gives.
    void typeAndWait(FindPanel& panel, const QString& text)
    {
        // Compared with the earlier number rather than with zero, so the helper also works after
        // other requests. A failed ASSERT_TRUE in here returns from this helper alone.
        const size_t before = page.requests.size();
        QTest::keyClicks(panel.searchField(), text);
        ASSERT_TRUE(waitUntil([&] { return page.requests.size() > before; }));
        waitAnswered();
    }

    // Waits until the fake page has answered every request sent so far.
    void waitAnswered()
    {
        // This holds at once if nothing has been sent yet, which is why typeAndWait() first waits
        // for the request to appear.
        ASSERT_TRUE(waitUntil([&] { return page.pending == 0; }));
        // The panel applies the answer in the same turn of the event loop as the page gives it.
        QCoreApplication::processEvents();
    }

    // The theme tests leave the application styled; later tests start unstyled.
    static void unstyle()
    {
        AppTheme::reset();
        qApp->setStyleSheet(QString());
        qApp->setPalette(QApplication::style()->standardPalette());
    }

    // Declared first and therefore destroyed last, after the controller and the page.
    TempDir dir;
    std::unique_ptr<AppController> app;
    FakePage page;
};

} // namespace

TEST(FindPanelPure, RecordHoldsTheOptionsThenTheExtraMembers)
{
    // The dumped text is compared, so the order of the members matters too: the query, the two
    // options, then the extra members.
    EXPECT_EQ(FindPanel::buildRecord("été", true, false).dump(),
              R"({"query":"été","caseSensitive":true,"wholeWord":false})");
    EXPECT_EQ(FindPanel::buildRecord("a", false, true, Json{{"replacement", "b"}}).dump(),
              R"({"query":"a","caseSensitive":false,"wholeWord":true,"replacement":"b"})");
}

TEST(FindPanelPure, AnswersReadAsReplacementsOrCounts)
{
    struct Row
    {
        const char* name;
        Json answer;
        // Either replaced is set, or count and current are, or none of them.
        std::optional<int> replaced, count, current;
    };
    // The kind of the answer decides. A number is a count of replacements, with 2.7 cut to 2; an
    // object is a match record, with absent or unusable members read as 0; other kinds leave all
    // three empty, so that the caller can tell "0 matches" from "no information".
    const Row rows[] = {
        {"integer", Json(3), 3, {}, {}},
        {"real is truncated", Json(2.7), 2, {}, {}},
        {"zero", Json(0), 0, {}, {}},
        {"match record", Json{{"count", 4}, {"current", 2}}, {}, 4, 2},
        {"real counts", Json{{"count", 4.9}, {"current", 1.2}}, {}, 4, 1},
        {"absent members are 0", Json::object(), {}, 0, 0},
        {"wrong kinds are 0", Json{{"count", "4"}, {"current", nullptr}}, {}, 0, 0},
        {"text changes nothing", Json("4"), {}, {}, {}},
        {"null changes nothing", Json(), {}, {}, {}},
        {"array changes nothing", Json::array({1, 2}), {}, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const FindPanel::Answer a = FindPanel::readAnswer(row.answer);
        EXPECT_EQ(a.replaced, row.replaced);
        EXPECT_EQ(a.count, row.count);
        EXPECT_EQ(a.current, row.current);
    }
}

TEST(FindPanelPure, CountTextPerLanguage)
{
    struct Row
    {
        const char* lang;
        const char* query;
        int current, count;
        std::optional<QString> text;
        bool noResults;
    };
    // An empty query gives no text at all, even with counts of 2 and 4 at hand, which differs from
    // a query that found nothing.
    const Row rows[] = {
        {"en", "a", 2, 4, QStringLiteral("2 of 4"), false},
        {"fr", "a", 2, 4, QStringLiteral("2 sur 4"), false},
        {"en", "a", 0, 0, QStringLiteral("No results"), true},
        {"fr", "a", 0, 0, QStringLiteral("Aucun résultat"), true},
        {"en", "", 2, 4, std::nullopt, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1 %2/%3")
                         .arg(row.lang)
                         .arg(row.current)
                         .arg(row.count)
                         .toStdString());
        const auto text = FindPanel::countText(S(row.lang), row.query, row.current, row.count);
        // Has to be an ASSERT, because the expected text is dereferenced below once the actual one
        // is present.
        ASSERT_EQ(text.has_value(), row.text.has_value());
        if (text) {
            EXPECT_EQ(text->text, *row.text);
            EXPECT_EQ(text->noResults, row.noResults);
        }
    }
}

TEST_F(FindPanelTest, QuickKeysSendOneFindWithTheWholeQuery)
{
    auto panel = makePanel();
    // The keys come faster than the typing delay, so each one starts it again and nothing is sent
    // for "a" or "ab".
    QTest::keyClicks(panel->searchField(), "abc");
    EXPECT_TRUE(panel->isTypingPending());
    EXPECT_TRUE(page.requests.empty());
    ASSERT_TRUE(waitUntil([&] { return !page.requests.empty(); }));
    EXPECT_FALSE(panel->isTypingPending());
    waitAnswered();
    // Checked after the answer, when a second request for the same keys would have shown up as
    // well.
    ASSERT_EQ(page.requests.size(), 1u);
    EXPECT_EQ(page.requests[0].first, "find");
    EXPECT_EQ(page.requests[0].second.dump(),
              R"({"query":"abc","caseSensitive":false,"wholeWord":false})");
}

TEST_F(FindPanelTest, CountsFromTheAnswerShowInTheField)
{
    struct Row
    {
        const char* lang;
        Json answer;
        QString text;
        bool red;
    };
    const Row rows[] = {
        {"en", Json{{"count", 4}, {"current", 2}}, "2 of 4", false},
        {"fr", Json{{"count", 4}, {"current", 2}}, "2 sur 4", false},
        {"en", Json{{"count", 0}, {"current", 0}}, "No results", true},
        {"fr", Json{{"count", 0}, {"current", 0}}, "Aucun résultat", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        setLanguage(row.lang);
        // The answer refers to the current row. typeAndWait() lets it arrive within this round, so
        // no request outlives the row.
        page.answer = [&row](const QString&) { return row.answer; };
        auto panel = makePanel();
        typeAndWait(*panel, "mot");
        EXPECT_EQ(panel->matchText(), row.text);
        EXPECT_EQ(panel->matchCount(), row.answer["count"].get<int>());
        EXPECT_EQ(panel->currentMatch(), row.answer["current"].get<int>());
        // Red marks a search that found nothing; a real count keeps the theme's muted text colour.
        if (row.red)
            EXPECT_EQ(panel->matchTextColor(), QColor(0xDC2626));
        else
            EXPECT_EQ(panel->matchTextColor(), OvPalette::of(panel.get()).textMuted);
    }
}

TEST_F(FindPanelTest, ClearingTheTextSendsFindClearAndRemovesTheCount)
{
    page.answer = [](const QString&) { return Json{{"count", 4}, {"current", 2}}; };
    auto panel = makePanel();
    typeAndWait(*panel, "ab");
    ASSERT_EQ(panel->matchText(), "2 of 4");
    // Forgets the commands sent so far, so that the "findClear" awaited below can come only from
    // emptying the field.
    page.commands.clear();

    // The first key leaves "a", but the second follows within the typing delay, so no search for
    // "a" goes out and the request count stays at 1.
    QTest::keyClick(panel->searchField(), Qt::Key_Backspace);
    QTest::keyClick(panel->searchField(), Qt::Key_Backspace);
    // The count goes with the text at once, before the search runs.
    EXPECT_TRUE(panel->matchText().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return page.commands.contains("findClear"); }));
    EXPECT_EQ(page.requests.size(), 1u);
    EXPECT_EQ(panel->matchCount(), 0);
    EXPECT_EQ(panel->currentMatch(), 0);
    EXPECT_TRUE(panel->matchText().isEmpty());
}

TEST_F(FindPanelTest, ReplaceAllRefreshesTheCountsAndShowsTheSnackBar)
{
    struct Row
    {
        const char* lang;
        int replaced;
        QString snack;
    };
    // Zero takes the plural in English but has a sentence of its own in French.
    const Row rows[] = {
        {"en", 3, "3 replacements made"},
        {"en", 1, "1 replacement made"},
        {"en", 0, "0 replacements made"},
        {"fr", 0, "Aucun remplacement"},
        {"fr", 2, "2 remplacements effectués"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.snack.toStdString());
        setLanguage(row.lang);
        page.requests.clear();
        // The fake document starts with 7 matches and "replaceAll" takes some away, so the next
        // "find" reports a changed number: 7 minus 3 leaves 4. That shows whether the panel really
        // asks again.
        int remaining = 7;
        page.answer = [&](const QString& name) {
            if (name == "replaceAll") {
                remaining -= row.replaced;
                return Json(row.replaced);
            }
            return Json{{"count", remaining}, {"current", remaining > 0 ? 1 : 0}};
        };
        // Declared after remaining, which the answer refers to, so the panel is destroyed first.
        auto panel = makePanel(FindMode::replace);
        ASSERT_TRUE(panel->replaceRow()->isVisible());
        typeAndWait(*panel, "chat");
        QTest::keyClicks(panel->replaceField(), "chien");
        QTest::mouseClick(panel->replaceAllButton(), Qt::LeftButton);
        // The three requests are the search from typing, the replacement and the refresh of the
        // counts. The snack bar is awaited along with them, as it need not appear at the moment
        // the third request is sent.
        ASSERT_TRUE(waitUntil(
            [&] { return page.requests.size() == 3 && panel->findChild<SnackBar*>(); }));
        EXPECT_EQ(page.requestNames(), (QStringList{"find", "replaceAll", "find"}));
        EXPECT_EQ(page.requests[1].second.dump(),
                  R"({"query":"chat","caseSensitive":false,"wholeWord":false,)"
                  R"("replacement":"chien"})");
        EXPECT_EQ(panel->findChild<SnackBar*>()->text(), row.snack);
        EXPECT_EQ(panel->findChild<SnackBar*>()->width(), SnackBar::kWidth);
        EXPECT_EQ(panel->matchCount(), 7 - row.replaced);
    }
}

TEST_F(FindPanelTest, EachActionSendsItsRequest)
{
    auto panel = makePanel(FindMode::replace);
    typeAndWait(*panel, "x");
    QTest::keyClicks(panel->replaceField(), "y");
    page.requests.clear();

    // The actions follow each other without waiting for answers, so several requests are open at
    // once, and they must still go out in the order of the actions.
    QTest::mouseClick(panel->nextButton(), Qt::LeftButton);
    QTest::mouseClick(panel->previousButton(), Qt::LeftButton);
    QTest::mouseClick(panel->replaceButton(), Qt::LeftButton);
    // Return in the replacement field does the same as the replace button, and Return in the
    // search field the same as the next button.
    QTest::keyClick(panel->replaceField(), Qt::Key_Return);
    panel->searchField()->setFocus();
    QTest::keyClick(panel->searchField(), Qt::Key_Return);
    waitAnswered();
    EXPECT_EQ(page.requestNames(),
              (QStringList{"findNext", "findPrevious", "replace", "replace", "findNext"}));
    // Entries 2 and 3 come from the button and from Return. The replacement goes only with
    // requests that replace, so entry 0 has none.
    EXPECT_EQ(page.requests[2].second["replacement"], "y");
    EXPECT_EQ(page.requests[3].second["replacement"], "y");
    EXPECT_FALSE(page.requests[0].second.contains("replacement"));
    // Enter searches on without leaving the field.
    EXPECT_EQ(panel->focusWidget(), panel->searchField());
}

TEST_F(FindPanelTest, OptionsGoWithTheSearchAndEmptyTextOnlyClears)
{
    auto panel = makePanel();
    // Changing an option searches again at once, but with an empty field there is nothing to
    // search for, so a "findClear" goes out instead of a request.
    QTest::mouseClick(panel->wholeWordBox(), Qt::LeftButton);
    EXPECT_TRUE(page.requests.empty());
    EXPECT_EQ(page.commands, QStringList{"findClear"});

    typeAndWait(*panel, "le");
    page.requests.clear();
    // The whole word option is still on from the first click, so both options are true in the
    // record.
    QTest::mouseClick(panel->matchCaseBox(), Qt::LeftButton);
    waitAnswered();
    ASSERT_EQ(page.requests.size(), 1u);
    EXPECT_EQ(page.requests[0].first, "find");
    EXPECT_EQ(page.requests[0].second.dump(),
              R"({"query":"le","caseSensitive":true,"wholeWord":true})");
}

TEST_F(FindPanelTest, ClosingAlwaysSendsFindClear)
{
    {
        // No search made, panel deleted by its owner.
        auto panel = makePanel();
        // Destroying the panel is enough to clear the marks in the page, even if no search was
        // ever made.
        panel.reset();
        EXPECT_EQ(page.commands, QStringList{"findClear"});
    }
    page.commands.clear();
    {
        // The close button clears the find mode; the clearing goes once however the panel ends.
        auto panel = makePanel();
        typeAndWait(*panel, "a");
        QTest::mouseClick(panel->closeButton(), Qt::LeftButton);
        EXPECT_FALSE(app->find().has_value());
        EXPECT_EQ(page.commands, QStringList{"findClear"});
        // The close button has already sent the clearing, so the destructor must not send a second
        // one.
        panel.reset();
        EXPECT_EQ(page.commands, QStringList{"findClear"});
    }
}

TEST_F(FindPanelTest, EscapeClearsTheFindMode)
{
    auto panel = makePanel();
    QTest::keyClicks(panel->searchField(), "a");
    // Pressed while the typing delay still runs, so Escape also has to cancel the waiting search;
    // otherwise it could go out after the find mode has ended.
    QTest::keyClick(panel->searchField(), Qt::Key_Escape);
    EXPECT_FALSE(app->find().has_value());
    EXPECT_FALSE(panel->isTypingPending());
    EXPECT_TRUE(page.commands.contains("findClear"));
}

TEST_F(FindPanelTest, ReplaceButtonSwitchesModeAndKeepsTheTexts)
{
    auto panel = makePanel();
    EXPECT_FALSE(panel->replaceRow()->isVisible());
    EXPECT_TRUE(panel->switchToReplaceButton()->isVisible());
    typeAndWait(*panel, "mot");
    // With text in the field this starts a search of its own. Its answer is not awaited here;
    // TearDown does that.
    QTest::mouseClick(panel->wholeWordBox(), Qt::LeftButton);
    QTest::mouseClick(panel->switchToReplaceButton(), Qt::LeftButton);
    // The mode changes in the controller and in the same panel, which is not rebuilt, so the text
    // and the options survive.
    EXPECT_EQ(app->find(), FindMode::replace);
    EXPECT_EQ(panel->mode(), FindMode::replace);
    EXPECT_TRUE(panel->replaceRow()->isVisible());
    EXPECT_FALSE(panel->switchToReplaceButton()->isVisible());
    EXPECT_EQ(panel->searchField()->text(), "mot");
    EXPECT_TRUE(panel->wholeWordBox()->isChecked());
}

TEST_F(FindPanelTest, FailedRequestIsLoggedAndKeepsTheCounts)
{
    page.answer = [](const QString&) { return Json{{"count", 4}, {"current", 2}}; };
    auto panel = makePanel();
    typeAndWait(*panel, "ab");
    ASSERT_EQ(panel->matchText(), "2 of 4");

    // Set after the first search has succeeded, so there are counts to keep when the next request
    // fails.
    page.failure = EditorBridgeException::noAnswer();
    // The capture must start before the click, or the message could be written before anyone
    // listens.
    CerrCapture err;
    QTest::mouseClick(panel->nextButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return err.text().contains("Recherche impossible"); }));
    // The whole output is compared, so nothing else may be logged. The message is French although
    // the interface is set to English.
    EXPECT_EQ(err.text().trimmed(), "Recherche impossible : L'éditeur ne répond pas.");
    EXPECT_EQ(panel->matchCount(), 4);
    EXPECT_EQ(panel->currentMatch(), 2);
    EXPECT_EQ(panel->matchText(), "2 of 4");
}

TEST_F(FindPanelTest, LateAnswerAfterThePanelIsGoneIsDropped)
{
    auto panel = makePanel();
    QTest::keyClicks(panel->searchField(), "a");
    // Stops as soon as the request is recorded, which is before the fake page answers.
    ASSERT_TRUE(waitUntil([&] { return !page.requests.empty(); }));
    // The request is pending in the fake page; the panel goes before the answer.
    panel.reset();
    // Lets the answer arrive with the panel already gone. It must be ignored, and the one command
    // left is the clearing sent on destruction.
    waitAnswered();
    EXPECT_EQ(page.commands, QStringList{"findClear"});
}

TEST_F(FindPanelTest, TextsFollowTheLanguage)
{
    struct Row
    {
        const char* lang;
        // The title is compared with the text of the replace button.
        const char* title, *hint, *all, *matchCase;
    };
    const Row rows[] = {
        {"en", "Replace", "Search the document", "All", "Match case"},
        {"fr", "Remplacer", "Rechercher dans le document", "Tout", "Respecter la casse"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lang);
        // Set before the panel is built, so each round reads the texts of a new panel.
        setLanguage(row.lang);
        auto panel = makePanel(FindMode::replace);
        EXPECT_EQ(panel->searchField()->placeholderText(), row.hint);
        EXPECT_EQ(panel->replaceAllButton()->text(), row.all);
        EXPECT_EQ(panel->matchCaseBox()->text(), row.matchCase);
        EXPECT_EQ(panel->replaceButton()->text(), row.title);
        EXPECT_EQ(panel->width(), FindPanel::kWidth);
    }
}

TEST_F(FindPanelTest, Screenshots)
{
    page.answer = [](const QString&) { return Json{{"count", 12}, {"current", 3}}; };
    for (const bool dark : {false, true}) {
        AppTheme::apply(dark);
        const QString theme = dark ? "dark" : "light";
        for (const FindMode mode : {FindMode::find, FindMode::replace}) {
            // The host owns the panel and goes at the end of each round, so every combination of
            // theme and mode starts with new widgets.
            QWidget host;
            host.resize(440, 220);
            host.setAutoFillBackground(true);
            QPalette bg = host.palette();
            bg.setColor(QPalette::Window, OvPalette::of().workspace);
            host.setPalette(bg);
            app->showFind(mode);
            auto* panel = new FindPanel(*app, &host, page.requestFn(), page.execFn());
            // The pixel check below depends on this place: it looks at half the panel's width from
            // x 24, and at y 14, two pixels under the top edge at 12.
            panel->move(24, 12);
            host.show();
            typeAndWait(*panel, "paragraphe");
            if (mode == FindMode::replace)
                panel->replaceField()->setText("section");
            const QImage image = shot(&host, QStringLiteral("findpanel_%1_%2")
                                                 .arg(mode == FindMode::find ? "find" : "replace",
                                                      theme));
            EXPECT_FALSE(image.isNull());
            // The card is drawn in the surface colour of the theme.
            EXPECT_EQ(image.pixelColor(24 + FindPanel::kWidth / 2, 14).rgb(),
                      OvPalette::of().surface.rgb());
        }
    }
    unstyle();
}

TEST(SnackBarTest, ShowsAtTheBottomCentreReplacesTheLastAndGoes)
{
    QWidget window;
    window.resize(800, 500);
    auto* inner = new QWidget(&window);
    window.show();
    // The long duration keeps the first bar from expiring during the test. It is requested for an
    // inner widget but must attach to the window around it. QPointer turns null when the bar is
    // deleted, which the later checks rely on.
    QPointer<SnackBar> first = SnackBar::showMessage(inner, "un", 100000);
    EXPECT_EQ(first->parentWidget(), &window);
    EXPECT_EQ(first->geometry(), QRect((800 - SnackBar::kWidth) / 2,
                                       500 - SnackBar::kHeight - SnackBar::kBottomMargin,
                                       SnackBar::kWidth, SnackBar::kHeight));
    // The bar has to follow the window's new size and stay centred.
    window.resize(600, 400);
    EXPECT_EQ(first->x(), (600 - SnackBar::kWidth) / 2);

    // A new message deletes the previous bar at once instead of stacking on it. The short duration
    // lets this one expire while the test waits.
    QPointer<SnackBar> second = SnackBar::showMessage(inner, "deux", 50);
    EXPECT_TRUE(first.isNull());
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(second->text(), "deux");
    EXPECT_TRUE(second->isVisible());
    ASSERT_TRUE(waitUntil([&] { return second.isNull() || !second->isVisible(); }));
    // Qt holds deferred deletions back until control returns to the event loop, so they are
    // carried out here before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
}
