/*
 * Turns opening, saving, exporting, printing, closing and recovery into coroutines that question
 * the user, move content through the editor bridge and hand slow file work to a worker thread.
 * Operations such as open and save wrap a private flow in guarded, which turns known failures into
 * a dialog and a false result; flows call one another directly, so a failure climbs to the nearest
 * guard. A wait wrapped in m_life ends the flow if the controller is gone. The text lives in the
 * editor while path, format, title and page setup live here, so open, save and close update the
 * editor, mark it clean, then change the fields and emit changed.
 */
#include "documentcontroller.h"

#include "appcontroller.h"
#include "autosaveservice.h"
#include "diagnostics.h"
#include "documentexception.h"
#include "documentservice.h"
#include "fileio.h"
#include "libreofficeexception.h"
#include "localization.h"
#include "portablepaths.h"
#include "printexception.h"
#include "printservice.h"
#include "recentfilesservice.h"
#include "settingsservice.h"
#include "templatesservice.h"
#include "userdecisions.h"
#include "worker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QRegularExpression>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <filesystem>

namespace orvel {

namespace {

// A progress callback for the worker thread that updates the dialog on the UI thread.
ProgressCallback progressTo(const std::shared_ptr<ProgressReport>& progress)
{
    // A flow without a dialog still gets a callable function, so the worker code can report
    // without testing for one.
    if (!progress)
        return [](const QString&) {};
    // The worker's copy of the callback must not keep the dialog open: the flow's shared pointer
    // decides when it closes, and text that arrives later is dropped.
    std::weak_ptr<ProgressReport> weak = progress;
    return [weak](const QString& text) {
        // Called from the worker, this queues the update on the application object's thread. The
        // weak pointer is locked there, so the dialog is not kept alive from the worker.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [weak, text] {
            if (auto p = weak.lock())
                p->setText(text);
        });
    };
}

// A finished "nothing to save" answer for callers that must return a task without being coroutines
// themselves, as the autosave callback does.
QCoro::Task<std::optional<AutosaveSnapshot>> noSnapshot()
{
    co_return std::nullopt;
}

} // namespace

DocumentController::DocumentController(AppController& app, QObject* parent)
    : QObject(parent)
    , m_app(app)
{
    connect(&app.bridge(), &EditorBridge::dirtyChanged, this, [this] {
        // Typing into the empty page makes a new, untitled document worth protecting.
        if (isDirty() && !m_hasDocument)
            m_hasDocument = true;
        emit changed();
    });
    connect(&app.bridge(), &EditorBridge::pageRestored, this, &DocumentController::restorePage);
}

DocumentController::~DocumentController() = default;

void DocumentController::restorePage(const QString& setupJson)
{
    // The editor already shows this setup, so just the copy kept here is updated, without sending
    // it back. Unreadable JSON is logged and leaves m_page as it was.
    try {
        const PageSetup page = PageSetup::fromJson(Json::parse(setupJson.toStdString()));
        if (page == m_page)
            return;
        m_page = page;
        emit changed();
    } catch (const std::exception& e) {
        diag(QStringLiteral("Mise en page rendue par l'éditeur illisible : %1")
                 .arg(QString::fromUtf8(e.what())));
    }
}

QString DocumentController::title() const
{
    // The fallback is looked up at each call, so an untitled document follows the current
    // language.
    return m_title.value_or(S::current().untitled());
}

bool DocumentController::isDirty() const
{
    return m_app.bridge().isDirty();
}

QString DocumentController::suggestedName(const std::optional<QString>& path, const QString& title)
{
    // An existing file name wins over the title and loses just its last suffix: "report.v2.docx"
    // gives "report.v2".
    if (path)
        return QFileInfo(*path).completeBaseName();
    QString name = title;
    // Characters that file names may not contain are removed, not replaced: "Plan: A/B?" becomes
    // "Plan AB". A title made only of such characters gives an empty name.
    static const QRegularExpression forbidden(QStringLiteral(R"([\\/:*?"<>|])"));
    name.remove(forbidden);
    return name.trimmed();
}

// Rethrows the stored exception to sort it by type, so the pointer must not be null. An empty
// result is also how guarded recognises a failure it must pass on rather than show.
std::optional<QString> DocumentController::failureMessage(std::exception_ptr failure)
{
    const S s = S::current();
    try {
        std::rethrow_exception(failure);
    } catch (const DocumentException& e) {
        if (e.code() == DocumentErrorCode::libreOfficeMissing)
            return e.message() + QStringLiteral("\n\n") + s.libreOfficeHelp();
        return e.message();
    } catch (const LibreOfficeException& e) {
        if (e.code() == LibreOfficeErrorCode::notFound)
            return e.message() + QStringLiteral("\n\n") + s.libreOfficeHelp();
        return e.message();
    } catch (const EditorBridgeException& e) {
        return e.message();
    } catch (const PrintException& e) {
        return e.message();
    } catch (const std::filesystem::filesystem_error& e) {
        // The system's own text is preferred because what() usually repeats the path, which
        // fileError already receives. Without an error code, what() is all there is.
        const QString reason = e.code() ? QString::fromLocal8Bit(e.code().message())
                                        : QString::fromLocal8Bit(e.what());
        return s.fileError(QString::fromStdString(e.path1().string()), reason);
    } catch (...) {
        return std::nullopt;
    }
}

UserDecisions& DocumentController::decisions() const
{
    return m_app.decisions();
}

// Awaits the flow and settles its outcome. True comes from the flow itself, or from the native
// package saved in its place; a reported or abandoned flow gives false, as does one the user
// cancelled.
QCoro::Task<bool> DocumentController::guarded(QCoro::Task<bool> flow, bool rescueFailedWrite)
{
    // A copy held in the coroutine frame, because the controller and its m_life may be destroyed
    // during the wait below.
    const FlowGuard life = m_life;
    if (rescueFailedWrite)
        m_failedWrite.reset();
    // The exception is carried out of the handler because C++ does not allow co_await inside a
    // catch block, and both the report and the rescue offer have to wait for the user.
    std::exception_ptr failure;
    try {
        co_return co_await std::move(flow);
    } catch (...) {
        failure = std::current_exception();
    }
    // Must come before any use of a member: when the controller is gone, this check is what keeps
    // the code below from touching it.
    if (!life.alive() || isAbandoned(failure))
        co_return false;
    // Anything else is a fault: it goes on to whoever launched the flow.
    if (!failureMessage(failure))
        std::rethrow_exception(failure);
    if (rescueFailedWrite) {
        // Taken and cleared in one step, so the save started by the offer does not find the old
        // mark.
        const std::optional<DocFormat> failed = std::exchange(m_failedWrite, std::nullopt);
        // A docx write that failed leads to the offer. A failed orvel write does not, as the offer
        // would repeat it, nor does a failed PDF export; those are reported like other failures,
        // and so is a failure before the write began.
        if (failed && *failed != DocFormat::orvel && *failed != DocFormat::pdf
            && decisions().canAsk())
            co_return co_await offerNativePackage(failure);
    }
    co_await m_app.reportFailure(failure);
    co_return false;
}

// The dialog closes when its last holder lets it go: at the end of the step that showed it, or
// as a failure leaves that step.
std::shared_ptr<ProgressReport> DocumentController::showProgress(const QString& text)
{
    return decisions().progress(text);
}

QCoro::Task<void> DocumentController::open(QString path)
{
    co_await guarded(openFlow(path));
}

QCoro::Task<bool> DocumentController::openFlow(QString path)
{
    // Unsaved changes are settled before anything about the new file is asked, so cancelling here
    // leaves the current document untouched.
    if (!co_await confirmDiscardFlow())
        co_return false;
    if (!decisions().canAsk())
        co_return false;
    PdfOpenMode mode = PdfOpenMode::editable;
    // The path alone decides whether to ask, before the file is read. Other formats go through
    // with the editable mode as a plain default.
    if (DocFormats::fromPath(path) == DocFormat::pdf) {
        const auto chosen = co_await m_life(decisions().pdfOpenMode(QFileInfo(path).fileName()));
        if (!chosen)
            co_return false;
        mode = *chosen;
    }
    // Set when the PDF has no text to edit. The message leaves the catch block this way because
    // the question that follows has to be awaited.
    std::optional<QString> noText;
    try {
        co_await openWithMode(path, mode);
    } catch (const DocumentException& e) {
        // Only an editable attempt has a fallback. The same error in faithful mode is rethrown, so
        // the offer cannot come round twice.
        if (e.code() != DocumentErrorCode::pdfNoText || mode != PdfOpenMode::editable)
            throw;
        noText = e.message();
    }
    if (!noText)
        co_return true;
    if (!decisions().canAsk())
        co_return false;
    const S s = S::current();
    const QString offer = *noText + QStringLiteral("\n\n") + s.pdfNoTextOffer();
    const bool faithful =
        co_await m_life(decisions().confirm(s.pdfFaithful(), offer, s.pdfNoTextTitle()));
    if (!faithful)
        co_return false;
    // This second attempt stands outside the try block: whatever it throws goes straight to the
    // guard.
    co_await openWithMode(path, PdfOpenMode::faithful);
    co_return true;
}

QCoro::Task<void> DocumentController::openWithMode(QString path, PdfOpenMode mode)
{
    // Kept in the coroutine frame to the end of the step, so the dialog covers both the reading on
    // the worker and the loading into the editor.
    const auto progress = showProgress(S::current().opening());
    const ProgressCallback report = progressTo(progress);
    auto job = onWorker(
        [path, report, mode] { return DocumentService::instance().open(path, report, mode); });
    LoadedDocument document = co_await m_life(std::move(job));
    co_await load(document);
    // Reached once the editor has taken the document, so a file that failed to open does not enter
    // the recent list or move the current folder.
    addRecent(path);
    rememberFolder(path);
}

QCoro::Task<void> DocumentController::openWithPicker(std::optional<QString> initialDirectory)
{
    co_await guarded(pickAndOpen(initialDirectory));
}

QCoro::Task<bool> DocumentController::pickAndOpen(std::optional<QString> initialDirectory)
{
    if (!decisions().canAsk())
        co_return false;
    // The caller's folder comes first, then the last one used, then an empty string when neither
    // is known.
    const QString folder =
        initialDirectory.value_or(m_app.settings().lastDirectory.value_or(QString()));
    const auto picked = decisions().pickDocument(folder, S::current().openTitle());
    if (!picked)
        co_return false;
    // Calls the bare flow, not open: this code already runs inside a guard, and the result has to
    // come back to it.
    co_return co_await openFlow(*picked);
}

QCoro::Task<void> DocumentController::openDropped(QString name, QByteArray bytes)
{
    co_await guarded(openDroppedFlow(name, bytes));
}

QCoro::Task<bool> DocumentController::openDroppedFlow(QString name, QByteArray bytes)
{
    // Dropped content arrives as bytes without a usable path, so it is written to a fresh
    // temporary folder and then opened like any other file.
    const QString folder = PortablePaths::instance().newTempDir();
    // Keeps the last component alone, so "a/b.docx" becomes "b.docx" and the copy lands directly
    // in the temporary folder. An empty name, "." or ".." would designate a folder instead of a
    // file and is replaced.
    QString fileName = QFileInfo(name).fileName();
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String(".."))
        fileName = QStringLiteral("document");
    const QString file = QDir(folder).filePath(fileName);
    writeFileFlushed(file, bytes);
    if (!co_await openFlow(file))
        co_return false;
    // The copy goes with this session: the document has no file of its own yet, so Save asks
    // where to put it.
    if (m_path && isWorkingFile(*m_path)) {
        // Path and format go together, since saveFlow needs both. The title set by load stays and
        // becomes the suggested name. For a PDF, load has already cleared the path and this block
        // is skipped.
        m_path.reset();
        m_format.reset();
        emit changed();
    }
    co_return true;
}

// Replaces the open document without asking about unsaved changes, so callers confirm first. It
// has no guard of its own: failures go to the caller.
QCoro::Task<void> DocumentController::load(LoadedDocument document)
{
    co_await m_life(m_app.attachEditor());
    EditorBridge& bridge = m_app.bridge();
    co_await m_life(bridge.setHtml(document.html));
    co_await m_life(bridge.applyPageSetup(document.pageSetup));
    // Comes after the content and the page setup, so that filling the editor does not count as a
    // change by the user. The fields below change after this last wait, in one stretch, so no
    // other flow sees half of them updated.
    co_await m_life(bridge.markClean());
    if (document.format == DocFormat::pdf) {
        // A PDF is imported, not edited in place: without path and format, the next save asks for
        // a target instead of writing over the PDF.
        m_path.reset();
        m_format.reset();
    } else {
        m_path = document.path;
        m_format = document.format;
    }
    // Neither path nor format means content without a source, such as a template; it starts
    // untitled.
    if (!document.path && !document.format)
        m_title.reset();
    else
        m_title = document.title();
    m_page = document.pageSetup;
    m_hasDocument = true;
    m_notice = noticeText(document.limits);
    // The snapshot belongs to the document just replaced; kept, it could be offered later as a
    // recovery.
    discardSnapshot();
    emit changed();
    m_app.closeBackstage();
    // Passing this as context cancels the timer if the controller is destroyed within the 300 ms.
    QTimer::singleShot(300, this, [this] { m_app.bridge().focusEditor(); });
}

QString DocumentController::noticeText(const DocumentLimits& limits)
{
    QStringList parts;
    // One section loses nothing and adds no text; three sections give the first message with 3 in
    // it. When pictures are lost too, the two sentences are joined by a space.
    if (limits.sections > 1) {
        // The namespace is spelled out because a plain tr inside this class would find
        // QObject::tr.
        parts << orvel::tr(QStringLiteral("Ce document a %1 sections ; elles seront enregistrées en une "
                                   "seule.").arg(limits.sections),
                    QStringLiteral("This document has %1 sections; they will be saved as one.")
                        .arg(limits.sections));
    }
    if (limits.headerFooterPictures) {
        parts << orvel::tr(QStringLiteral("Les images de ses en-têtes et pieds de page ne seront pas "
                                   "conservées."),
                    QStringLiteral("Pictures in its headers and footers will not be kept."));
    }
    return parts.join(QLatin1Char(' '));
}

void DocumentController::dismissNotice()
{
    if (m_notice.isEmpty())
        return;
    m_notice.clear();
    emit changed();
}

QCoro::Task<bool> DocumentController::save(bool interactive)
{
    co_return co_await guardedSave(saveFlow(interactive));
}

QCoro::Task<bool> DocumentController::guardedSave(QCoro::Task<bool> flow)
{
    // The one place that turns the rescue on, so save, save as and the save made before closing
    // all offer the native package in the same way.
    co_return co_await guarded(std::move(flow), true);
}

// Called by guarded after a failed write, with a failure already known to have a message. Refusing
// gives false and leaves the document unsaved.
QCoro::Task<bool> DocumentController::offerNativePackage(std::exception_ptr failure)
{
    const QString message = failureMessage(failure).value_or(QString());
    diag(QStringLiteral("Échec : ") + message);
    const S s = S::current();
    const bool keep = co_await m_life(decisions().confirm(
        s.saveAsOrvel(), message + QStringLiteral("\n\n") + s.keepAsOrvelOffer(),
        s.saveFailedTitle()));
    if (!keep)
        co_return false;
    // Guarded without the rescue: if the native save fails as well, the error is reported and no
    // further offer is made.
    co_return co_await guarded(saveAsFlow(DocFormat::orvel, std::nullopt));
}

QCoro::Task<bool> DocumentController::saveFlow(bool interactive)
{
    if (!m_path || !m_format) {
        // An interactive save hands over to the Save as page and gives false, as nothing is
        // written yet. A caller that needs the outcome before going on, such as
        // confirmDiscardFlow, passes false and gets the file dialog with docx at once.
        if (interactive) {
            m_app.openBackstage(BackstagePage::saveAs);
            co_return false;
        }
        co_return co_await saveAsFlow(DocFormat::docx, std::nullopt);
    }
    if (!DocFormats::canSave(*m_format))
        co_return co_await proposeDocx();
    // A second save started while one is waiting gives false instead of writing the same file at
    // the same time.
    if (m_saving)
        co_return false;
    m_saving = true;
    // Copied because m_path may change during the waits; the file written and the one added to the
    // recent list must be the same.
    const QString path = *m_path;
    // Holds the failure so that m_saving is cleared before it is passed on; left set, it would
    // block every later save of a document with a file.
    std::exception_ptr failure;
    try {
        const auto progress = showProgress(S::current().saving());
        co_await write(path, *m_format, progress);
        co_await m_life(m_app.bridge().markClean());
        discardSnapshot();
        addRecent(path);
    } catch (...) {
        failure = std::current_exception();
    }
    // An abandoned flow has lost its controller, so it must leave before m_saving is written.
    if (isAbandoned(failure))
        std::rethrow_exception(failure);
    m_saving = false;
    if (failure)
        std::rethrow_exception(failure);
    emit changed();
    co_return true;
}

QCoro::Task<bool> DocumentController::proposeDocx()
{
    if (!decisions().canAsk())
        co_return false;
    const S s = S::current();
    // The last suffix with its dot, for the message: "notes.old.abc" gives ".abc".
    const QString ext = QStringLiteral(".") + QFileInfo(m_path.value_or(QString())).suffix();
    const bool confirmed = co_await m_life(decisions().confirm(
        s.saveAsDocx(), s.formatNotSavable(ext), s.formatNotSavableTitle()));
    if (!confirmed)
        co_return false;
    co_return co_await saveAsFlow(DocFormat::docx, std::nullopt);
}

QCoro::Task<bool> DocumentController::saveAsFormat(DocFormat format,
                                                   std::optional<QString> initialDirectory)
{
    co_return co_await guardedSave(saveAsFlow(format, initialDirectory));
}

QCoro::Task<bool> DocumentController::saveAsFlow(DocFormat format,
                                                 std::optional<QString> initialDirectory)
{
    // A PDF export does not save the document, so the answer is false even when the file is
    // written: callers must not take the changes as kept.
    if (format == DocFormat::pdf) {
        co_await exportFlow(initialDirectory);
        co_return false;
    }
    const auto chosen = co_await produceAndPick(format, initialDirectory);
    if (!chosen)
        co_return false;
    // The path returned means the write is complete, so the editor may now be marked clean.
    co_await m_life(m_app.bridge().markClean());
    becomeSavedAs(SaveTarget{*chosen, format});
    co_return true;
}

// Gives the document its new identity after a successful write: saving to "Plan.docx" titles it
// "Plan", and later saves go to that file. Callers mark the editor clean first.
void DocumentController::becomeSavedAs(const SaveTarget& target)
{
    m_path = target.path;
    m_format = target.format;
    m_title = QFileInfo(target.path).completeBaseName();
    m_hasDocument = true;
    discardSnapshot();
    addRecent(target.path);
    rememberFolder(target.path);
    emit changed();
    m_app.closeBackstage();
}

QCoro::Task<bool> DocumentController::saveAs(std::optional<QString> initialDirectory)
{
    co_return co_await guardedSave(saveAsChosenFlow(initialDirectory));
}

QCoro::Task<bool> DocumentController::saveAsChosenFlow(std::optional<QString> initialDirectory)
{
    // Lets the frame that asked finish drawing before the system dialog opens.
    co_await m_life(QCoro::sleepFor(std::chrono::milliseconds(0)));
    if (!decisions().canAsk())
        co_return false;
    const auto& offered = DocFormats::saveAsChoices();
    // The dialog starts on the document's present format if that is among the choices, otherwise
    // on docx.
    DocFormat preferred = DocFormat::docx;
    if (m_format && std::find(offered.begin(), offered.end(), *m_format) != offered.end())
        preferred = *m_format;
    const auto target = decisions().pickSaveTarget(preferred, saveFolder(initialDirectory),
                                                   suggestedName(m_path, title()));
    if (!target)
        co_return false;
    {
        // The block ends the progress dialog before the export message or the changes that follow.
        const auto progress = showProgress(S::current().saving());
        co_await write(target->path, target->format, progress);
    }
    if (target->format == DocFormat::pdf) {
        // An export: the document keeps its own file and stays as it was.
        rememberFolder(target->path);
        co_await announceExport(target->path);
        co_return false;
    }
    co_await m_life(m_app.bridge().markClean());
    becomeSavedAs(*target);
    co_return true;
}

QCoro::Task<void> DocumentController::exportPdf(std::optional<QString> initialDirectory)
{
    co_await guarded(exportFlow(initialDirectory));
}

QCoro::Task<bool> DocumentController::exportFlow(std::optional<QString> initialDirectory)
{
    // Here true means the PDF was written. The document's path, format and unsaved state are left
    // alone.
    const auto chosen = co_await produceAndPick(DocFormat::pdf, initialDirectory);
    if (!chosen)
        co_return false;
    rememberFolder(*chosen);
    co_await announceExport(*chosen);
    co_return true;
}

QCoro::Task<void> DocumentController::announceExport(QString path)
{
    if (!decisions().canAsk())
        co_return;
    const S s = S::current();
    co_await m_life(decisions().information(s.exportDone(path), s.exportDoneTitle()));
}

QString DocumentController::saveFolder(const std::optional<QString>& initialDirectory) const
{
    // The caller's folder wins, then the document's own, then the last one used. A document opened
    // from a temporary copy skips its own folder, so that one is not suggested for saving.
    if (initialDirectory)
        return *initialDirectory;
    if (m_path && !isWorkingFile(*m_path))
        return QFileInfo(*m_path).absolutePath();
    return m_app.settings().lastDirectory.value_or(QString());
}

// Despite its name, it picks first and writes next. A path comes back only after the write has
// finished; an empty result means the user cancelled or could not be asked, and a failed write
// throws.
QCoro::Task<std::optional<QString>> DocumentController::produceAndPick(
    DocFormat format, std::optional<QString> initialDirectory)
{
    // Lets the frame that asked finish drawing before the system dialog opens.
    co_await m_life(QCoro::sleepFor(std::chrono::milliseconds(0)));
    const QString suggested = suggestedName(m_path, title());
    const QString folder = saveFolder(initialDirectory);
    if (!decisions().canAsk())
        co_return std::nullopt;
    const auto chosen = decisions().pickSaveFile(format, folder, suggested);
    if (!chosen)
        co_return std::nullopt;
    {
        const auto progress = showProgress(S::current().saving());
        co_await write(*chosen, format, progress);
    }
    co_return chosen;
}

QCoro::Task<void> DocumentController::write(QString path, DocFormat format,
                                            std::shared_ptr<ProgressReport> progress)
{
    EditorBridge& bridge = m_app.bridge();
    // All editor content is read here, before the worker starts, because the bridge is used from
    // the UI side. The file is built from these copies and a copy of the page setup.
    const QString html = co_await m_life(bridge.getHtml());
    const QString exportHtml = co_await m_life(bridge.getExportHtml());
    const QString text = co_await m_life(bridge.getText());
    const PageSetup page = m_page;
    const ProgressCallback report = progressTo(progress);
    auto job = onWorker([=] {
        DocumentService::instance().save(html, exportHtml, format, report, page, path, text);
    });
    // Set after the editor has been read, so a bridge failure is not taken for a failed write. An
    // exception at the wait below skips the reset, and guarded then finds the format here.
    m_failedWrite = format;
    co_await m_life(std::move(job));
    m_failedWrite.reset();
}

// Produces the PDF used by both printing and the preview, and gives its path. The progress dialog
// closes when this returns, before a printer or preview window opens.
QCoro::Task<std::optional<QString>> DocumentController::renderPdf()
{
    if (!decisions().canAsk())
        co_return std::nullopt;
    const auto progress = showProgress(S::current().preparingPdf());
    const QString exportHtml = co_await m_life(m_app.bridge().getExportHtml());
    const PageSetup page = m_page;
    const ProgressCallback report = progressTo(progress);
    auto job =
        onWorker([=] { return DocumentService::instance().renderPdf(exportHtml, report, page); });
    co_return co_await m_life(std::move(job));
}

QCoro::Task<void> DocumentController::printDocument()
{
    co_await guarded(printFlow());
}

QCoro::Task<bool> DocumentController::printFlow()
{
    const auto file = co_await renderPdf();
    if (!file)
        co_return false;
    co_return co_await printFile(*file, title());
}

QCoro::Task<bool> DocumentController::printFile(QString pdfFile, QString title)
{
    // The pages are counted first because the printer dialog needs the total.
    auto counting = onWorker([pdfFile] { return PrintService::instance().pageCount(pdfFile); });
    const int pages = co_await m_life(std::move(counting));
    const std::shared_ptr<QPrinter> printer =
        co_await m_life(decisions().choosePrinter(title, pages));
    // No printer means the user cancelled: nothing is printed and no error is shown.
    if (!printer)
        co_return false;
    co_await m_life(PrintService::instance().printPdf(pdfFile, title, printer));
    co_return true;
}

std::function<void()> DocumentController::previewPrintAction(const QString& pdfFile,
                                                             const QString& title)
{
    // Printing from the preview is a flow of its own: its failures show over the preview.
    return [life = m_life, this, pdfFile, title] {
        // The action may be called long after it was made, so the copied guard is checked before
        // this is used.
        if (life.alive())
            m_app.launch(guarded(printFile(pdfFile, title)));
    };
}

QCoro::Task<void> DocumentController::printPreview()
{
    co_await guarded(previewFlow());
}

QCoro::Task<bool> DocumentController::previewFlow()
{
    const auto file = co_await renderPdf();
    // Asked again because the window may have stopped taking questions during the rendering.
    if (!file || !decisions().canAsk())
        co_return false;
    // The preview's print action reuses this same file, so what is printed is what was shown and
    // nothing is rendered twice.
    co_await m_life(decisions().printPreview(*file, previewPrintAction(*file, title())));
    co_return true;
}

QCoro::Task<void> DocumentController::closeDocument()
{
    co_await guarded(closeFlow());
}

QCoro::Task<bool> DocumentController::closeFlow()
{
    if (!co_await confirmDiscardFlow())
        co_return false;
    co_await m_life(m_app.attachEditor());
    EditorBridge& bridge = m_app.bridge();
    // An empty paragraph and a default page setup put the editor back to a blank page; marking it
    // clean comes after both.
    co_await m_life(bridge.setHtml(QStringLiteral("<p></p>")));
    co_await m_life(bridge.applyPageSetup(PageSetup{}));
    co_await m_life(bridge.markClean());
    m_path.reset();
    m_format.reset();
    m_title.reset();
    m_page = PageSetup{};
    // Cleared after the editor waits, so a dirty signal raised while the page was being emptied
    // cannot leave it set. Typing into the blank page sets it again through dirtyChanged.
    m_hasDocument = false;
    m_notice.clear();
    discardSnapshot();
    emit changed();
    m_app.openBackstage(BackstagePage::home);
    co_return true;
}

QCoro::Task<bool> DocumentController::confirmDiscard()
{
    co_return co_await guarded(confirmDiscardFlow());
}

QCoro::Task<bool> DocumentController::confirmDiscardFlow()
{
    // True means the caller may go on: nothing would be lost, or there is no way to ask. Callers
    // that need further answers test canAsk again themselves.
    if (!isDirty() || !m_hasDocument || !decisions().canAsk())
        co_return true;
    const SaveChoice choice = co_await m_life(decisions().saveChanges(title()));
    switch (choice) {
    case SaveChoice::save:
        // A save that fails keeps the window, the document and its changes where they are.
        co_return co_await guardedSave(saveFlow(false));
    case SaveChoice::discard:
        // Without this, changes the user gave up could come back as a recovery.
        discardSnapshot();
        co_return true;
    case SaveChoice::cancel:
        break;
    }
    co_return false;
}

// Runs outside the guard, so an editor failure goes to the caller. When nothing changes after
// fitting, the document is not marked dirty, though the notice about reduced margins has already
// been sent.
QCoro::Task<void> DocumentController::applyPage(PageSetup page)
{
    // A new paper or orientation can leave the old margins no room: the page and the saved
    // file must agree on margins that fit.
    const PageSetup fitted = page.withinLimits();
    if (!(fitted == page)) {
        emit notified(orvel::tr(
            QStringLiteral("Les marges ont été réduites pour garder une zone de texte d'au "
                           "moins 3 cm."),
            QStringLiteral("The margins were reduced to keep a text area of at least 3 cm.")));
        page = fitted;
    }
    if (page == m_page)
        co_return;
    // Stored before the wait, so a save that starts meanwhile writes the new setup, and
    // restorePage ignores the same setup if the editor reports it.
    m_page = page;
    co_await m_life(m_app.bridge().applyPageSetup(page, true));
    // The page setup is part of the saved file, so changing it alone must count as an unsaved
    // change.
    m_app.bridge().setDirty(true);
    emit changed();
}

QCoro::Task<void> DocumentController::customMargins()
{
    UserDecisions& ask = decisions();
    if (!ask.canAsk())
        co_return;
    const std::optional<PageSetup> chosen = co_await m_life(ask.askMargins(m_page));
    if (chosen)
        co_await applyPage(*chosen);
}

bool DocumentController::isWorkingFile(const QString& path)
{
    // Before the portable paths are set up, no path counts as temporary.
    return PortablePaths::isInitialized() && PortablePaths::instance().isInTmpDir(path);
}

// The document is open or saved by now: a list or setting that cannot be written is logged,
// never reported as a failure of the open or the save.
void DocumentController::rememberFolder(const QString& path)
{
    if (isWorkingFile(path))
        return;
    AppSettingsChange change;
    change.lastDirectory = QFileInfo(path).absolutePath();
    try {
        m_app.updateSettings([change](const AppSettings& s) { return s.copyWith(change); });
    } catch (const std::exception& e) {
        diag(QStringLiteral("Dossier courant non enregistré : ") + QString::fromLocal8Bit(e.what()));
    }
}

void DocumentController::addRecent(const QString& path)
{
    // Working copies go when the program next starts: never offer them again.
    if (!RecentFilesService::isInitialized() || isWorkingFile(path))
        return;
    try {
        RecentFilesService::instance().add(path);
    } catch (const std::exception& e) {
        diag(QStringLiteral("Liste des documents récents non enregistrée : ")
             + QString::fromLocal8Bit(e.what()));
    }
}

AutosaveService& DocumentController::autosave() const
{
    return AutosaveService::instance();
}

void DocumentController::discardSnapshot()
{
    // Autosave is left alone until the portable paths exist; the other methods here that use the
    // service make the same test.
    if (PortablePaths::isInitialized())
        autosave().discardCurrent();
}

void DocumentController::startAutosave()
{
    if (!PortablePaths::isInitialized())
        return;
    // Falls back to 60 seconds when the settings service is not ready.
    const int seconds =
        SettingsService::isInitialized() ? m_app.settings().autosaveSeconds : 60;
    // The lambda is not a coroutine: it returns a task made elsewhere, so no suspended code
    // depends on its captures. The guard is tested before this is used, as the service may call
    // after the controller is gone.
    autosave().start([this, life = m_life]() -> QCoro::Task<std::optional<AutosaveSnapshot>> {
        if (!life.alive())
            return noSnapshot();
        return autosaveSnapshot();
    }, seconds);
}

QCoro::Task<std::optional<AutosaveSnapshot>> DocumentController::autosaveSnapshot()
{
    // An empty answer means there is nothing to protect, or the editor is not ready to give its
    // content.
    if (!isDirty() || !m_hasDocument || m_app.status() != EditorStatus::ready)
        co_return std::nullopt;
    AutosaveSnapshot snapshot;
    snapshot.html = co_await m_life(m_app.bridge().getSnapshotHtml());
    snapshot.page = m_page;
    // A temporary copy is not recorded as the original, so a recovered document does not point to
    // a file that is due to disappear.
    if (m_path && !isWorkingFile(*m_path))
        snapshot.originalPath = m_path;
    snapshot.title = title();
    co_return snapshot;
}

QCoro::Task<void> DocumentController::finishAutosave()
{
    if (!PortablePaths::isInitialized())
        co_return;
    AutosaveService& service = autosave();
    // The order matters: stop prevents new snapshots, idle waits for the one in progress, and the
    // removal comes last so that a late write cannot leave a snapshot behind.
    service.stop();
    co_await service.idle();
    service.discardCurrent();
}

QCoro::Task<void> DocumentController::newFromTemplate(QString templateId)
{
    co_await guarded(newFromTemplateFlow(templateId));
}

QCoro::Task<bool> DocumentController::newFromTemplateFlow(QString templateId)
{
    // An unknown id ends here, before the user is asked about unsaved changes.
    const DocTemplate* found = TemplatesService::find(templateId);
    if (!found)
        co_return false;
    // Copied so that the waits and the worker do not depend on the pointer that was found.
    const DocTemplate docTemplate = *found;
    if (!co_await confirmDiscardFlow())
        co_return false;
    // Read once, so the content and the title come in the same language even if it changes during
    // the loading.
    const QString language = currentLanguage();
    auto job = onWorker(
        [docTemplate, language] { return TemplatesService::instance().load(docTemplate, language); });
    const LoadedDocument loaded = co_await m_life(std::move(job));
    // Only the content: a template has no file, so its first save asks where to put it.
    LoadedDocument fresh;
    fresh.html = loaded.html;
    fresh.pageSetup = loaded.pageSetup;
    co_await load(fresh);
    // Load has just cleared the title, as this document has no path or format, so the template's
    // title is set afterwards and changed is emitted again to show it.
    if (docTemplate.id != QLatin1String("vierge"))
        m_title = docTemplate.titleFor(language);
    emit changed();
    co_return true;
}

QCoro::Task<void> DocumentController::checkRecoveries()
{
    co_await guarded(recoverFlow());
}

QCoro::Task<bool> DocumentController::recoverFlow()
{
    if (!PortablePaths::isInitialized())
        co_return false;
    AutosaveService* service = &autosave();
    auto scanning = onWorker([service] { return service->pendingRecoveries(); });
    RecoveryScan scan = co_await m_life(std::move(scanning));
    if (!decisions().canAsk())
        co_return false;
    const S s = S::current();
    // Entries the scan already put aside are reported once, then the usable ones are still
    // offered.
    if (!scan.setAside.isEmpty())
        co_await m_life(decisions().error(s.recoveryDamaged(scan.setAside.join(QLatin1Char('\n')))));
    // Goes round again only after a damaged entry. With two entries, a damaged first choice is
    // taken out and the list is shown with one; if that is damaged too, the list is empty and the
    // result is false.
    while (!scan.entries.empty()) {
        const RecoveryChoice choice = co_await m_life(decisions().chooseRecovery(scan.entries));
        if (choice.action == RecoveryChoice::Action::discardAll) {
            for (const AutosaveEntry& entry : scan.entries)
                service->remove(entry);
            co_return false;
        }
        // Closing the dialog without choosing removes nothing here, so the entries stay for
        // another time.
        if (choice.action != RecoveryChoice::Action::restore || !choice.entry)
            co_return false;
        const AutosaveEntry entry = *choice.entry;
        LoadedDocument document;
        // A flag, because the error dialog cannot be awaited inside the catch block. Failures
        // other than DocumentException are not taken as damage and go to the guard.
        bool damaged = false;
        try {
            document = service->restore(entry);
        } catch (const DocumentException&) {
            damaged = true;
        }
        if (damaged) {
            // Kept for the user, never offered again.
            service->setAside(entry);
            std::erase(scan.entries, entry);
            co_await m_life(decisions().error(s.recoveryCorrupt(entry.title)));
            continue;
        }
        // Comes before the steps below because load discards the current snapshot, marks the
        // editor clean and sets path and title; done later, it would undo them.
        co_await load(document);
        // Removed only once this session has its own snapshot, a save or a discard.
        service->adopt(entry);
        // Save goes back to the original file when there was one. An entry from an unsaved
        // document or a temporary copy gets no path, and so no format, and its first save asks for
        // a place.
        m_path = entry.originalPath && !isWorkingFile(*entry.originalPath)
                     ? entry.originalPath
                     : std::nullopt;
        m_format = m_path ? DocFormats::fromPath(*m_path) : std::nullopt;
        m_title = entry.title;
        // The recovered text is not in any saved file yet, so closing must ask about it.
        m_app.bridge().setDirty(true);
        emit changed();
        co_return true;
    }
    co_return false;
}

void DocumentController::dispose()
{
    // The null signal and slot match everything, so both bridge connections made in the
    // constructor are dropped. Unlike finishAutosave, this does not wait for a snapshot in
    // progress and does not remove the current one.
    disconnect(&m_app.bridge(), nullptr, this, nullptr);
    if (PortablePaths::isInitialized())
        autosave().stop();
}

} // namespace orvel
