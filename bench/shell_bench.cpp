// Main window figures: the time from a click on a ribbon toggle to the editor's "state"
// answer, and the cost of rebuilding the whole window when the language changes.
//
//   QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 build/bin/shell_bench [runs]

#include "benchsupport.h"
#include "documentcontroller.h"
#include "editorbridge.h"
#include "hometab.h"
#include "mainshell.h"
#include "orvelformat.h"
#include "portablepaths.h"
#include "ribbon.h"
#include "ribbonsmallbutton.h"
#include "settingsservice.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orvel;
using namespace orvel::bench;

// Starts the real main window on a generated document and drives it from this one function, with
// paths and settings pointed at a temporary directory before the shell is built. Timing begins
// only once the shell reports that it has started and holds the document. The first loop clicks
// Bold and waits for the state that carries the flipped flag; the second switches the language and
// waits for the rebuilt signal and a repaint. Each loop connects its handler before acting and
// disconnects it before its local variables go away.
int main(int argc, char** argv)
{
    EditorBridge::prepareOffscreenProcess();
    QApplication qapp(argc, argv);
    const int runs = argc > 1 ? std::max(5, atoi(argv[1])) : 50;

    QTemporaryDir dir;
    PortablePaths::init({.baseDir = dir.path(), .canWrite = [](const QString&) { return true; }});
    SettingsService::init(dir.filePath("settings.json"));

    QString html;
    // arg replaces both %1 marks at once, so the heading and its paragraph carry the same number.
    for (int i = 0; i < 40; ++i)
        html += QStringLiteral("<h2>Section %1</h2><p>Un paragraphe de texte ordinaire, assez long "
                               "pour occuper une ligne entière de la page, numéro %1.</p>")
                    .arg(i);
    const QString path = dir.filePath("bench.orvel");
    {
        // The inner block closes the file, which writes out its buffer before the shell opens it.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(OrvelFormat::encode(html, PageSetup{}));
    }

    auto* window = new QWidget;
    window->resize(1600, 1000);
    AppController::Options options;
    options.editorAssetsDir = QCoreApplication::applicationDirPath() + "/data/app/assets/editor";
    options.initialPath = path;
    auto* shell = new MainShell(options, window);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(shell);
    window->show();
    if (!waitFor([&] { return shell->isStarted() && shell->controller().doc().hasDocument(); },
                 60000)) {
        std::fprintf(stderr, "the editor did not start\n");
        return 1;
    }
    AppController& app = shell->controller();
    EditorBridge& bridge = app.bridge();

    // Click to state: each click on Bold flips the bold flag the page reports.
    std::vector<double> clicks;
    for (int i = 0; i < runs; ++i) {
        auto* home = shell->ribbon()->findChild<HomeTab*>();
        RibbonSmallButton* bold = home->button(QStringLiteral("bold"));
        // The flag at the start of this pass; the answer is the first state that differs from it,
        // whether the click turned bold on or off.
        const bool before = bridge.state().text.bold;
        bool answered = false;
        QElapsedTimer t;
        // Connected before the click so that a quick answer is not missed. States that leave bold
        // unchanged are passed over, and answered lets only the first match add a sample.
        auto conn = QObject::connect(&bridge, &EditorBridge::stateChanged,
                                     [&](const EditorState& s) {
                                         if (s.text.bold != before && !answered) {
                                             answered = true;
                                             clicks.push_back(t.nsecsElapsed() / 1e6);
                                         }
                                     });
        t.start();
        QTest::mouseClick(bold, Qt::LeftButton);
        waitFor([&] { return answered; }, 5000);
        // The handler holds references to this pass's variables, so a late signal must not reach
        // it after they are gone.
        QObject::disconnect(conn);
        // Runs the event loop a little longer, so signals that trail this click can arrive before
        // the next pass reads the flag.
        QTest::qWait(20);
    }
    report("ribbon click -> state", clicks);

    // Language switch: from the setting to the rebuilt window drawn once.
    std::vector<double> rebuilds;
    // A fifth of the clicks but at least five: the default of 50 gives 10.
    for (int i = 0; i < std::max(5, runs / 5); ++i) {
        bool rebuilt = false;
        auto conn = QObject::connect(shell, &MainShell::rebuilt, [&] { rebuilt = true; });
        QElapsedTimer t;
        t.start();
        // The alternation makes each call after the first a real change of language.
        app.setLanguage(i % 2 == 0 ? QStringLiteral("en") : QStringLiteral("fr"));
        waitFor([&] { return rebuilt; }, 5000);
        // repaint draws at once, where update would only queue the drawing and leave it out of the
        // time.
        window->repaint();
        rebuilds.push_back(t.nsecsElapsed() / 1e6);
        QObject::disconnect(conn);
        QTest::qWait(50);
    }
    report("language switch -> rebuilt, drawn", rebuilds);

    // Takes the shell, its child, down with it while the application object still exists.
    delete window;
    return 0;
}
