/*
 * Turns each question into a dialog over the host window, or into the cancelled answer when the
 * host is gone or hidden. Each method looks the host up through context() at the moment of the
 * call, so nothing is cached between questions. Most methods hand back the dialog's own task, and
 * the helpers answered() and nothing() supply finished tasks for the refusals. The recovery, zoom,
 * statistics and margins questions are coroutines, and they use only their parameters and locals
 * once the dialog has closed.
 */
#include "dialogdecisions.h"

#include "filedialogs.h"
#include "ovdialog.h"
#include "ovtheme.h"
#include "printerdialog.h"
#include "printpreview.h"
#include "progresshandle.h"
#include "standarddialogs.h"
#include "marginsdialog.h"
#include "viewdialogs.h"

#include <QPrinter>

namespace orvel {

// The questions below forward to the dialogs without being coroutines themselves: a dialog may
// outlive this object (the window closing under it), and nothing here runs after it closes.

namespace {

// Ties the progress display to the object's lifetime: the constructor shows it, and the handle is
// destroyed with the last shared pointer to this report.
class DialogProgress final : public ProgressReport
{
public:
    DialogProgress(QWidget* context, const QString& text) { m_handle.show(context, text); }
    void setText(const QString& text) override { m_handle.setText(text); }

private:
    ProgressHandle m_handle;
};

// Wraps a value that is already known as a task, so that a method which is no coroutine can still
// return one. The answer is taken by value and so lives in the coroutine's own frame.
template<typename T>
QCoro::Task<T> answered(T answer)
{
    co_return answer;
}

QCoro::Task<void> nothing()
{
    co_return;
}

// As a free function it can call the free choosePrinter; inside DialogDecisions that name would
// find the member instead. The call is not awaited, so the task has its printer as soon as the
// call returns.
QCoro::Task<std::shared_ptr<QPrinter>> printerFromDialog(QPointer<QWidget> context, QString title,
                                                         int pageCount)
{
    co_return choosePrinter(context, title, pageCount);
}

} // namespace

DialogDecisions::DialogDecisions(QWidget* host)
    : m_host(host)
{
}

QWidget* DialogDecisions::context() const
{
    // The QPointer turns null when the host is destroyed, so that test must come before
    // isVisible(). Qt counts a minimised or covered window as visible, so questions are still
    // asked there.
    if (!m_host || !m_host->isVisible())
        return nullptr;
    return m_host;
}

bool DialogDecisions::canAsk() const
{
    return context() != nullptr;
}

QCoro::Task<std::optional<PdfOpenMode>> DialogDecisions::pdfOpenMode(QString fileName)
{
    if (QWidget* host = context())
        return showPdfModeDialog(host, fileName);
    // The type is spelled out because a bare std::nullopt would make T std::nullopt_t and give a
    // task of the wrong type.
    return answered<std::optional<PdfOpenMode>>(std::nullopt);
}

QCoro::Task<bool> DialogDecisions::confirm(QString confirmLabel, QString message, QString title)
{
    if (QWidget* host = context())
        return showConfirmDialog(host, confirmLabel, message, title);
    return answered(false);
}

QCoro::Task<SaveChoice> DialogDecisions::saveChanges(QString documentTitle)
{
    if (QWidget* host = context())
        return showSaveChangesDialog(host, documentTitle);
    return answered(SaveChoice::cancel);
}

QCoro::Task<void> DialogDecisions::error(QString message)
{
    if (QWidget* host = context())
        return showErrorDialog(host, message);
    return nothing();
}

QCoro::Task<void> DialogDecisions::information(QString message, QString title)
{
    if (QWidget* host = context())
        return showInfoDialog(host, message, title);
    return nothing();
}

std::shared_ptr<ProgressReport> DialogDecisions::progress(QString text)
{
    QWidget* host = context();
    if (!host)
        return nullptr;
    // The caller owns the only reference, so dropping it ends the report; without a host the
    // result is null and has to be checked before setText.
    return std::make_shared<DialogProgress>(host, text);
}

std::optional<QString> DialogDecisions::pickDocument(QString folder, QString title)
{
    QWidget* host = context();
    if (!host)
        return std::nullopt;
    return FileDialogs::pickDocument(host, folder, title);
}

std::optional<QString> DialogDecisions::pickSaveFile(DocFormat format, QString folder,
                                                     QString suggestedName)
{
    QWidget* host = context();
    if (!host)
        return std::nullopt;
    return FileDialogs::saveDocument(host, format, folder, suggestedName);
}

std::optional<SaveTarget> DialogDecisions::pickSaveTarget(DocFormat preferred, QString folder,
                                                         QString suggestedName)
{
    QWidget* host = context();
    if (!host)
        return std::nullopt;
    return FileDialogs::saveDocumentAs(host, preferred, folder, suggestedName);
}

QCoro::Task<std::shared_ptr<QPrinter>> DialogDecisions::choosePrinter(QString title,
                                                                      int pageCount)
{
    // The host is not tested here: a null context is passed on to the printer dialog.
    return printerFromDialog(context(), title, pageCount);
}

QCoro::Task<void> DialogDecisions::printPreview(QString pdfFile, std::function<void()> print)
{
    QWidget* host = context();
    if (!host)
        return nothing();
    // The colours are read when the preview opens and handed over as a finished set.
    PrintPreviewColors colors;
    colors.accent = OvColors::blue();
    colors.accentLight = OvColors::blueLight();
    colors.workspace = OvPalette::of(host).workspace;
    return showPrintPreview(host->window(), pdfFile, std::move(print), colors);
}

namespace {

// Not a coroutine: the delete callback is a lambda, which GCC 12 mishandles as a coroutine's
// by-value argument when built inside another coroutine.
QCoro::Task<std::optional<RecoveryEntry>> openRecoveryDialog(QWidget* host,
                                                             std::vector<RecoveryEntry> rows,
                                                             std::shared_ptr<bool> deleteAll)
{
    // The entry passed to the callback is ignored: one call marks the whole list for deletion. The
    // flag is shared because the callback and the awaiting coroutine both hold it, and either may
    // finish first.
    return showRecoveryDialog(host, std::move(rows),
                              [deleteAll](const RecoveryEntry&) { *deleteAll = true; });
}

} // namespace

// The entries are taken by value, so they stay valid in the coroutine frame while the dialog is
// open and can be searched after it closes.
QCoro::Task<RecoveryChoice> DialogDecisions::chooseRecovery(std::vector<AutosaveEntry> entries)
{
    QWidget* host = context();
    if (!host)
        co_return RecoveryChoice{};
    std::vector<RecoveryEntry> rows;
    // The dialog gets only what a row needs; the id is what leads back from a row to its full
    // entry.
    for (const AutosaveEntry& e : entries)
        rows.push_back(RecoveryEntry{e.id, e.title, e.savedAt, e.originalPath});
    const auto deleteAll = std::make_shared<bool>(false);
    auto dialog = openRecoveryDialog(host, std::move(rows), deleteAll);
    const std::optional<RecoveryEntry> chosen = co_await std::move(dialog);
    RecoveryChoice choice;
    // Deletion is tested first, so it wins even if the dialog also returned a row.
    if (*deleteAll) {
        choice.action = RecoveryChoice::Action::discardAll;
    } else if (chosen) {
        // With ids a and b and row b chosen, the second entry is copied into the answer. If no id
        // matches, entry stays empty and the action remains later, so restore always comes with an
        // entry.
        for (const AutosaveEntry& e : entries) {
            if (e.id == chosen->id)
                choice.entry = e;
        }
        if (choice.entry)
            choice.action = RecoveryChoice::Action::restore;
    }
    co_return choice;
}

QCoro::Task<std::optional<double>> DialogDecisions::askZoom(double current)
{
    QWidget* host = context();
    if (!host)
        co_return std::nullopt;
    co_return co_await showZoomDialog(host, current);
}

QCoro::Task<void> DialogDecisions::showStatistics(DocStats stats)
{
    if (QWidget* host = context())
        co_await showStatsDialog(host, stats);
}

QCoro::Task<std::optional<PageSetup>> DialogDecisions::askMargins(PageSetup page)
{
    QWidget* host = context();
    if (!host)
        co_return std::nullopt;
    co_return co_await showCustomMarginsDialog(host, page);
}

} // namespace orvel
