/*
 * Joins an apply button and a dropdown arrow into one colour control. Both halves end in apply,
 * which remembers a real colour, repaints the bar and passes the hex code to the owner's pick
 * function. The last colour is not held here but read from ColorMemory by kind, so buttons of the
 * same kind share it.
 */
#include "colorpickerbutton.h"

#include "colorpalettepanel.h"
#include "ovtheme.h"
#include "ribbondropdown.h"
#include "ribbonsmallbutton.h"

#include <QHBoxLayout>
#include <QPainter>

namespace orvel {

ColorPickerButton::ColorPickerButton(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_apply = new RibbonSmallButton(
        {.tooltip = m_options.tooltip,
         .action = [this] { applyLast(); },
         .label = m_options.label,
         .customIcon = [this](QPainter& p, const QRectF& r) { paintIcon(p, r); }},
        this);
    // Takes two builder functions: one makes the narrow arrow button around the toggle action, the
    // other makes the palette panel around the close action.
    m_dropdown = new RibbonDropdown(
        [this](const RibbonDropdown::Action& toggle) {
            auto* chevron = new RibbonSmallButton({.icon = Icon::chevronDown,
                                                   .tooltip = m_options.tooltip,
                                                   .action = toggle},
                                                  this);
            chevron->setFixedWidth(14);
            return chevron;
        },
        [this](const RibbonDropdown::Action& close) {
            return new ColorPalettePanel(m_options.kind, [this, close](std::optional<QColor> c) {
                // close is called before the colour is applied, so the owner's pick function runs
                // after the request to close the popup.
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
    return ColorMemory::last(m_options.kind);
}

bool ColorPickerButton::needsOutline(const QColor& color)
{
    // The limit is exclusive: a colour of luminance 0.9 exactly gets no outline, while white does.
    return OfficePalette::luminance(color) > 0.9;
}

// The empty choice leaves the memory alone, so the bar keeps its colour and a later click on the
// left half applies that colour again. Remembering comes before the repaint because the bar reads
// its colour from the memory.
void ColorPickerButton::apply(std::optional<QColor> color)
{
    if (color)
        ColorMemory::remember(m_options.kind, *color);
    m_apply->update();
    if (m_options.pick)
        m_options.pick(color ? std::optional<QString>(hexOf(*color)) : std::nullopt);
}

void ColorPickerButton::applyLast()
{
    apply(ColorMemory::last(m_options.kind));
}

// With the centre at y = 20 the icon covers 9 to 25 and the bar 26 to 30, leaving a 1 px gap.
void ColorPickerButton::paintIcon(QPainter& p, const QRectF& r) const
{
    const OvPalette& pal = OvPalette::of(this);
    // A 16 px icon over an 18 x 4 px bar, together as tall as the button's icon box.
    const double top = r.center().y() - 11;
    Icons::paint(p, m_options.icon, QRectF(r.center().x() - 8, top, 16, 16),
                       m_options.iconColor.value_or(pal.icon));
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
