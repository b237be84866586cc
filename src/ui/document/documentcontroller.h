#pragma once

#include "docformat.h"
#include "loadeddocument.h"
#include "pagesetup.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace orvel {

class AppController;
class ProgressHandle;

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

    // Pure parts of the flows.
    static QString suggestedName(const std::optional<QString>& path, const QString& title);

signals:
    void changed();

private:
    friend class AppController;
    QCoro::Task<void> openWithMode(QString path, PdfOpenMode mode);
    QCoro::Task<std::optional<QString>> produceAndPick(DocFormat format,
                                                       std::optional<QString> initialDirectory);
    QCoro::Task<void> write(QString path, DocFormat format, ProgressHandle* progress);
    QCoro::Task<std::optional<QString>> renderPdf();
    QCoro::Task<bool> proposeDocx();
    void rememberFolder(const QString& path);
    void addRecent(const QString& path);
    // Runs a flow inside the error guard: document, converter, editor and file failures become
    // the error dialog; the flow's result is then nothing.
    template<typename T> QCoro::Task<std::optional<T>> guarded(std::function<QCoro::Task<T>()> flow);
    QCoro::Task<void> guardedVoid(std::function<QCoro::Task<void>()> flow);

    AppController& m_app;
    std::optional<QString> m_path;
    std::optional<DocFormat> m_format;
    std::optional<QString> m_title;
    PageSetup m_page;
    bool m_hasDocument = false;
    bool m_saving = false;
};

} // namespace orvel
