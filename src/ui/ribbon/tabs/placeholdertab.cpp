/*
 * Draws a tab's title centred in muted text on a widget whose fixed size is worked out once, from
 * the title's width.
 */
#include "placeholdertab.h"

#include "ovtheme.h"

#include <QFontMetrics>
#include <QPainter>

namespace orvel {

PlaceholderTab::PlaceholderTab(const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_title(title)
{
    // Must match the font in paintEvent(), or the width no longer fits.
    const QFontMetrics fm(AppTheme::font(15, QFont::DemiBold));
    setFixedSize(fm.horizontalAdvance(title) + 48, 86);
    setAccessibleName(title);
}

void PlaceholderTab::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(AppTheme::font(15, QFont::DemiBold));
    p.setPen(OvPalette::of(this).textMuted);
    p.drawText(rect(), Qt::AlignCenter, m_title);
}

} // namespace orvel
