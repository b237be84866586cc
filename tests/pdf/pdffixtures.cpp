/*
 * Makes the PDFs that the importer tests read, in two ways: LibreOffice converts HTML or ODT
 * files, or Qt paints pages from functions the caller gives. numberedPage supplies such a
 * function, and pageColor its background, so a test can tell pages apart by text and by colour.
 * Failures of the LibreOffice way are thrown as exceptions.
 */
#include "pdffixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <stdexcept>

namespace orvel::test {

QStringList convertWithLibreOffice(const QStringList& files, const QString& outDir)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        throw std::runtime_error("LibreOffice (soffice) is not installed");
    // Shared by the conversions of this call, so the profile is set up once, and apart from the
    // user's own, whose running LibreOffice might otherwise take over the command. The folder is
    // removed on return.
    QTemporaryDir profile;
    QStringList pdfs;
    for (const QString& file : files) {
        const bool html = file.endsWith(QLatin1String(".html"));
        QStringList args = {QStringLiteral("-env:UserInstallation=")
                                + QUrl::fromLocalFile(profile.path()).toString(),
                            QStringLiteral("--headless")};
        // Writer's own HTML import, not Writer/Web: real pages with their page style.
        if (html)
            args << QStringLiteral("--infilter=HTML (StarWriter)");
        args << QStringLiteral("--convert-to") << QStringLiteral("pdf:writer_pdf_Export")
             << QStringLiteral("--outdir") << outDir << file;
        QProcess p;
        p.start(soffice, args);
        // waitForFinished also gives false if the program did not start, so this covers a failed
        // start as well as two minutes without an end.
        if (!p.waitForFinished(120000) || p.exitCode() != 0)
            throw std::runtime_error("LibreOffice failed on " + file.toStdString());
        // completeBaseName drops just the last suffix, as LibreOffice does: a.b.html gives
        // a.b.pdf. Files of one call must therefore differ in more than their suffix.
        const QString pdf = outDir + QLatin1Char('/') + QFileInfo(file).completeBaseName()
                            + QStringLiteral(".pdf");
        // soffice can exit with 0 without having written a file, so the result itself is looked
        // for.
        if (!QFileInfo::exists(pdf))
            throw std::runtime_error("LibreOffice made no PDF of " + file.toStdString());
        pdfs.append(pdf);
    }
    return pdfs;
}

void writeQtPdf(const QString& path, const QList<QtPdfPage>& pages)
{
    QPdfWriter writer(path);
    // At 72 dots per inch one painter unit is one point, and without margins the origin is the
    // sheet's corner.
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF());
    QPainter painter;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        // A page size applies from the next page started, so it is set before begin for the first
        // page and before newPage for the others.
        writer.setPageSize(QPageSize(pages[i].points, QPageSize::Point));
        if (i == 0)
            painter.begin(&writer);
        else
            writer.newPage();
        pages[i].paint(painter);
    }
    painter.end();
}

QColor pageColor(int number)
{
    static const QList<QColor> colors = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::magenta,
                                         Qt::cyan};
    // Numbers start at 1 and the colours repeat after six: page 7 is red again. A number below 1
    // would give a negative index.
    return colors.at((number - 1) % colors.size());
}

QtPdfPage numberedPage(int number, QSizeF points)
{
    // Captures by value, because the function runs later, inside writeQtPdf, when these parameters
    // are gone.
    return {points, [number, points](QPainter& p) {
                p.fillRect(QRectF(QPointF(), points), pageColor(number));
                QFont font = p.font();
                font.setPointSize(40);
                p.setFont(font);
                p.setPen(Qt::black);
                p.drawText(QRectF(QPointF(), points), Qt::AlignCenter,
                           QStringLiteral("Page %1").arg(number));
            }};
}

} // namespace orvel::test
