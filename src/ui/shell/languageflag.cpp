#include "languageflag.h"

#include <QPainter>
#include <QPainterPath>

namespace orvel {

void paintLanguageFlag(QPainter& painter, const QString& language, const QRectF& rect,
                       qreal opacity)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setOpacity(painter.opacity() * opacity);
    QPainterPath shape;
    shape.addRoundedRect(rect, 2, 2);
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
        painter.fillRect(QRectF(27, 0, 6, 30), red);
        painter.fillRect(QRectF(0, 12, 60, 6), red);
    }
    painter.restore();
    // A faint outline keeps the white parts visible on light chips.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setOpacity(painter.opacity() * opacity);
    painter.setPen(QPen(QColor(0, 0, 0, 40), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    painter.restore();
}

} // namespace orvel
