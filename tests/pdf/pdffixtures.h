#pragma once

#include <QPainter>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>

namespace orvel::test {

// Converts every file (HTML through Writer's HTML import, or ODT) to PDF in one run of the real
// LibreOffice, with a private profile; returns the PDF paths in the same order.
QStringList convertWithLibreOffice(const QStringList& files, const QString& outDir);

// A PDF written by Qt: one page per entry, painted in points from the top left.
struct QtPdfPage
{
    QSizeF points;
    std::function<void(QPainter&)> paint;
};
void writeQtPdf(const QString& path, const QList<QtPdfPage>& pages);

// A page that shows its number in large text on a colour of its own.
QtPdfPage numberedPage(int number, QSizeF points = {595.28, 841.89});
// The colour numberedPage gives each page number.
QColor pageColor(int number);

} // namespace orvel::test
