#pragma once

#include "docformat.h"
#include "flowguard.h"
#include "loadeddocument.h"
#include "pagesetup.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class AppController;
class AutosaveService;
struct AutosaveSnapshot;
class ProgressReport;
struct DocTemplate;
class UserDecisions;

// The one open document of the window and every user flow on it. Notifies through `changed`
// (also when the page's dirty flag changes). Asks the user through the application's
// decisions; every flow ends quietly when the controller is destroyed while it waits.
class DocumentController final : public QObject
{
    Q_OBJECT

public:
    explicit DocumentController(AppController& app, QObject* parent = nullptr);
    ~DocumentController() override;

    std::optional<QString> path() const { return m_path; }
    std::optional<DocFormat> format() const { return m_format; }
    // The stored title, else "Document sans titre" / "Untitled document".
    QString title() const;
    const PageSetup& page() const { return m_page; }
    bool hasDocument() const { return m_hasDocument; }
    bool isSaving() const { return m_saving; }
    bool isDirty() const;
    // What the open document loses here (its sections, pictures in its headers and footers),
    // said once over the page; empty when nothing is lost or the user closed the bar.
    QString notice() const { return m_notice; }
    void dismissNotice();
    static QString noticeText(const DocumentLimits& limits);

    QCoro::Task<void> open(QString path);
    QCoro::Task<void> openWithPicker(std::optional<QString> initialDirectory = {});
    QCoro::Task<void> openDropped(QString name, QByteArray bytes);
    QCoro::Task<void> load(LoadedDocument document);
    QCoro::Task<bool> save(bool interactive = true);
    QCoro::Task<bool> saveAsFormat(DocFormat format, std::optional<QString> initialDirectory = {});
    // Save as with the format chosen in the save dialog (PDF is an export: gives false).
    QCoro::Task<bool> saveAs(std::optional<QString> initialDirectory = {});
    QCoro::Task<void> exportPdf(std::optional<QString> initialDirectory = {});
    QCoro::Task<void> printDocument();
    QCoro::Task<void> printPreview();
    QCoro::Task<void> closeDocument();
    QCoro::Task<bool> confirmDiscard();
    // Margins that would leave a text area under 3 cm are scaled down to fit first, and said.
    QCoro::Task<void> applyPage(PageSetup page);
    // The custom margins dialog over the current page setup; its answer goes to applyPage.
    QCoro::Task<void> customMargins();
    // A new, unsaved document from a template, titled after it ("vierge" stays untitled).
    QCoro::Task<void> newFromTemplate(QString templateId);
    // Offers the documents an interrupted session left; a restored one becomes the open,
    // unsaved document.
    QCoro::Task<void> checkRecoveries();
    // (Re)starts the autosave with the interval of the settings.
    void startAutosave();
    // The end of work: no more snapshots, the one in progress finished, this session's
    // snapshot removed.
    QCoro::Task<void> finishAutosave();
    AutosaveService& autosave() const;
    void dispose();

    // Pure parts of the flows.
    static QString suggestedName(const std::optional<QString>& path, const QString& title);
    // The error dialog's text for a failure the guard handles; nothing for any other failure.
    static std::optional<QString> failureMessage(std::exception_ptr failure);

signals:
    void changed();
    // A short message for the user (a snack bar), about something done for them.
    void notified(const QString& text);

private:
    // The flows themselves; the public operations run them inside the error guard.
    QCoro::Task<bool> openFlow(QString path);
    QCoro::Task<bool> pickAndOpen(std::optional<QString> initialDirectory);
    QCoro::Task<bool> openDroppedFlow(QString name, QByteArray bytes);
    QCoro::Task<bool> saveFlow(bool interactive);
    QCoro::Task<bool> saveAsFlow(DocFormat format, std::optional<QString> initialDirectory);
    QCoro::Task<bool> saveAsChosenFlow(std::optional<QString> initialDirectory);
    QCoro::Task<void> announceExport(QString path);
    void becomeSavedAs(const SaveTarget& target);
    // The page setup an undo or redo in the page brought back.
    void restorePage(const QString& setupJson);
    QString saveFolder(const std::optional<QString>& initialDirectory) const;
    QCoro::Task<bool> exportFlow(std::optional<QString> initialDirectory);
    QCoro::Task<bool> printFlow();
    QCoro::Task<bool> previewFlow();
    QCoro::Task<bool> closeFlow();
    QCoro::Task<bool> confirmDiscardFlow();
    QCoro::Task<void> openWithMode(QString path, PdfOpenMode mode);
    QCoro::Task<std::optional<QString>> produceAndPick(DocFormat format,
                                                       std::optional<QString> initialDirectory);
    QCoro::Task<void> write(QString path, DocFormat format,
                            std::shared_ptr<ProgressReport> progress);
    QCoro::Task<std::optional<QString>> renderPdf();
    QCoro::Task<bool> printFile(QString pdfFile, QString title);
    std::function<void()> previewPrintAction(const QString& pdfFile, const QString& title);
    QCoro::Task<bool> proposeDocx();
    QCoro::Task<bool> recoverFlow();
    QCoro::Task<bool> newFromTemplateFlow(QString templateId);
    QCoro::Task<std::optional<AutosaveSnapshot>> autosaveSnapshot();
    void discardSnapshot();
    // A path inside the program's temporary folder (dropped files, conversions).
    static bool isWorkingFile(const QString& path);
    void rememberFolder(const QString& path);
    void addRecent(const QString& path);
    std::shared_ptr<ProgressReport> showProgress(const QString& text);
    UserDecisions& decisions() const;
    // The error guard: document, converter, editor, print and file failures become the error
    // dialog and the flow's result is then false; so does a flow abandoned by the controller,
    // silently.
    // With rescueFailedWrite, a failure while writing the document in a format that needs the
    // converter offers to keep the work as a native package instead.
    QCoro::Task<bool> guarded(QCoro::Task<bool> flow, bool rescueFailedWrite = false);
    QCoro::Task<bool> guardedSave(QCoro::Task<bool> flow);
    QCoro::Task<bool> offerNativePackage(std::exception_ptr failure);

    AppController& m_app;
    std::optional<QString> m_path;
    std::optional<DocFormat> m_format;
    std::optional<QString> m_title;
    PageSetup m_page;
    bool m_hasDocument = false;
    QString m_notice;
    bool m_saving = false;
    // The format of the last write that did not complete.
    std::optional<DocFormat> m_failedWrite;
    FlowGuard m_life{this};
};

} // namespace orvel
