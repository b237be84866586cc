/*
 * Paints icons and SVG path strings into in-memory images and judges them by counting and
 * comparing pixels, or by the geometry of the parsed path. The icon tests draw on a transparent or
 * black background, so ink can be told apart without reference pictures on disk. The path tests
 * first check a table of short strings by bounds and element count, then stroke one long path next
 * to Qt's own SVG renderer and compare the two images.
 */
#include "icon.h"
#include "svgpath.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Counts the pixels that are not black. Building a QColor from a QRgb ignores alpha, so a fully
// transparent pixel reads as black too and stays out of the count.
int drawnPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            n += QColor(image.pixel(x, y)) != QColor(Qt::black);
    }
    return n;
}

// The side is in pixels and the image starts fully transparent, so any alpha found afterwards
// comes from the callback.
QImage render(const std::function<void(QPainter&)>& draw, int side = 48)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(painter);
    return image;
}

} // namespace

TEST(Icons, EveryIconDrawsInItsColourAndDiffersFromTheOthers)
{
    // Each new picture is compared with the ones before it, which covers each pair of icons once.
    std::vector<QImage> pictures;
    for (const Icon icon : Icons::all()) {
        SCOPED_TRACE(int(icon));
        const QImage image = render([&](QPainter& p) {
            Icons::paint(p, icon, QRectF(0, 0, 48, 48), QColor(0xDC, 0x26, 0x26));
        });
        int inked = 0;
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 48; ++x) {
                // Edge pixels softened by antialiasing are skipped. In the nearly solid ones the
                // red channel should be close to 0xDC (220), so the limit of 150 catches an icon
                // painted black or in a fixed dark colour.
                if (qAlpha(image.pixel(x, y)) > 200) {
                    ++inked;
                    EXPECT_GT(qRed(image.pixel(x, y)), 150);
                }
            }
        }
        // Caption glyphs are 10 px wide whatever the box.
        EXPECT_GT(inked, Icons::isCaptionGlyph(icon) ? 8 : 20);
        for (const QImage& other : pictures)
            EXPECT_NE(image, other);
        pictures.push_back(image);
    }
    EXPECT_EQ(pictures.size(), Icons::all().size());
    // none draws nothing.
    const QImage none =
        render([](QPainter& p) { Icons::paint(p, Icon::none, QRectF(0, 0, 48, 48), Qt::red); });
    // The expected picture comes from a callback that draws nothing, so a single touched pixel
    // would make the two differ.
    EXPECT_EQ(none, render([](QPainter&) {}));
}

TEST(Icons, CaptionGlyphsKeepTheirSizeWhateverTheBox)
{
    // The same count for both boxes proves the glyph does not scale. It also proves sharp edges: a
    // line lying between two pixel rows would tint both of them and raise the count above 36.
    for (const int box : {20, 40}) {
        QImage image(box, box, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter p(&image);
        Icons::paint(p, Icon::maximize, QRectF(0, 0, box, box), Qt::white);
        // Painting has to end before the image is read.
        p.end();
        // A 10 px square outline: 4 sides of 10 pixels, corners shared.
        EXPECT_EQ(drawnPixels(image), 36);
    }
    EXPECT_TRUE(Icons::isCaptionGlyph(Icon::close));
    EXPECT_FALSE(Icons::isCaptionGlyph(Icon::dismiss));
}

TEST(Icons, PixmapHasTheDevicePixelRatio)
{
    // The size of 20 is logical: at a ratio of 2 the pixmap holds 40 x 40 real pixels.
    const QPixmap pm = Icons::pixmap(Icon::find, 20, Qt::white, 2);
    EXPECT_EQ(pm.size(), QSize(40, 40));
    EXPECT_EQ(pm.devicePixelRatio(), 2);
    EXPECT_GT(drawnPixels(pm.toImage()), 0);
}

TEST(SvgPath, CommandsAndNumberForms)
{
    struct Row
    {
        const char* data;
        QRectF bounds;
        int elements;
    };
    // Bounds tell where the parser believed the current point was. After "M2 2h4v4z" the point is
    // back at (2,2), so "m1 1h1" runs from (3,3) to (4,3), inside the square; starting from (6,6)
    // instead would stretch the bounds to 8. The element count is a minimum: a move or a line
    // counts for one and a cubic curve for three, so a half circle made of two curves gives 1 + 2
    // * 3 = 7.
    const Row rows[] = {
        {"M5 12h14", QRectF(5, 12, 14, 0), 2},
        {"M5 12H19V20", QRectF(5, 12, 14, 8), 3},
        // Pairs after a move are lines, relative to the last point for "m".
        {"m4 4 2 0 0 2", QRectF(4, 4, 2, 2), 3},
        // "-.7.3" holds two numbers.
        {"M10 10l-.7.3", QRectF(9.3, 10, 0.7, 0.3), 2},
        {"M1e1 1E1L2e1,10", QRectF(10, 10, 10, 0), 2},
        // A closed path goes back to its start; the next relative move starts there.
        {"M2 2h4v4zm1 1h1", QRectF(2, 2, 4, 4), 5},
        // A half circle of radius 5 from (0,10) to (10,10), bulging upwards.
        {"M0 10A5 5 0 0 1 10 10", QRectF(0, 5, 10, 5), 7},
        // Radii too small are scaled up to reach the end point.
        {"M0 0a1 1 0 0 0 10 0", QRectF(0, 0, 10, 5), 7},
        // Parsing stops at a malformed command and keeps what came before.
        {"M0 0L5 5Xjunk", QRectF(0, 0, 5, 5), 2},
        {"M0 0L5", QRectF(0, 0, 0, 0), 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.data);
        const QPainterPath path = svgPath(row.data);
        const QRectF b = path.boundingRect();
        EXPECT_NEAR(b.left(), row.bounds.left(), 0.01);
        EXPECT_NEAR(b.top(), row.bounds.top(), 0.01);
        EXPECT_NEAR(b.width(), row.bounds.width(), 0.01);
        EXPECT_NEAR(b.height(), row.bounds.height(), 0.01);
        EXPECT_GE(path.elementCount(), row.elements);
    }
    // The arc's middle point lies on the circle.
    const QPainterPath arc = svgPath("M0 10A5 5 0 0 1 10 10");
    // The circle's centre is (5,10) and its radius 5, so halfway along the arc is its top, (5,5).
    EXPECT_NEAR(arc.pointAtPercent(0.5).y(), 5, 0.05);
    EXPECT_NEAR(arc.pointAtPercent(0.5).x(), 5, 0.05);
}

TEST(SvgPath, StrokesLikeQtSvg)
{
    // Arcs, smooth curves and relative commands, stroked as an SVG renderer strokes them.
    const char* data = "M4 12a8 8 0 1 0 2.4-5.7L4 8.5M9.5 9.5a2.5 2.5 0 1 1 3.5 2.3"
                       "c-.7.3-1 .8-1 1.5v.4M3 5.5c2.5-1 6-1 9 1s6.5-2 9-1V19q-4 2-9 1z";
    const QByteArray svg = QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 "
                                      "24 24\" fill=\"none\" stroke=\"#000000\" "
                                      "stroke-width=\"1.8\" stroke-linecap=\"round\" "
                                      "stroke-linejoin=\"round\"><path d=\"")
                           + data + "\"/></svg>";
    QSvgRenderer renderer(svg);
    ASSERT_TRUE(renderer.isValid());
    // The 24-unit view box is drawn on 96 pixels, a factor of 4. The other image gets the same
    // factor from its scale call, which also widens the 1.8 pen to 7.2 pixels.
    const QImage reference = render([&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p, QRectF(0, 0, 96, 96));
    }, 96);
    const QImage ours = render([&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(4, 4);
        QPen pen(Qt::black, 1.8);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.drawPath(svgPath(data));
    }, 96);
    int different = 0;
    int inked = 0;
    for (int y = 0; y < 96; ++y) {
        for (int x = 0; x < 96; ++x) {
            // Counting the reference's ink guards against two blank images passing as equal.
            inked += qAlpha(reference.pixel(x, y)) > 0;
            // Both strokes are black, so alpha alone describes them. A difference of up to 24 out
            // of 255 is accepted as antialiasing noise.
            different += std::abs(qAlpha(reference.pixel(x, y)) - qAlpha(ours.pixel(x, y))) > 24;
        }
    }
    EXPECT_GT(inked, 500);
    EXPECT_LT(different, 10);
}
