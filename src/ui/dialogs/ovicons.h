#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

class QPainter;

namespace orvel {

// Line icons drawn from small inline SVGs on a 24-unit grid, stroked in one colour.
enum class OvIcon {
    error,
    info,
    question,
    save,
    pdf,
    history,
    document,
    check,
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
};

// The SVG source of an icon in a colour (exposed so tests can check every icon parses).
QByteArray ovIconSvg(OvIcon icon, const QColor& color);

// Draws the icon into rect (kept square, centred).
void paintOvIcon(QPainter& painter, OvIcon icon, const QRectF& rect, const QColor& color);

// A fixed-size widget showing one icon; the colour may change later (hover, theme).
class IconWidget : public QWidget
{
public:
    IconWidget(OvIcon icon, const QColor& color, int size, QWidget* parent = nullptr);

    OvIcon icon() const { return m_icon; }
    QColor color() const { return m_color; }
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OvIcon m_icon;
    QColor m_color;
};

} // namespace orvel
