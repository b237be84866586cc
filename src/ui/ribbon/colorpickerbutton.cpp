#include "colorpickerbutton.h"

#include "colorpalettepanel.h"
#include "ovtheme.h"
#include "ribbondropdown.h"
#include "ribbonsmallbutton.h"

#include <QHBoxLayout>
#include <QPainter>

namespace orvel {

ColorPickerButton::ColorPickerButton(Spec spec, QWidget* parent)
    : QWidget(parent)
    , m_spec(std::move(spec))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_apply = new RibbonSmallButton(
        {.tooltip = m_spec.tooltip,
         .action = [this] { applyLast(); },
         .label = m_spec.label,
         .customIcon = [this](QPainter& p, const QRectF& r) { paintIcon(p, r); }},
        this);
    m_dropdown = new RibbonDropdown(
        [this](const RibbonDropdown::Action& toggle) {
            auto* chevron = new RibbonSmallButton({.icon = RibbonIcon::chevronDown,
                                                   .tooltip = m_spec.tooltip,
                                                   .action = toggle},
                                                  this);
            chevron->setFixedWidth(14);
            return chevron;
        },
        [this](const RibbonDropdown::Action& close) {
            return new ColorPalettePanel(m_spec.kind, [this, close](std::optional<QColor> c) {
                close();
                apply(c);
            });
        },
        this);
    row->addWidget(m_apply);
    row->addWidget(m_dropdown);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor ColorPickerButton::barColor() const
{
    return ColorMemory::last(m_spec.kind);
}

bool ColorPickerButton::needsOutline(const QColor& color)
{
    return OfficePalette::luminance(color) > 0.9;
}

void ColorPickerButton::apply(std::optional<QColor> color)
{
    if (color)
        ColorMemory::remember(m_spec.kind, *color);
    m_apply->update();
    if (m_spec.pick)
        m_spec.pick(color ? std::optional<QString>(hexOf(*color)) : std::nullopt);
}

void ColorPickerButton::applyLast()
{
    apply(ColorMemory::last(m_spec.kind));
}

void ColorPickerButton::paintIcon(QPainter& p, const QRectF& r) const
{
    const OvPalette& pal = OvPalette::of(this);
    // A 16 px icon over an 18 x 4 px bar, together as tall as the button's icon box.
    const double top = r.center().y() - 11;
    RibbonIcons::paint(p, m_spec.icon, QRectF(r.center().x() - 8, top, 16, 16),
                       m_spec.iconColor.value_or(pal.icon));
    const QRectF bar(r.center().x() - 9, top + 17, 18, 4);
    const QColor color = barColor();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(color);
    p.setPen(needsOutline(color) ? QPen(pal.border, 1) : Qt::NoPen);
    p.drawRoundedRect(bar, 1.5, 1.5);
    p.restore();
}

} // namespace orvel
