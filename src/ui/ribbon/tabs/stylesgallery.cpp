/*
 * Shows a row of four tiles, one for each style level, with a text sample above the style's name.
 * StyleLook supplies the font and colour by level, StyleTile paints itself from them, and
 * StylesGallery creates the tiles. A tile's action only passes its level to the choose callback;
 * the highlight moves when the gallery's setSelected() is called.
 */
#include "stylesgallery.h"

#include "localization.h"
#include "ovtheme.h"
#include "ribbontooltip.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>

namespace orvel {

const std::array<StyleLook, 4>& StyleLook::all()
{
    // The index is the level. Level 0 has no colour of its own, since paintEvent() takes the
    // palette's text colour for it.
    static const std::array<StyleLook, 4> looks{
        StyleLook{13, QFont::Normal, QColor()},
        StyleLook{17, QFont::Bold, QColor(0x1E4FD8)},
        StyleLook{15, QFont::DemiBold, QColor(0x2D63F0)},
        StyleLook{13.5, QFont::DemiBold, QColor(0x3B5BA9)},
    };
    return looks;
}

QString StyleLook::name(int level)
{
    return level == 0 ? QStringLiteral("Normal") : S::current().styleHeading(level);
}

StyleTile::StyleTile(int level, Action action, QWidget* parent)
    : HoverSurface(parent)
    , m_level(level)
{
    setAction(std::move(action));
    setFixedSize(66, 54);
    setRadius(7);
    RibbonTooltip::attach(this, StyleLook::name(level));
    setAccessibleName(StyleLook::name(level));
}

void StyleTile::setSelected(bool selected)
{
    // The gallery calls this on every tile, so the check limits repainting to the tiles that
    // change.
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void StyleTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const OvPalette& pal = OvPalette::of(this);
    // The 2 px inset leaves room for the outer half of the widest glow stroke, which is 4 px.
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    if (m_selected) {
        // A faint accent glow around the selected tile.
        QColor glow = OvColors::blue();
        // The wide, faint stroke comes first and the narrow, stronger one on top: 4 px at 8 %
        // opacity, then 2 px at 16 %.
        for (int i = 2; i >= 1; --i) {
            glow.setAlphaF(0.08 * (3 - i));
            p.setPen(QPen(glow, i * 2.0));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r, 7, 7);
        }
    }
    p.setPen(Qt::NoPen);
    p.setBrush(isPressed() ? pal.pressed : isHovered() ? pal.hover : pal.field);
    p.drawRoundedRect(r, 7, 7);
    if (m_selected)
        p.setPen(QPen(OvColors::blue(), 1.6));
    else
        p.setPen(QPen(pal.border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, 7, 7);

    const StyleLook& look = StyleLook::all()[size_t(m_level)];
    const QColor sample = (pal.isDark() || m_level == 0) ? pal.text : look.color;
    QFont font = AppTheme::font(look.size, look.weight);
    // The larger heading samples are narrowed to the tile rather than cut off.
    const double room = r.width() - 8;
    const int advance = QFontMetrics(font).horizontalAdvance(QStringLiteral("AaBbCc"));
    // The room is 66 - 4 - 8 = 54 px. A size 17 sample 72 px wide gets 17 * 54 / 72 = 12.75, cut
    // to 12; the result does not go below 8.
    if (advance > room)
        font.setPixelSize(std::max(8, int(look.size * room / advance)));
    p.setClipRect(r.adjusted(3, 0, -3, 0));
    p.setFont(font);
    p.setPen(sample);
    const double sampleHeight = look.size * 1.1;
    p.drawText(QRectF(r.left(), r.top() + 6, r.width(), sampleHeight + 4), Qt::AlignCenter,
               QStringLiteral("AaBbCc"));
    p.setFont(AppTheme::font(10.5));
    p.setPen(pal.textMuted);
    p.drawText(QRectF(r.left(), r.bottom() - 18, r.width(), 16), Qt::AlignCenter,
               StyleLook::name(m_level));
}

StylesGallery::StylesGallery(std::function<void(int level)> choose, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    for (int level = 0; level < 4; ++level) {
        m_tiles[size_t(level)] = new StyleTile(level, [choose, level] { choose(level); }, this);
        row->addWidget(m_tiles[size_t(level)]);
    }
    m_tiles[0]->setSelected(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StylesGallery::setSelected(int level)
{
    // A level outside 0 to 3 matches no tile and clears the selection, after which selected()
    // returns -1.
    for (int i = 0; i < 4; ++i)
        m_tiles[size_t(i)]->setSelected(i == level);
}

int StylesGallery::selected() const
{
    for (int i = 0; i < 4; ++i) {
        if (m_tiles[size_t(i)]->isSelected())
            return i;
    }
    return -1;
}

} // namespace orvel
