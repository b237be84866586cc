/*
 * Measures and paints the short button as one horizontal run of icon, label and chevron. sizeHint
 * and paintContent walk the same gaps, so they must be changed together. DenseScope is asked at
 * each sizeHint call, which makes the height depend on where the button sits. The setters write to
 * m_options, which later measuring and painting read.
 */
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

RibbonSmallButton::RibbonSmallButton(Options options, QWidget* parent)
    : HoverSurface(parent)
    , m_options(std::move(options))
{
    setAction(m_options.action);
    setActive(m_options.active);
    RibbonTooltip::attach(this, m_options.tooltip, m_options.shortcut);
    setAccessibleName(m_options.tooltip);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void RibbonSmallButton::setLabel(const QString& label)
{
    m_options.label = label;
    // The label changes the width, so the layout has to ask for sizeHint again. The icon setters
    // below only repaint, because the icon's room is fixed.
    updateGeometry();
    update();
}

void RibbonSmallButton::setIconColor(std::optional<QColor> color)
{
    m_options.iconColor = color;
    update();
}

void RibbonSmallButton::setIcon(Icon icon)
{
    m_options.icon = icon;
    update();
}

void RibbonSmallButton::setTooltip(const QString& title, const QString& shortcut)
{
    m_options.tooltip = title;
    m_options.shortcut = shortcut;
    RibbonTooltip::attach(this, title, shortcut);
    setAccessibleName(title);
}

QSize RibbonSmallButton::sizeHint() const
{
    const bool dense = DenseScope::isDense(this);
    // Counted even when no icon is set. A 40 px label with a menu gives 18 + 5 + 40 + 12 + 10 =
    // 85; an icon alone gives 18 + 8 = 26.
    int w = kIcon;
    if (!m_options.label.isEmpty())
        w += 5 + QFontMetrics(labelFont()).horizontalAdvance(m_options.label);
    if (m_options.menu)
        w += 2 + kChevron;
    w += padded() ? 2 * kPad : 8;
    return {std::max(26, w), dense ? kDenseHeight : kHeight};
}

void RibbonSmallButton::paintContent(QPainter& p, const QRectF& rect)
{
    const OvPalette& pal = OvPalette::of(this);
    // A 20 px dense button still holds the full 18 px icon; a lower rect shrinks it.
    const int iconSide = std::min(kIcon, int(rect.height()) - 2);
    double x = padded() ? kPad : (rect.width() - iconSide) / 2;
    const QRectF iconRect(x, (rect.height() - iconSide) / 2, iconSide, iconSide);
    if (m_options.customIcon)
        m_options.customIcon(p, iconRect);
    else
        Icons::paint(p, m_options.icon, iconRect, m_options.iconColor.value_or(pal.icon));
    x += iconSide;
    if (!m_options.label.isEmpty()) {
        x += 5;
        p.setFont(labelFont());
        p.setPen(pal.text);
        const int tw = QFontMetrics(labelFont()).horizontalAdvance(m_options.label);
        p.drawText(QRectF(x, 0, tw + 1, rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   m_options.label);
        x += tw;
    }
    if (m_options.menu) {
        x += 2;
        Icons::paint(p, Icon::chevronDown,
                           QRectF(x, (rect.height() - kChevron) / 2, kChevron, kChevron),
                           pal.textMuted);
    }
}

void RibbonSmallButton::changeEvent(QEvent* event)
{
    // The new parent may lie in a dense scope when the old one did not, or the reverse, so the
    // height can switch between 28 and 20 px and must be measured again.
    if (event->type() == QEvent::ParentChange)
        updateGeometry();
    HoverSurface::changeEvent(event);
}

} // namespace orvel
