/*
 * Builds rich tooltips as HTML and sets them on widgets; attach reads the palette from the target
 * widget and hands it to html.
 */
#include "ribbontooltip.h"

#include "ovtheme.h"

#include <QWidget>

namespace orvel {

QString RibbonTooltip::html(const QString& title, const QString& shortcut, const QString& hint,
                            const OvPalette& palette)
{
    const QString muted = palette.textMuted.name(QColor::HexRgb);
    // The title is escaped before it enters the markup, so an ampersand or angle bracket in it
    // shows as typed.
    QString text = QStringLiteral("<span style=\"font-weight:600\">%1</span>")
                       .arg(title.toHtmlEscaped());
    if (!shortcut.isEmpty()) {
        // One arg call fills both places in a single pass, so a %1 inside the shortcut stays
        // literal.
        text += QStringLiteral("&nbsp;&nbsp;<span style=\"color:%1\">(%2)</span>")
                    .arg(muted, shortcut.toHtmlEscaped());
    }
    if (!hint.isEmpty()) {
        text += QStringLiteral("<div style=\"color:%1; line-height:150%\">%2</div>")
                    .arg(muted, hint.toHtmlEscaped());
    }
    return QStringLiteral("<html>") + text + QStringLiteral("</html>");
}

void RibbonTooltip::attach(QWidget* widget, const QString& title, const QString& shortcut,
                           const QString& hint)
{
    widget->setToolTip(html(title, shortcut, hint, OvPalette::of(widget)));
}

} // namespace orvel
