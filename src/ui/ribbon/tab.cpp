/*
 * Paints a clickable tab label with a hover or contextual background and an animated underline. A
 * press just runs the owner's callback; the selection changes when the owner calls setSelected,
 * which starts the animation or sets its end state. Each animation step stores its value in
 * m_underline and asks for a repaint, and paintEvent draws from that value.
 */
#include "tab.h"

#include "ovtheme.h"

#include <QEasingCurve>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace orvel {

Tab::Tab(const QString& label, std::optional<QColor> contextual, std::function<void()> onDown,
         QWidget* parent)
    : QWidget(parent)
    , m_label(label)
    , m_contextual(contextual)
    , m_onDown(std::move(onDown))
    , m_grow(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    // Never wider than its label needs; narrower (down to its minimum) when the row is short.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    m_grow->setDuration(220);
    m_grow->setEasingCurve(QEasingCurve::OutCubic);
    m_grow->setStartValue(0.0);
    m_grow->setEndValue(1.0);
    connect(m_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_underline = v.toDouble();
        update();
    });
}

void Tab::setLabel(const QString& label)
{
    m_label = label;
    setAccessibleName(label);
    updateGeometry();
    update();
}

void Tab::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    // Stopped first, because an animation still running after a deselection would raise
    // m_underline again from the 0 set below.
    m_grow->stop();
    if (selected && isVisible()) {
        m_grow->start();
    } else {
        // A hidden tab jumps to its final state, and a deselected one drops its bar at once.
        m_underline = selected ? 1 : 0;
    }
    updateGeometry();
    update();
}

QColor Tab::textColor(bool selected, std::optional<QColor> contextual, bool darkTheme)
{
    // The contextual colour wins in both selection states and themes.
    if (contextual)
        return *contextual;
    if (selected)
        return darkTheme ? QColor(0x8FB0FF) : OvColors::blue();
    // An invalid colour tells paintEvent to use the palette's normal text colour.
    return {};
}

QFont Tab::labelFont() const
{
    return AppTheme::font(13, m_selected ? QFont::DemiBold : QFont::Normal);
}

QSize Tab::sizeHint() const
{
    // Measured semibold whatever the state, so selecting a tab does not shift its neighbours.
    const QFontMetrics fm(AppTheme::font(13, QFont::DemiBold));
    // A label 40 px wide asks for 68 px here and accepts 52 px in minimumSizeHint.
    return {fm.horizontalAdvance(m_label) + 28, 34};
}

QSize Tab::minimumSizeHint() const
{
    const QFontMetrics fm(AppTheme::font(13, QFont::DemiBold));
    return {fm.horizontalAdvance(m_label) + 12, 34};
}

void Tab::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const OvPalette& pal = OvPalette::of(this);
    const QRectF r = QRectF(rect()).adjusted(0, 0, 0, -1);
    if (m_contextual) {
        QColor bg = *m_contextual;
        bg.setAlphaF(m_selected || m_hovered ? 0.16 : 0.09);
        p.setPen(Qt::NoPen);
        p.setBrush(bg);
        p.drawRoundedRect(r, 6, 6);
    } else if (m_hovered) {
        p.setPen(Qt::NoPen);
        p.setBrush(pal.hover);
        p.drawRoundedRect(r, 6, 6);
    }
    QColor text = textColor(m_selected, m_contextual, pal.isDark());
    if (!text.isValid())
        text = pal.text;
    p.setPen(text);
    p.setFont(labelFont());
    p.drawText(r.adjusted(0, 0, 0, -3), Qt::AlignCenter, m_label);
    if (m_underline > 0) {
        // The bar grows from the centre: at 0.5 in a 100 px tab it is 50 px wide and starts at x
        // 25.
        const double w = r.width() * m_underline;
        p.setPen(Qt::NoPen);
        p.setBrush(m_contextual.value_or(OvColors::orange()));
        p.drawRoundedRect(QRectF((r.width() - w) / 2, r.bottom() - 3, w, 3), 1.5, 1.5);
    }
}

void Tab::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        // Ignoring the event lets Qt offer other buttons to the parent widget.
        event->ignore();
        return;
    }
    event->accept();
    if (m_onDown)
        m_onDown();
}

void Tab::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void Tab::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

} // namespace orvel
