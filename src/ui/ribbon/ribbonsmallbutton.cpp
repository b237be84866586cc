#include "ribbonsmallbutton.h"

#include "ovtheme.h"
#include "ribbonrows.h"
#include "ribbontooltip.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace orvel {

namespace {

constexpr int kIcon = 18;
constexpr int kPad = 5;
constexpr int kChevron = 10;

QFont labelFont()
{
    return AppTheme::font(12);
}

} // namespace

RibbonSmallButton::RibbonSmallButton(Spec spec, QWidget* parent)
    : HoverSurface(parent)
    , m_spec(std::move(spec))
{
    setAction(m_spec.action);
    setActive(m_spec.active);
    RibbonTooltip::attach(this, m_spec.tooltip, m_spec.shortcut);
    setAccessibleName(m_spec.tooltip);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void RibbonSmallButton::setLabel(const QString& label)
{
    m_spec.label = label;
    updateGeometry();
    update();
}

void RibbonSmallButton::setIconColor(std::optional<QColor> color)
{
    m_spec.iconColor = color;
    update();
}

void RibbonSmallButton::setIcon(RibbonIcon icon)
{
    m_spec.icon = icon;
    update();
}

void RibbonSmallButton::setTooltip(const QString& title, const QString& shortcut)
{
    m_spec.tooltip = title;
    m_spec.shortcut = shortcut;
    RibbonTooltip::attach(this, title, shortcut);
    setAccessibleName(title);
}

QSize RibbonSmallButton::sizeHint() const
{
    const bool dense = DenseScope::isDense(this);
    int w = kIcon;
    if (!m_spec.label.isEmpty())
        w += 5 + QFontMetrics(labelFont()).horizontalAdvance(m_spec.label);
    if (m_spec.menu)
        w += 2 + kChevron;
    w += padded() ? 2 * kPad : 8;
    return {std::max(26, w), dense ? kDenseHeight : kHeight};
}

void RibbonSmallButton::paintContent(QPainter& p, const QRectF& rect)
{
    const OvPalette& pal = OvPalette::of(this);
    const int iconSide = std::min(kIcon, int(rect.height()) - 2);
    double x = padded() ? kPad : (rect.width() - iconSide) / 2;
    const QRectF iconRect(x, (rect.height() - iconSide) / 2, iconSide, iconSide);
    if (m_spec.customIcon)
        m_spec.customIcon(p, iconRect);
    else
        RibbonIcons::paint(p, m_spec.icon, iconRect, m_spec.iconColor.value_or(pal.icon));
    x += iconSide;
    if (!m_spec.label.isEmpty()) {
        x += 5;
        p.setFont(labelFont());
        p.setPen(pal.text);
        const int tw = QFontMetrics(labelFont()).horizontalAdvance(m_spec.label);
        p.drawText(QRectF(x, 0, tw + 1, rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   m_spec.label);
        x += tw;
    }
    if (m_spec.menu) {
        x += 2;
        RibbonIcons::paint(p, RibbonIcon::chevronDown,
                           QRectF(x, (rect.height() - kChevron) / 2, kChevron, kChevron),
                           pal.textMuted);
    }
}

void RibbonSmallButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        updateGeometry();
    HoverSurface::changeEvent(event);
}

} // namespace orvel
