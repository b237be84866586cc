#pragma once

#include "userdecisions.h"

#include <QPointer>
#include <QWidget>

namespace orvel {

// The window's answers to the controllers' questions: the standard dialogs, the progress
// dialog, the system's file pickers and print dialog and the print preview, each opening over
// the host while it is on screen.
class DialogDecisions : public UserDecisions
{
public:
    explicit DialogDecisions(QWidget* host);

    // The host while it is on screen, else nullptr.
    QWidget* context() const;

    bool canAsk() const override;
    QCoro::Task<std::optional<PdfOpenMode>> pdfOpenMode(QString fileName) override;
    QCoro::Task<bool> confirm(QString confirmLabel, QString message, QString title) override;
    QCoro::Task<SaveChoice> saveChanges(QString documentTitle) override;
    QCoro::Task<void> error(QString message) override;
    QCoro::Task<void> information(QString message, QString title) override;
    std::shared_ptr<ProgressReport> progress(QString text) override;
    std::optional<QString> pickDocument(QString folder, QString title) override;
    std::optional<QString> pickSaveFile(DocFormat format, QString folder,
                                        QString suggestedName) override;
    std::optional<SaveTarget> pickSaveTarget(DocFormat preferred, QString folder,
                                             QString suggestedName) override;
    QCoro::Task<std::shared_ptr<QPrinter>> choosePrinter(QString title, int pageCount) override;
    QCoro::Task<void> printPreview(QString pdfFile, std::function<void()> print) override;
    QCoro::Task<RecoveryChoice> chooseRecovery(std::vector<AutosaveEntry> entries) override;
    QCoro::Task<std::optional<double>> askZoom(double current) override;
    QCoro::Task<void> showStatistics(DocStats stats) override;
    QCoro::Task<std::optional<PageSetup>> askMargins(PageSetup page) override;

private:
    QPointer<QWidget> m_host;
};

} // namespace orvel
