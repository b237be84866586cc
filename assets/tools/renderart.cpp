// Draws the program's artwork from its SVG sources at build time:
//   orvel-renderart SOURCE.svg OUT.(png|jpg) WIDTH HEIGHT
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv)
{
    // Must come before the QGuiApplication, which picks its platform plugin as it is built;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: orvel-renderart SOURCE.svg OUT WIDTH HEIGHT\n");
        return 2;
    }
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid()) {
        std::fprintf(stderr, "orvel-renderart: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString out = QString::fromLocal8Bit(argv[2]);
    const bool jpeg = out.endsWith(QLatin1String(".jpg"));
    QImage image(atoi(argv[3]), atoi(argv[4]), jpeg ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, and JPEG has no alpha, so its background must be
    // opaque.
    image.fill(jpeg ? Qt::white : Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // Scales the drawing to fill the whole image, so a WIDTH and HEIGHT of other proportions
    // stretch it.
    svg.render(&painter);
    painter.end();
    // With a null format, Qt picks the encoder from the file suffix; -1 means its default quality.
    if (!image.save(out, nullptr, jpeg ? 92 : -1)) {
        std::fprintf(stderr, "orvel-renderart: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
