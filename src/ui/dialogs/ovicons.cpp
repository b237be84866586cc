/*
 * Builds small line icons as SVG text and paints them through QSvgRenderer. An OvIcon value
 * selects a fixed fragment of shapes, ovIconSvg wraps it in an svg element that carries the colour
 * and stroke style, and paintOvIcon parses the result and renders it into a centred square.
 * IconWidget stores an icon and a colour and takes the same path at each paint. Nothing parsed is
 * cached, so a colour change needs only a repaint.
 */
#include "ovicons.h"

#include <QPainter>
#include <QSvgRenderer>

namespace orvel {

namespace {

const char* body(OvIcon icon)
{
    switch (icon) {
    case OvIcon::error:
        return R"(<circle cx="12" cy="12" r="9"/><path d="M12 7.5V13M12 16.5v.1"/>)";
    case OvIcon::info:
        return R"(<circle cx="12" cy="12" r="9"/><path d="M12 11v5.5M12 7.5v.1"/>)";
    case OvIcon::question:
        return R"(<circle cx="12" cy="12" r="9"/>)"
               R"(<path d="M9.5 9.5a2.5 2.5 0 1 1 3.5 2.3c-.7.3-1 .8-1 1.5v.4M12 16.8v.1"/>)";
    case OvIcon::save:
        return R"(<path d="M5 4h11l4 4v11a1 1 0 0 1-1 1H5a1 1 0 0 1-1-1V5a1 1 0 0 1 1-1z"/>)"
               R"(<path d="M8 4v4.5h7V4M7.5 20v-6.5h9V20"/>)";
    case OvIcon::pdf:
        return R"(<path d="M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z"/>)"
               R"(<path d="M14 3v5h5M9 18v-5h1.8a1.5 1.5 0 0 1 0 3H9"/>)";
    case OvIcon::history:
        return R"(<path d="M4 12a8 8 0 1 0 2.4-5.7L4 8.5"/><path d="M4 4v4.5h4.5M12 8v4l3 2"/>)";
    case OvIcon::document:
        return R"(<path d="M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z"/>)"
               R"(<path d="M14 3v5h5M9 13h6M9 17h6"/>)";
    case OvIcon::check:
        return R"(<path d="M5 12.5l5 5L19 7"/>)";
    case OvIcon::words:
        return R"(<path d="M4 6h16M4 10h16M4 14h11M4 18h7"/>)";
    case OvIcon::zoom:
        return R"(<circle cx="10.5" cy="10.5" r="6.5"/>)"
               R"(<path d="M15.5 15.5L20 20M10.5 8v5M8 10.5h5"/>)";
    case OvIcon::edit:
        return R"(<path d="M4 20l1-4L16 5a2.1 2.1 0 0 1 3 3L8 19z"/><path d="M14.5 6.5l3 3"/>)";
    case OvIcon::image:
        return R"(<rect x="3" y="4" width="18" height="16" rx="2"/>)"
               R"(<circle cx="8.5" cy="9.5" r="1.5"/><path d="M21 15.5l-5-5L6 20"/>)";
    case OvIcon::globe:
        return R"(<circle cx="12" cy="12" r="9"/><ellipse cx="12" cy="12" rx="4" ry="9"/>)"
               R"(<path d="M3 12h18M4.5 7.5h15M4.5 16.5h15"/>)";
    case OvIcon::book:
        return R"(<path d="M3 5.5c2.5-1 6-1 9 1 3-2 6.5-2 9-1V19c-2.5-1-6-1-9 1-3-2-6.5-2-9-1z"/>)"
               R"(<path d="M12 6.5V20"/>)";
    case OvIcon::page:
        return R"(<rect x="5" y="3" width="14" height="18" rx="1.5"/>)"
               R"(<path d="M8.5 8h7M8.5 12h7M8.5 16h4"/>)";
    case OvIcon::plus:
        return R"(<path d="M5 12h14M12 5v14"/>)";
    case OvIcon::minus:
        return R"(<path d="M5 12h14"/>)";
    case OvIcon::pages:
        return R"(<rect x="8" y="3" width="12" height="15" rx="1.5"/>)"
               R"(<path d="M5 7v12.5A1.5 1.5 0 0 0 6.5 21H15"/>)";
    case OvIcon::text:
        return R"(<path d="M5 7V4h14v3M12 4v16M9 20h6"/>)";
    case OvIcon::letters:
        return R"(<path d="M5 20L12 4l7 16M7.6 14h8.8"/>)";
    case OvIcon::lettersTight:
        return R"(<path d="M7 14.5L12 3l5 11.5M8.7 10.5h6.6M4 18v2.5h16V18"/>)";
    case OvIcon::paragraph:
        return R"(<path d="M13 4v16M17 4v16M19 4H9.5a4.5 4.5 0 0 0 0 9H13"/>)";
    case OvIcon::clock:
        return R"(<circle cx="12" cy="12" r="9"/><path d="M12 7v5l3 2"/>)";
    }
    // Reached only for a value with no case; ovIconSvg then still produces a well-formed svg
    // element with nothing in it.
    return "";
}

} // namespace

QByteArray ovIconSvg(OvIcon icon, const QColor& color)
{
    // HexRgb drops the alpha channel, so opacity travels in its own attribute: an alpha of 128 out
    // of 255 becomes 0.502.
    const QByteArray stroke = color.name(QColor::HexRgb).toLatin1();
    const QByteArray opacity = QByteArray::number(color.alphaF(), 'f', 3);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" stroke=\""
           + stroke + "\" stroke-opacity=\"" + opacity
           + "\" stroke-width=\"1.8\" stroke-linecap=\"round\" stroke-linejoin=\"round\">"
           + body(icon) + "</svg>";
}

void paintOvIcon(QPainter& painter, OvIcon icon, const QRectF& rect, const QColor& color)
{
    QSvgRenderer renderer(ovIconSvg(icon, color));
    const qreal side = std::min(rect.width(), rect.height());
    // Using the shorter side keeps the icon undistorted: a 40 by 24 rect gives a square of side 24
    // that starts 8 units in from the left.
    const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    // Saving and restoring keeps the antialiasing hint out of the caller's later drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, square);
    painter.restore();
}

IconWidget::IconWidget(OvIcon icon, const QColor& color, int size, QWidget* parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_color(color)
{
    setFixedSize(size, size);
    // Mouse events pass through to the widget beneath, so an icon inside a button does not block
    // clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void IconWidget::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void IconWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintOvIcon(painter, m_icon, rect(), m_color);
}

} // namespace orvel
