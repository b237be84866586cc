#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

namespace orvel {

// The window chrome's own drawings: no icon font exists on every desktop, so the caption
// glyphs, the quick-bar icons and the flags are painted with QPainter.
enum class ChromeIcon {
    minimize,
    maximize,
    restore,
    close,
    palette,
    sun,
    moon,
    save,
    undo,
    redo,
    find,
    replace,
    dismiss,
    chevronUp,
    chevronDown,
    globe,
    check,
};

class ChromeIcons
{
public:
    // Draws the icon centred in rect. Caption glyphs are drawn 10 px wide with a 1 px pen
    // whatever the rect, like the icon font at size 10; the others scale to the rect.
    static void paint(QPainter& painter, ChromeIcon icon, const QRectF& rect, const QColor& color);
    static QPixmap pixmap(ChromeIcon icon, int size, const QColor& color, qreal dpr = 1.0);
    static bool isCaptionGlyph(ChromeIcon icon);

    // Flags for the interface languages: "fr" is France, anything else the United Kingdom.
    static void paintFlag(QPainter& painter, const QString& language, const QRectF& rect,
                          qreal opacity = 1.0);
};

} // namespace orvel
