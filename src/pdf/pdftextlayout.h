#pragma once

#include "pdftables.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace orvel {

struct PdfLine
{
    QString text; // whitespace collapsed and trimmed, empty only for a table's place
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
    double height = 0; // reference height: cap height of the line's letters
    // The index of a table of the page standing here in the reading order, or -1 for text.
    // A table's line has no text and the table's box.
    qsizetype table = -1;
};

struct PdfPageLines
{
    double width = 0;
    double height = 0;
    QList<PdfLine> lines;
    QList<PdfTable> tables;
};

struct PdfBlock
{
    QString tag; // "p", "h1", "h2", "h3", "li" or "table"
    QString text;
    bool centered = false;
    bool ordered = false;
    PdfTable table; // for "table"

    bool operator==(const PdfBlock&) const = default;
};

// Rebuilds paragraphs, headings and list items from the positioned characters of a PDF.
// Pure functions, called in the order linesFromChars (per page), removeRepeated, blocks,
// marginsMm, toHtml.
class PdfTextLayout final
{
public:
    // One box per UTF-16 code unit of text at the same index; the list may be shorter.
    static QList<PdfLine> linesFromChars(const QString& text, const QList<PdfCharBox>& boxes);
    // Drops running headers, footers and page numbers from the top and bottom bands.
    static QList<PdfPageLines> removeRepeated(const QList<PdfPageLines>& pages);
    static QList<PdfBlock> blocks(const QList<PdfPageLines>& pages);
    // Top, right, bottom, left in whole millimetres, each within 5 … 50.
    static std::array<double, 4> marginsMm(const PdfPageLines& page);
    static QString toHtml(const QList<PdfBlock>& blocks);
    // Joins a word cut by a hyphen at the line end; otherwise joins with one space.
    static QString joinLines(const QString& blockText, const QString& next);
    // The body text height: the half-point bucket holding the most text.
    static double dominantHeight(const QList<PdfLine>& lines);

    // Text as HTML content: &, < and > escaped.
    static QString escapeHtml(const QString& text);
    // ECMAScript whitespace, the class the layout rules are written with.
    static bool isBlank(QChar c);

private:
    static bool isNewLine(const PdfCharBox& last, const PdfCharBox& next);
    static std::optional<PdfLine> makeLine(const QString& buffer, const QList<PdfCharBox>& boxes,
                                           const QString& chars);
    static QList<double> referenceHeights(const QList<PdfCharBox>& boxes, const QString& chars);
    static PdfBlock newBlock(const QString& tag, const PdfLine& line, double pageWidth);
    static bool continues(const PdfBlock& block, const QString& tag, const PdfLine& previous,
                          const PdfLine& line, double columnRight, double bodyHeight);
};

} // namespace orvel
