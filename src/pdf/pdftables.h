#pragma once

#include <QImage>
#include <QPointF>
#include <QList>
#include <QString>

#include <optional>

namespace orvel {

// Geometry is in PDF points with y growing upwards: a box's top is above its bottom.
struct PdfCharBox
{
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// One word as the PDF library cuts them, in points with y growing upwards.
struct PdfWord
{
    QString text;
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    // The library's own flag: the word is followed by a space in the text flow.
    bool spaceAfter = true;
};

// A long straight dark run drawn on the page: a horizontal one has y0 == y1, a vertical one
// x0 == x1. Points, y upwards.
struct PdfRule
{
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
};

struct PdfRulings
{
    QList<PdfRule> horizontal;
    QList<PdfRule> vertical;
};

struct PdfCell
{
    QString text;
    int column = 0;
    int span = 1;

    bool operator==(const PdfCell&) const = default;
};

struct PdfTable
{
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    int columns = 0;
    bool ruled = false; // drawn with lines, so it keeps its borders
    double textSize = 0;  // points, as the PDF draws the cells' text; 0 when not known
    QList<double> columnWidths; // points, left to right, as the PDF lays the columns out
    QList<QList<PdfCell>> rows; // each row's cells left to right, empty columns left out
    QList<qsizetype> words;     // indices of the words the table took

    bool operator==(const PdfTable&) const = default;
};

// Finds tables among a page's words: rows of words whose gaps line up into columns across
// consecutive lines, cut further by the ruling lines the page draws.
class PdfTables final
{
public:
    static QList<PdfTable> find(const QList<PdfWord>& words, const PdfRulings& rulings = {});
    // The area of the tables found without rules and of the lines that rules could still make
    // a table of, or nothing: only that part of a page is worth rendering to look for rules
    // (drawing a page runs all of its content, pictures included).
    static std::optional<PdfCharBox> mayHoldTable(const QList<PdfWord>& words);
    // Long dark runs of a picture of part of a page, outside the words' boxes. The picture
    // shows the page at pixelsPerPoint from origin, in points from the page's top left.
    static PdfRulings rulings(const QImage& picture, double pixelsPerPoint, double pageHeight,
                              const QList<PdfWord>& words, QPointF origin = {});
    // <table><tbody><tr><td><p>…</p></td>…</tr></tbody></table>, as the editor page reads it,
    // with the PDF's column widths and smaller text size.
    static QString toHtml(const PdfTable& table);
};

} // namespace orvel
