/*
 * Runs the application's shell in a top-level window and checks it through Google Test, from mouse
 * clicks, key presses and drop events down to the HTML the page holds and the bytes on disk. A
 * fixture gives a test its own temporary folder, path service and settings, and owns the window
 * the shell lives in. The usual path is to write a document, start the shell on it, act on widgets
 * or the page, then poll a condition, because the page answers asynchronously. Work started on
 * coroutines is followed through shared result objects with a done flag. Tests that expect a
 * dialog before startup ends must start the shell without waiting, then answer the dialog
 * themselves.
 */
#include "documentcontroller.h"
#include "documentservice.h"
#include "findpanel.h"
#include "hometab.h"
#include "layouttab.h"
#include "ribbonlargebutton.h"
#include "ribbonmenuitem.h"
#include "mainshell.h"
#include "noticebar.h"
#include "orvelformat.h"
#include "ovtheme.h"
#include "portablepaths.h"
#include "colorpickerbutton.h"
#include "ribbon.h"
#include "ribbondropdown.h"
#include "ribbonsmallbutton.h"
#include "settingsservice.h"
#include "testsupport.h"
#include "uitesting.h"
#include "titlebar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPointer>
#include <QLabel>
#include "localization.h"
#include <QMimeData>
#include <QDropEvent>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>

using namespace orvel;
using namespace orvel::test;

namespace {

// Result slot shared by the coroutine that fills it and the test that polls it.
struct TextRun
{
    bool done = false;
    QString value;
};

// The shared pointer is taken by value, so the coroutine keeps the slot alive even when the
// waiting side has timed out and returned. A reference would dangle in that case.
QCoro::Task<void> collectText(QCoro::Task<QString> task, std::shared_ptr<TextRun> out)
{
    out->value = co_await task;
    // Set last: a poller that sees the flag also sees the finished value.
    out->done = true;
}

// Turns the asynchronous HTML request into a blocking call by running the wait loop until the page
// answers. After 20 seconds without an answer the string comes back empty.
QString pageHtml(AppController& app)
{
    auto out = std::make_shared<TextRun>();
    collectText(app.bridge().getHtml(), out);
    waitUntil([&] { return out->done; }, 20000);
    return out->value;
}

// The real shell in a top-level window, with its own data folder and settings.
class MainShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The base folder is the test's temporary folder and the write probe is replaced by one
        // that says yes, so paths do not depend on where the test program is installed.
        PortablePaths::init({.baseDir = dir.path(), .canWrite = [](const QString&) { return true; }});
        SettingsService::init(dir.file("settings.json"));
    }

    void TearDown() override
    {
        // Whatever the window sent the page during the test, the page declares.
        if (m_shell) {
            // Must be read before the window is deleted, since the controller is reached through
            // the shell. It is an EXPECT because a failed ASSERT would return here and leave the
            // window and the global services behind for the next test.
            EXPECT_EQ(m_shell->controller().bridge().protocolFaults(), QStringList());
        }
        // Deleting the window deletes the shell, its child. The services are reset afterwards, so
        // widget destructors still run while the services exist. A null window, as in a test that
        // deleted its own, is harmless.
        delete window;
        SettingsService::reset();
        PortablePaths::reset();
        AppTheme::reset();
    }

    // Writes a document with the default page setup into the test's folder and returns its full
    // path. The file is flushed and closed when the local QFile goes out of scope, before the
    // caller can open it. An existing file of the same name is replaced.
    QString writeOrvel(const QString& name, const QString& html)
    {
        const QString path = dir.file(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(OrvelFormat::encode(html, PageSetup{}));
        return path;
    }

    // Builds, shows and activates the window, then by default waits up to 60 seconds for startup
    // to end. The wait itself reports nothing, so callers that depend on it assert isStarted().
    // Pass false for waitForStart when a modal dialog comes first: its answer is given after this
    // method returns, so waiting here would use up the whole timeout.
    MainShell* startShell(std::optional<QString> initialPath = std::nullopt,
                          std::function<void(AppController::Options&)> adjust = {},
                          bool waitForStart = true)
    {
        window = new QWidget;
        window->resize(1400, 900);
        AppController::Options options;
        options.editorAssetsDir = QStringLiteral(ORVEL_EDITOR_ASSETS);
        // The adjust callback runs after the defaults are set and before the shell is built, so it
        // can override them, as the failed-editor test does with the assets folder.
        options.initialPath = initialPath;
        if (adjust)
            adjust(options);
        // The window is the parent and therefore the owner; tests must not delete the returned
        // pointer.
        auto* shell = new MainShell(options, window);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(shell);
        // The exit action just records the call, so the test process goes on and the closing test
        // can check that exit was reached.
        shell->setExitAction([this] { exited = true; });
        window->show();
        window->activateWindow();
        // Key presses and focus checks need an active window, so the activation is awaited before
        // a test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        if (waitForStart)
            waitUntil([&] { return shell->isStarted(); }, 60000);
        m_shell = shell;
        return shell;
    }

    // Sends the keys to the view's focus proxy when it has one, because the web engine takes input
    // in an inner widget and not in the view itself. It returns before the page has handled the
    // keys; callers wait for the dirty flag or for the text.
    void typeInPage(MainShell* shell, const QString& text)
    {
        QWebEngineView* view = shell->controller().bridge().view();
        view->setFocus();
        QWidget* target = view->focusProxy() ? view->focusProxy() : view;
        QTest::keyClicks(target, text);
    }

    TempDir dir;
    // Owned by the fixture and deleted in TearDown. A test that deletes it earlier must set it
    // back to null.
    QWidget* window = nullptr;
    // Becomes null by itself when the window takes the shell down with it, so TearDown does not
    // follow a dead pointer.
    QPointer<MainShell> m_shell;
    bool exited = false;
};

} // namespace

// The check is static, so no window or fixture is needed. The last case has no scheme at all, and
// is refused like the script and file schemes.
TEST(MainShellLinks, OnlyWebAndMailLinksOpen)
{
    EXPECT_TRUE(MainShell::isOpenableLink("https://example.org/a?b=c"));
    EXPECT_TRUE(MainShell::isOpenableLink("http://example.org"));
    EXPECT_TRUE(MainShell::isOpenableLink("mailto:someone@example.org"));
    EXPECT_FALSE(MainShell::isOpenableLink("javascript:alert(1)"));
    EXPECT_FALSE(MainShell::isOpenableLink("file:///etc/passwd"));
    EXPECT_FALSE(MainShell::isOpenableLink("not a url at all"));
}

// Follows one document through a full round: opened at startup, edited, saved by shortcut, read
// back from disk, closed and opened again.
TEST_F(MainShellTest, OpensTheCommandLineDocumentTypesSavesAndReopens)
{
    const QString path = writeOrvel("Lettre.orvel", "<p>Bonjour</p>");
    MainShell* shell = startShell(path);
    ASSERT_TRUE(shell->isStarted());
    AppController& app = shell->controller();
    ASSERT_EQ(app.status(), EditorStatus::ready);
    EXPECT_EQ(app.doc().path(), path);
    EXPECT_EQ(shell->titleBar()->text(), QString("Lettre  —  ORVEL WORD"));
    // The window's own title, which the taskbar shows, follows the drawn one.
    EXPECT_EQ(window->windowTitle(), QString("Lettre — ORVEL WORD"));

    typeInPage(shell, "Salut");
    // The edit travels from the page to the controller as a message, so neither the dirty flag nor
    // the title can be checked straight after typing.
    ASSERT_TRUE(waitUntil([&] { return app.doc().isDirty(); }));
    ASSERT_TRUE(waitUntil([&] { return shell->titleBar()->text().startsWith("Lettre •"); }))
        << shell->titleBar()->text().toStdString();
    EXPECT_EQ(window->windowTitle(), QString("Lettre • — ORVEL WORD"));

    // Ctrl+S pressed inside the page comes back as the page's "shortcut" message.
    QWebEngineView* view = shell->controller().bridge().view();
    QTest::keyClick(view->focusProxy() ? view->focusProxy() : view, Qt::Key_S, Qt::ControlModifier);
    // The streamed details are there for a timeout: a save held up by a modal dialog, or a key
    // that went to the wrong widget, shows in them.
    ASSERT_TRUE(waitUntil([&] { return !app.doc().isDirty(); }, 20000))
        << "saving " << app.doc().isSaving() << " modal "
        << (QApplication::activeModalWidget() ? QApplication::activeModalWidget()->objectName().toStdString() : "none")
        << " focus " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    EXPECT_EQ(shell->titleBar()->text(), QString("Lettre  —  ORVEL WORD"));
    // Reads the file through the service, without the editor, so the text is shown to be on disk
    // and not just in the page.
    const LoadedDocument reread = DocumentService::instance().open(path, [](const QString&) {});
    EXPECT_TRUE(reread.html.contains("Salut")) << reread.html.toStdString();

    // Reopened in the window, from a blank page.
    auto closed = startVoid(app.doc().closeDocument());
    ASSERT_TRUE(waitUntil([&] { return closed->done; }));
    // Proves the page is blank first; otherwise the text found after reopening could be left over
    // from the typing.
    ASSERT_FALSE(pageHtml(app).contains("Salut"));
    auto opened = startVoid(app.doc().open(path));
    ASSERT_TRUE(waitUntil([&] { return opened->done; }, 20000));
    EXPECT_TRUE(pageHtml(app).contains("Salut"));
    EXPECT_EQ(shell->titleBar()->text(), QString("Lettre  —  ORVEL WORD"));
}

// The width and height the page gives its sheets, in CSS pixels.
static QSizeF sheetSize(AppController& app)
{
    // The script's answer arrives later through a callback, which holds its own reference to this
    // object, so a late answer after the timeout still has somewhere to go.
    auto size = std::make_shared<QSizeF>();
    app.bridge().view()->page()->runJavaScript(
        QStringLiteral("(() => { const s = getComputedStyle(document.querySelector('.ov-desk'));"
                       " return [parseFloat(s.getPropertyValue('--ov-page-w')),"
                       " parseFloat(s.getPropertyValue('--ov-page-h'))]; })()"),
        [size](const QVariant& v) {
            const QVariantList l = v.toList();
            if (l.size() == 2)
                *size = QSizeF(l[0].toDouble(), l[1].toDouble());
        });
    // A default QSizeF is -1 by -1 and counts as empty, so this waits until both numbers are
    // positive. On timeout that invalid size is returned.
    waitUntil([&] { return !size->isEmpty(); }, 10000);
    return *size;
}

// Checks a layout change at each stage it passes through: the page's styles, the controller's page
// setup, the Word file, and the tab after reopening.
TEST_F(MainShellTest, TheLayoutTabTurnsTheSheetsAndAPresetSurvivesAWordSave)
{
    // A Word document to start from, saved where the window can save it again.
    const QString docx = dir.file("Mise en page.docx");
    DocumentService::instance().save(QStringLiteral("<p>Bonjour</p>"),
                                     QStringLiteral("<p>Bonjour</p>"), DocFormat::docx,
                                     [](const QString&) {}, PageSetup{}, docx,
                                     QStringLiteral("Bonjour"));
    MainShell* shell = startShell(docx);
    AppController& app = shell->controller();
    ASSERT_EQ(app.doc().path(), docx);
    const QSizeF portrait = sheetSize(app);
    // The start must be portrait, or the later landscape check would pass without the click having
    // done anything.
    ASSERT_GT(portrait.height(), portrait.width());

    app.setRibbonTab(RibbonTabId::layout);
    auto* layout = shell->ribbon()->findChild<LayoutTab*>();
    ASSERT_NE(layout, nullptr);
    QTest::mouseClick(layout->landscapeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] {
        const QSizeF s = sheetSize(app);
        return s.width() > s.height();
    }));
    // Turning the sheet swaps its sides, so the new width must equal the old height. For A4 that
    // is 297 mm, or 297 / 25.4 * 96 = about 1122.5 CSS pixels, against about 793.7 for the 210 mm
    // side.
    EXPECT_NEAR(sheetSize(app).width(), portrait.height(), 0.5);
    // The controller says so once the page has taken the whole setup.
    EXPECT_TRUE(waitUntil([&] { return layout->landscapeButton()->isActive(); }));

    // The menu is opened before its popup is searched for the preset's item.
    layout->marginsMenu()->open();
    auto* wide = layout->marginsMenu()->popup()->findChild<RibbonMenuItem*>("margins:wide");
    ASSERT_NE(wide, nullptr);
    QTest::mouseClick(wide, Qt::LeftButton);
    // The preset's value, 2 inches, is compared exactly because it has not yet been through a
    // file.
    ASSERT_TRUE(waitUntil([&] { return app.doc().page().marginLeftMm == 50.8; }));

    auto saved = start(app.doc().save(false));
    ASSERT_TRUE(waitUntil([&] { return saved->done; }, 60000));
    ASSERT_FALSE(app.doc().isDirty());
    const PageSetup reread = DocumentService::instance().open(docx, [](const QString&) {}).pageSetup;
    EXPECT_EQ(reread.orientation, PageOrientation::landscape);
    EXPECT_EQ(reread.paper, PaperSize::a4);
    // Word files store margins in twentieths of a point: 50.8 mm is 2880 of them and 25.4 mm is
    // 1440. One such unit is about 0.018 mm, so the tolerance of 0.1 covers rounding on the way
    // out and back.
    EXPECT_NEAR(reread.marginLeftMm, 50.8, 0.1);
    EXPECT_NEAR(reread.marginRightMm, 50.8, 0.1);
    EXPECT_NEAR(reread.marginTopMm, 25.4, 0.1);

    // Reopened in the window: the tab shows what the file holds.
    auto closed = startVoid(app.doc().closeDocument());
    ASSERT_TRUE(waitUntil([&] { return closed->done; }));
    // Closing puts the tab back to portrait, so the landscape button found active below owes its
    // state to the reopened file.
    EXPECT_TRUE(layout->portraitButton()->isActive());
    auto opened = startVoid(app.doc().open(docx));
    ASSERT_TRUE(waitUntil([&] { return opened->done; }, 60000));
    EXPECT_TRUE(layout->landscapeButton()->isActive());
    layout->marginsMenu()->open();
    EXPECT_TRUE(layout->marginsMenu()->popup()->findChild<RibbonMenuItem*>("margins:wide")->isMarked());
    layout->marginsMenu()->close();
}

// With no text selected, the click changes the format of what is typed next, and the existing "x"
// keeps its own.
TEST_F(MainShellTest, ABoldClickMakesTheNextTypedTextBold)
{
    MainShell* shell = startShell(writeOrvel("Gras.orvel", "<p>x</p>"));
    AppController& app = shell->controller();
    auto* home = shell->ribbon()->findChild<HomeTab*>();
    ASSERT_NE(home, nullptr);
    RibbonSmallButton* bold = home->button("bold");
    ASSERT_NE(bold, nullptr);
    QTest::mouseClick(bold, Qt::LeftButton);
    // Typing has to wait until the page reports bold as active; keys sent sooner could arrive
    // ahead of the command and come out plain.
    ASSERT_TRUE(waitUntil([&] { return app.bridge().state().text.bold; }));
    typeInPage(shell, "fort");
    // Letters arrive one by one, so this waits for the whole word before the markup around it is
    // examined.
    ASSERT_TRUE(waitUntil([&] { return pageHtml(app).contains("fort"); }));
    const QString html = pageHtml(app);
    EXPECT_TRUE(html.contains("<strong>fort</strong>")) << html.toStdString();
}

// Covers the failure path, where startup ends in an error state: the panel replaces the loading
// one and the document given at startup is not loaded.
TEST_F(MainShellTest, AnEditorThatNeverStartsShowsTheFailurePanel)
{
    TempDir empty;
    const QString path = writeOrvel("Ignore.orvel", "<p>x</p>");
    MainShell* shell = startShell(path, [&](AppController::Options& o) {
        // An empty folder has no editor page to load, so the ready signal cannot come, and the
        // short timeout makes the failure arrive within a second.
        o.editorAssetsDir = empty.path();
        o.bridge.readyTimeout = std::chrono::milliseconds(800);
    });
    AppController& app = shell->controller();
    EXPECT_EQ(app.status(), EditorStatus::error);
    EXPECT_EQ(app.error(), "L'éditeur n'a pas pu démarrer (délai dépassé).");
    QWidget* failure = shell->editorArea()->failurePanel();
    ASSERT_NE(failure, nullptr);
    EXPECT_TRUE(failure->isVisible());
    auto* message = failure->findChild<QLabel*>("editorFailedMessage");
    ASSERT_NE(message, nullptr);
    // The panel joins the translated message and the controller's own reason with a blank line
    // between them.
    EXPECT_EQ(message->text(), S::current().editorFailedMessage() + "\n\n" + app.error());
    EXPECT_EQ(shell->editorArea()->loadingPanel(), nullptr);
    // The command-line document waits for an editor that is not there.
    EXPECT_FALSE(app.doc().hasDocument());
    shot(window, "mainwindow-editor-failed");
}

TEST_F(MainShellTest, ShortcutsFromTheWindowAndFromThePage)
{
    MainShell* shell = startShell();
    AppController& app = shell->controller();
    QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(app.find(), FindMode::find);
    // The find mode changes at once, but the panel that shows it appears later, hence the wait
    // here and none on the line above.
    ASSERT_TRUE(waitUntil([&] { return shell->editorArea()->findPanel() != nullptr; }));
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(app.find().has_value());
    // Escape keeps the backstage open while no document is loaded.
    app.openBackstage(BackstagePage::home);
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(app.backstage(), BackstagePage::home);

    // Feeds the bridge the JSON a page would send, which tests the page's route to the same
    // actions without depending on browser focus.
    app.bridge().handleMessage(R"({"type":"shortcut","key":"replace"})");
    EXPECT_EQ(app.find(), FindMode::replace);
    // An unknown action name is reported as not handled.
    EXPECT_FALSE(shell->runAction("somethingElse"));
}

// Covers three routes for a dropped file: bytes sent by the page, a file URL dropped on the web
// view, and a file URL dropped on the shell around it.
TEST_F(MainShellTest, FilesDroppedOnThePageOrTheWindowOpen)
{
    MainShell* shell = startShell();
    AppController& app = shell->controller();
    QFile f(writeOrvel("Depose.orvel", "<p>Déposé sur la page</p>"));
    f.open(QIODevice::ReadOnly);
    // Base64 contains no quotes, backslashes or percent signs, so it can be put into the JSON
    // template below without escaping.
    const QByteArray base64 = f.readAll().toBase64();
    app.bridge().handleMessage(
        QStringLiteral(R"({"type":"dropFile","name":"Depose.orvel","base64":"%1"})")
            .arg(QString::fromLatin1(base64)));
    ASSERT_TRUE(waitUntil([&] { return app.doc().hasDocument(); }, 20000));
    EXPECT_EQ(app.doc().title(), "Depose");
    // Bytes without a path: the working copy is not the document's file.
    EXPECT_FALSE(app.doc().path().has_value());
    EXPECT_TRUE(pageHtml(app).contains("Déposé sur la page"));

    // From the file manager onto the page, the real file opens with its path.
    const QString onPage = writeOrvel("SurLaPage.orvel", "<p>Glissé depuis le gestionnaire</p>");
    // Drops over the page land on the web engine's inner widget, so the events are sent there and
    // not to the view.
    QWidget* surface = app.bridge().view()->focusProxy();
    ASSERT_TRUE(surface);
    // The drag events keep just a pointer to the MIME data, so it has to outlive both of them.
    QMimeData fromFiles;
    fromFiles.setUrls({QUrl::fromLocalFile(onPage)});
    QDragEnterEvent over(QPoint(80, 80), Qt::CopyAction, &fromFiles, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(surface, &over);
    EXPECT_TRUE(over.isAccepted());
    QDropEvent onto(QPointF(80, 80), Qt::CopyAction, &fromFiles, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(surface, &onto);
    // Waiting for the path, and not for hasDocument(), matters here: the earlier drop left a
    // document open, so hasDocument() would be true already.
    ASSERT_TRUE(waitUntil([&] { return app.doc().path() == onPage; }, 20000));
    EXPECT_TRUE(pageHtml(app).contains("Glissé depuis le gestionnaire"));

    const QString other = writeOrvel("Fenetre.orvel", "<p>Sur la fenêtre</p>");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(other)});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(shell, &enter);
    // The hint follows the drag synchronously, shown on enter and hidden on drop, so it is checked
    // without waiting.
    EXPECT_TRUE(shell->dropHint()->isVisible());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(shell, &drop);
    EXPECT_FALSE(shell->dropHint()->isVisible());
    ASSERT_TRUE(waitUntil([&] { return app.doc().path() == other; }, 20000));
}

TEST_F(MainShellTest, ClosingWithUnsavedChangesAsks)
{
    MainShell* shell = startShell(writeOrvel("Fermer.orvel", "<p>x</p>"));
    AppController& app = shell->controller();
    typeInPage(shell, "abc");
    ASSERT_TRUE(waitUntil([&] { return app.doc().isDirty(); }));

    // The close request returns while the question is still open, which lets the next line answer
    // it.
    window->close();
    ASSERT_TRUE(answer("saveChangesDialog", "cancel"));
    // Nothing signals that a window stayed open, so a short pause gives a mistaken late close time
    // to show before the checks.
    QTest::qWait(100);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(exited);

    window->close();
    ASSERT_TRUE(answer("saveChangesDialog", "dontSave"));
    ASSERT_TRUE(waitUntil([&] { return exited; }));
    EXPECT_FALSE(window->isVisible());
    // Discarding the changes also clears the autosave folder, so the next start has no snapshot to
    // offer.
    EXPECT_TRUE(QDir(PortablePaths::instance().autosaveDir()).isEmpty());
}

TEST_F(MainShellTest, ALanguageSwitchRebuildsTheWindowAtOnce)
{
    MainShell* shell = startShell();
    AppController& app = shell->controller();
    app.setLanguage("en");
    // The title of an empty window is translated text, so it shows that the new language reached
    // the widgets.
    ASSERT_TRUE(waitUntil([&] { return shell->titleBar()->text().startsWith("Untitled document"); }));
    app.setDarkMode(true);
    ASSERT_TRUE(waitUntil([&] { return AppTheme::isDark(); }));
    // Checks the palette the shell gets as well as the global theme flag, as widgets take their
    // colours from the palette.
    EXPECT_TRUE(OvPalette::of(shell).isDark());
}

// Uses a file the application did not write. The long timeout allows for the conversion, and the
// word count shows that the page received content.
TEST_F(MainShellTest, OpensAWordDocumentFromElsewhere)
{
    const QString docx =
        corpusDir() + "/apache__poi/test-data/document/ComplexNumberedLists.docx";
    ASSERT_TRUE(QFile::exists(docx));
    MainShell* shell = startShell(docx);
    AppController& app = shell->controller();
    ASSERT_TRUE(waitUntil([&] { return app.doc().hasDocument(); }, 120000));
    EXPECT_EQ(app.doc().format(), DocFormat::docx);
    EXPECT_EQ(app.doc().title(), "ComplexNumberedLists");
    ASSERT_TRUE(waitUntil([&] { return app.bridge().stats().words > 0; }));
    QTest::qWait(300);
    shot(window, "mainwindow-docx");
}

// A document with several sections says, once, that they become one; closed, the bar stays
// closed, and the next document starts without it.
TEST_F(MainShellTest, AWordDocumentWithSectionsSaysWhatIsNotKept)
{
    const QString docx = corpusDir()
                         + "/python-openxml__python-docx/features/steps/test_files/"
                           "sct-section-props.docx";
    ASSERT_TRUE(QFile::exists(docx));
    MainShell* shell = startShell(docx);
    AppController& app = shell->controller();
    ASSERT_TRUE(waitUntil([&] { return app.doc().hasDocument(); }, 120000));
    NoticeBar* bar = shell->editorArea()->noticeBar();
    ASSERT_TRUE(waitUntil([&] { return bar->isVisible(); }));
    EXPECT_EQ(bar->text(), "Ce document a 5 sections ; elles seront enregistrées en une seule.");
    QTest::qWait(300);
    shot(window, "notice-bar-sections");

    bar->findChild<QToolButton*>("noticeClose")->click();
    EXPECT_FALSE(bar->isVisible());
    // The notice is cleared in the document controller as well as hidden in the bar, so the
    // language switch that follows has no text to bring back.
    EXPECT_TRUE(app.doc().notice().isEmpty());
    app.setLanguage("en");
    QTest::qWait(300);
    EXPECT_FALSE(bar->isVisible());

    LoadedDocument next;
    next.html = "<p>Suivant</p>";
    // One section needs no warning, so just the sentence about header and footer pictures appears.
    // With {2, true}, checked at the end, both sentences are joined in that order.
    next.limits = {1, true};
    app.launch(app.doc().load(next));
    // launch() gives the test nothing to wait on, so it watches for an effect: the Word file had a
    // path, while this loaded document has none.
    ASSERT_TRUE(waitUntil([&] { return !app.doc().path().has_value(); }, 30000));
    EXPECT_EQ(bar->text(), "Pictures in its headers and footers will not be kept.");
    LoadedDocument plain;
    plain.html = "<p>Simple</p>";
    app.launch(app.doc().load(plain));
    ASSERT_TRUE(waitUntil([&] { return !bar->isVisible(); }, 30000));
    EXPECT_EQ(DocumentController::noticeText({2, true}),
              "This document has 2 sections; they will be saved as one. Pictures in its headers "
              "and footers will not be kept.");
}

// A command-line document that cannot be opened says why instead of showing a blank page.
TEST_F(MainShellTest, ACommandLineDocumentThatCannotOpenSaysWhy)
{
    // Creates a folder whose name ends like a document's, for the second case.
    ASSERT_TRUE(QDir(dir.path()).mkpath("Rapport.docx"));
    struct Case
    {
        const char* name;
        QString path;
        QString said;
    };
    const Case cases[] = {
        {"missing", dir.file("Absent.docx"), "Le fichier est introuvable."},
        {"a folder named like a document", dir.file("Rapport.docx"),
         "« Rapport.docx » est un dossier, pas un document."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The error dialog is modal and comes before startup ends, so the shell is started without
        // waiting.
        MainShell* shell = startShell(c.path, {}, false);
        QDialog* error = nullptr;
        // Polls for the dialog by object name, and keeps the pointer so its labels can be read
        // before it is answered.
        ASSERT_TRUE(waitUntil([&] {
            error = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            return error && error->objectName() == "errorDialog";
        }, 60000));
        // Joins the text of all the dialog's labels, so the check does not depend on which one
        // carries the reason.
        QString text;
        for (auto* label : error->findChildren<QLabel*>())
            text += label->text() + '\n';
        EXPECT_TRUE(text.contains(c.said)) << text.toStdString();
        ASSERT_TRUE(answer("errorDialog", "ok"));
        ASSERT_TRUE(waitUntil([&] { return shell->isStarted(); }, 60000));
        EXPECT_FALSE(shell->controller().doc().hasDocument());
        delete window;
        // Cleared so that TearDown does not delete the last round's window a second time.
        window = nullptr;
        m_shell = nullptr;
    }
}

// Mostly produces pictures for people to look at; the fixed pauses let repainting settle before a
// picture is taken.
TEST_F(MainShellTest, Screenshots)
{
    MainShell* shell = startShell(writeOrvel(
        "Rapport.orvel",
        "<h1>Rapport annuel</h1><p>Bonjour, voici un <strong>document</strong> de test.</p>"));
    AppController& app = shell->controller();
    QTest::qWait(500);
    shot(window, "mainwindow-light-fr");

    auto* home = shell->ribbon()->findChild<HomeTab*>();
    ASSERT_NE(home, nullptr);
    app.setLanguage("en");
    ASSERT_TRUE(waitUntil([&] { return shell->titleBar()->text().contains("Rapport"); }));
    QTest::qWait(300);
    shot(window, "mainwindow-light-en");

    app.setDarkMode(true);
    ASSERT_TRUE(waitUntil([&] { return AppTheme::isDark(); }));
    QTest::qWait(500);
    shot(window, "mainwindow-dark-en");
    app.setLanguage("fr");
    QTest::qWait(500);
    shot(window, "mainwindow-dark-fr");

    app.showFind(FindMode::replace);
    QTest::qWait(400);
    shot(window, "mainwindow-dark-find");
    app.setFind(std::nullopt);

    // A colour menu is a window of its own: drawn over the main window's picture.
    for (bool dark : {true, false}) {
        app.setDarkMode(dark);
        ASSERT_TRUE(waitUntil([&] { return AppTheme::isDark() == dark; }));
        QTest::qWait(300);
        auto* home = shell->ribbon()->findChild<HomeTab*>();
        ASSERT_NE(home, nullptr);
        // The popup's position and picture are needed below, so the menu is opened and seen on
        // screen first.
        RibbonDropdown* colors = home->colorButton(ColorKind::text)->dropdown();
        colors->open();
        ASSERT_TRUE(waitUntil([&] { return colors->popup() && colors->popup()->isVisible(); }));
        QTest::qWait(200);
        QImage picture = window->grab().toImage();
        QPainter painter(&picture);
        // Grabbing the main window leaves out the popup, so it is painted in at its offset. A
        // popup at (300, 220) on screen with the window at (100, 100) is drawn at (200, 120).
        painter.drawPixmap(colors->popup()->mapToGlobal(QPoint()) - window->mapToGlobal(QPoint()),
                           colors->popup()->grab());
        // Ends painting before the image is saved.
        painter.end();
        // Without the environment variable the picture is built but not written.
        if (const QString folder = qEnvironmentVariable("ORVEL_SCREENSHOTS"); !folder.isEmpty())
            picture.save(folder + (dark ? "/mainwindow-dark-colormenu.png"
                                        : "/mainwindow-light-colormenu.png"));
        colors->close();
    }
}

namespace {

// The snapshot a crashed session left: its lock is gone with it.
void leaveSnapshot(const QString& id, const QString& html, const QString& title)
{
    // Needs the path service that SetUp initialises, and must run before the shell starts, since
    // recovery is offered during startup.
    const QString folder = PortablePaths::instance().autosaveDir();
    QFile package(folder + "/" + id + ".orvel");
    package.open(QIODevice::WriteOnly);
    package.write(OrvelFormat::encode(html, PageSetup{}));
    package.close();
    // The record and the package share the id as their base name. The null original path is why a
    // restored document has no file of its own.
    QFile record(folder + "/" + id + ".json");
    record.open(QIODevice::WriteOnly);
    // The title goes into the JSON unescaped, so it must not contain quotes or backslashes.
    // Accented letters are fine, as the text is written as UTF-8.
    record.write(QStringLiteral(R"({"id": "%1", "title": "%2", "originalPath": null,
        "savedAt": "2026-12-01T09:00:00.000", "sessionPid": 12})")
                     .arg(id, title)
                     .toUtf8());
}

} // namespace

// The restored text wins over the named file, and is marked as unsaved because it exists in no
// file the user chose.
TEST_F(MainShellTest, ARestoredDocumentTakesThePlaceOfTheCommandLineOne)
{
    leaveSnapshot("1000-12", "<p>Rédaction sauvée de justesse</p>", "Rédaction");
    const QString named = writeOrvel("Ligne.orvel", "<p>Document de la ligne de commande</p>");
    MainShell* shell = startShell(named, {}, false);
    // Startup waits for this answer, so isStarted() is checked after it and not inside
    // startShell().
    ASSERT_TRUE(answer("recoveryDialog", "restore"));
    ASSERT_TRUE(waitUntil([&] { return shell->isStarted(); }, 60000));
    AppController& app = shell->controller();
    EXPECT_EQ(app.doc().title(), "Rédaction");
    EXPECT_TRUE(app.doc().isDirty());
    EXPECT_FALSE(app.doc().path().has_value());
    EXPECT_TRUE(pageHtml(app).contains("Rédaction sauvée de justesse"));
}

// Putting recovery off must neither block the named document nor use up the snapshot.
TEST_F(MainShellTest, RecoveryLaterStillOpensTheCommandLineDocument)
{
    leaveSnapshot("1000-12", "<p>x</p>", "Plus tard");
    const QString named = writeOrvel("Ligne.orvel", "<p>Document de la ligne de commande</p>");
    MainShell* shell = startShell(named, {}, false);
    ASSERT_TRUE(answer("recoveryDialog", "later"));
    ASSERT_TRUE(waitUntil([&] { return shell->isStarted(); }, 60000));
    EXPECT_EQ(shell->controller().doc().path(), named);
    // Offered again at the next start.
    EXPECT_TRUE(QFile::exists(PortablePaths::instance().autosaveDir() + "/1000-12.orvel"));
}

TEST_F(MainShellTest, NewDocumentsComeFromTheTemplates)
{
    // Templates are looked up under the base folder, which is a temporary one here, so the built
    // data folder is linked into it before the shell starts.
    ASSERT_TRUE(QFile::link(binDir() + "/data", dir.file("data")));
    MainShell* shell = startShell();
    AppController& app = shell->controller();
    QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return app.doc().hasDocument(); }, 20000));
    EXPECT_EQ(app.doc().title(), "Document sans titre");
    EXPECT_FALSE(app.backstage().has_value());

    app.launch(app.doc().newFromTemplate("rapport"));
    ASSERT_TRUE(waitUntil([&] { return app.doc().title() == "Rapport"; }, 20000));
    // The title and the page content change at separate moments, so the template's table gets a
    // wait of its own.
    ASSERT_TRUE(waitUntil([&] { return pageHtml(app).contains("<table"); }, 20000));
    QTest::qWait(500);
    shot(window, QStringLiteral("template-report-in-window"));
}
