/*
 * Refuses each question at once: no body here waits for anything, so a caller that awaits one gets
 * the cancelled answer or, where the question has no answer, simply carries on.
 */
#include "userdecisions.h"

#include <QPrinter>

namespace orvel {

namespace {

QCoro::Task<void> nothing()
{
    co_return;
}

} // namespace

QCoro::Task<std::optional<PdfOpenMode>> NoDecisions::pdfOpenMode(QString)
{
    co_return std::nullopt;
}

QCoro::Task<bool> NoDecisions::confirm(QString, QString, QString)
{
    co_return false;
}

QCoro::Task<SaveChoice> NoDecisions::saveChanges(QString)
{
    co_return SaveChoice::cancel;
}

QCoro::Task<void> NoDecisions::error(QString)
{
    co_return;
}

QCoro::Task<void> NoDecisions::information(QString, QString)
{
    co_return;
}

QCoro::Task<std::shared_ptr<QPrinter>> NoDecisions::choosePrinter(QString, int)
{
    co_return std::shared_ptr<QPrinter>();
}

// Not a coroutine: GCC 12 mishandles coroutines taking a std::function by value.
QCoro::Task<void> NoDecisions::printPreview(QString, std::function<void()>)
{
    // A finished task from the helper above; the print callback is dropped without being called.
    return nothing();
}

QCoro::Task<RecoveryChoice> NoDecisions::chooseRecovery(std::vector<AutosaveEntry>)
{
    // The defaults mean later with no entry, so the caller is told neither to restore nor to
    // delete.
    co_return RecoveryChoice{};
}

QCoro::Task<std::optional<double>> NoDecisions::askZoom(double)
{
    co_return std::nullopt;
}

QCoro::Task<void> NoDecisions::showStatistics(DocStats)
{
    co_return;
}

QCoro::Task<std::optional<PageSetup>> NoDecisions::askMargins(PageSetup)
{
    co_return std::nullopt;
}

} // namespace orvel
