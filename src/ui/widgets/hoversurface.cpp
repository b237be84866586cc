/*
 * Tracks hover, press and active state for a clickable widget and paints the background they call
 * for. Event handlers and setters change the flags and then call refresh(), which fades
 * m_background towards targetBackground(); paintEvent() draws whatever colour the fade has
 * reached. Clicks end in trigger(), after which the surface may no longer exist.
 */
#include "hoversurface.h"

#include "ovtheme.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace orvel {

HoverSurface::HoverSurface(QWidget* parent)
    : QWidget(parent)
    , m_fade(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_Hover);
    m_fade->setDuration(150);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_background = v.value<QColor>();
        update();
    });
    setCursor(Qt::ArrowCursor);
}

void HoverSurface::setAction(Action action)
{
    m_action = std::move(action);
    // Without an action, enterEvent() ignores the pointer, so leftover hover or press flags are
    // dropped here.
    if (!m_action) {
        m_hovered = false;
        m_pressed = false;
    }
    setCursor(m_action ? Qt::PointingHandCursor : Qt::ArrowCursor);
    refresh();
}

void HoverSurface::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    refresh();
}

void HoverSurface::setRadius(double radius)
{
    m_radius = radius;
    update();
}

void HoverSurface::setHoverColor(std::optional<QColor> color)
{
    m_hoverColor = color;
    refresh();
}

void HoverSurface::trigger()
{
    if (!m_action)
        return;
    // The action may delete this surface (a menu entry closing its menu), so copy it first.
    const Action action = m_action;
    // Nothing after the action may use a member, as the surface can be gone by then.
    emit triggered();
    action();
}

QColor HoverSurface::targetBackground() const
{
    const OvPalette& p = OvPalette::of(this);
    if (!m_action)
        return m_active ? p.active : QColor(Qt::transparent);
    if (m_pressed)
        return p.pressed;
    if (m_active)
        return p.active;
    if (m_hovered)
        return m_hoverColor.value_or(p.hover);
    return Qt::transparent;
}

bool HoverSurface::isSettled() const
{
    return m_fade->state() != QAbstractAnimation::Running;
}

void HoverSurface::refresh()
{
    QColor target = targetBackground();
    QColor from = m_background;
    // Fading from transparent black would darken the colour midway.
    if (from.alpha() == 0)
        from = QColor(target.red(), target.green(), target.blue(), 0);
    if (target.alpha() == 0)
        target = QColor(from.red(), from.green(), from.blue(), 0);
    // The fade restarts from the colour on screen, so interrupting one causes no jump. A hidden
    // widget takes the target colour directly.
    m_fade->stop();
    if (!isVisible()) {
        m_background = target;
        update();
        return;
    }
    m_fade->setStartValue(from);
    m_fade->setEndValue(target);
    m_fade->start();
}

void HoverSurface::paintContent(QPainter&, const QRectF&)
{
}

void HoverSurface::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1 px border on whole pixels and keeps it inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(m_background);
    if (m_background.alpha() > 0)
        p.drawRoundedRect(r, m_radius, m_radius);
    if (m_active && drawsActiveBorder()) {
        p.setPen(QPen(OvPalette::of(this).activeBorder, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, m_radius, m_radius);
    }
    // Set after the background and border are drawn, so only the content is dimmed.
    if (!m_action)
        p.setOpacity(0.4);
    paintContent(p, rect());
}

void HoverSurface::enterEvent(QEnterEvent* event)
{
    if (m_action) {
        m_hovered = true;
        refresh();
    }
    QWidget::enterEvent(event);
}

void HoverSurface::leaveEvent(QEvent* event)
{
    m_hovered = false;
    m_pressed = false;
    refresh();
    QWidget::leaveEvent(event);
}

void HoverSurface::mousePressEvent(QMouseEvent* event)
{
    if (!m_action || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    refresh();
    event->accept();
    // Comes last, since the action may delete this surface. m_pressed stays set until the release,
    // which then does not trigger again.
    if (actsOnPress())
        trigger();
}

void HoverSurface::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_action || !m_pressed) {
        event->ignore();
        return;
    }
    // Cleared before the action runs, so the surface is not left looking pressed. Releasing
    // outside cancels the click.
    m_pressed = false;
    const bool inside = rect().contains(event->position().toPoint());
    refresh();
    event->accept();
    if (inside && !actsOnPress())
        trigger();
}

void HoverSurface::changeEvent(QEvent* event)
{
    // The stored background comes from the old palette, so a theme change has to compute it anew.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refresh();
    QWidget::changeEvent(event);
}

} // namespace orvel
