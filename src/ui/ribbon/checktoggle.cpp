/*
 * Draws a check box, an icon and a label in one row and sizes itself to fit them. The base class
 * receives the action and calls paintContent with the area to fill. The tick is plain state: it
 * changes through setTicked and not in the click path here, so the owner has to set it after the
 * action. sizeHint and paintContent share the same spacing constants and must change together.
 */
#include "checktoggle.h"

#include "ovtheme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace orvel {

namespace {

constexpr int kHeight = 28;
constexpr int kBox = 16;
constexpr int kIcon = 18;
constexpr int kPad = 6;
constexpr int kGap = 6;

QFont labelFont()
{
    return AppTheme::font(12.5);
}

} // namespace

CheckToggle::CheckToggle(const QString& label, Icon icon, bool ticked, Action action,
                         QWidget* parent)
    : HoverSurface(parent)
    , m_label(label)
    , m_icon(icon)
    , m_ticked(ticked)
{
    setAction(std::move(action));
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Repaints only on a real change and does not run the action, so an owner can sync the state
// without causing a loop.
void CheckToggle::setTicked(bool ticked)
{
    if (m_ticked == ticked)
        return;
    m_ticked = ticked;
    update();
}

// Adds up the row from left to right: 6 + 16 + 6 + 18 + 6 + label + 6, so a label 70 px wide gives
// 58 + 70 = 128 px.
QSize CheckToggle::sizeHint() const
{
    const QFontMetrics fm(labelFont());
    return {kPad + kBox + kGap + kIcon + kGap + fm.horizontalAdvance(m_label) + kPad, kHeight};
}

void CheckToggle::paintContent(QPainter& p, const QRectF& rect)
{
    const OvPalette& pal = OvPalette::of(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect.left() + kPad, rect.center().y() - kBox / 2.0, kBox, kBox);
    if (m_ticked) {
        p.setPen(Qt::NoPen);
        p.setBrush(OvColors::blue());
        p.drawRoundedRect(box, 4, 4);
        // The tick's three points are offsets within the 16 px box and must be adapted if kBox
        // changes.
        QPainterPath mark;
        mark.moveTo(box.left() + 4, box.top() + 8.3);
        mark.lineTo(box.left() + 6.8, box.top() + 11);
        mark.lineTo(box.left() + 12, box.top() + 5.2);
        QPen pen(Qt::white, 1.8);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(mark);
    } else {
        p.setPen(QPen(pal.textMuted, 1.2));
        p.setBrush(pal.surface);
        // The inset is half the 1.2 px pen, which keeps the whole outline inside the box.
        p.drawRoundedRect(box.adjusted(0.6, 0.6, -0.6, -0.6), 4, 4);
    }
    const QRectF icon(box.right() + kGap, rect.center().y() - kIcon / 2.0, kIcon, kIcon);
    Icons::paint(p, m_icon, icon, QColor(0x4F46E5));
    p.setFont(labelFont());
    p.setPen(pal.text);
    p.drawText(QRectF(icon.right() + kGap, rect.top(), rect.right() - icon.right() - kGap,
                      rect.height()),
               Qt::AlignLeft | Qt::AlignVCenter, m_label);
}

} // namespace orvel
