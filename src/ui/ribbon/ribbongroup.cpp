/*
 * Lays out and paints a ribbon group and the divider between groups. The group keeps a strip free
 * under its controls through the layout's bottom margin and paints its title there itself. Both
 * widgets read their colours from the palette at each repaint.
 */
#include "ribbongroup.h"

#include "ovtheme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace orvel {

namespace {

constexpr int kTitleHeight = 16;

// Measuring and painting the title both use this font; with different ones the minimum width would
// no longer match the text.
QFont titleFont()
{
    QFont f = AppTheme::font(11);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    return f;
}

} // namespace

RibbonGroup::RibbonGroup(const QString& title, const QList<QWidget*>& children, QWidget* parent)
    : QWidget(parent)
    , m_title(title)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 0, 4, kTitleHeight);
    column->setSpacing(0);
    auto* band = new QWidget(this);
    band->setFixedHeight(kBandHeight);
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (QWidget* child : children)
        row->addWidget(child, 0, Qt::AlignVCenter);
    column->addWidget(band);
    // Leaves 6 px on each side of the centred title: one 48 px wide makes the group at least 60 px
    // wide, even if its controls are narrower.
    const int titleWidth = QFontMetrics(titleFont()).horizontalAdvance(title) + 12;
    setMinimumWidth(titleWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(title);
}

void RibbonGroup::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(titleFont());
    p.setPen(OvPalette::of(this).textMuted);
    p.drawText(QRect(0, height() - kTitleHeight, width(), kTitleHeight),
               Qt::AlignHCenter | Qt::AlignVCenter, m_title);
}

RibbonSeparator::RibbonSeparator(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(1, 76);
}

void RibbonSeparator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor c = OvPalette::of(this).divider;
    QColor clear = c;
    clear.setAlpha(0);
    QLinearGradient g(0, 0, 0, height());
    // At the fixed height of 76 the line has its full colour from about 11 to 65 px and fades out
    // beyond.
    g.setColorAt(0, clear);
    g.setColorAt(0.15, c);
    g.setColorAt(0.85, c);
    g.setColorAt(1, clear);
    p.fillRect(rect(), g);
}

} // namespace orvel
