/*
 * Draws the window's icons and the language flags with plain QPainter calls. paint() sends the
 * four caption glyphs to paintCaption(), which works in the caller's coordinates, and the others
 * to paintScaled(), which expects the painter to be moved and scaled to a 24-unit box already.
 * Both helpers change the pen, brush, hints and transform freely, because paint() saves and
 * restores the painter around them. pixmap() runs paint() on a transparent pixmap.
 */
#include "chromeicons.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

// Caption glyphs are 10 px squares, the size of the icon font's glyphs at size 10.
constexpr qreal kGlyph = 10.0;

void paintCaption(QPainter& p, ChromeIcon icon, const QRectF& rect, const QColor& color)
{
    // Flooring puts the glyph on whole coordinates: in a rect 45 wide starting at 0, 22.5 - 5 =
    // 17.5 becomes 17.
    const qreal x = std::floor(rect.center().x() - kGlyph / 2);
    const qreal y = std::floor(rect.center().y() - kGlyph / 2);
    QPen pen(color, 1.0);
    // A cosmetic pen keeps its width in device pixels even when the painter is scaled.
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Straight strokes sit on pixel centres so they stay one crisp pixel wide.
    p.setRenderHint(QPainter::Antialiasing, false);
    switch (icon) {
    case ChromeIcon::minimize:
        p.drawLine(QPointF(x, y + 5), QPointF(x + kGlyph, y + 5));
        break;
    case ChromeIcon::maximize:
        // An outline 1 px wide covers one pixel more than the rectangle's size, so 9 gives a glyph
        // 10 px wide.
        p.drawRect(QRectF(x, y, kGlyph - 1, kGlyph - 1));
        break;
    case ChromeIcon::restore: {
        // The front square is drawn whole. The line for the back one starts on the front's top
        // edge and ends on its right edge, leaving out the part that would be hidden.
        p.drawRect(QRectF(x, y + 2, 7, 7));
        const QPointF back[] = {{x + 2, y + 2}, {x + 2, y}, {x + 9, y}, {x + 9, y + 7},
                                {x + 7, y + 7}};
        p.drawPolyline(back, 5);
        break;
    }
    case ChromeIcon::close:
        // Diagonals would look stepped without antialiasing, so it is turned back on for this
        // glyph.
        p.setRenderHint(QPainter::Antialiasing, true);
        p.drawLine(QPointF(x, y), QPointF(x + kGlyph, y + kGlyph));
        p.drawLine(QPointF(x + kGlyph, y), QPointF(x, y + kGlyph));
        break;
    default:
        break;
    }
}

// The other icons are drawn in a 24-unit box scaled to the rect.
void paintScaled(QPainter& p, ChromeIcon icon, const QColor& color)
{
    // The width is in box units and scales with the icon: in a 16 px icon it is 1.8 * 16 / 24 =
    // 1.2 px.
    QPen pen(color, 1.8);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case ChromeIcon::palette: {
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
        // The dots are filled without an outline, as the pen would add 0.9 to their radius of 1.5.
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        for (const QPointF c : {QPointF(7.5, 11.5), QPointF(9.5, 7.5), QPointF(14, 6.8),
                                QPointF(17.2, 10)})
            p.drawEllipse(c, 1.5, 1.5);
        break;
    }
    case ChromeIcon::sun: {
        p.setBrush(color);
        p.drawEllipse(QPointF(12, 12), 4.2, 4.2);
        // Eight rays, 45 degrees apart, run from radius 7.2 to 9.6. With the pen's width counted,
        // the disc ends at 5.1 and the rays begin at 6.3, which keeps a gap between them.
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            p.drawLine(QPointF(12 + 7.2 * std::cos(a), 12 + 7.2 * std::sin(a)),
                       QPointF(12 + 9.6 * std::cos(a), 12 + 9.6 * std::sin(a)));
        }
        break;
    }
    case ChromeIcon::moon: {
        QPainterPath disc;
        disc.addEllipse(QPointF(12, 12), 8.5, 8.5);
        QPainterPath bite;
        bite.addEllipse(QPointF(17, 7.5), 7, 7);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        // Cutting the second circle out of the path leaves a crescent, and the background shows
        // through the cut whatever its colour.
        p.drawPath(disc.subtracted(bite));
        break;
    }
    case ChromeIcon::save: {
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
    case ChromeIcon::undo:
    case ChromeIcon::redo: {
        // Redo is undo mirrored within the box: x becomes 24 - x, so the arrow tip at 4.5 lands at
        // 19.5. The translation must come before the flip, or the drawing would fall outside the
        // box.
        if (icon == ChromeIcon::redo) {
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
    case ChromeIcon::find:
        p.drawEllipse(QPointF(10.5, 10.5), 6.5, 6.5);
        // The painter holds its own copy of the pen, so a new width takes effect only after
        // setPen(). The ring above keeps the thinner stroke.
        pen.setWidthF(2.2);
        p.setPen(pen);
        p.drawLine(QPointF(15.3, 15.3), QPointF(20, 20));
        break;
    case ChromeIcon::replace: {
        p.drawLine(QPointF(4, 8), QPointF(19, 8));
        const QPointF right[] = {{15.5, 4.5}, {19, 8}, {15.5, 11.5}};
        p.drawPolyline(right, 3);
        p.drawLine(QPointF(20, 16), QPointF(5, 16));
        const QPointF left[] = {{8.5, 12.5}, {5, 16}, {8.5, 19.5}};
        p.drawPolyline(left, 3);
        break;
    }
    case ChromeIcon::dismiss:
        p.drawLine(QPointF(6.5, 6.5), QPointF(17.5, 17.5));
        p.drawLine(QPointF(17.5, 6.5), QPointF(6.5, 17.5));
        break;
    case ChromeIcon::chevronUp: {
        const QPointF up[] = {{6.5, 15}, {12, 9.5}, {17.5, 15}};
        p.drawPolyline(up, 3);
        break;
    }
    case ChromeIcon::chevronDown: {
        const QPointF down[] = {{6.5, 9.5}, {12, 15}, {17.5, 9.5}};
        p.drawPolyline(down, 3);
        break;
    }
    case ChromeIcon::globe:
        pen.setWidthF(1.5);
        p.setPen(pen);
        p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        p.drawEllipse(QPointF(12, 12), 3.8, 8.5);
        p.drawLine(QPointF(3.5, 12), QPointF(20.5, 12));
        p.drawLine(QPointF(5, 7.5), QPointF(19, 7.5));
        p.drawLine(QPointF(5, 16.5), QPointF(19, 16.5));
        break;
    case ChromeIcon::check: {
        pen.setWidthF(2.4);
        p.setPen(pen);
        const QPointF tick[] = {{5.5, 12.5}, {10, 17}, {18.5, 7.5}};
        p.drawPolyline(tick, 3);
        break;
    }
    default:
        break;
    }
}

} // namespace

// Chooses the route in paint(): an icon named here needs a case in paintCaption(), any other needs
// one in paintScaled(). Without it, nothing is drawn.
bool ChromeIcons::isCaptionGlyph(ChromeIcon icon)
{
    return icon == ChromeIcon::minimize || icon == ChromeIcon::maximize
           || icon == ChromeIcon::restore || icon == ChromeIcon::close;
}

void ChromeIcons::paint(QPainter& painter, ChromeIcon icon, const QRectF& rect, const QColor& color)
{
    painter.save();
    if (isCaptionGlyph(icon)) {
        paintCaption(painter, icon, rect, color);
    } else {
        // The box is the largest square centred in the rect. A 40 × 24 rect gives a side of 24,
        // placed 8 from the left edge.
        const qreal side = std::min(rect.width(), rect.height());
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
        painter.scale(side / 24.0, side / 24.0);
        paintScaled(painter, icon, color);
    }
    painter.restore();
}

QPixmap ChromeIcons::pixmap(ChromeIcon icon, int size, const QColor& color, qreal dpr)
{
    // Allocates physical pixels: size 16 at a ratio of 1.5 gives 24 × 24. The ratio is set before
    // the painter is opened, so paint() can go on using logical units.
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    // A new pixmap has undefined contents, so it is cleared before drawing.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paint(p, icon, QRectF(0, 0, size, size), color);
    return pm;
}

void ChromeIcons::paintFlag(QPainter& painter, const QString& language, const QRectF& rect,
                            qreal opacity)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Multiplies the caller's opacity rather than replacing it, so a flag in a half-faded widget
    // fades along with it.
    painter.setOpacity(painter.opacity() * opacity);
    QPainterPath shape;
    shape.addRoundedRect(rect, 2, 2);
    // The clip is set while the painter still uses the caller's coordinates, as rect and the
    // corner radius are given in those.
    painter.setClipPath(shape);
    painter.translate(rect.topLeft());
    // Both flags are drawn on a 60 × 30 grid, the Union Flag's own proportions.
    painter.scale(rect.width() / 60.0, rect.height() / 30.0);
    painter.setPen(Qt::NoPen);
    if (language == QLatin1String("fr")) {
        painter.fillRect(QRectF(0, 0, 20, 30), QColor(0x00, 0x26, 0x54));
        painter.fillRect(QRectF(20, 0, 20, 30), Qt::white);
        painter.fillRect(QRectF(40, 0, 20, 30), QColor(0xCE, 0x11, 0x26));
    } else {
        const QColor blue(0x01, 0x21, 0x69);
        const QColor red(0xC8, 0x10, 0x2E);
        painter.fillRect(QRectF(0, 0, 60, 30), blue);
        // The order of the layers matters. White diagonals 6 wide lie under red ones 2 wide,
        // leaving 2 of white on each side; the upright cross then covers their centre.
        QPen white(Qt::white, 6);
        painter.setPen(white);
        painter.drawLine(QPointF(0, 0), QPointF(60, 30));
        painter.drawLine(QPointF(60, 0), QPointF(0, 30));
        // At chip size the counterchanged offset of the red saltire is below a pixel; it is
        // drawn centred.
        painter.setPen(QPen(red, 2));
        painter.drawLine(QPointF(0, 0), QPointF(60, 30));
        painter.drawLine(QPointF(60, 0), QPointF(0, 30));
        painter.setPen(Qt::NoPen);
        painter.fillRect(QRectF(25, 0, 10, 30), Qt::white);
        painter.fillRect(QRectF(0, 10, 60, 10), Qt::white);
        // The red bars are 6 wide on white bars of 10, which leaves a white edge of 2 on both
        // sides.
        painter.fillRect(QRectF(27, 0, 6, 30), red);
        painter.fillRect(QRectF(0, 12, 60, 6), red);
    }
    // Drops the clip and the 60 × 30 scale, so that the outline below is drawn in the caller's
    // units and not stretched.
    painter.restore();
    // A faint outline keeps the white parts visible on light chips.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setOpacity(painter.opacity() * opacity);
    painter.setPen(QPen(QColor(0, 0, 0, 40), 1));
    painter.setBrush(Qt::NoBrush);
    // The half-unit inset keeps a stroke 1 wide inside rect.
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    painter.restore();
}

} // namespace orvel
