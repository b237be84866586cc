/*
 * Drives the document controller through whole user flows in a shown window with the editor page
 * loaded: open, save, export, print, autosave, recovery and templates. The flows are coroutines: a
 * test starts one, keeps its handle, lets the event loop run until the flow is done or a dialog is
 * up, answers that dialog by object name, and reads the value after completion. Scripted decisions
 * answer the save picker and the printer choice. Paths, settings and recent files are process-wide
 * services, so they are set up before use and reset afterwards.
 */
#include "appcontroller.h"
#include "autosaveservice.h"
#include "dialogdecisions.h"
#include "documentcontroller.h"
#include "documentexception.h"
#include "documentservice.h"
#include "filedialogs.h"
#include "libreofficeexception.h"
#include "localization.h"
#include "orvelformat.h"
#include "portablepaths.h"
#include "printpreview.h"
#include "recentfilesservice.h"
#include "settingsservice.h"
#include "testsupport.h"
#include "uitesting.h"

#include <QSignalSpy>
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>

#include <gtest/gtest.h>

#include <qcoro/qcorotimer.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

using namespace orvel;
using namespace orvel::test;

namespace {

// Joins the text of the labels at any depth under the dialog, one per line, so a test can look for
// a message without knowing which label holds it. Button texts are not included.
QString dialogText(QDialog* dialog)
{
    QString text;
    for (auto* label : dialog->findChildren<QLabel*>())
        text += label->text() + QLatin1Char('\n');
    return text;
}

// Lets events run until the active modal widget is a dialog with this object name. Returns null on
// timeout, so callers check the result before using it.
QDialog* waitForDialog(const QString& name, int timeoutMs = 10000)
{
    QDialog* dialog = nullptr;
    waitUntil([&] {
        dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        return dialog && dialog->objectName() == name;
    }, timeoutMs);
    // The wait can end by timeout with another modal dialog in the variable, so the name is
    // checked again before the pointer is handed out.
    return dialog && dialog->objectName() == name ? dialog : nullptr;
}

// The window's dialogs, with the save picker and the printer answered by the test (the
// system's own would wait for a person).
class ScriptedDecisions final : public DialogDecisions
{
public:
    using DialogDecisions::DialogDecisions;

    // Left unset, the picker answers as if the user had cancelled.
    std::function<std::optional<QString>(DocFormat, const QString& folder, const QString& name)>
        saveFile;
    // Left unset, the choice yields a null printer.
    std::function<std::shared_ptr<QPrinter>()> printer;
    // The page count passed with the latest printer choice, kept for the printing test to check.
    int pagesOffered = 0;
    // Receives the format the controller proposes and returns path and format together; the folder
    // and name offered are ignored.
    std::function<std::optional<SaveTarget>(DocFormat preferred)> saveTarget;

    std::optional<QString> pickSaveFile(DocFormat format, QString folder, QString name) override
    {
        // Calling an empty std::function throws, so an unscripted question must be turned into a
        // cancelled one here.
        if (!saveFile)
            return std::nullopt;
        return saveFile(format, folder, name);
    }
    std::optional<SaveTarget> pickSaveTarget(DocFormat preferred, QString, QString) override
    {
        return saveTarget ? saveTarget(preferred) : std::nullopt;
    }
    QCoro::Task<std::shared_ptr<QPrinter>> choosePrinter(QString, int pageCount) override
    {
        // Recorded before the printer is looked up, so the count is there even when the answer is
        // a null printer.
        pagesOffered = pageCount;
        co_return printer ? printer() : std::shared_ptr<QPrinter>();
    }
};

// A printer that writes a PDF file needs no device, and a path in a folder that does not exist
// makes it fail on demand.
std::shared_ptr<QPrinter> pdfPrinter(const QString& file)
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    return printer;
}

// A flow that fails late. The exception pointer is taken by value, so the coroutine keeps its own
// copy across the suspension.
QCoro::Task<void> failingFlow(std::exception_ptr failure)
{
    // Suspending first makes the exception surface from the event loop, after the click handler
    // that launched the flow has returned.
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    std::rethrow_exception(failure);
}

// Gives each test a controller with a loaded editor page, a shown host window and a temporary
// folder as the program's base. The helpers write native files, open them and set the dirty flag.
// Declaration order matters: members are destroyed in reverse, so the decisions, which hold a
// pointer to the host, go before the host does.
class DocumentControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The write check is answered with true, so the base folder is accepted without a probe of
        // the disk.
        PortablePaths::init({.baseDir = dir.path(), .canWrite = [](const QString&) { return true; }});
        SettingsService::init(dir.file("settings.json"));
        // The host has a fixed size because the preview test compares the preview's geometry with
        // it.
        host.resize(1000, 700);
        host.show();
        AppController::Options options;
        options.editorAssetsDir = QStringLiteral(ORVEL_EDITOR_ASSETS);
        app = std::make_unique<AppController>(options);
        decisions = std::make_shared<ScriptedDecisions>(&host);
        // Installed before the editor is attached, so no later question can reach the system's own
        // pickers.
        app->setDecisions(decisions);
        auto attached = startVoid(app->attachEditor());
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // take a ready editor for granted.
        ASSERT_TRUE(waitUntil([&] { return attached->done; }, 60000));
        ASSERT_EQ(app->status(), EditorStatus::ready);
    }

    void TearDown() override
    {
        // The controller goes first, while the services it uses still exist. One test has already
        // destroyed it by now; resetting an empty pointer does nothing.
        app.reset();
        SettingsService::reset();
        PortablePaths::reset();
    }

    // Writes a native package with the default page setup into the temporary folder and returns
    // its full path. An existing file of that name is overwritten.
    QString writeOrvel(const QString& name, const QString& html)
    {
        const QString path = dir.file(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(OrvelFormat::encode(html, PageSetup{}));
        // Closing flushes the data, so the file is complete before a test opens it.
        f.close();
        return path;
    }

    // True means that the flow ended, not that the document was loaded: a failed open ends too
    // once its error is answered. A dialog nobody answers makes it return false after 60 seconds.
    // Tests check path or title themselves when that matters.
    bool openAndWait(const QString& path)
    {
        auto opened = startVoid(app->doc().open(path));
        return waitUntil([&] { return opened->done; }, 60000);
    }

    // Sets the flag through the bridge without touching the text, so a test can still compare the
    // content exactly. Tests that look for new text insert it instead.
    void makeDirty()
    {
        app->bridge().setDirty(true);
    }

    TempDir dir;
    QWidget host;
    std::unique_ptr<AppController> app;
    std::shared_ptr<ScriptedDecisions> decisions;
};

} // namespace

TEST(DocumentControllerPure, SuggestedNames)
{
    // With a path the name comes from the file, without its extension, and the second argument is
    // not used.
    EXPECT_EQ(DocumentController::suggestedName(QString("/docs/Lettre.docx"), "x"), "Lettre");
    // Characters not allowed in file names are removed, not replaced: "2025/26:" becomes "202526".
    // The spaces at both ends go too.
    EXPECT_EQ(DocumentController::suggestedName(std::nullopt, " Bilan 2025/26: fin? "),
              "Bilan 202526 fin");
    EXPECT_EQ(DocumentController::suggestedName(std::nullopt, R"(a\b*c"d<e>f|g)"), "abcdefg");
}

TEST(DocumentControllerPure, SaveDialogAddsTheExtension)
{
    EXPECT_EQ(FileDialogs::withExtension("/d/lettre", DocFormat::docx), "/d/lettre.docx");
    // An extension of another format counts as part of the name, so the right one is added after
    // it.
    EXPECT_EQ(FileDialogs::withExtension("/d/lettre.txt", DocFormat::docx), "/d/lettre.txt.docx");
    // The extension is compared without regard to case, and the user's spelling is kept.
    EXPECT_EQ(FileDialogs::withExtension("/d/LETTRE.DOCX", DocFormat::docx), "/d/LETTRE.DOCX");
    // A folder that does not exist becomes an empty string instead of being passed on to the
    // dialog.
    EXPECT_EQ(FileDialogs::usableFolder("/no/such/folder"), "");

    // Save as with every format: the extension typed wins over the selected filter.
    const struct
    {
        const char* chosen;
        DocFormat selected;
        SaveTarget expected;
    } rows[] = {
        {"/d/x.orvel", DocFormat::docx, {"/d/x.orvel", DocFormat::orvel}},
        {"/d/x.ODT", DocFormat::docx, {"/d/x.ODT", DocFormat::odt}},
        {"/d/x", DocFormat::odt, {"/d/x.odt", DocFormat::odt}},
        {"/d/x.txt", DocFormat::docx, {"/d/x.txt", DocFormat::txt}},
        {"/d/x.pdf", DocFormat::orvel, {"/d/x.pdf", DocFormat::pdf}},
        // Not a format Save as writes: the selected one is added.
        {"/d/notes.md", DocFormat::txt, {"/d/notes.md.txt", DocFormat::txt}},
        {"/d/vieux.doc", DocFormat::docx, {"/d/vieux.doc.docx", DocFormat::docx}},
    };
    // The chosen path is printed on failure, since the rows share this one line.
    for (const auto& row : rows)
        EXPECT_EQ(FileDialogs::targetFor(row.chosen, row.selected), row.expected) << row.chosen;
}

TEST(DocumentControllerPure, TheErrorGuardsMessages)
{
    // With no settings loaded the default language applies, which the French texts below depend
    // on.
    SettingsService::reset();
    // The parameter is generic so that the exception keeps its concrete type; a base class
    // parameter would slice it before it is wrapped.
    const auto message = [](auto failure) {
        return DocumentController::failureMessage(std::make_exception_ptr(failure));
    };
    const S s = S::current();
    EXPECT_EQ(message(DocumentException(DocumentErrorCode::corrupt, "abîmé")), "abîmé");
    // The two cases of a missing converter get the installation help appended after a blank line.
    // The timeout below does not, since there the program was found.
    EXPECT_EQ(message(DocumentException(DocumentErrorCode::libreOfficeMissing, "absent")),
              "absent\n\n" + s.libreOfficeHelp());
    EXPECT_EQ(message(LibreOfficeException(LibreOfficeErrorCode::notFound)),
              libreOfficeMessage(LibreOfficeErrorCode::notFound) + "\n\n" + s.libreOfficeHelp());
    EXPECT_EQ(message(LibreOfficeException(LibreOfficeErrorCode::timeout)),
              libreOfficeMessage(LibreOfficeErrorCode::timeout));
    EXPECT_EQ(message(EditorBridgeException("L'éditeur ne répond pas.")), "L'éditeur ne répond pas.");
    // The path must appear in the message. The check stops at the opening bracket, because what
    // follows is the system's own wording.
    const auto fs = message(std::filesystem::filesystem_error(
        "write", std::filesystem::path("/x/y.orvel"),
        std::make_error_code(std::errc::permission_denied)));
    // Fatal, because the next line dereferences the optional.
    ASSERT_TRUE(fs.has_value());
    EXPECT_TRUE(fs->startsWith("Impossible d'accéder au fichier :\n/x/y.orvel\n\n("));
    // Anything else is not the guard's business.
    EXPECT_FALSE(message(std::logic_error("bug")).has_value());
}

TEST_F(DocumentControllerTest, OpensANativeDocumentIntoThePage)
{
    const QString path = writeOrvel("Rapport.orvel", "<p>Bonjour le monde</p>");
    ASSERT_TRUE(openAndWait(path));
    DocumentController& doc = app->doc();
    EXPECT_TRUE(doc.hasDocument());
    EXPECT_EQ(doc.path(), path);
    EXPECT_EQ(doc.format(), DocFormat::orvel);
    EXPECT_EQ(doc.title(), "Rapport");
    EXPECT_FALSE(doc.isDirty());
    // The program starts on the backstage home page, so a successful open has to close it.
    EXPECT_FALSE(app->backstage().has_value());
    // Read back from the page itself, which proves that the content arrived there and not just in
    // the controller.
    auto html = start(app->bridge().getHtml());
    ASSERT_TRUE(waitUntil([&] { return html->done; }));
    EXPECT_TRUE(html->value->contains("Bonjour le monde"));
    EXPECT_EQ(SettingsService::instance().settings().lastDirectory, dir.path());
}

TEST_F(DocumentControllerTest, AFailedOpenShowsTheErrorAndKeepsTheDocument)
{
    // A document is opened first so that there is something for the failed open to leave alone.
    const QString good = writeOrvel("Bon.orvel", "<p>Gardé</p>");
    ASSERT_TRUE(openAndWait(good));
    // The file begins with the signature of a ZIP entry, but plain text follows, so it looks like
    // a package and cannot be read as one.
    dir.write("Abime.orvel", "PK\x03\x04 pas vraiment un zip");
    auto opened = startVoid(app->doc().open(dir.file("Abime.orvel")));
    QDialog* error = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        error = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        return error && error->objectName() == "errorDialog";
    }));
    EXPECT_TRUE(dialogText(error).contains(defaultDocumentMessage(DocumentErrorCode::corrupt)))
        << dialogText(error).toStdString();
    // The open flow is suspended on its error dialog; without this answer the wait below would
    // time out.
    ASSERT_TRUE(answer("errorDialog", "ok"));
    ASSERT_TRUE(waitUntil([&] { return opened->done; }));
    EXPECT_EQ(app->doc().path(), good);
}

TEST_F(DocumentControllerTest, SavingTwiceQuicklyWritesOnce)
{
    const QString path = writeOrvel("Deux.orvel", "<p>Avant</p>");
    ASSERT_TRUE(openAndWait(path));
    makeDirty();
    auto first = start(app->doc().save());
    // Started before the event loop has run again, so the first save is still under way. The
    // second call is turned away and reports false.
    auto second = start(app->doc().save());
    ASSERT_TRUE(waitUntil([&] { return first->done && second->done; }, 30000));
    EXPECT_TRUE(*first->value);
    EXPECT_FALSE(*second->value);
    EXPECT_FALSE(app->doc().isDirty());
    EXPECT_FALSE(app->doc().isSaving());
}

TEST_F(DocumentControllerTest, SaveChangesAnswers)
{
    const QString path = writeOrvel("Question.orvel", "<p>Texte</p>");
    ASSERT_TRUE(openAndWait(path));
    makeDirty();

    auto cancelled = start(app->doc().confirmDiscard());
    ASSERT_TRUE(answer("saveChangesDialog", "cancel"));
    ASSERT_TRUE(waitUntil([&] { return cancelled->done; }));
    // False tells the caller to stop what it was about to do.
    EXPECT_FALSE(*cancelled->value);

    auto discarded = start(app->doc().confirmDiscard());
    ASSERT_TRUE(answer("saveChangesDialog", "dontSave"));
    ASSERT_TRUE(waitUntil([&] { return discarded->done; }));
    // True means that the caller may go on, although nothing was written.
    EXPECT_TRUE(*discarded->value);

    // A real insertion this time, so the file read back below can be searched for it.
    app->bridge().exec("insertText", Json{{"text", "Ajout"}});
    ASSERT_TRUE(waitUntil([&] { return app->doc().isDirty(); }));
    auto saved = start(app->doc().confirmDiscard());
    ASSERT_TRUE(answer("saveChangesDialog", "save"));
    ASSERT_TRUE(waitUntil([&] { return saved->done; }, 30000));
    EXPECT_TRUE(*saved->value);
    EXPECT_FALSE(app->doc().isDirty());
    // Read from disk through the document service, independently of the page. The progress
    // callback has nothing to do.
    const LoadedDocument reread =
        DocumentService::instance().open(dir.file("Question.orvel"), [](const QString&) {});
    EXPECT_TRUE(reread.html.contains("Ajout")) << reread.html.toStdString();
}

TEST_F(DocumentControllerTest, ACleanOrEmptyDocumentNeedsNoQuestion)
{
    // No answer is scripted in this test: if a question appeared, the flow would stay suspended
    // and the wait would fail.
    auto noDocument = start(app->doc().confirmDiscard());
    ASSERT_TRUE(waitUntil([&] { return noDocument->done; }));
    EXPECT_TRUE(*noDocument->value);
    ASSERT_TRUE(openAndWait(writeOrvel("Propre.orvel", "<p>x</p>")));
    auto clean = start(app->doc().confirmDiscard());
    ASSERT_TRUE(waitUntil([&] { return clean->done; }));
    EXPECT_TRUE(*clean->value);
}

// HTML can be opened but not saved in place. The question names the extension, and cancelling it
// returns false and leaves the document dirty.
TEST_F(DocumentControllerTest, SaveOnAFormatItCannotWriteProposesWord)
{
    dir.write("Page.html", "<html><body><p>Une page</p></body></html>");
    ASSERT_TRUE(openAndWait(dir.file("Page.html")));
    ASSERT_EQ(app->doc().format(), DocFormat::html);
    makeDirty();
    auto saved = start(app->doc().save());
    QDialog* confirm = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        confirm = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        return confirm && confirm->objectName() == "confirmDialog";
    }));
    EXPECT_TRUE(dialogText(confirm).contains(S::current().formatNotSavable(".html")));
    ASSERT_TRUE(answer("confirmDialog", "cancel"));
    ASSERT_TRUE(waitUntil([&] { return saved->done; }));
    EXPECT_FALSE(*saved->value);
    EXPECT_TRUE(app->doc().isDirty());
}

TEST_F(DocumentControllerTest, SaveAsUnderANewNameAndFormat)
{
    ASSERT_TRUE(openAndWait(writeOrvel("Source.orvel", "<p>Copie</p>")));
    makeDirty();
    // The lambda below writes to these by reference, so they are read after the flow is done.
    QString askedFolder, askedName;
    decisions->saveFile = [&](DocFormat format, const QString& folder,
                              const QString& name) -> std::optional<QString> {
        askedFolder = folder;
        askedName = name;
        // The extension comes from the format the controller asks for, so "Nouveau" becomes
        // "Nouveau.txt".
        return FileDialogs::withExtension(dir.file("Nouveau"), format);
    };
    auto saved = start(app->doc().saveAsFormat(DocFormat::txt));
    ASSERT_TRUE(waitUntil([&] { return saved->done; }, 30000));
    EXPECT_TRUE(*saved->value);
    // The picker is offered the current file's name without its extension.
    EXPECT_EQ(askedName, "Source");
    EXPECT_EQ(askedFolder, dir.path());
    // Saving as text moves the document to the new file: path, format and title follow, and the
    // original is no longer its target.
    EXPECT_EQ(app->doc().path(), dir.file("Nouveau.txt"));
    EXPECT_EQ(app->doc().format(), DocFormat::txt);
    EXPECT_EQ(app->doc().title(), "Nouveau");
    EXPECT_FALSE(app->doc().isDirty());
    EXPECT_TRUE(dir.read("Nouveau.txt").contains("Copie"));
}

// The recent list and the remembered folder are written after the document itself: when they
// cannot be, the save still succeeds and the failure is only logged.
TEST_F(DocumentControllerTest, AnUnwritableRecentListNeverFailsASave)
{
    // A plain file takes the place of a folder, so nothing can be created at paths below it and
    // both services fail to write.
    dir.write("bloque", "un fichier, pas un dossier");
    // Initialising again points the settings away from the working file set up by the fixture.
    RecentFilesService::init(dir.file("bloque/recents.json"));
    SettingsService::init(dir.file("bloque/settings.json"));
    CerrCapture err;
    // The open remembers the folder and lists the file: both fail, the open does not.
    ASSERT_TRUE(openAndWait(writeOrvel("Devoir.orvel", "<p>Devoir</p>")));
    EXPECT_TRUE(err.text().contains("Dossier courant non enregistré")) << err.text().toStdString();
    makeDirty();
    auto saved = start(app->doc().save());
    ASSERT_TRUE(waitUntil([&] { return saved->done; }, 30000));
    // A flow that ended without a value counts as a failed save here.
    EXPECT_TRUE(saved->value.value_or(false));
    // A failure to write the list must stay in the log and not interrupt the user.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "an error dialog opened";
    EXPECT_FALSE(app->doc().isDirty());
    // Two attempts to write the list are expected, one at the open and one at the save.
    EXPECT_EQ(err.text().count("Liste des documents récents non enregistrée"), 2)
        << err.text().toStdString();
    EXPECT_TRUE(dir.read("Devoir.orvel").size() > 0);
    // TearDown resets the settings and the paths but not this service, so the test does it.
    RecentFilesService::reset();
}

// Working copies in the program's temporary folder are emptied at the next start: never listed.
TEST_F(DocumentControllerTest, WorkingCopiesAreNeverListedAsRecent)
{
    RecentFilesService::init(dir.file("recents.json"));
    // A folder handed out by the program for temporary copies; its location is what keeps the file
    // off the list.
    const QString working = PortablePaths::instance().newWorkDir(QStringLiteral("drop"));
    const QString inside = working + QStringLiteral("/Copie.orvel");
    QFile f(inside);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(OrvelFormat::encode(QStringLiteral("<p>x</p>"), PageSetup{}));
    f.close();
    ASSERT_TRUE(openAndWait(inside));
    // The counterpart: an ordinary file opened the same way must be listed, or an empty list would
    // pass unnoticed.
    ASSERT_TRUE(openAndWait(writeOrvel("Vrai.orvel", "<p>y</p>")));
    QStringList listed;
    for (const RecentFile& r : RecentFilesService::instance().items())
        listed << r.path;
    EXPECT_EQ(listed, QStringList{dir.file("Vrai.orvel")});
    RecentFilesService::reset();
}

TEST_F(DocumentControllerTest, AnUnsavedDocumentSavesThroughTheSaveAsPage)
{
    // Without a file there is nowhere to write, so the flow ends at once with false and shows the
    // page where the user picks a place.
    auto saved = start(app->doc().save());
    ASSERT_TRUE(waitUntil([&] { return saved->done; }));
    EXPECT_FALSE(*saved->value);
    EXPECT_EQ(app->backstage(), BackstagePage::saveAs);
}

TEST_F(DocumentControllerTest, TheSamePageAgainDoesNotMakeTheDocumentDirty)
{
    ASSERT_TRUE(openAndWait(writeOrvel("Marges.orvel", "<p>x</p>")));
    // Applying an equal setup has to leave the document clean; the change to 15 mm below shows
    // that a different one does mark it.
    auto same = startVoid(app->doc().applyPage(app->doc().page()));
    ASSERT_TRUE(waitUntil([&] { return same->done; }));
    EXPECT_FALSE(app->doc().isDirty());
    // A field left unset in the change keeps its current value, so the top margin alone differs.
    PageSetupChange change;
    change.marginTopMm = 15;
    auto other = startVoid(app->doc().applyPage(app->doc().page().copyWith(change)));
    ASSERT_TRUE(waitUntil([&] { return other->done; }));
    EXPECT_TRUE(app->doc().isDirty());
    EXPECT_DOUBLE_EQ(app->doc().page().marginTopMm, 15);
}

TEST_F(DocumentControllerTest, UndoAndRedoInThePageBringThePageSetupBack)
{
    ASSERT_TRUE(openAndWait(writeOrvel("Annuler.orvel", "<p>x</p>")));
    // The spy starts after the open, so the signals of loading are not counted.
    QSignalSpy changes(&app->doc(), &DocumentController::changed);
    // Kept as a copy, so it still holds the opened setup after the document's own has changed.
    const PageSetup opened = app->doc().page();
    const PageSetup turned = opened.copyWith({.orientation = PageOrientation::landscape,
                                              .marginTopMm = 12.7});
    auto applied = startVoid(app->doc().applyPage(turned));
    ASSERT_TRUE(waitUntil([&] { return applied->done; }));

    // Opening a document is no step to undo: one undo gives the opened setup back, and the
    // next finds nothing of the page setup left to undo.
    app->cmd(QStringLiteral("undo"));
    // The undo goes through the page and comes back later, so the setup is awaited instead of read
    // at once.
    ASSERT_TRUE(waitUntil([&] { return app->doc().page() == opened; }))
        << app->doc().page().key().toStdString();
    app->cmd(QStringLiteral("undo"));
    // This redo must lead straight back to the turned page. If opening had been a step of its own,
    // the second undo would have gone one further and this redo would stop at the opened setup.
    app->cmd(QStringLiteral("redo"));
    ASSERT_TRUE(waitUntil([&] { return app->doc().page() == turned; }))
        << app->doc().page().key().toStdString();
    // At least one signal for the change, one for the undo and one for the redo.
    EXPECT_GE(changes.count(), 3);
    EXPECT_TRUE(app->doc().isDirty());
}

TEST_F(DocumentControllerTest, CancellingThePdfModeLeavesEverythingAsItWas)
{
    ASSERT_TRUE(openAndWait(writeOrvel("Avant.orvel", "<p>x</p>")));
    QString anyPdf;
    // The directory order is unspecified, so whichever PDF comes first is used; the test cancels
    // before its content matters.
    for (const auto& entry : std::filesystem::directory_iterator(corpusDir().toStdString())) {
        if (entry.path().extension() == ".pdf") {
            anyPdf = QString::fromStdString(entry.path().string());
            break;
        }
    }
    // Subfolders are searched when the top folder holds no PDF.
    if (anyPdf.isEmpty()) {
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(corpusDir().toStdString())) {
            if (entry.path().extension() == ".pdf") {
                anyPdf = QString::fromStdString(entry.path().string());
                break;
            }
        }
    }
    // Without a PDF the test must fail here instead of passing with nothing tested.
    ASSERT_FALSE(anyPdf.isEmpty());
    auto opened = startVoid(app->doc().open(anyPdf));
    // The question about the PDF comes before the open document is replaced, so cancelling keeps
    // title and format.
    ASSERT_TRUE(answer("pdfModeDialog", "cancel"));
    ASSERT_TRUE(waitUntil([&] { return opened->done; }));
    EXPECT_EQ(app->doc().title(), "Avant");
    EXPECT_EQ(app->doc().format(), DocFormat::orvel);
}

TEST_F(DocumentControllerTest, ExportsAPdfAndKeepsTheDocumentAsItWas)
{
    const QString path = writeOrvel("Export.orvel", "<h1>Titre</h1><p>Un paragraphe.</p>");
    ASSERT_TRUE(openAndWait(path));
    makeDirty();
    decisions->saveFile = [&](DocFormat format, const QString&,
                              const QString& name) -> std::optional<QString> {
        return FileDialogs::withExtension(dir.file(name), format);
    };
    auto saved = start(app->doc().saveAsFormat(DocFormat::pdf));
    QDialog* info = nullptr;
    // The message appears once the PDF is written, hence the long limit of two minutes.
    ASSERT_TRUE(waitUntil([&] {
        info = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        return info && info->objectName() == "infoDialog";
    }, 120000));
    EXPECT_TRUE(dialogText(info).contains(dir.file("Export.pdf")));
    ASSERT_TRUE(answer("infoDialog", "ok"));
    ASSERT_TRUE(waitUntil([&] { return saved->done; }));
    // An export is not a save: the result is false although the file exists, and path, format and
    // dirty flag stay as they were.
    EXPECT_FALSE(*saved->value);
    EXPECT_TRUE(dir.read("Export.pdf").startsWith("%PDF"));
    EXPECT_EQ(app->doc().path(), path);
    EXPECT_EQ(app->doc().format(), DocFormat::orvel);
    EXPECT_TRUE(app->doc().isDirty());
}

TEST_F(DocumentControllerTest, PrintPreviewShowsTheRenderedPages)
{
    ASSERT_TRUE(openAndWait(writeOrvel("Apercu.orvel", "<p>Page un</p>")));
    auto previewed = startVoid(app->doc().printPreview());
    PrintPreview* preview = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // The preview is created as a descendant of the host window and is found there by its
        // type. Being visible is part of the condition, since it may exist before it is shown.
        preview = host.findChild<PrintPreview*>();
        return preview && preview->isVisible();
    }, 120000));
    // The preview has to cover the whole host, from its top left corner.
    EXPECT_EQ(preview->geometry(), host.rect());
    preview->closeButton()->click();
    // The preview flow lasts as long as the preview is open and ends with the close button.
    ASSERT_TRUE(waitUntil([&] { return previewed->done; }));
}

TEST_F(DocumentControllerTest, PrintingFromTheWindowPrintsOrShowsThePrintersFailure)
{
    ASSERT_TRUE(openAndWait(writeOrvel("Imprime.orvel", "<p>Une page</p>")));
    struct Case
    {
        const char* name;
        QString output;
        bool fails;
    };
    const Case cases[] = {
        {"a PDF file", dir.file("imprime.pdf"), false},
        {"a PDF file in a folder that does not exist", dir.file("absent/imprime.pdf"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaced on each turn, so the printer writes to the output path of the current case.
        decisions->printer = [&] { return pdfPrinter(c.output); };
        auto printed = startVoid(app->doc().printDocument());
        if (c.fails) {
            // The dialog is awaited in the failing case alone; the flow cannot end before it is
            // answered.
            QDialog* error = waitForDialog("errorDialog", 120000);
            ASSERT_NE(error, nullptr);
            EXPECT_TRUE(dialogText(error).contains("L'imprimante a refusé le document."))
                << dialogText(error).toStdString();
            ASSERT_TRUE(answer("errorDialog", "ok"));
        }
        ASSERT_TRUE(waitUntil([&] { return printed->done; }, 120000));
        // A single short paragraph makes one page, and that count is what the printer choice is
        // offered.
        EXPECT_EQ(decisions->pagesOffered, 1);
        // The file exists exactly when the case is meant to succeed.
        EXPECT_EQ(QFile::exists(c.output), !c.fails);
    }
    // The program goes on: the document is still there to work with.
    EXPECT_EQ(app->doc().title(), "Imprime");
}

TEST_F(DocumentControllerTest, APrinterFailureFromThePreviewShowsTheErrorOverIt)
{
    ASSERT_TRUE(openAndWait(writeOrvel("Apercu.orvel", "<p>Page un</p>")));
    // The folder "absent" is not created, so the preview itself works and the printing fails.
    decisions->printer = [&] { return pdfPrinter(dir.file("absent/apercu.pdf")); };
    auto previewed = startVoid(app->doc().printPreview());
    PrintPreview* preview = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        preview = host.findChild<PrintPreview*>();
        return preview && preview->isVisible();
    }, 120000));
    preview->printButton()->click();
    // The error becomes the active modal widget while the preview stays open beneath it.
    QDialog* error = waitForDialog("errorDialog", 60000);
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(dialogText(error).contains("L'imprimante a refusé le document."));
    ASSERT_TRUE(answer("errorDialog", "ok"));
    // Printing leaves the preview open, also when it failed.
    EXPECT_TRUE(preview->isVisible());
    // The flow belongs to the preview, not to one print attempt, so it is still running after the
    // failure.
    EXPECT_FALSE(previewed->done);
    preview->closeButton()->click();
    ASSERT_TRUE(waitUntil([&] { return previewed->done; }));
}

TEST_F(DocumentControllerTest, AFailureEscapingAFlowStartedFromAButtonIsReported)
{
    struct Case
    {
        const char* name;
        std::exception_ptr failure;
        QString shown;
    };
    // One failure the controller has a message for and one it does not, as the pure test above
    // shows. Both must reach the user when nothing awaits the flow.
    const Case cases[] = {
        {"a document failure", std::make_exception_ptr(DocumentException(
                                   DocumentErrorCode::corrupt, QStringLiteral("abîmé"))),
         QStringLiteral("abîmé")},
        {"a fault", std::make_exception_ptr(std::logic_error("faute")), QStringLiteral("faute")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPushButton button(&host);
        // The flow is handed to launch and no handle is kept, as with a real button, so the
        // exception has no caller to go to.
        QObject::connect(&button, &QPushButton::clicked,
                         [&] { app->launch(failingFlow(c.failure)); });
        // Created anew for each case, so the log text checked below belongs to this failure.
        CerrCapture err;
        button.click();
        QDialog* error = waitForDialog("errorDialog");
        ASSERT_NE(error, nullptr);
        EXPECT_TRUE(dialogText(error).contains(c.shown)) << dialogText(error).toStdString();
        ASSERT_TRUE(answer("errorDialog", "ok"));
        // The failure goes to the log as well as to the dialog.
        EXPECT_TRUE(err.text().contains("Échec : " + c.shown)) << err.text().toStdString();
    }
}

TEST_F(DocumentControllerTest, AFlowWhoseControllerIsDestroyedWhileItsWorkerRunsEndsQuietly)
{
    ASSERT_TRUE(openAndWait(writeOrvel("Quitte.orvel", "<p>Texte</p>")));
    // Replaced by a recorder: the worker's first progress report says it is running.
    struct Watch final : ProgressReport
    {
        // Points into the decisions object, which the test holds until its end, so a report that
        // outlives the controller still has a valid counter.
        int* updates;
        explicit Watch(int* counter)
            : updates(counter)
        {
        }
        // The text does not matter; a call is enough to show that work is in progress.
        void setText(const QString&) override { ++*updates; }
    };
    struct WatchingDecisions final : NoDecisions
    {
        int updates = 0;
        QString target;
        bool canAsk() const override { return true; }
        std::shared_ptr<ProgressReport> progress(QString) override
        {
            // Each report counts into the same field, so it makes no difference how many the flow
            // asks for.
            return std::make_shared<Watch>(&updates);
        }
        std::optional<QString> pickSaveFile(DocFormat, QString, QString) override
        {
            return target;
        }
    };
    auto watching = std::make_shared<WatchingDecisions>();
    watching->target = dir.file("Quitte.docx");
    app->setDecisions(watching);
    // Becomes null when the controller object is destroyed, which is how its end is checked below.
    QPointer<DocumentController> doc(&app->doc());
    auto saved = start(app->doc().saveAsFormat(DocFormat::docx));
    // Destroying the controller earlier would test a flow whose worker had not started.
    ASSERT_TRUE(waitUntil([&] { return watching->updates > 0; }, 60000));
    // The conversion must still be running here, or the test would prove nothing.
    ASSERT_FALSE(saved->done);
    // Destroys the application controller, and the document controller with it, while the save is
    // suspended.
    app.reset();
    EXPECT_TRUE(doc.isNull());
    // The worker finishes after its controller is gone; the flow ends without touching it.
    ASSERT_TRUE(waitUntil([&] { return saved->done; }, 120000));
    // The flow must not claim success when nobody is left to take over the saved state.
    EXPECT_FALSE(*saved->value);
}

// Text typed into the empty page at start-up, or after a new blank document, is a document
// too: replacing it asks, and so does every edit after its first Save as.
TEST_F(DocumentControllerTest, ANeverSavedDocumentIsProtectedLikeAnyOther)
{
    ASSERT_FALSE(app->doc().hasDocument());
    app->bridge().exec("insertText", Json{{"text", "Mon devoir"}});
    // The page reports the change asynchronously, so the flag is awaited.
    ASSERT_TRUE(waitUntil([&] { return app->doc().isDirty(); }));
    EXPECT_TRUE(app->doc().hasDocument());
    // Typed text counts as a document but has no file, so a missing path must not be read as
    // having nothing to lose.
    EXPECT_FALSE(app->doc().path().has_value());

    // Opening another file asks first; Cancel keeps the text.
    auto opening = startVoid(app->doc().open(writeOrvel("Autre.orvel", "<p>autre</p>")));
    ASSERT_TRUE(answer("saveChangesDialog", "cancel"));
    ASSERT_TRUE(waitUntil([&] { return opening->done; }));
    EXPECT_TRUE(app->doc().isDirty());
    EXPECT_FALSE(app->doc().path().has_value());

    decisions->saveFile = [&](DocFormat format, const QString&, const QString&) {
        return std::optional<QString>(FileDialogs::withExtension(dir.file("Devoir"), format));
    };
    auto saved = start(app->doc().saveAsFormat(DocFormat::orvel));
    ASSERT_TRUE(waitUntil([&] { return saved->done; }, 30000));
    ASSERT_TRUE(*saved->value);

    // Typing again after the first save checks that changes are still noticed once the document
    // has a file.
    app->bridge().exec("insertText", Json{{"text", " suite"}});
    ASSERT_TRUE(waitUntil([&] { return app->doc().isDirty(); }));
    auto closing = start(app->doc().confirmDiscard());
    ASSERT_TRUE(answer("saveChangesDialog", "cancel"));
    ASSERT_TRUE(waitUntil([&] { return closing->done; }));
    EXPECT_FALSE(*closing->value);
}

// A file dropped onto the page arrives as bytes: its working copy goes with the session, so
// the document has no file of its own and Save asks where to put it.
TEST_F(DocumentControllerTest, ADroppedDocumentNeverKeepsItsWorkingCopyAsItsFile)
{
    // Encoded in memory, since a drop delivers content and a name but no path.
    const QByteArray bytes = OrvelFormat::encode(QStringLiteral("<p>Déposé</p>"), PageSetup{});
    auto dropped = startVoid(app->doc().openDropped(QStringLiteral("Compte rendu.orvel"), bytes));
    ASSERT_TRUE(waitUntil([&] { return dropped->done; }, 30000));
    DocumentController& doc = app->doc();
    EXPECT_TRUE(doc.hasDocument());
    EXPECT_FALSE(doc.path().has_value());
    EXPECT_FALSE(doc.format().has_value());
    // The title comes from the dropped file's name without its extension, even though the document
    // has no path.
    EXPECT_EQ(doc.title(), QStringLiteral("Compte rendu"));

    auto saved = start(doc.save());
    ASSERT_TRUE(waitUntil([&] { return saved->done; }));
    EXPECT_FALSE(*saved->value);
    EXPECT_EQ(app->backstage(), BackstagePage::saveAs);
}

namespace {

// The names in the autosave folder in sorted order, so that they compare with a fixed list
// whatever the directory order.
QStringList autosaveFiles()
{
    QStringList names = QDir(PortablePaths::instance().autosaveDir()).entryList(QDir::Files);
    names.sort();
    return names;
}

} // namespace

TEST_F(DocumentControllerTest, AutosaveKeepsADirtyDocumentUntilItIsSavedOrDiscarded)
{
    AutosaveService& autosave = app->doc().autosave();
    // One id serves the whole session, so later snapshots replace the earlier one and the same two
    // names are expected throughout.
    const QString id = autosave.currentId();
    // Listed in sorted order, as autosaveFiles returns them: ".json" comes before ".orvel".
    const QStringList snapshotFiles{id + ".json", id + ".orvel"};
    // Starts the clock with the default interval of 60 seconds. The test does not wait for it but
    // runs the passes by hand.
    app->doc().startAutosave();
    EXPECT_EQ(autosave.intervalSeconds(), 60);

    // Nothing to keep: no document, then a clean one.
    auto tick = [&] {
        auto t = startVoid(autosave.tick());
        return waitUntil([&] { return t->done; }, 30000);
    };
    ASSERT_TRUE(tick());
    const QString path = writeOrvel("Suivi.orvel", "<p>Début</p>");
    ASSERT_TRUE(openAndWait(path));
    ASSERT_TRUE(tick());
    EXPECT_TRUE(autosaveFiles().isEmpty());

    // Inserted text and not just the flag, so the snapshot can be checked for content that no file
    // holds yet.
    app->bridge().exec("insertText", Json{{"text", "Ajout tapé"}});
    ASSERT_TRUE(waitUntil([&] { return app->doc().isDirty(); }));
    ASSERT_TRUE(tick());
    EXPECT_EQ(autosaveFiles(), snapshotFiles);
    // The id alone is enough to find the snapshot and read it back.
    const LoadedDocument kept = autosave.restore(AutosaveEntry{id});
    EXPECT_TRUE(kept.html.contains("Ajout tapé")) << kept.html.toStdString();

    auto saved = start(app->doc().save());
    ASSERT_TRUE(waitUntil([&] { return saved->done; }, 30000));
    // After a successful save the snapshot has no purpose; left behind, it would be offered for
    // recovery.
    EXPECT_TRUE(autosaveFiles().isEmpty());

    makeDirty();
    ASSERT_TRUE(tick());
    EXPECT_EQ(autosaveFiles(), snapshotFiles);
    auto discarded = start(app->doc().confirmDiscard());
    ASSERT_TRUE(answer("saveChangesDialog", "dontSave"));
    ASSERT_TRUE(waitUntil([&] { return discarded->done; }));
    // Changes the user chose to drop must not return at the next start, so the snapshot goes with
    // them.
    EXPECT_TRUE(autosaveFiles().isEmpty());

    // A new interval in the settings restarts the clock; 0 stops it.
    app->updateSettings([](const AppSettings& s) {
        AppSettingsChange c;
        c.autosaveSeconds = 30;
        return s.copyWith(c);
    });
    EXPECT_EQ(autosave.intervalSeconds(), 30);
    app->updateSettings([](const AppSettings& s) {
        AppSettingsChange c;
        c.autosaveSeconds = 0;
        return s.copyWith(c);
    });
    EXPECT_FALSE(autosave.isRunning());
}

namespace {

// What an interrupted session left behind: its snapshot, its session long gone.
void leaveSnapshot(const QString& id, const QString& html, const QString& title,
                   std::optional<QString> originalPath, const QString& savedAt)
{
    const QString folder = PortablePaths::instance().autosaveDir();
    Json record = Json::object();
    record["id"] = id.toStdString();
    record["title"] = title.toStdString();
    // Null stands for a document that was never saved, as opposed to one with an original file.
    record["originalPath"] = originalPath ? Json(originalPath->toStdString()) : Json(nullptr);
    record["savedAt"] = savedAt.toStdString();
    record["sessionPid"] = 1;
    PageSetup page;
    // Different from the default, so a recovery that lost the page setup would show.
    page.orientation = PageOrientation::landscape;
    // Package and record share the id as their base name; that is how the two files belong
    // together.
    QFile package(folder + "/" + id + ".orvel");
    package.open(QIODevice::WriteOnly);
    package.write(OrvelFormat::encode(html, page));
    package.close();
    QFile meta(folder + "/" + id + ".json");
    meta.open(QIODevice::WriteOnly);
    // The file object writes out and closes when it leaves the scope at the end of the function.
    meta.write(QByteArray::fromStdString(record.dump(2)));
}

} // namespace

TEST_F(DocumentControllerTest, RecoveryRestoresTheNewestChoiceAsAnUnsavedDocument)
{
    // The file itself is never created: recovery takes the path from the record and the text from
    // the snapshot.
    const QString original = dir.file("Exposé.docx");
    leaveSnapshot("1000-5", "<p>Ancien brouillon</p>", "Brouillon", std::nullopt,
                  "2026-01-01T08:00:00.000");
    // Saved a month later than the first one, so it has to come first in the dialog.
    leaveSnapshot("2000-5", "<p>Texte de l'exposé récupéré</p>", "Exposé", original,
                  "2026-02-01T08:00:00.000");

    auto recovering = startVoid(app->doc().checkRecoveries());
    QDialog* dialog = waitForDialog("recoveryDialog");
    ASSERT_TRUE(dialog);
    shot(dialog, QStringLiteral("recovery-dialog"));
    // Newest first, the first one selected.
    EXPECT_TRUE(dialogText(dialog).indexOf("Exposé") >= 0);
    // Nothing is selected by the test, so the entry chosen is the one the dialog preselects.
    ASSERT_TRUE(answer("recoveryDialog", "restore"));
    ASSERT_TRUE(waitUntil([&] { return recovering->done; }, 30000));

    DocumentController& doc = app->doc();
    EXPECT_TRUE(doc.hasDocument());
    // The recovered text exists in the snapshot but not in the original file, so it counts as
    // unsaved.
    EXPECT_TRUE(doc.isDirty());
    EXPECT_EQ(doc.path(), original);
    // The format follows the original path and not the native package the text was read from.
    EXPECT_EQ(doc.format(), DocFormat::docx);
    EXPECT_EQ(doc.title(), "Exposé");
    EXPECT_EQ(doc.page().orientation, PageOrientation::landscape);
    auto html = start(app->bridge().getHtml());
    ASSERT_TRUE(waitUntil([&] { return html->done; }));
    EXPECT_TRUE(html->value->contains("Texte de l'exposé récupéré"));

    // Kept until this session has its own snapshot: a second crash now would lose nothing.
    const QString folder = PortablePaths::instance().autosaveDir();
    EXPECT_TRUE(QFile::exists(folder + "/2000-5.orvel"));
    doc.startAutosave();
    // The first pass writes this session's own snapshot; after that the recovered one can go.
    auto tick = startVoid(doc.autosave().tick());
    ASSERT_TRUE(waitUntil([&] { return tick->done; }, 30000));
    EXPECT_FALSE(QFile::exists(folder + "/2000-5.orvel"));
    // The other entry is still offered at the next start.
    EXPECT_TRUE(QFile::exists(folder + "/1000-5.orvel"));
}

TEST_F(DocumentControllerTest, RecoveryOfADamagedSnapshotKeepsItAsideAndSaysSo)
{
    // The record is valid, so this entry can be offered; its package is replaced by unreadable
    // text below.
    leaveSnapshot("3000-5", "<p>x</p>", "Abîmé", std::nullopt, "2026-01-01T08:00:00.000");
    const QString folder = PortablePaths::instance().autosaveDir();
    QFile package(folder + "/3000-5.orvel");
    package.open(QIODevice::WriteOnly | QIODevice::Truncate);
    package.write("not a package");
    package.close();
    // A record that is not even JSON is reported before the question.
    QFile bad(folder + "/4000-5.json");
    bad.open(QIODevice::WriteOnly);
    // An object that is never closed, so parsing the record fails.
    bad.write("{");
    bad.close();

    auto recovering = startVoid(app->doc().checkRecoveries());
    // The first of two error dialogs with the same name. This one is about the unreadable record
    // and has to be answered before the choice appears.
    QDialog* damaged = waitForDialog("errorDialog");
    ASSERT_TRUE(damaged);
    EXPECT_TRUE(dialogText(damaged).contains("4000-5.json")) << dialogText(damaged).toStdString();
    shot(damaged, QStringLiteral("recovery-damaged-backups-dialog"));
    ASSERT_TRUE(answer("errorDialog", "ok"));
    ASSERT_TRUE(answer("recoveryDialog", "restore"));
    // The second error follows the attempt to restore and names the document by its title.
    QDialog* error = waitForDialog("errorDialog");
    ASSERT_TRUE(error);
    EXPECT_TRUE(dialogText(error).contains("Abîmé"));
    ASSERT_TRUE(answer("errorDialog", "ok"));
    ASSERT_TRUE(waitUntil([&] { return recovering->done; }, 30000));
    EXPECT_FALSE(app->doc().hasDocument());
    // Damaged files are renamed, not deleted. The first entry loses both its files to the new
    // suffix; the second had a record alone, which makes three names.
    EXPECT_EQ(autosaveFiles(), (QStringList{"3000-5.json.corrompu", "3000-5.orvel.corrompu",
                                            "4000-5.json.corrompu"}));
}

TEST_F(DocumentControllerTest, SaveAsWritesTheFormatTheUserChose)
{
    ASSERT_TRUE(openAndWait(writeOrvel("Notes.orvel", "<p>Mes notes</p>")));
    makeDirty();
    // Starts empty, so a picker that was not asked differs from one that proposed a format.
    std::optional<DocFormat> offered;
    decisions->saveTarget = [&](DocFormat preferred) {
        offered = preferred;
        return std::optional<SaveTarget>(SaveTarget{dir.file("Copie.orvel"), DocFormat::orvel});
    };
    auto saved = start(app->doc().saveAs());
    ASSERT_TRUE(waitUntil([&] { return saved->done; }, 30000));
    EXPECT_TRUE(*saved->value);
    // The document's own format is the one proposed.
    EXPECT_EQ(offered, DocFormat::orvel);
    EXPECT_EQ(app->doc().path(), dir.file("Copie.orvel"));
    EXPECT_EQ(app->doc().format(), DocFormat::orvel);
    // Compared exactly: the dirty flag was set without changing the text.
    EXPECT_EQ(OrvelFormat::decode(dir.read("Copie.orvel")).html, "<p>Mes notes</p>");
    // The chosen name already ends in its format's extension, so no second one may be added.
    EXPECT_FALSE(QFile::exists(dir.file("Copie.orvel.docx")));

    // PDF from the same dialog is an export: the document keeps its file and its changes.
    makeDirty();
    decisions->saveTarget = [&](DocFormat) {
        return std::optional<SaveTarget>(SaveTarget{dir.file("Copie.pdf"), DocFormat::pdf});
    };
    auto exported = start(app->doc().saveAs());
    ASSERT_TRUE(answer("infoDialog", "ok"));
    ASSERT_TRUE(waitUntil([&] { return exported->done; }, 60000));
    EXPECT_FALSE(*exported->value);
    EXPECT_TRUE(dir.read("Copie.pdf").startsWith("%PDF"));
    EXPECT_EQ(app->doc().path(), dir.file("Copie.orvel"));
    EXPECT_TRUE(app->doc().isDirty());
}

TEST_F(DocumentControllerTest, ANewDocumentFromATemplateIsUntitledUntilSaved)
{
    // The program's own asset bundle, as beside the installed program.
    ASSERT_TRUE(QFile::link(binDir() + "/data", dir.file("data")));
    // A document with unsaved changes is needed, or the template would open without a question.
    ASSERT_TRUE(openAndWait(writeOrvel("Brouillon.orvel", "<p>Brouillon</p>")));
    makeDirty();

    // The unsaved changes come first; Cancel keeps them.
    auto cancelled = startVoid(app->doc().newFromTemplate("facture"));
    ASSERT_TRUE(answer("saveChangesDialog", "cancel"));
    ASSERT_TRUE(waitUntil([&] { return cancelled->done; }));
    EXPECT_EQ(app->doc().title(), "Brouillon");
    EXPECT_TRUE(app->doc().isDirty());

    auto invoice = startVoid(app->doc().newFromTemplate("facture"));
    ASSERT_TRUE(answer("saveChangesDialog", "dontSave"));
    // The new text replaces the old without a save, since the user declined it.
    ASSERT_TRUE(waitUntil([&] { return invoice->done; }, 30000));
    DocumentController& doc = app->doc();
    EXPECT_EQ(doc.title(), "Facture");
    EXPECT_FALSE(doc.path().has_value());
    // Neither path nor format is set, so a later save cannot write over the template.
    EXPECT_FALSE(doc.format().has_value());
    // The template's content is the starting point and not an edit, so closing it right away needs
    // no question.
    EXPECT_FALSE(doc.isDirty());
    EXPECT_EQ(doc.page(), PageSetup{});
    auto html = start(app->bridge().getHtml());
    ASSERT_TRUE(waitUntil([&] { return html->done; }));
    EXPECT_TRUE(html->value->contains("<table")) << html->value->toStdString();
    // Its first save asks where to put it.
    auto saved = start(doc.save());
    ASSERT_TRUE(waitUntil([&] { return saved->done; }));
    // False because nothing has been written yet; the user is sent to the page for choosing a
    // file.
    EXPECT_FALSE(*saved->value);
    EXPECT_EQ(app->backstage(), BackstagePage::saveAs);

    // The titles from here on are expected in English, so the language is looked up for each new
    // document.
    app->setLanguage("en");
    auto resume = startVoid(doc.newFromTemplate("cv"));
    // No question is answered here: the invoice was still clean, so it is replaced at once.
    ASSERT_TRUE(waitUntil([&] { return resume->done; }, 30000));
    EXPECT_EQ(doc.title(), "Résumé");
    auto blank = startVoid(doc.newFromTemplate("vierge"));
    ASSERT_TRUE(waitUntil([&] { return blank->done; }, 30000));
    EXPECT_EQ(doc.title(), "Untitled document");
    EXPECT_TRUE(doc.hasDocument());
}

// A converter that fails (or is missing) must not leave the user with nothing: the error says
// so and offers the native package, which needs no converter.
TEST_F(DocumentControllerTest, AFailedWordSaveOffersToKeepTheWorkAsANativeDocument)
{
    // A converter that fails every conversion.
    const QString soffice = PortablePaths::instance().dataDir() + "/libreoffice/program/soffice";
    QDir().mkpath(QFileInfo(soffice).absolutePath());
    QFile script(soffice);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho 'conversion impossible' >&2\nexit 1\n");
    script.close();
    // Without the execute permission the script could not be started, which would be a different
    // failure from a conversion that ends with an error.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    app->bridge().exec("insertText", Json{{"text", "Travail à ne pas perdre"}});
    ASSERT_TRUE(waitUntil([&] { return app->doc().isDirty(); }));
    // The answer depends on the format asked for, so the same name gives "Devoir.docx" for Word
    // and "Devoir.orvel" for a native document.
    decisions->saveFile = [&](DocFormat format, const QString&, const QString&) {
        return std::optional<QString>(FileDialogs::withExtension(dir.file("Devoir"), format));
    };
    auto saved = start(app->doc().saveAsFormat(DocFormat::docx));
    // The offer appears after the conversion has failed, so the wait allows for the converter's
    // run.
    QDialog* offer = waitForDialog("confirmDialog", 60000);
    ASSERT_TRUE(offer);
    EXPECT_TRUE(dialogText(offer).contains(".orvel")) << dialogText(offer).toStdString();
    shot(offer, QStringLiteral("save-failed-keep-as-orvel-dialog"));
    ASSERT_TRUE(answer("confirmDialog", "confirm"));
    ASSERT_TRUE(waitUntil([&] { return saved->done; }, 60000));
    // True because the work is on disk, even if not in the format first asked for.
    EXPECT_TRUE(*saved->value);
    // The failed conversion must not leave a Word file that looks like a finished save.
    EXPECT_FALSE(QFile::exists(dir.file("Devoir.docx")));
    // The document now belongs to the native file, so the next save goes there and needs no
    // converter.
    EXPECT_EQ(app->doc().path(), dir.file("Devoir.orvel"));
    EXPECT_EQ(app->doc().format(), DocFormat::orvel);
    EXPECT_FALSE(app->doc().isDirty());
    EXPECT_TRUE(OrvelFormat::decode(dir.read("Devoir.orvel")).html.contains("Travail à ne pas perdre"));
}
