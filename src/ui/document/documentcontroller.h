#pragma once

#include "docformat.h"
#include "loadeddocument.h"
#include "pagesetup.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class AppController;
class ProgressHandle;

// The file pickers the flows use; the system dialogs unless replaced (tests).
struct DocumentPickers
{
    std::function<std::optional<QString>(QWidget* parent, const QString& folder,
                                         const QString& title)>
        pickDocument;
    std::function<std::optional<QString>(QWidget* parent, DocFormat format, const QString& folder,
                                         const QString& suggestedName)>
        saveDocument;
};

// The one open document of the window and every user flow on it. Notifies through `changed`
// (also when the page's dirty flag changes).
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

    QCoro::Task<void> open(QString path);
    QCoro::Task<void> openWithPicker(std::optional<QString> initialDirectory = {});
    QCoro::Task<void> openDropped(QString name, QByteArray bytes);
    QCoro::Task<void> load(LoadedDocument document);
    QCoro::Task<bool> save(bool interactive = true);
    QCoro::Task<bool> saveAsFormat(DocFormat format, std::optional<QString> initialDirectory = {});
    QCoro::Task<void> exportPdf(std::optional<QString> initialDirectory = {});
    QCoro::Task<void> printDocument();
    QCoro::Task<void> printPreview();
    QCoro::Task<void> closeDocument();
    QCoro::Task<bool> confirmDiscard();
    QCoro::Task<void> applyPage(PageSetup page);
    void dispose();

    void setPickers(DocumentPickers pickers) { m_pickers = std::move(pickers); }

    // Pure parts of the flows.
    static QString suggestedName(const std::optional<QString>& path, const QString& title);
    // The error dialog's text for a failure the guard handles; nothing for any other failure.
    static std::optional<QString> failureMessage(std::exception_ptr failure);

signals:
    void changed();

private:
    // The flows themselves; the public operations run them inside the error guard.
    QCoro::Task<bool> openFlow(QString path);
    QCoro::Task<bool> pickAndOpen(std::optional<QString> initialDirectory);
    QCoro::Task<bool> openDroppedFlow(QString name, QByteArray bytes);
    QCoro::Task<bool> saveFlow(bool interactive);
    QCoro::Task<bool> saveAsFlow(DocFormat format, std::optional<QString> initialDirectory);
    QCoro::Task<bool> exportFlow(std::optional<QString> initialDirectory);
    QCoro::Task<bool> printFlow();
    QCoro::Task<bool> previewFlow();
    QCoro::Task<bool> closeFlow();
    QCoro::Task<bool> confirmDiscardFlow();
    QCoro::Task<void> openWithMode(QString path, PdfOpenMode mode);
    QCoro::Task<std::optional<QString>> produceAndPick(DocFormat format,
                                                       std::optional<QString> initialDirectory);
    QCoro::Task<void> write(QString path, DocFormat format, std::shared_ptr<ProgressHandle> progress);
    QCoro::Task<std::optional<QString>> renderPdf();
    QCoro::Task<bool> proposeDocx();
    void rememberFolder(const QString& path);
    void addRecent(const QString& path);
    std::shared_ptr<ProgressHandle> showProgress(const QString& text);
    // The error guard: document, converter, editor and file failures become the error dialog
    // and the flow's result is then false.
    QCoro::Task<bool> guarded(QCoro::Task<bool> flow);
    QCoro::Task<void> showFailure(std::exception_ptr failure);

    AppController& m_app;
    std::optional<QString> m_path;
    std::optional<DocFormat> m_format;
    std::optional<QString> m_title;
    PageSetup m_page;
    bool m_hasDocument = false;
    bool m_saving = false;
    DocumentPickers m_pickers;
};

} // namespace orvel
