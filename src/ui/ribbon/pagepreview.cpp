/*
 * Draws a small sheet with its text area from the margins in millimetres, centred in the box it is
 * given.
 */
#include "pagepreview.h"

#include "ovtheme.h"

#include <QPainter>

namespace orvel {

QSizeF PagePreview::size() const
{
    return landscape ? QSizeF(40, 30) : QSizeF(30, 40);
}

void PagePreview::paint(QPainter& p, const QRectF& box, const OvPalette& palette) const
{
    const QSizeF s = size();
    const QRectF page(box.center().x() - s.width() / 2, box.center().y() - s.height() / 2,
                      s.width(), s.height());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette.border, 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(page.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);

    // One scale serves both directions. In portrait it is 30 / 210, about 0.14 px per mm, so a 25
    // mm margin takes about 3.6 px.
    const double factor = s.width() / 210.0;
    const QRectF area(QPointF(page.left() + leftMm * factor, page.top() + topMm * factor),
                      QPointF(page.right() - rightMm * factor, page.bottom() - bottomMm * factor));
    // Margins that use up the sheet leave no text area, and then the blank page is drawn alone.
    if (area.width() > 0 && area.height() > 0) {
        QColor line = OvColors::blue();
        line.setAlphaF(0.35);
        p.setPen(Qt::NoPen);
        p.setBrush(line);
        for (double y = area.top() + 1; y < area.bottom(); y += 3.5)
            p.drawRect(QRectF(area.left(), y, area.width(), 1.3));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0xFF9F1C), 0.7));
        p.drawRect(area);
    }
    p.restore();
}

} // namespace orvel
