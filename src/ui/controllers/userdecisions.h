#pragma once

#include "autosaveservice.h"
#include "docformat.h"
#include "docstats.h"
#include "loadeddocument.h"
#include "pagesetup.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPrinter;

namespace orvel {

// The progress shown while a long step runs; it goes away when its last holder lets it go.
class ProgressReport
{
public:
    virtual ~ProgressReport() = default;
    virtual void setText(const QString& text) = 0;
};

// The answer to the recovery question.
struct RecoveryChoice
{
    enum class Action { later, restore, discardAll };
    Action action = Action::later;
    // The entry to restore.
    std::optional<AutosaveEntry> entry;
};

// Everything the controllers ask the user. The window installs its dialogs; tests install their
// own answers. Each question completes when answered; closing without an answer gives the
// answer noted.
class UserDecisions
{
public:
    virtual ~UserDecisions() = default;

    // False while no window can show a question (hidden or gone): flows then stop before asking.
    virtual bool canAsk() const = 0;

    // Nothing when cancelled.
    virtual QCoro::Task<std::optional<PdfOpenMode>> pdfOpenMode(QString fileName) = 0;
    // Cancelling gives false.
    virtual QCoro::Task<bool> confirm(QString confirmLabel, QString message, QString title) = 0;
    // Cancelling gives SaveChoice::cancel.
    virtual QCoro::Task<SaveChoice> saveChanges(QString documentTitle) = 0;
    virtual QCoro::Task<void> error(QString message) = 0;
    virtual QCoro::Task<void> information(QString message, QString title) = 0;
    // Nothing when no window can show it.
    virtual std::shared_ptr<ProgressReport> progress(QString text) = 0;

    // A document to open; nothing when cancelled.
    virtual std::optional<QString> pickDocument(QString folder, QString title) = 0;
    // Where to save in format, with the format's extension; nothing when cancelled.
    virtual std::optional<QString> pickSaveFile(DocFormat format, QString folder,
                                                QString suggestedName) = 0;
    // Where to save and in which of the Save as formats (preferred proposed); nothing when
    // cancelled.
    virtual std::optional<SaveTarget> pickSaveTarget(DocFormat preferred, QString folder,
                                                    QString suggestedName) = 0;
    // The printer set up as the user chose for a document of pageCount pages; nothing when
    // cancelled.
    virtual QCoro::Task<std::shared_ptr<QPrinter>> choosePrinter(QString title,
                                                                 int pageCount) = 0;
    // Shows the PDF with a print button that calls print; completes when closed.
    virtual QCoro::Task<void> printPreview(QString pdfFile, std::function<void()> print) = 0;

    // Which of the documents left by an interrupted session to restore (entries newest first),
    // or all of them to delete; closing gives later.
    virtual QCoro::Task<RecoveryChoice> chooseRecovery(std::vector<AutosaveEntry> entries) = 0;

    // The zoom factor chosen from current; nothing when cancelled.
    virtual QCoro::Task<std::optional<double>> askZoom(double current) = 0;
    // The document's figures; completes when closed.
    virtual QCoro::Task<void> showStatistics(DocStats stats) = 0;
    // The page setup with the margins and orientation the user chose; nothing when cancelled.
    virtual QCoro::Task<std::optional<PageSetup>> askMargins(PageSetup page) = 0;
};

// Declines everything: the controllers of a window that installed no dialogs ask nothing.
class NoDecisions : public UserDecisions
{
public:
    bool canAsk() const override { return false; }
    QCoro::Task<std::optional<PdfOpenMode>> pdfOpenMode(QString) override;
    QCoro::Task<bool> confirm(QString, QString, QString) override;
    QCoro::Task<SaveChoice> saveChanges(QString) override;
    QCoro::Task<void> error(QString) override;
    QCoro::Task<void> information(QString, QString) override;
    std::shared_ptr<ProgressReport> progress(QString) override { return nullptr; }
    std::optional<QString> pickDocument(QString, QString) override { return std::nullopt; }
    std::optional<QString> pickSaveFile(DocFormat, QString, QString) override
    {
        return std::nullopt;
    }
    std::optional<SaveTarget> pickSaveTarget(DocFormat, QString, QString) override
    {
        return std::nullopt;
    }
    QCoro::Task<std::shared_ptr<QPrinter>> choosePrinter(QString, int) override;
    QCoro::Task<void> printPreview(QString, std::function<void()>) override;
    QCoro::Task<RecoveryChoice> chooseRecovery(std::vector<AutosaveEntry>) override;
    QCoro::Task<std::optional<double>> askZoom(double) override;
    QCoro::Task<void> showStatistics(DocStats) override;
    QCoro::Task<std::optional<PageSetup>> askMargins(PageSetup) override;
};

} // namespace orvel
