/*
 * Sets up a printer for a document of pageCount pages and lets the user adjust it in a modal print
 * dialog, returning null when the dialog is not accepted.
 */
#include "printerdialog.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>

namespace orvel {

std::shared_ptr<QPrinter> choosePrinter(QWidget* parent, const QString& title, int pageCount)
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(title);
    printer->setFromTo(1, pageCount);
    // The dialog works directly on this printer, so the returned object carries the user's
    // choices.
    QPrintDialog dialog(printer.get(), parent ? parent : QApplication::activeWindow());
    dialog.setMinMax(1, pageCount);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    return printer;
}

} // namespace orvel
