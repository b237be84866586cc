/*
 * Draws the ribbon's icons from strokes and font glyphs in one colour given by the caller. paint()
 * maps a 24 x 24 grid onto the target rectangle and hands over to draw(), which picks the shape;
 * small helpers make the pens, glyphs and line groups. Coordinates, pen widths and font sizes are
 * in grid units, so they scale together. The shapes change pen, brush and font freely, because
 * paint() saves and restores the painter around them.
 */
#include "ribbonicons.h"

#include "ovtheme.h"

#include <QPainter>
#include <QPainterPath>

namespace orvel {

namespace {

// Icons are drawn on a 24 x 24 grid.
constexpr double kGrid = 24.0;

// The width is in grid units: 1.7 comes out as about 1.1 px when the icon is drawn 16 px wide.
QPen stroke(const QColor& color, double width = 1.7)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// The glyph takes its colour from the current pen, so callers set that first. The painter's font
// stays changed afterwards.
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

void draw(QPainter& p, RibbonIcon icon, const QColor& c)
{
    p.setPen(stroke(c));
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case RibbonIcon::none:
        break;
    case RibbonIcon::paste: {
        p.drawRoundedRect(QRectF(5, 5, 14, 16), 2, 2);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(9, 3, 6, 4), 1.2, 1.2);
        p.setBrush(Qt::NoBrush);
        lines(p, {QLineF(9, 12, 15, 12), QLineF(9, 16, 13.5, 16)});
        break;
    }
    case RibbonIcon::cut:
        p.drawEllipse(QPointF(7, 17.5), 2.8, 2.8);
        p.drawEllipse(QPointF(17, 17.5), 2.8, 2.8);
        lines(p, {QLineF(9, 15.5, 17, 4), QLineF(15, 15.5, 7, 4)});
        break;
    case RibbonIcon::copy:
        p.drawRoundedRect(QRectF(8, 8, 11, 13), 2, 2);
        // The rear sheet is left open where the front one covers it; the front has no fill, so a
        // full outline would show through.
        p.drawPolyline(QPolygonF({QPointF(16, 5.5), QPointF(16, 4.5), QPointF(14.5, 3),
                                  QPointF(6.5, 3), QPointF(5, 4.5), QPointF(5, 16),
                                  QPointF(6, 17)}));
        break;
    case RibbonIcon::bold:
        p.setPen(c);
        letter(p, QStringLiteral("B"), QRectF(0, 0, kGrid, kGrid), QFont::Bold);
        break;
    case RibbonIcon::italic:
        p.setPen(c);
        letter(p, QStringLiteral("I"), QRectF(0, 0, kGrid, kGrid), QFont::Medium, true);
        break;
    case RibbonIcon::underline:
        p.setPen(c);
        letter(p, QStringLiteral("U"), QRectF(0, -2, kGrid, kGrid), QFont::Medium);
        // The glyph needed only a pen colour; the line needs the round stroke back.
        p.setPen(stroke(c));
        p.drawLine(QLineF(6.5, 20, 17.5, 20));
        break;
    case RibbonIcon::strike:
        p.setPen(c);
        letter(p, QStringLiteral("S"), QRectF(0, 0, kGrid, kGrid), QFont::Medium);
        p.setPen(stroke(c, 1.5));
        p.drawLine(QLineF(5, 12.5, 19, 12.5));
        break;
    case RibbonIcon::subscript:
        p.setPen(c);
        letter(p, QStringLiteral("x"), QRectF(1, -1, 15, kGrid), QFont::Medium, false, 15);
        letter(p, QStringLiteral("2"), QRectF(13, 9, 10, 14), QFont::DemiBold, false, 10);
        break;
    case RibbonIcon::superscript:
        p.setPen(c);
        // Base and digit shift in opposite directions: here the x is centred at y 14 and the 2 at
        // y 7, against 11 and 16 for the subscript.
        letter(p, QStringLiteral("x"), QRectF(1, 2, 15, kGrid), QFont::Medium, false, 15);
        letter(p, QStringLiteral("2"), QRectF(13, 1, 10, 12), QFont::DemiBold, false, 10);
        break;
    case RibbonIcon::fontColor:
        p.setPen(c);
        letter(p, QStringLiteral("A"), QRectF(0, -3, kGrid, kGrid), QFont::DemiBold, false, 17);
        break;
    case RibbonIcon::highlight: {
        QPainterPath pen;
        pen.moveTo(14, 3);
        pen.lineTo(20, 9);
        pen.lineTo(11, 18);
        pen.lineTo(5, 12);
        pen.closeSubpath();
        p.drawPath(pen);
        // Starts and ends on two corners of the body, so the nib shares that edge and does not
        // draw it again.
        p.drawPolyline(QPolygonF({QPointF(5, 12), QPointF(3.5, 18), QPointF(8, 19.5),
                                  QPointF(11, 18)}));
        p.drawLine(QLineF(8, 15, 15.5, 7.5));
        break;
    }
    case RibbonIcon::paintBucket: {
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
        // The two curves start and end at (20, 13), which closes the drop for filling.
        drop.cubicTo(22.5, 16.5, 21.5, 18.5, 20, 18.5);
        drop.cubicTo(18.5, 18.5, 17.5, 16.5, 20, 13);
        p.setBrush(c);
        p.drawPath(drop);
        break;
    }
    case RibbonIcon::clearFormat:
        p.setPen(c);
        letter(p, QStringLiteral("A"), QRectF(-2, -2, 18, kGrid), QFont::DemiBold, false, 15);
        p.setPen(stroke(c));
        p.drawRoundedRect(QRectF(13, 13, 8, 6), 1.5, 1.5);
        lines(p, {QLineF(16, 13, 16, 19)});
        break;
    case RibbonIcon::growFont:
    case RibbonIcon::shrinkFont: {
        p.setPen(c);
        letter(p, QStringLiteral("A"), QRectF(0, 1, 17, kGrid - 1), QFont::DemiBold, false, 16);
        p.setPen(stroke(c, 1.5));
        // y grows downwards, so a tip at 5.5 with its ends at 9 points up, and a tip at 9.5 with
        // its ends at 6 points down.
        if (icon == RibbonIcon::growFont)
            p.drawPolyline(QPolygonF({QPointF(16, 9), QPointF(19, 5.5), QPointF(22, 9)}));
        else
            p.drawPolyline(QPolygonF({QPointF(16, 6), QPointF(19, 9.5), QPointF(22, 6)}));
        break;
    }
    case RibbonIcon::changeCase:
        p.setPen(c);
        letter(p, QStringLiteral("Aa"), QRectF(0, 0, kGrid, kGrid), QFont::DemiBold, false, 13);
        break;
    case RibbonIcon::bullets:
        for (int i = 0; i < 3; ++i) {
            // Gives rows at 6.5, 12 and 17.5. The stroke adds half its width to each dot, so a
            // radius of 1.3 shows as 2.15.
            const double y = 6.5 + i * 5.5;
            p.setBrush(c);
            p.drawEllipse(QPointF(5, y), 1.3, 1.3);
            p.setBrush(Qt::NoBrush);
            p.drawLine(QLineF(9, y, 20, y));
        }
        break;
    case RibbonIcon::numbering: {
        p.setPen(c);
        for (int i = 0; i < 3; ++i) {
            const double y = 6.5 + i * 5.5;
            // The box is 10 high and centred on the row, so the digit lines up with the line drawn
            // below: the first spans 1.5 to 11.5 around 6.5.
            letter(p, QString::number(i + 1), QRectF(1, y - 5, 7, 10), QFont::DemiBold, false, 7.5);
        }
        p.setPen(stroke(c));
        lines(p, {QLineF(10, 6.5, 20, 6.5), QLineF(10, 12, 20, 12), QLineF(10, 17.5, 20, 17.5)});
        break;
    }
    case RibbonIcon::outdent:
    case RibbonIcon::indent:
        // The two short lines begin at x 11 and leave room for the arrow head, which points
        // towards them for indent and away from them for outdent.
        lines(p, {QLineF(4, 5, 20, 5), QLineF(11, 10, 20, 10), QLineF(11, 14, 20, 14),
                  QLineF(4, 19, 20, 19)});
        if (icon == RibbonIcon::indent)
            p.drawPolyline(QPolygonF({QPointF(4, 9), QPointF(7, 12), QPointF(4, 15)}));
        else
            p.drawPolyline(QPolygonF({QPointF(7.5, 9), QPointF(4.5, 12), QPointF(7.5, 15)}));
        break;
    case RibbonIcon::lineSpacing:
        lines(p, {QLineF(11, 6, 20, 6), QLineF(11, 12, 20, 12), QLineF(11, 18, 20, 18),
                  QLineF(6, 4, 6, 20)});
        p.drawPolyline(QPolygonF({QPointF(3.5, 6.5), QPointF(6, 4), QPointF(8.5, 6.5)}));
        p.drawPolyline(QPolygonF({QPointF(3.5, 17.5), QPointF(6, 20), QPointF(8.5, 17.5)}));
        break;
    case RibbonIcon::alignLeft:
        alignment(p, Qt::AlignLeft);
        break;
    case RibbonIcon::alignCenter:
        alignment(p, Qt::AlignHCenter);
        break;
    case RibbonIcon::alignRight:
        alignment(p, Qt::AlignRight);
        break;
    case RibbonIcon::justify:
        alignment(p, Qt::AlignJustify);
        break;
    case RibbonIcon::paragraphBorder:
        p.drawRect(QRectF(4, 4, 16, 16));
        p.setPen(stroke(c, 1.2));
        lines(p, {QLineF(8, 9, 16, 9), QLineF(8, 12, 16, 12), QLineF(8, 15, 13, 15)});
        break;
    case RibbonIcon::search:
        p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
        p.setPen(stroke(c, 2));
        // On the diagonal the lens ends at 10.5 + 6 x 0.707, about 14.7, so the handle starts just
        // outside it.
        p.drawLine(QLineF(15, 15, 20, 20));
        break;
    case RibbonIcon::replace:
        p.drawPolyline(QPolygonF({QPointF(4, 10), QPointF(4, 7), QPointF(18, 7)}));
        p.drawPolyline(QPolygonF({QPointF(15, 4), QPointF(18, 7), QPointF(15, 10)}));
        // The lower arrow is the upper one turned half round the grid's centre: each point (x, y)
        // becomes (24 - x, 24 - y). A point moved in one needs the same change in the other.
        p.drawPolyline(QPolygonF({QPointF(20, 14), QPointF(20, 17), QPointF(6, 17)}));
        p.drawPolyline(QPolygonF({QPointF(9, 14), QPointF(6, 17), QPointF(9, 20)}));
        break;
    case RibbonIcon::chevronDown:
        p.drawPolyline(QPolygonF({QPointF(7, 10), QPointF(12, 15), QPointF(17, 10)}));
        break;
    case RibbonIcon::chevronUp:
        p.drawPolyline(QPolygonF({QPointF(7, 14), QPointF(12, 9), QPointF(17, 14)}));
        break;
    case RibbonIcon::pin: {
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
    case RibbonIcon::check:
        p.setPen(stroke(c, 2));
        p.drawPolyline(QPolygonF({QPointF(5, 12.5), QPointF(10, 17), QPointF(19, 7)}));
        break;
    }
}

} // namespace

void RibbonIcons::paint(QPainter& painter, RibbonIcon icon, const QRectF& rect, const QColor& color)
{
    if (icon == RibbonIcon::none)
        return;
    // The largest square that fits, centred: in a rectangle of 32 x 20 the icon is 20 wide, starts
    // 6 from the left edge and is scaled by 20 / 24.
    const double side = std::min(rect.width(), rect.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The move comes before the scaling, so the offset counts in the caller's units and is not
    // scaled with the grid.
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    painter.scale(side / kGrid, side / kGrid);
    draw(painter, icon, color);
    painter.restore();
}

} // namespace orvel
