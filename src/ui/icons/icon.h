#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QWidget>

#include <vector>

class QPainter;

namespace orvel {

// Every icon of the window, drawn as paths on a 24-unit grid in one colour, so it stays sharp
// at any size and follows the theme. No icon font exists on every desktop.
enum class Icon {
    none,
    // Formatting and editing commands.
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
    // Dialogs and the status bar.
    error,
    info,
    question,
    save,
    pdf,
    history,
    document,
    tick,
    words,
    zoom,
    edit,
    image,
    globe,
    book,
    page,
    plus,
    minus,
    pages,
    text,
    letters,
    lettersTight,
    paragraph,
    clock,
    // The window's caption buttons, drawn one pixel wide whatever the box.
    minimize,
    maximize,
    restore,
    close,
    // The title bar's quick bars and the find panel.
    palette,
    sun,
    moon,
    disk,
    undo,
    redo,
    find,
    swap,
    dismiss,
    caretUp,
    caretDown,
    globeLines,
    // The Layout, Review and View tabs.
    margins,
    customMargins,
    paperSize,
    spelling,
    printPreview,
    pageWidth,
    actualSize,
    ruler,
    gridlines,
    // Stays last: Icons::all() ends here.
    checkBold,
};

class Icons
{
public:
    // Draws the icon centred in rect with the given colour (its alpha included). Caption glyphs
    // are 10 px wide with a 1 px pen whatever the rect, like an icon font at size 10; the other
    // icons are square and scale to the rect.
    static void paint(QPainter& painter, Icon icon, const QRectF& rect, const QColor& color);
    static QPixmap pixmap(Icon icon, int size, const QColor& color, qreal dpr = 1.0);
    static bool isCaptionGlyph(Icon icon);
    // Every icon but none, in enumeration order.
    static std::vector<Icon> all();
};

// A fixed-size widget showing one icon; the colour may change later (hover, theme).
class IconWidget : public QWidget
{
public:
    IconWidget(Icon icon, const QColor& color, int size, QWidget* parent = nullptr);

    Icon icon() const { return m_icon; }
    QColor color() const { return m_color; }
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon m_icon;
    QColor m_color;
};

} // namespace orvel
