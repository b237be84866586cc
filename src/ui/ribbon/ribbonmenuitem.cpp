/*
 * Lays out menu entries and their section titles. An entry is painted from left to right with a
 * running x that passes the mark column, the preview and the icon; the width that is left goes to
 * the text. For the label, sizeHint adds up the same steps in advance, so a change to a gap or a
 * column has to be made in both. The font helpers are shared by measuring and painting for the
 * same reason.
 */
#include "ribbonmenuitem.h"

#include "ovtheme.h"

#include <QFontMetrics>
#include <QPainter>

namespace orvel {

namespace {

constexpr int kMarkColumn = 18;
constexpr int kIcon = 18;
constexpr int kSidePad = 8;

QFont subtitleFont()
{
    return AppTheme::font(11.5);
}

QFont headerFont()
{
    return AppTheme::font(11.5, QFont::DemiBold);
}

} // namespace

RibbonMenuItem::RibbonMenuItem(Options options, QWidget* parent)
    : HoverSurface(parent)
    , m_options(std::move(options))
{
    setAction(m_options.action);
    setRadius(4);
    setAccessibleName(m_options.label);
    // The width may stretch, so entries in one column can share the width of the widest; the
    // height is fixed.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QFont RibbonMenuItem::labelFont() const
{
    return m_options.labelFont.value_or(AppTheme::font(13));
}

QSize RibbonMenuItem::sizeHint() const
{
    const QFontMetrics fm(labelFont());
    // A 100 px label with an icon needs 8 + 18 + 100 + 16 + 26 = 168. Painting then starts the
    // text at 52 and has 168 - 52 - 8 = 108 px for it.
    int w = kSidePad + kMarkColumn + fm.horizontalAdvance(m_options.label) + kSidePad * 2;
    if (m_options.leading)
        w += m_options.leadingWidth + 8;
    if (m_options.icon != Icon::none)
        w += kIcon + 8;
    int h = std::max(fm.height() + 12, 32);
    if (!m_options.subtitle.isEmpty()) {
        const QFontMetrics sm(subtitleFont());
        const QStringList lines = m_options.subtitle.split(QLatin1Char('\n'));
        for (const QString& line : lines)
            w = std::max(w, kSidePad * 3 + kMarkColumn + sm.horizontalAdvance(line));
        // Replaces the height found above. A 16 px label over two 14 px lines gives 16 + 28 + 12 =
        // 56, and paintContent then starts that block 6 px from the top.
        h = fm.height() + int(lines.size()) * sm.height() + 12;
    }
    return {w, h};
}

void RibbonMenuItem::paintContent(QPainter& p, const QRectF& rect)
{
    const OvPalette& pal = OvPalette::of(this);
    double x = kSidePad;
    if (m_options.mark) {
        Icons::paint(p, Icon::check,
                           QRectF(x, (rect.height() - 15) / 2, 15, 15), OvColors::blue());
    }
    // Passed over even without a mark, so marked and unmarked labels line up.
    x += kMarkColumn;
    if (m_options.leading) {
        m_options.leading(p, QRectF(x, 4, m_options.leadingWidth, rect.height() - 8));
        x += m_options.leadingWidth + 8;
    }
    if (m_options.icon != Icon::none) {
        Icons::paint(p, m_options.icon, QRectF(x, (rect.height() - kIcon) / 2, kIcon, kIcon),
                           m_options.iconColor.value_or(pal.icon));
        x += kIcon + 8;
    }
    const QFontMetrics fm(labelFont());
    const double textWidth = rect.width() - x - kSidePad;
    p.setPen(pal.text);
    p.setFont(labelFont());
    if (m_options.subtitle.isEmpty()) {
        p.drawText(QRectF(x, 0, textWidth, rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   fm.elidedText(m_options.label, Qt::ElideRight, int(textWidth)));
        return;
    }
    const QFontMetrics sm(subtitleFont());
    const QStringList lines = m_options.subtitle.split(QLatin1Char('\n'));
    const double top = (rect.height() - fm.height() - lines.size() * sm.height()) / 2;
    p.drawText(QRectF(x, top, textWidth, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(m_options.label, Qt::ElideRight, int(textWidth)));
    p.setFont(subtitleFont());
    p.setPen(pal.textMuted);
    double y = top + fm.height();
    for (const QString& line : lines) {
        p.drawText(QRectF(x, y, textWidth, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   sm.elidedText(line, Qt::ElideRight, int(textWidth)));
        y += sm.height();
    }
}

RibbonMenuHeader::RibbonMenuHeader(const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_title(title)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(title);
}

QSize RibbonMenuHeader::sizeHint() const
{
    const QFontMetrics fm(headerFont());
    // The 24 px are the 12 px insets left and right in paintEvent, which does not shorten the
    // title.
    return {fm.horizontalAdvance(m_title) + 24, fm.height() + 10};
}

void RibbonMenuHeader::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const OvPalette& pal = OvPalette::of(this);
    p.fillRect(rect(), mixColor(pal.field, pal.hover, 0.8));
    p.setFont(headerFont());
    p.setPen(pal.textMuted);
    p.drawText(rect().adjusted(12, 0, -12, 0), Qt::AlignVCenter | Qt::AlignLeft, m_title);
}

} // namespace orvel
