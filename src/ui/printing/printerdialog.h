#pragma once

#include <QString>

#include <memory>

class QPrinter;
class QWidget;

namespace orvel {

// The system's print dialog for a document of pageCount pages: all pages or a range, copies
// and collation, printing to a file allowed. Gives the printer set up as chosen, nothing when
// the user cancelled.
std::shared_ptr<QPrinter> choosePrinter(QWidget* parent, const QString& title, int pageCount);

} // namespace orvel
