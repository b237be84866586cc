// orvel-rendertemplates: draws the first sheet of every template in the real editor page and
// saves it as the template's thumbnail, beside its HTML. Run by hand after a template changes:
//   orvel-rendertemplates EDITOR_ASSETS_DIR BUNDLE_DIR [WIDTH]
// BUNDLE_DIR holds assets/templates/ (the source tree's root, or the build's data/app). A larger
// WIDTH than the shipped 300 pixels is for looking at a template closely (in a copied bundle).
#include "editorbridge.h"
#include "editorpage.h"
#include "fileio.h"
#include "pagesetup.h"
#include "templatesservice.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <qcoro/qcorotask.h>

#include <iostream>
#include <stdexcept>

using namespace orvel;

namespace {

constexpr int kThumbWidth = 300;

void runEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QVariant evaluate(QWebEnginePage* page, const QString& script)
{
    QEventLoop loop;
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
        loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    if (!done)
        throw std::runtime_error("the page did not answer a script");
    return result;
}

// The first sheet's rectangle in the view, in view pixels.
QRect firstSheet(QWebEnginePage* page)
{
    const QVariant json = evaluate(
        page, QStringLiteral("JSON.stringify(document.querySelector('.ov-sheet')"
                             ".getBoundingClientRect())"));
    const QJsonObject r = QJsonDocument::fromJson(json.toString().toUtf8()).object();
    const QRect rect(qRound(r.value(QLatin1String("x")).toDouble()),
                     qRound(r.value(QLatin1String("y")).toDouble()),
                     qRound(r.value(QLatin1String("width")).toDouble()),
                     qRound(r.value(QLatin1String("height")).toDouble()));
    if (rect.width() < 100)
        throw std::runtime_error("no sheet in the page");
    return rect;
}

// The view once its picture has stopped changing: the page lays out, paginates and loads its
// fonts in steps after setHtml.
QImage settledGrab(QWebEngineView* view)
{
    QElapsedTimer clock;
    clock.start();
    QImage previous;
    int same = 0;
    while (clock.elapsed() < 20000) {
        runEvents(150);
        const QImage now = view->grab().toImage();
        same = (now == previous) ? same + 1 : 0;
        if (same == 3)
            return now;
        previous = now;
    }
    throw std::runtime_error("the page kept changing");
}

QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw std::runtime_error("PNG encoding failed");
    return bytes;
}

void render(EditorBridge& bridge, const TemplatesService& service, int width)
{
    for (const DocTemplate& t : TemplatesService::templates()) {
        for (const QString& language : {QStringLiteral("fr"), QStringLiteral("en")}) {
            const LoadedDocument doc = service.load(t, language);
            QCoro::waitFor(bridge.setHtml(doc.html));
            const QImage view = settledGrab(bridge.view());
            const QRect sheet = firstSheet(bridge.page());
            const QImage thumb = view.copy(sheet).scaled(
                width, qRound(width * 297.0 / 210.0), Qt::IgnoreAspectRatio,
                Qt::SmoothTransformation);
            const QString file = service.assetFile(t.thumbnailFor(language));
            writeBytesAtomic(file, png(thumb));
            std::cout << file.toStdString() << '\n';
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    EditorBridge::prepareOffscreenProcess();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int width = args.size() == 4 ? args.at(3).toInt() : kThumbWidth;
    if (args.size() < 3 || args.size() > 4 || width < 100) {
        std::cerr << "usage: orvel-rendertemplates EDITOR_ASSETS_DIR BUNDLE_DIR [WIDTH]\n";
        return 2;
    }
    try {
        EditorBridge bridge;
        // Drawn at twice the picture's width, then scaled down: smoother text than a direct
        // render. The whole A4 sheet fits in the view with the desk's margins around it.
        const int sheetWidth = 2 * width;
        const double zoom = sheetWidth / (210.0 * 96.0 / 25.4);
        bridge.view()->resize(sheetWidth + 120, qRound(sheetWidth * 297.0 / 210.0) + 120);
        bridge.view()->show();
        QCoro::waitFor(bridge.attach(args.at(1), Qt::white));
        QCoro::waitFor(bridge.applyPageSetup(PageSetup()));
        QCoro::waitFor(bridge.exec(QStringLiteral("setZoom"), {{"factor", zoom}}));
        render(bridge, TemplatesService(args.at(2)), width);
        bridge.dispose();
    } catch (const EditorBridgeException& e) {
        std::cerr << "orvel-rendertemplates: " << e.message().toStdString() << '\n';
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "orvel-rendertemplates: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
