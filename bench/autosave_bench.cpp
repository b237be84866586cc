// Autosave of a large document: a 150-page document with pictures (about 5 MB of HTML) in the
// real editor page, snapshotted tick after tick. Reports the whole tick, the time the page takes
// to hand over its HTML, and how long the UI thread is held by the rest of the tick (encoding
// and writing run on a worker thread).
//
//   QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 build/bin/autosave_bench [ticks]

#include "appcontroller.h"
#include "benchsupport.h"
#include "autosaveservice.h"
#include "documentcontroller.h"
#include "editorbridge.h"
#include "portablepaths.h"
#include "settingsservice.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace orvel;
using namespace orvel::bench;

namespace {


// Watches the UI thread: a zero-interval timer fires on every turn of the event loop, so the
// longest gap between two firings is the longest time the thread was held by something else.
class LoopWatch
{
public:
    LoopWatch()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            const double gap = double(now - m_last) / 1e6;
            m_longest = std::max(m_longest, gap);
            if (gap > 1.0)
                m_held += gap;
            m_last = now;
        });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_held = 0;
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    double longest() const { return m_longest; }
    // Sum of the gaps over 1 ms: time the loop was busy with work of its own.
    double held() const { return m_held; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    double m_longest = 0;
    double m_held = 0;
};

QString picture(int seed)
{
    // Noise does not compress: each picture weighs what a photo of the same size would.
    QImage image(400, 300, QImage::Format_RGB32);
    QRandomGenerator rng{quint32(seed)};
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = rng.generate() | 0xFF000000u;
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return QStringLiteral("<p><img src=\"data:image/jpeg;base64,%1\" width=\"400\"></p>")
        .arg(QString::fromLatin1(jpeg.toBase64()));
}

QString bigDocument()
{
    QString html;
    const QString paragraph = QStringLiteral(
        "<p>Un paragraphe de texte ordinaire, assez long pour occuper plusieurs lignes de la "
        "page : il raconte une expérience, la mesure qui en est tirée et ce qu'elle montre, avec "
        "des mots courants et quelques <strong>termes en gras</strong> ou <em>en italique</em> "
        "pour que la mise en forme soit celle d'un vrai devoir.</p>");
    for (int page = 0; page < 150; ++page) {
        html += QStringLiteral("<h2>Partie %1</h2>").arg(page + 1);
        for (int i = 0; i < 5; ++i)
            html += paragraph;
        if (page % 4 == 0)
            html += picture(page);
    }
    return html;
}

} // namespace

int main(int argc, char** argv)
{
    EditorBridge::prepareOffscreenProcess();
    QApplication qapp(argc, argv);
    const int ticks = argc > 1 ? std::max(3, atoi(argv[1])) : 20;

    QTemporaryDir dir;
    PortablePaths::init({.baseDir = dir.path(), .canWrite = [](const QString&) { return true; }});
    SettingsService::init(dir.filePath("settings.json"));
    AppController::Options options;
    options.editorAssetsDir =
        QCoreApplication::applicationDirPath() + QStringLiteral("/data/app/assets/editor");
    AppController app(options);
    bool attached = false;
    [](AppController* a, bool* done) -> QCoro::Task<void> {
        co_await a->attachEditor();
        *done = true;
    }(&app, &attached);
    if (!waitFor([&] { return attached || app.status() == EditorStatus::error; }, 60000)
        || app.status() != EditorStatus::ready) {
        std::fprintf(stderr, "the editor page did not start\n");
        return 1;
    }

    LoadedDocument document;
    document.html = bigDocument();
    bool loaded = false;
    [](DocumentController* doc, LoadedDocument d, bool* done) -> QCoro::Task<void> {
        co_await doc->load(std::move(d));
        *done = true;
    }(&app.doc(), document, &loaded);
    if (!waitFor([&] { return loaded; }, 120000)) {
        std::fprintf(stderr, "the document did not load\n");
        return 1;
    }
    std::printf("document: %.1f MB of HTML\n", document.html.toUtf8().size() / 1e6);

    DocumentController& doc = app.doc();
    AutosaveService& autosave = doc.autosave();
    doc.startAutosave();
    autosave.stop();  // ticks are driven here
    LoopWatch watch;
    std::vector<double> whole, htmlTaking, htmlHeld, rest, restLongest, restCall, restWall;

    // The first snapshot carries every picture; the plain getHtml is there for comparison.
    std::vector<double> firstTaking, plainTaking;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer clock;
        clock.start();
        bool got = false;
        [](EditorBridge* b, bool* done) -> QCoro::Task<void> {
            co_await b->getHtml();
            *done = true;
        }(&app.bridge(), &got);
        waitFor([&] { return got; }, 60000);
        plainTaking.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    {
        // A fresh bridge cache: the page gives every picture again.
        QElapsedTimer clock;
        clock.start();
        bool got = false;
        [](EditorBridge* b, bool* done) -> QCoro::Task<void> {
            co_await b->getSnapshotHtml();
            *done = true;
        }(&app.bridge(), &got);
        waitFor([&] { return got; }, 60000);
        firstTaking.push_back(double(clock.nsecsElapsed()) / 1e6);
    }

    for (int i = 0; i < ticks; ++i) {
        app.bridge().setDirty(true);

        // The page handing over its HTML, alone, as a tick asks for it.
        SnapshotHtml html;
        bool got = false;
        QElapsedTimer clock;
        watch.start();
        clock.start();
        [](EditorBridge* b, SnapshotHtml* out, bool* done) -> QCoro::Task<void> {
            *out = co_await b->getSnapshotHtml();
            *done = true;
        }(&app.bridge(), &html, &got);
        waitFor([&] { return got; }, 60000);
        htmlTaking.push_back(double(clock.nsecsElapsed()) / 1e6);
        watch.stop();
        htmlHeld.push_back(watch.longest());

        // The rest of a tick: the snapshot handed to the worker, encoded and written.
        AutosaveSnapshot snapshot;
        snapshot.html = html;
        snapshot.page = doc.page();
        snapshot.title = doc.title();
        bool saved = false;
        watch.start();
        clock.restart();
        // Runs on this thread until the work is handed to the worker.
        [](AutosaveService* s, AutosaveSnapshot snap, bool* done) -> QCoro::Task<void> {
            co_await s->saveNow(std::move(snap));
            *done = true;
        }(&autosave, snapshot, &saved);
        restCall.push_back(double(clock.nsecsElapsed()) / 1e6);
        waitFor([&] { return saved; }, 60000);
        restWall.push_back(double(clock.nsecsElapsed()) / 1e6);
        watch.stop();
        rest.push_back(watch.held());
        restLongest.push_back(watch.longest());

        // A whole tick as the timer runs it, through the document's own provider.
        clock.restart();
        bool ticked = false;
        [](AutosaveService* s, bool* done) -> QCoro::Task<void> {
            co_await s->tick();
            *done = true;
        }(&autosave, &ticked);
        waitFor([&] { return ticked; }, 60000);
        whole.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    const QString package = autosave.packageFile(autosave.currentId());
    std::printf("snapshot: %.1f MB package\n", QFileInfo(package).size() / 1e6);
    report("whole tick (wall)", whole);
    report("taking the HTML (wall, reported apart)", htmlTaking);
    report("taking the HTML: longest UI-thread hold", htmlHeld);
    report("first snapshot HTML, every picture (wall)", firstTaking);
    report("plain getHtml, for comparison (wall)", plainTaking);
    report("rest of the tick (wall: encode + write)", restWall);
    report("rest of the tick: on the UI thread", restCall);
    report("rest of the tick: event loop held >1 ms", rest);
    report("rest of the tick: longest UI-thread hold", restLongest);
    autosave.discardCurrent();
    app.dispose();
    return 0;
}
