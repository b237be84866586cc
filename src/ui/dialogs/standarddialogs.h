#pragma once

#include "loadeddocument.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace orvel {

// A document the autosave kept from a session that did not end properly.
struct RecoveryEntry
{
    QString id;
    QString title;
    QDateTime savedAt;
    std::optional<QString> originalPath;

    bool operator==(const RecoveryEntry&) const = default;
};

// The modal dialogs every flow uses. Each opens over the context window and completes when the
// dialog closes; closing without a button (Escape) gives the answer noted.
// Red, 440 wide, one focused OK.
QCoro::Task<void> showErrorDialog(QWidget* context, QString message);
// Cancel (false) and the focused confirm button (true); Escape gives false.
QCoro::Task<bool> showConfirmDialog(QWidget* context, QString confirmLabel, QString message,
                                    QString title);
QCoro::Task<void> showInfoDialog(QWidget* context, QString message, QString title);
// Cancel, Don't save, the focused Save; Escape gives cancel.
QCoro::Task<SaveChoice> showSaveChangesDialog(QWidget* context, QString documentTitle);
// Two mode cards and Cancel; nothing when cancelled.
QCoro::Task<std::optional<PdfOpenMode>> showPdfModeDialog(QWidget* context, QString fileName);
// The entries in the order given, the first selected. Restore gives the selected entry; Delete
// calls deleteEntry for every entry, one after the other, then gives nothing; Later and Escape
// give nothing.
QCoro::Task<std::optional<RecoveryEntry>> showRecoveryDialog(
    QWidget* context, std::vector<RecoveryEntry> entries,
    std::function<void(const RecoveryEntry&)> deleteEntry);

} // namespace orvel
