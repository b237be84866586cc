#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace orvel {

// The outline icons of the ribbon, drawn as paths so they stay sharp at any size.
enum class RibbonIcon {
    none,
    paste,
    cut,
    copy,
    bold,
    italic,
    underline,
    strike,
    subscript,
    superscript,
    fontColor,
    highlight,
    paintBucket,
    clearFormat,
    growFont,
    shrinkFont,
    changeCase,
    bullets,
    numbering,
    outdent,
    indent,
    lineSpacing,
    alignLeft,
    alignCenter,
    alignRight,
    justify,
    paragraphBorder,
    search,
    replace,
    chevronDown,
    chevronUp,
    pin,
    check,
};

class RibbonIcons
{
public:
    // Draws icon inside rect (square icons are centred) with the given stroke colour.
    static void paint(QPainter& painter, RibbonIcon icon, const QRectF& rect, const QColor& color);
};

} // namespace orvel
