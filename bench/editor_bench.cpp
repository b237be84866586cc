// Editor page timings through the real bridge and page, offscreen: load time of generated
// documents and key-to-paint while typing. A program run by hand, see bench/README.md.
//
//   editor_bench [pages...] [--keys N] [--runs N] [--inline-html]
#include "benchsupport.h"
#include "pagesupport.h"
#include "editorbridge.h"
#include "editorpage.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QWebEngineView>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>
#include <limits>
#include <optional>

#ifdef Q_OS_LINUX
#include <unistd.h>
#endif

using namespace orvel;

namespace {

using orvel::bench::waitFor;

template<typename T>
T run(QCoro::Task<T>&& task, int timeoutMs = 120000)
{
    return orvel::bench::await<EditorBridgeException>(std::move(task), timeoutMs);
}

QString picture(int seed)
{
    QImage image(480, 300, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 480, 300);
    g.setColorAt(0, QColor::fromHsv((seed * 47) % 360, 160, 230));
    g.setColorAt(1, QColor::fromHsv((seed * 47 + 120) % 360, 200, 120));
    p.fillRect(image.rect(), g);
    p.setPen(Qt::white);
    p.drawEllipse(QPoint(240, 150), 90 + seed % 40, 60);
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

const char* const kWords[] = {"le", "document", "page", "texte", "bureau", "projet", "rapport",
                              "lundi", "équipe", "résultat", "client", "mesure", "année",
                              "analyse", "donnée", "chapitre", "section", "livre", "marché"};

QString sentence(int& seed, int words)
{
    QString s;
    for (int i = 0; i < words; ++i) {
        seed = (seed * 1103515245 + 12345) & 0x7fffffff;
        s += QString::fromUtf8(kWords[seed % std::size(kWords)]);
        s += i + 1 < words ? QLatin1Char(' ') : QLatin1Char('.');
    }
    s[0] = s[0].toUpper();
    return s;
}

// About one A4 page per section: a heading, paragraphs and a list; 50 tables spread over the
// document and a picture every fifth section.
QString document(int sections, const QStringList& pictures)
{
    const int tables = 50;
    int seed = 7;
    QString html;
    int tablesDone = 0;
    for (int s = 0; s < sections; ++s) {
        html += QStringLiteral("<h%1>Section %2 : %3</h%1>")
                    .arg(s % 3 == 0 ? 1 : 2)
                    .arg(s + 1)
                    .arg(sentence(seed, 4));
        for (int p = 0; p < 4; ++p) {
            html += QStringLiteral("<p>") + sentence(seed, 45) + QLatin1Char(' ')
                    + QStringLiteral("<strong>") + sentence(seed, 5) + QStringLiteral("</strong> ")
                    + sentence(seed, 25) + QStringLiteral("</p>");
        }
        html += s % 2 ? QStringLiteral("<ul>") : QStringLiteral("<ol>");
        for (int i = 0; i < 3; ++i)
            html += QStringLiteral("<li><p>") + sentence(seed, 10) + QStringLiteral("</p></li>");
        html += s % 2 ? QStringLiteral("</ul>") : QStringLiteral("</ol>");
        // Spread the tables evenly over the sections.
        while (tablesDone < tables && tablesDone * sections < (s + 1) * tables) {
            html += QStringLiteral("<table><tbody>");
            for (int r = 0; r < 3; ++r) {
                html += QStringLiteral("<tr>");
                for (int c = 0; c < 3; ++c) {
                    html += (r == 0 ? QStringLiteral("<th><p>") : QStringLiteral("<td><p>"))
                            + sentence(seed, 2)
                            + (r == 0 ? QStringLiteral("</p></th>") : QStringLiteral("</p></td>"));
                }
                html += QStringLiteral("</tr>");
            }
            html += QStringLiteral("</tbody></table>");
            ++tablesDone;
        }
        if (s % 5 == 2) {
            html += QStringLiteral("<p><img src=\"%1\" style=\"width: 50%\"></p>")
                        .arg(pictures[s % pictures.size()]);
        }
    }
    return html;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const double rank = p / 100.0 * double(v.size() - 1);
    const size_t lo = size_t(std::floor(rank));
    const size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (rank - double(lo));
}

std::vector<double> numbers(const Json& array)
{
    std::vector<double> v;
    if (array.is_array()) {
        for (const Json& x : array) {
            if (x.is_number())
                v.push_back(x.get<double>());
        }
    }
    return v;
}

// CPU time used so far by the page's process and by this one (every thread), in ms: unlike the
// elapsed times it hardly moves when other work shares the machine. Linux only; 0 elsewhere.
double processCpuMs(qint64 pid)
{
#ifdef Q_OS_LINUX
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    // After "pid (name) ": state is field 3; utime and stime are fields 14 and 15.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
#else
    Q_UNUSED(pid);
    return 0;
#endif
}

double cpuMs(EditorBridge& bridge)
{
    return processCpuMs(bridge.page()->renderProcessPid())
           + processCpuMs(QCoreApplication::applicationPid());
}

struct Load
{
    double answerMs;  // the page has answered setHtml
    double statsMs;   // the "stats" that count the last page have arrived
    double cpuMs;     // CPU time of both processes until then
};

// setHtml until the "stats" that count the last page; waits for the page to settle first.
Load load(EditorBridge& bridge, const QString& html, int pages)
{
    run(bridge.setHtml(QStringLiteral("<p>vide</p>")));
    if (!waitFor([&] { return bridge.stats().pages == 1; }, 30000))
        throw std::runtime_error("empty document still has several pages");
    const double cpu0 = cpuMs(bridge);
    QElapsedTimer t;
    t.start();
    run(bridge.setHtml(html));
    const double answered = double(t.nsecsElapsed()) / 1e6;
    if (!waitFor([&] { return bridge.stats().pages == pages; }, 120000))
        throw std::runtime_error("page count never reached");
    return {answered, double(t.nsecsElapsed()) / 1e6, cpuMs(bridge) - cpu0};
}

} // namespace

int main(int argc, char** argv)
{
    EditorBridge::prepareOffscreenProcess();
    QApplication app(argc, argv);

    std::vector<int> targets;
    // Documents given as HTML files (orvel-doc open X --html FILE) instead of generated ones.
    QStringList files;
    int keys = 100;
    int runs = 5;
    // Every document inside the request's script text, never through the web channel.
    bool inlineHtml = false;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--keys") && i + 1 < args.size())
            keys = args[++i].toInt();
        else if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = args[++i].toInt();
        else if (args[i] == QLatin1String("--inline-html"))
            inlineHtml = true;
        else if (args[i] == QLatin1String("--html") && i + 1 < args.size())
            files << args[++i];
        else
            targets.push_back(args[i].toInt());
    }
    if (targets.empty() && files.isEmpty())
        targets = {10, 50, 150, 300};

    // A typing probe of many keys on a long document can take longer than a user request.
    EditorBridge::Options options;
    options.requestTimeout = std::chrono::minutes(10);
    if (inlineHtml)
        options.channelHtmlFrom = std::numeric_limits<qsizetype>::max();
    EditorBridge bridge(options);
    if (!bench::showPage(bridge, QSize(1280, 900)))
        return 1;
    QStringList pictures;
    for (int i = 0; i < 4; ++i)
        pictures << picture(i);

    // The bridge's own share: a request carrying 2 MB to the page and back, on an empty page.
    {
        run(bridge.setHtml(QStringLiteral("<p>vide</p>")));
        const std::string pad(2 * 1000 * 1000, 'x');
        std::vector<double> trips;
        for (int r = 0; r < 5; ++r) {
            QElapsedTimer t;
            t.start();
            run(bridge.request(QStringLiteral("perfProbe"),
                               {{"action", "layoutInfo"}, {"pad", pad}}));
            trips.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        std::printf("Bridge round trip with a 2 MB argument: p50 %.1f ms\n\n",
                    percentile(trips, 50));
    }
    std::printf("| Pages | HTML | setHtml answered p50 | Load p50 | Load max | Load CPU p50 | "
                "Key→paint end p50 / p95 | Key→paint middle p50 / p95 | "
                "Frame work end p50 / p95 | Frame work middle p50 / p95 | "
                "CPU per key end / middle |\n"
                "|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const int target : targets) {
        try {
            // Calibrate the number of sections once on the real layout.
            int sections = target;
            QString html;
            int pages = 0;
            for (int attempt = 0; attempt < 3; ++attempt) {
                html = document(sections, pictures);
                run(bridge.setHtml(html));
                const Json info = run(bridge.request(QStringLiteral("perfProbe"),
                                                     {{"action", "layoutInfo"}}));
                pages = info.value("pages", 0);
                if (pages == target || pages <= 0)
                    break;
                sections = std::max(1, int(std::lround(double(sections) * target / pages)));
            }
            if (!waitFor([&] { return bridge.stats().pages == pages; }, 60000))
                throw std::runtime_error("stats and layout disagree on the page count");
            std::vector<double> loads;
            std::vector<double> answers;
            std::vector<double> loadCpu;
            for (int r = 0; r < runs; ++r) {
                const Load l = load(bridge, html, pages);
                loads.push_back(l.statsMs);
                answers.push_back(l.answerMs);
                loadCpu.push_back(l.cpuMs);
            }
            // Key to paint: each key right after the previous frame, so it waits for the next
            // frame to begin as well. Frame work: each key as a frame begins, timed to the end
            // of that frame (the key, repagination, style, layout and paint).
            std::vector<double> paint[2];
            std::vector<double> frame[2];
            double keyCpu[2] = {0, 0};
            const char* const where[] = {"end", "middle"};
            for (int w = 0; w < 2; ++w) {
                const double cpu0 = cpuMs(bridge);
                const Json result = run(bridge.request(
                    QStringLiteral("perfProbe"),
                    {{"action", "typing"}, {"where", where[w]}, {"keys", keys}}));
                paint[w] = numbers(result.value("keyToPaintMs", Json::array()));
                keyCpu[w] = (cpuMs(bridge) - cpu0) / std::max(1, keys);
                const Json inFrame = run(bridge.request(
                    QStringLiteral("perfProbe"),
                    {{"action", "typing"}, {"where", where[w]}, {"keys", keys},
                     {"at", "frameStart"}}));
                frame[w] = numbers(inFrame.value("keyToPaintMs", Json::array()));
            }
            std::printf("| %d | %.1f MB | %.0f ms | %.0f ms | %.0f ms | %.0f ms | %.1f / %.1f ms | "
                        "%.1f / %.1f ms | %.1f / %.1f ms | %.1f / %.1f ms | %.1f / %.1f ms |\n",
                        pages, double(html.toUtf8().size()) / 1e6, percentile(answers, 50),
                        percentile(loads, 50),
                        *std::max_element(loads.begin(), loads.end()), percentile(loadCpu, 50),
                        percentile(paint[0], 50), percentile(paint[0], 95),
                        percentile(paint[1], 50), percentile(paint[1], 95),
                        percentile(frame[0], 50), percentile(frame[0], 95),
                        percentile(frame[1], 50), percentile(frame[1], 95), keyCpu[0],
                        keyCpu[1]);
            std::fflush(stdout);
        } catch (const std::exception& e) {
            std::printf("| %d | failed: %s |\n", target, e.what());
        }
    }
    // A real document: from the start of its load until a key typed right after is painted,
    // which is when its reader can work in it.
    if (!files.isEmpty()) {
        std::printf("\n| Document | HTML | Pages | setHtml answered p50 | Usable (first key painted) "
                    "p50 / max | Whole document in p50 | Key→paint end p50 / p95 |\n"
                    "|---|---|---|---|---|---|---|\n");
    }
    for (const QString& file : files) {
        try {
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly))
                throw std::runtime_error("cannot read the file");
            const QString html = QString::fromUtf8(f.readAll());
            std::vector<double> answers;
            std::vector<double> usable;
            std::vector<double> whole;
            int pages = 0;
            for (int r = 0; r < runs; ++r) {
                run(bridge.setHtml(QStringLiteral("<p>vide</p>")));
                waitFor([&] { return bridge.stats().pages == 1; }, 30000);
                QElapsedTimer t;
                t.start();
                run(bridge.setHtml(html));
                answers.push_back(double(t.nsecsElapsed()) / 1e6);
                const Json first = run(bridge.request(
                    QStringLiteral("perfProbe"),
                    {{"action", "typing"}, {"where", "end"}, {"keys", 1}}));
                usable.push_back(double(t.nsecsElapsed()) / 1e6);
                // getHtml answers once the last part of the document is in.
                run(bridge.getHtml());
                whole.push_back(double(t.nsecsElapsed()) / 1e6);
                pages = first.value("pages", 0);
            }
            const Json typed = run(bridge.request(
                QStringLiteral("perfProbe"),
                {{"action", "typing"}, {"where", "end"}, {"keys", keys}}));
            const std::vector<double> paint = numbers(typed.value("keyToPaintMs", Json::array()));
            std::printf("| %s | %.1f MB | %d | %.0f ms | %.0f / %.0f ms | %.0f ms | %.1f / %.1f ms |\n",
                        QFileInfo(file).fileName().toUtf8().constData(),
                        double(html.toUtf8().size()) / 1e6, pages, percentile(answers, 50),
                        percentile(usable, 50), *std::max_element(usable.begin(), usable.end()),
                        percentile(whole, 50), percentile(paint, 50), percentile(paint, 95));
            std::fflush(stdout);
        } catch (const std::exception& e) {
            std::printf("| %s | failed: %s |\n", file.toUtf8().constData(), e.what());
        }
    }
    bridge.dispose();
    return 0;
}
