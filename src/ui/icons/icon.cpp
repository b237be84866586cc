/*
 * Draws the application's icons as vector strokes, fills and letters, so no image files are
 * involved. Icons::paint is the way in, for pixmaps and IconWidget as well: it saves the painter,
 * then sends window caption glyphs to a routine working in the target's own coordinates and the
 * rest to a 24-unit grid scaled to fit. On the grid three drawing routines are tried in turn, each
 * returning false for an icon it has no case for. They change pen, brush, font and transform
 * freely and depend on paint to restore them.
 */
#include "icon.h"

#include "ovtheme.h"
#include "svgpath.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvel {

namespace {

// Icons are drawn on a 24 x 24 grid.
constexpr double kGrid = 24.0;

// Widths are in grid units because the painter is already scaled: 1.7 stays 1.7 pixels at size 24
// and becomes 3.4 at 48. The round caps also turn very short strokes into dots, which the dialog
// icons use.
QPen stroke(const QColor& color, double width = 1.7)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Text is centred in the box, so callers place a glyph by shifting the box, even past the grid: a
// top of -3 with height 24 puts the centre at y 9 instead of 12. The colour comes from the pen the
// caller has set. The font stays set on the painter.
void letter(QPainter& p, const QString& text, const QRectF& box, QFont::Weight weight,
            bool italic = false, double size = 15)
{
    QFont f = AppTheme::font(size, weight);
    f.setItalic(italic);
    p.setFont(f);
    p.drawText(box, Qt::AlignCenter, text);
}

void lines(QPainter& p, const std::initializer_list<QLineF>& list)
{
    for (const QLineF& l : list)
        p.drawLine(l);
}

// Four text bars at y 6, 10, 14 and 18 between the margins x 4 and x 20. A short bar of 11 starts
// at 4 when left-aligned, at 12 - 5.5 = 6.5 when centred and at 20 - 11 = 9 when right-aligned.
void alignment(QPainter& p, Qt::Alignment align)
{
    const double widths[] = {16, 11, 16, 11};
    for (int i = 0; i < 4; ++i) {
        const double y = 6 + i * 4;
        double w = widths[i];
        if (align == Qt::AlignJustify)
            w = 16;
        double x = 4;
        if (align == Qt::AlignHCenter)
            x = 12 - w / 2;
        else if (align == Qt::AlignRight)
            x = 20 - w;
        p.drawLine(QLineF(x, y, x + w, y));
    }
}

// Returns false for an icon without a case here; by then only the pen and brush have changed, and
// the next routine sets those again before drawing.
bool drawCommand(QPainter& p, Icon icon, const QColor& c)
{
    p.setPen(stroke(c));
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case Icon::paste: {
        p.drawRoundedRect(QRectF(5, 5, 14, 16), 2, 2);
        // The clip is filled so that it covers the board's top edge, which runs through it at y 5.
        p.setBrush(c);
        p.drawRoundedRect(QRectF(9, 3, 6, 4), 1.2, 1.2);
        p.setBrush(Qt::NoBrush);
        lines(p, {QLineF(9, 12, 15, 12), QLineF(9, 16, 13.5, 16)});
        break;
    }
    case Icon::cut:
        p.drawEllipse(QPointF(7, 17.5), 2.8, 2.8);
        p.drawEllipse(QPointF(17, 17.5), 2.8, 2.8);
        lines(p, {QLineF(9, 15.5, 17, 4), QLineF(15, 15.5, 7, 4)});
        break;
    case Icon::copy:
        p.drawRoundedRect(QRectF(8, 8, 11, 13), 2, 2);
        // Only the visible part of the rear sheet is traced, from its right edge over the top and
        // down to the bottom left; the front sheet takes up the rest.
        p.drawPolyline(QPolygonF({QPointF(16, 5.5), QPointF(16, 4.5), QPointF(14.5, 3),
                                  QPointF(6.5, 3), QPointF(5, 4.5), QPointF(5, 16),
                                  QPointF(6, 17)}));
        break;
    case Icon::bold:
        // A bare colour gives a plain pen one unit wide. That is enough for text, but a case that
        // draws lines after its letter has to set stroke() again.
        p.setPen(c);
        letter(p, QStringLiteral("B"), QRectF(0, 0, kGrid, kGrid), QFont::Bold);
        break;
    case Icon::italic:
        p.setPen(c);
        letter(p, QStringLiteral("I"), QRectF(0, 0, kGrid, kGrid), QFont::Medium, true);
        break;
    case Icon::underline:
        p.setPen(c);
        letter(p, QStringLiteral("U"), QRectF(0, -2, kGrid, kGrid), QFont::Medium);
        p.setPen(stroke(c));
        p.drawLine(QLineF(6.5, 20, 17.5, 20));
        break;
    case Icon::strike:
        p.setPen(c);
        letter(p, QStringLiteral("S"), QRectF(0, 0, kGrid, kGrid), QFont::Medium);
        p.setPen(stroke(c, 1.5));
        p.drawLine(QLineF(5, 12.5, 19, 12.5));
        break;
    case Icon::subscript:
        p.setPen(c);
        // The x is centred at y 11 and the 2 at y 16. Superscript turns this round, with the x at
        // 14 and the 2 at 7.
        letter(p, QStringLiteral("x"), QRectF(1, -1, 15, kGrid), QFont::Medium, false, 15);
        letter(p, QStringLiteral("2"), QRectF(13, 9, 10, 14), QFont::DemiBold, false, 10);
        break;
    case Icon::superscript:
        p.setPen(c);
        letter(p, QStringLiteral("x"), QRectF(1, 2, 15, kGrid), QFont::Medium, false, 15);
        letter(p, QStringLiteral("2"), QRectF(13, 1, 10, 12), QFont::DemiBold, false, 10);
        break;
    case Icon::fontColor:
        p.setPen(c);
        letter(p, QStringLiteral("A"), QRectF(0, -3, kGrid, kGrid), QFont::DemiBold, false, 17);
        break;
    case Icon::highlight: {
        QPainterPath pen;
        pen.moveTo(14, 3);
        pen.lineTo(20, 9);
        pen.lineTo(11, 18);
        pen.lineTo(5, 12);
        pen.closeSubpath();
        p.drawPath(pen);
        // The tip is an open line between two corners of the barrel, so their shared edge is
        // stroked once.
        p.drawPolyline(QPolygonF({QPointF(5, 12), QPointF(3.5, 18), QPointF(8, 19.5),
                                  QPointF(11, 18)}));
        p.drawLine(QLineF(8, 15, 15.5, 7.5));
        break;
    }
    case Icon::paintBucket: {
        QPainterPath bucket;
        bucket.moveTo(10, 3.5);
        bucket.lineTo(18, 11.5);
        bucket.lineTo(11, 18.5);
        bucket.lineTo(3, 10.5);
        bucket.closeSubpath();
        p.drawPath(bucket);
        p.drawLine(QLineF(3.5, 10.5, 18, 10.5));
        QPainterPath drop;
        drop.moveTo(20, 13);
        drop.cubicTo(22.5, 16.5, 21.5, 18.5, 20, 18.5);
        drop.cubicTo(18.5, 18.5, 17.5, 16.5, 20, 13);
        // The brush is set only now, so the bucket stays an outline and the drop alone is filled.
        p.setBrush(c);
        p.drawPath(drop);
        break;
    }
    case Icon::clearFormat:
        p.setPen(c);
        letter(p, QStringLiteral("A"), QRectF(-2, -2, 18, kGrid), QFont::DemiBold, false, 15);
        p.setPen(stroke(c));
        p.drawRoundedRect(QRectF(13, 13, 8, 6), 1.5, 1.5);
        lines(p, {QLineF(16, 13, 16, 19)});
        break;
    case Icon::growFont:
    case Icon::shrinkFont: {
        p.setPen(c);
        letter(p, QStringLiteral("A"), QRectF(0, 1, 17, kGrid - 1), QFont::DemiBold, false, 16);
        p.setPen(stroke(c, 1.5));
        if (icon == Icon::growFont)
            p.drawPolyline(QPolygonF({QPointF(16, 9), QPointF(19, 5.5), QPointF(22, 9)}));
        else
            p.drawPolyline(QPolygonF({QPointF(16, 6), QPointF(19, 9.5), QPointF(22, 6)}));
        break;
    }
    case Icon::changeCase:
        p.setPen(c);
        letter(p, QStringLiteral("Aa"), QRectF(0, 0, kGrid, kGrid), QFont::DemiBold, false, 13);
        break;
    case Icon::bullets:
        for (int i = 0; i < 3; ++i) {
            const double y = 6.5 + i * 5.5;
            p.setBrush(c);
            p.drawEllipse(QPointF(5, y), 1.3, 1.3);
            p.setBrush(Qt::NoBrush);
            p.drawLine(QLineF(9, y, 20, y));
        }
        break;
    case Icon::numbering: {
        p.setPen(c);
        for (int i = 0; i < 3; ++i) {
            // Rows fall at 6.5, 12 and 17.5. The digit box reaches 5 units above and below the
            // row, so the digit is centred on its line; the lines drawn afterwards repeat these
            // heights as literals and must change with them.
            const double y = 6.5 + i * 5.5;
            letter(p, QString::number(i + 1), QRectF(1, y - 5, 7, 10), QFont::DemiBold, false, 7.5);
        }
        p.setPen(stroke(c));
        lines(p, {QLineF(10, 6.5, 20, 6.5), QLineF(10, 12, 20, 12), QLineF(10, 17.5, 20, 17.5)});
        break;
    }
    case Icon::outdent:
    case Icon::indent:
        lines(p, {QLineF(4, 5, 20, 5), QLineF(11, 10, 20, 10), QLineF(11, 14, 20, 14),
                  QLineF(4, 19, 20, 19)});
        // The arrow sits in the space left by the two shorter lines and points right for indent,
        // left for outdent.
        if (icon == Icon::indent)
            p.drawPolyline(QPolygonF({QPointF(4, 9), QPointF(7, 12), QPointF(4, 15)}));
        else
            p.drawPolyline(QPolygonF({QPointF(7.5, 9), QPointF(4.5, 12), QPointF(7.5, 15)}));
        break;
    case Icon::lineSpacing:
        lines(p, {QLineF(11, 6, 20, 6), QLineF(11, 12, 20, 12), QLineF(11, 18, 20, 18),
                  QLineF(6, 4, 6, 20)});
        p.drawPolyline(QPolygonF({QPointF(3.5, 6.5), QPointF(6, 4), QPointF(8.5, 6.5)}));
        p.drawPolyline(QPolygonF({QPointF(3.5, 17.5), QPointF(6, 20), QPointF(8.5, 17.5)}));
        break;
    case Icon::alignLeft:
        alignment(p, Qt::AlignLeft);
        break;
    case Icon::alignCenter:
        alignment(p, Qt::AlignHCenter);
        break;
    case Icon::alignRight:
        alignment(p, Qt::AlignRight);
        break;
    case Icon::justify:
        alignment(p, Qt::AlignJustify);
        break;
    case Icon::paragraphBorder:
        p.drawRect(QRectF(4, 4, 16, 16));
        p.setPen(stroke(c, 1.2));
        lines(p, {QLineF(8, 9, 16, 9), QLineF(8, 12, 16, 12), QLineF(8, 15, 13, 15)});
        break;
    case Icon::search:
        p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
        p.setPen(stroke(c, 2));
        // The handle starts just outside the ring's centre line: at 45 degrees a radius of 6
        // reaches 10.5 + 4.24 = 14.74.
        p.drawLine(QLineF(15, 15, 20, 20));
        break;
    case Icon::replace:
        p.drawPolyline(QPolygonF({QPointF(4, 10), QPointF(4, 7), QPointF(18, 7)}));
        p.drawPolyline(QPolygonF({QPointF(15, 4), QPointF(18, 7), QPointF(15, 10)}));
        p.drawPolyline(QPolygonF({QPointF(20, 14), QPointF(20, 17), QPointF(6, 17)}));
        p.drawPolyline(QPolygonF({QPointF(9, 14), QPointF(6, 17), QPointF(9, 20)}));
        break;
    case Icon::chevronDown:
        p.drawPolyline(QPolygonF({QPointF(7, 10), QPointF(12, 15), QPointF(17, 10)}));
        break;
    case Icon::chevronUp:
        p.drawPolyline(QPolygonF({QPointF(7, 14), QPointF(12, 9), QPointF(17, 14)}));
        break;
    case Icon::pin: {
        QPainterPath head;
        head.moveTo(9, 3.5);
        head.lineTo(15, 3.5);
        head.lineTo(14, 10);
        head.lineTo(17, 13.5);
        head.lineTo(7, 13.5);
        head.lineTo(10, 10);
        head.closeSubpath();
        p.drawPath(head);
        p.drawLine(QLineF(12, 13.5, 12, 20.5));
        break;
    }
    case Icon::check:
        p.setPen(stroke(c, 2));
        p.drawPolyline(QPolygonF({QPointF(5, 12.5), QPointF(10, 17), QPointF(19, 7)}));
        break;
    default:
        return false;
    }
    return true;
}


QPainterPath circle(double cx, double cy, double r)
{
    QPainterPath path;
    path.addEllipse(QPointF(cx, cy), r, r);
    return path;
}

QPainterPath ellipse(double cx, double cy, double rx, double ry)
{
    QPainterPath path;
    path.addEllipse(QPointF(cx, cy), rx, ry);
    return path;
}

QPainterPath roundedRect(double x, double y, double w, double h, double r)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, w, h), r, r);
    return path;
}

// The line icons of dialogs and the status bar: one stroke per shape, so a translucent colour
// darkens where two shapes cross, as separate SVG elements do.
bool drawDialog(QPainter& p, Icon icon, const QColor& color)
{
    // Each entry becomes a separate stroke, in list order. Parts that should blend as one line
    // belong in the same path string.
    std::vector<QPainterPath> shapes;
    switch (icon) {
    case Icon::error:
        // The last part, v.1, is a stroke a tenth of a unit long; with round caps and a 1.8 pen it
        // shows as a dot.
        shapes = {circle(12, 12, 9), svgPath("M12 7.5V13M12 16.5v.1")};
        break;
    case Icon::info:
        shapes = {circle(12, 12, 9), svgPath("M12 11v5.5M12 7.5v.1")};
        break;
    case Icon::question:
        shapes = {circle(12, 12, 9),
                  svgPath("M9.5 9.5a2.5 2.5 0 1 1 3.5 2.3c-.7.3-1 .8-1 1.5v.4M12 16.8v.1")};
        break;
    case Icon::save:
        shapes = {svgPath("M5 4h11l4 4v11a1 1 0 0 1-1 1H5a1 1 0 0 1-1-1V5a1 1 0 0 1 1-1z"),
                  svgPath("M8 4v4.5h7V4M7.5 20v-6.5h9V20")};
        break;
    case Icon::pdf:
        // The same sheet outline serves the document icon; only the second path differs, with a
        // letter P here and two text lines there.
        shapes = {svgPath("M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z"),
                  svgPath("M14 3v5h5M9 18v-5h1.8a1.5 1.5 0 0 1 0 3H9")};
        break;
    case Icon::history:
        shapes = {svgPath("M4 12a8 8 0 1 0 2.4-5.7L4 8.5"), svgPath("M4 4v4.5h4.5M12 8v4l3 2")};
        break;
    case Icon::document:
        shapes = {svgPath("M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z"),
                  svgPath("M14 3v5h5M9 13h6M9 17h6")};
        break;
    case Icon::tick:
        shapes = {svgPath("M5 12.5l5 5L19 7")};
        break;
    case Icon::words:
        shapes = {svgPath("M4 6h16M4 10h16M4 14h11M4 18h7")};
        break;
    case Icon::zoom:
        shapes = {circle(10.5, 10.5, 6.5), svgPath("M15.5 15.5L20 20M10.5 8v5M8 10.5h5")};
        break;
    case Icon::edit:
        shapes = {svgPath("M4 20l1-4L16 5a2.1 2.1 0 0 1 3 3L8 19z"), svgPath("M14.5 6.5l3 3")};
        break;
    case Icon::image:
        shapes = {roundedRect(3, 4, 18, 16, 2), circle(8.5, 9.5, 1.5),
                  svgPath("M21 15.5l-5-5L6 20")};
        break;
    case Icon::globe:
        shapes = {circle(12, 12, 9), ellipse(12, 12, 4, 9),
                  svgPath("M3 12h18M4.5 7.5h15M4.5 16.5h15")};
        break;
    case Icon::book:
        shapes = {svgPath("M3 5.5c2.5-1 6-1 9 1 3-2 6.5-2 9-1V19c-2.5-1-6-1-9 1-3-2-6.5-2-9-1z"),
                  svgPath("M12 6.5V20")};
        break;
    case Icon::page:
        shapes = {roundedRect(5, 3, 14, 18, 1.5), svgPath("M8.5 8h7M8.5 12h7M8.5 16h4")};
        break;
    case Icon::plus:
        shapes = {svgPath("M5 12h14M12 5v14")};
        break;
    case Icon::minus:
        shapes = {svgPath("M5 12h14")};
        break;
    case Icon::pages:
        // The rear sheet is drawn as its left and bottom edges only, the part that shows beside
        // the front one.
        shapes = {roundedRect(8, 3, 12, 15, 1.5), svgPath("M5 7v12.5A1.5 1.5 0 0 0 6.5 21H15")};
        break;
    case Icon::text:
        shapes = {svgPath("M5 7V4h14v3M12 4v16M9 20h6")};
        break;
    case Icon::letters:
        shapes = {svgPath("M5 20L12 4l7 16M7.6 14h8.8")};
        break;
    case Icon::lettersTight:
        shapes = {svgPath("M7 14.5L12 3l5 11.5M8.7 10.5h6.6M4 18v2.5h16V18")};
        break;
    case Icon::paragraph:
        shapes = {svgPath("M13 4v16M17 4v16M19 4H9.5a4.5 4.5 0 0 0 0 9H13")};
        break;
    case Icon::clock:
        shapes = {circle(12, 12, 9), svgPath("M12 7v5l3 2")};
        break;
    case Icon::margins:
        shapes = {roundedRect(4, 3, 16, 18, 1.5), svgPath("M8 3v18M16 3v18M4 7h16M4 17h16")};
        break;
    case Icon::customMargins:
        // The two short marks start at y 1.5 and 19.5 and are three units long, so they cross the
        // sheet's edges at y 3 and 21.
        shapes = {roundedRect(4, 3, 16, 18, 1.5), svgPath("M8 7h8v10H8z"),
                  svgPath("M12 1.5v3M12 19.5v3")};
        break;
    case Icon::paperSize:
        shapes = {roundedRect(6, 6, 13, 15, 1.5), svgPath("M3 9V4.5A1.5 1.5 0 0 1 4.5 3H12"),
                  svgPath("M9.5 10.5l6 6M15.5 12.5v4h-4")};
        break;
    case Icon::spelling:
        shapes = {svgPath("M3 14l3.5-9 3.5 9M4.3 11h4.4"),
                  svgPath("M12.5 5v9h2.7a2.25 2.25 0 0 0 0-4.5h-2.7M12.5 9.5h2.2a2.25 2.25 0 0 0 0-4.5h-2.2"),
                  svgPath("M8 18.5l3 2.5 7-7")};
        break;
    case Icon::printPreview:
        // The printer's outline is left open at the lower right, ending at (21, 11), to make room
        // for the lens centred at (15.5, 16.5).
        shapes = {svgPath("M7 8V3h10v5"), svgPath("M7 17H5a2 2 0 0 1-2-2v-5a2 2 0 0 1 2-2h14a2 2 0 0 1 2 2v1"),
                  circle(15.5, 16.5, 3.2), svgPath("M17.8 18.8L21 22")};
        break;
    case Icon::pageWidth:
        shapes = {roundedRect(6, 3, 12, 18, 1.5), svgPath("M2 12h20M4.5 9.5L2 12l2.5 2.5M19.5 9.5L22 12l-2.5 2.5")};
        break;
    case Icon::actualSize:
        shapes = {roundedRect(3, 5, 18, 14, 2), svgPath("M7 10l1.5-1v6M12 10.5v.1M12 14v.1M15.5 10l1.5-1v6")};
        break;
    case Icon::ruler:
        shapes = {svgPath("M3 15.5L15.5 3 21 8.5 8.5 21z"),
                  svgPath("M7 11.5l2 2M10 8.5l1.5 1.5M13 5.5l2 2M16.5 16l-2-2")};
        break;
    case Icon::gridlines:
        shapes = {roundedRect(3, 3, 18, 18, 2), svgPath("M9 3v18M15 3v18M3 9h18M3 15h18")};
        break;
    default:
        return false;
    }
    p.setPen(stroke(color, 1.8));
    p.setBrush(Qt::NoBrush);
    for (const QPainterPath& shape : shapes)
        p.drawPath(shape);
    return true;
}

// Caption glyphs are 10 px squares, the size of the icon font's glyphs at size 10.
constexpr qreal kGlyph = 10.0;

void paintCaption(QPainter& p, Icon icon, const QRectF& rect, const QColor& color)
{
    // Rounding down to a whole coordinate keeps the glyph off half pixels: in a rectangle 45 wide
    // starting at 0 the centre is 22.5, less 5 is 17.5, and the glyph starts at 17.
    const qreal x = std::floor(rect.center().x() - kGlyph / 2);
    const qreal y = std::floor(rect.center().y() - kGlyph / 2);
    QPen pen(color, 1.0);
    // A cosmetic pen stays one device pixel wide under any painter scale, so caption lines do not
    // thicken on high-density screens.
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Straight strokes sit on pixel centres so they stay one crisp pixel wide.
    p.setRenderHint(QPainter::Antialiasing, false);
    switch (icon) {
    case Icon::minimize:
        p.drawLine(QPointF(x, y + 5), QPointF(x + kGlyph, y + 5));
        break;
    case Icon::maximize:
        // One less than the glyph size, because the outline's own pixel is added at the far side:
        // lines at x and x + 9 cover ten pixels.
        p.drawRect(QRectF(x, y, kGlyph - 1, kGlyph - 1));
        break;
    case Icon::restore: {
        p.drawRect(QRectF(x, y + 2, 7, 7));
        // Only the part of the rear window that the front one leaves visible, starting and ending
        // on the front one's edge.
        const QPointF back[] = {{x + 2, y + 2}, {x + 2, y}, {x + 9, y}, {x + 9, y + 7},
                                {x + 7, y + 7}};
        p.drawPolyline(back, 5);
        break;
    }
    case Icon::close:
        // Diagonals need the smoothing that was turned off for the straight strokes.
        p.setRenderHint(QPainter::Antialiasing, true);
        p.drawLine(QPointF(x, y), QPointF(x + kGlyph, y + kGlyph));
        p.drawLine(QPointF(x + kGlyph, y), QPointF(x, y + kGlyph));
        break;
    default:
        break;
    }
}

// The icons of the quick bars and the find panel.
bool drawChrome(QPainter& p, Icon icon, const QColor& color)
{
    // Kept as a local so that a case can alter the width; setPen takes a copy, so each change has
    // to be followed by another setPen.
    QPen pen(color, 1.8);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case Icon::palette: {
        QPainterPath body;
        body.moveTo(12, 3);
        body.cubicTo(7, 3, 3, 7, 3, 12);
        body.cubicTo(3, 17, 7, 21, 12, 21);
        body.cubicTo(13.4, 21, 14, 20.2, 14, 19.2);
        body.cubicTo(14, 17.6, 12.6, 16.8, 13.4, 15.6);
        body.cubicTo(14, 14.8, 15, 15, 16.6, 15);
        body.cubicTo(19.2, 15, 21, 13.4, 21, 11);
        body.cubicTo(21, 6.6, 17, 3, 12, 3);
        p.drawPath(body);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        for (const QPointF c : {QPointF(7.5, 11.5), QPointF(9.5, 7.5), QPointF(14, 6.8),
                                QPointF(17.2, 10)})
            p.drawEllipse(c, 1.5, 1.5);
        break;
    }
    case Icon::sun: {
        p.setBrush(color);
        p.drawEllipse(QPointF(12, 12), 4.2, 4.2);
        for (int i = 0; i < 8; ++i) {
            // Eight rays, 45 degrees apart, from radius 7.2 to 9.6 around the centre. Ray 0 runs
            // from (19.2, 12) to (21.6, 12).
            const double a = i * M_PI / 4;
            p.drawLine(QPointF(12 + 7.2 * std::cos(a), 12 + 7.2 * std::sin(a)),
                       QPointF(12 + 9.6 * std::cos(a), 12 + 9.6 * std::sin(a)));
        }
        break;
    }
    case Icon::moon: {
        QPainterPath disc;
        disc.addEllipse(QPointF(12, 12), 8.5, 8.5);
        QPainterPath bite;
        bite.addEllipse(QPointF(17, 7.5), 7, 7);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        // Taking an offset circle away from the disc leaves the crescent. It is filled without a
        // pen, which would blunt its points.
        p.drawPath(disc.subtracted(bite));
        break;
    }
    case Icon::disk: {
        QPainterPath disk;
        disk.moveTo(5.5, 4);
        disk.lineTo(16, 4);
        disk.lineTo(20, 8);
        disk.lineTo(20, 18.5);
        disk.quadTo(20, 20, 18.5, 20);
        disk.lineTo(5.5, 20);
        disk.quadTo(4, 20, 4, 18.5);
        disk.lineTo(4, 5.5);
        disk.quadTo(4, 4, 5.5, 4);
        p.drawPath(disk);
        p.drawRect(QRectF(8, 4, 7, 4.5));
        p.drawRect(QRectF(7.5, 13, 9, 7));
        break;
    }
    case Icon::undo:
    case Icon::redo: {
        if (icon == Icon::redo) {
            // Redo is undo mirrored: x becomes 24 - x, so the tip at 4.5 lands at 19.5. The
            // translation has to come first; after the flip it would move the drawing left, off
            // the grid.
            p.translate(24, 0);
            p.scale(-1, 1);
        }
        QPainterPath arrow;
        arrow.moveTo(4.5, 10);
        arrow.lineTo(14, 10);
        arrow.cubicTo(17.6, 10, 20, 12.6, 20, 15.5);
        arrow.cubicTo(20, 18.4, 17.6, 20, 14, 20);
        arrow.lineTo(11, 20);
        p.drawPath(arrow);
        const QPointF head[] = {{9, 5.5}, {4.5, 10}, {9, 14.5}};
        p.drawPolyline(head, 3);
        break;
    }
    case Icon::find:
        p.drawEllipse(QPointF(10.5, 10.5), 6.5, 6.5);
        pen.setWidthF(2.2);
        p.setPen(pen);
        p.drawLine(QPointF(15.3, 15.3), QPointF(20, 20));
        break;
    case Icon::swap: {
        p.drawLine(QPointF(4, 8), QPointF(19, 8));
        const QPointF right[] = {{15.5, 4.5}, {19, 8}, {15.5, 11.5}};
        p.drawPolyline(right, 3);
        p.drawLine(QPointF(20, 16), QPointF(5, 16));
        const QPointF left[] = {{8.5, 12.5}, {5, 16}, {8.5, 19.5}};
        p.drawPolyline(left, 3);
        break;
    }
    case Icon::dismiss:
        p.drawLine(QPointF(6.5, 6.5), QPointF(17.5, 17.5));
        p.drawLine(QPointF(17.5, 6.5), QPointF(6.5, 17.5));
        break;
    case Icon::caretUp: {
        const QPointF up[] = {{6.5, 15}, {12, 9.5}, {17.5, 15}};
        p.drawPolyline(up, 3);
        break;
    }
    case Icon::caretDown: {
        const QPointF down[] = {{6.5, 9.5}, {12, 15}, {17.5, 9.5}};
        p.drawPolyline(down, 3);
        break;
    }
    case Icon::globeLines:
        pen.setWidthF(1.5);
        p.setPen(pen);
        p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        p.drawEllipse(QPointF(12, 12), 3.8, 8.5);
        p.drawLine(QPointF(3.5, 12), QPointF(20.5, 12));
        // At 4.5 units from the centre the circle of radius 8.5 reaches 7.2 units to each side, so
        // a line from 5 to 19 ends just inside it.
        p.drawLine(QPointF(5, 7.5), QPointF(19, 7.5));
        p.drawLine(QPointF(5, 16.5), QPointF(19, 16.5));
        break;
    case Icon::checkBold: {
        pen.setWidthF(2.4);
        p.setPen(pen);
        const QPointF tick[] = {{5.5, 12.5}, {10, 17}, {18.5, 7.5}};
        p.drawPolyline(tick, 3);
        break;
    }
    default:
        return false;
    }
    return true;
}

} // namespace

// Must agree with the cases in paintCaption: an icon added only here would draw nothing.
bool Icons::isCaptionGlyph(Icon icon)
{
    return icon == Icon::minimize || icon == Icon::maximize || icon == Icon::restore
           || icon == Icon::close;
}

// Grid icons go into the largest square centred in the rectangle; a 30 by 20 target gives a side
// of 20, a left offset of 5 and a scale of 20 / 24. Caption glyphs keep their fixed size of 10.
// The painter comes back as it was received.
void Icons::paint(QPainter& painter, Icon icon, const QRectF& rect, const QColor& color)
{
    if (icon == Icon::none)
        return;
    painter.save();
    if (isCaptionGlyph(icon)) {
        paintCaption(painter, icon, rect, color);
    } else {
        const double side = std::min(rect.width(), rect.height());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
        painter.scale(side / kGrid, side / kGrid);
        // Short-circuit evaluation makes the first routine that knows the icon the only one to
        // draw. If two had a case for the same icon, the earlier one would win; an icon unknown to
        // all three draws nothing.
        if (!drawCommand(painter, icon, color) && !drawDialog(painter, icon, color))
            drawChrome(painter, icon, color);
    }
    painter.restore();
}

QPixmap Icons::pixmap(Icon icon, int size, const QColor& color, qreal dpr)
{
    // The size is in logical pixels. At size 20 and a ratio of 1.5 the buffer is 30 by 30 pixels,
    // yet the painter still works in 0 to 20 because the ratio is set before it is opened.
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    // A new pixmap has undefined content, so it has to be cleared before painting.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paint(p, icon, QRectF(0, 0, size, size), color);
    return pm;
}

std::vector<Icon> Icons::all()
{
    std::vector<Icon> icons;
    // Relies on the enumerators being consecutive, with none directly before the first icon and
    // checkBold last. An icon added after checkBold would be left out until this bound is moved.
    for (int i = int(Icon::none) + 1; i <= int(Icon::checkBold); ++i)
        icons.push_back(Icon(i));
    return icons;
}

IconWidget::IconWidget(Icon icon, const QColor& color, int size, QWidget* parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_color(color)
{
    setFixedSize(size, size);
    // Mouse events pass through to the widget beneath, so an icon placed on a clickable parent
    // does not block it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void IconWidget::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void IconWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Icons::paint(painter, m_icon, rect(), m_color);
}

} // namespace orvel
