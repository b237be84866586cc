/*
 * Sizes, wraps and paints the tall button. sizeHint derives the width from the label, and painting
 * wraps the label again for the width the button really has, so both must measure with labelFont.
 * A plain button hands painting to HoverSurface::paintEvent; an accent button bypasses that, draws
 * its own gradient frame and then calls paintContent itself. The options are stored in the
 * constructor and read by the later steps.
 */
#include "ribbonlargebutton.h"

#include "ovtheme.h"
#include "ribbontooltip.h"

#include <QFontMetrics>
#include <QPainter>

namespace orvel {

namespace {

constexpr int kHeight = 66;
constexpr int kIcon = 30;

QFont labelFont()
{
    return AppTheme::font(11.5);
}

} // namespace

RibbonLargeButton::RibbonLargeButton(Options options, QWidget* parent)
    : HoverSurface(parent)
    , m_options(std::move(options))
{
    // Reads m_options rather than options, which has been moved from by now.
    setAction(m_options.action);
    setActive(m_options.active);
    RibbonTooltip::attach(this, title(), m_options.shortcut, m_options.hint);
    setAccessibleName(title());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (m_options.accent)
        setHoverColor(QColor(Qt::transparent));
}

QString RibbonLargeButton::title() const
{
    QString t = m_options.label;
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t;
}

QSize RibbonLargeButton::sizeHint() const
{
    const QFontMetrics fm(labelFont());
    int widest = 0;
    for (const QString& line : m_options.label.split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    if (m_options.menu)
        widest += 10;
    // A 60 px label with a menu gives 60 + 10 + 12 = 82. A 100 px label is capped at 86, which
    // leaves 80 px for text without a menu, so labelLines has to wrap it.
    return {std::clamp(widest + 12, 50, 86), kHeight};
}

QStringList RibbonLargeButton::labelLines(int width) const
{
    const QFontMetrics fm(labelFont());
    QStringList lines = m_options.label.split(QLatin1Char('\n'));
    if (lines.size() == 1 && fm.horizontalAdvance(lines[0]) > width) {
        // Break a long single-line label at its last space that fits.
        const QString& l = lines[0];
        int cut = -1;
        // Stops before index 0, so the first line is never empty. With no fitting space cut stays
        // -1 and the label remains one line, to be shortened with an ellipsis below.
        for (int i = l.size() - 1; i > 0; --i) {
            if (l[i] == QLatin1Char(' ') && fm.horizontalAdvance(l.left(i)) <= width) {
                cut = i;
                break;
            }
        }
        if (cut > 0)
            lines = QStringList{l.left(cut), l.mid(cut + 1)};
    }
    while (lines.size() > 2)
        lines[1] += QLatin1Char(' ') + lines.takeLast();
    for (QString& line : lines)
        line = fm.elidedText(line, Qt::ElideRight, width);
    return lines;
}

void RibbonLargeButton::paintEvent(QPaintEvent* event)
{
    if (m_options.accent) {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset keeps the 1.4 px outline, which reaches 0.7 px past its path, inside the
        // widget.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        const QColor base = m_options.accentColor.value_or(OvColors::orange());
        const double tint = isPressed() ? 0.30 : isHovered() ? 0.22 : 0.12;
        QLinearGradient fill(r.topLeft(), r.bottomLeft());
        QColor top = base;
        top.setAlphaF(tint);
        QColor bottom = OvColors::orangeLight();
        bottom.setAlphaF(tint * 0.6);
        fill.setColorAt(0, top);
        fill.setColorAt(1, bottom);
        QLinearGradient frame(r.topLeft(), r.bottomRight());
        frame.setColorAt(0, base);
        frame.setColorAt(1, OvColors::orangeLight());
        p.setBrush(fill);
        p.setPen(QPen(QBrush(frame), 1.4));
        p.drawRoundedRect(r, 8, 8);
        // Set after the frame is drawn, so a button without an action fades only its icon and
        // label.
        if (!hasAction())
            p.setOpacity(0.4);
        paintContent(p, rect());
        return;
    }
    HoverSurface::paintEvent(event);
}

void RibbonLargeButton::paintContent(QPainter& p, const QRectF& rect)
{
    const OvPalette& pal = OvPalette::of(this);
    // Only the size of rect is used here and below, so the painter's origin must be the top left
    // corner of rect.
    const QRectF iconRect((rect.width() - kIcon) / 2, 5, kIcon, kIcon);
    if (m_options.customIcon)
        m_options.customIcon(p, iconRect);
    else
        Icons::paint(p, m_options.icon, iconRect, m_options.iconColor.value_or(pal.icon));

    const QFontMetrics fm(labelFont());
    const int textWidth = int(rect.width()) - 6 - (m_options.menu ? 10 : 0);
    const QStringList lines = labelLines(textWidth);
    p.setFont(labelFont());
    p.setPen(pal.text);
    double y = iconRect.bottom() + 3;
    for (int i = 0; i < lines.size(); ++i) {
        const int w = fm.horizontalAdvance(lines[i]);
        const bool chevronHere = m_options.menu && i == lines.size() - 1;
        const double total = w + (chevronHere ? 10 : 0);
        const double x = (rect.width() - total) / 2;
        // The extra pixel of width is slack, so that rounding in the measurement does not clip the
        // last letter.
        p.drawText(QRectF(x, y, w + 1, fm.height()), Qt::AlignLeft | Qt::AlignTop, lines[i]);
        if (chevronHere) {
            Icons::paint(p, Icon::chevronDown,
                               QRectF(x + w + 1, y + (fm.height() - 9) / 2.0, 9, 9),
                               pal.textMuted);
        }
        y += fm.height() - 1;
    }
}

} // namespace orvel
