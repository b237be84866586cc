#pragma once

#include <QString>

class QWidget;

namespace orvel {

struct OvPalette;

// The ribbon's rich tooltip: the title in semibold, the shortcut in parentheses after two spaces,
// the hint on its own line; shortcut and hint in the muted colour.
class RibbonTooltip
{
public:
    static QString html(const QString& title, const QString& shortcut, const QString& hint,
                        const OvPalette& palette);
    // Sets the tooltip of widget in the current theme's colours.
    static void attach(QWidget* widget, const QString& title, const QString& shortcut = {},
                       const QString& hint = {});
};

} // namespace orvel
