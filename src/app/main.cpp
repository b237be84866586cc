#include "editorbridge.h"
#include "launcher.h"
#include "mainshell.h"
#include "mainwindow.h"
#include "orvelapp.h"
#include "platform.h"
#include "startupsteps.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>

#include <iostream>

using namespace orvel;

int main(int argc, char** argv)
{
    // Chromium refuses to start its sandbox as root and would end the whole program; root
    // cannot be sandboxed anyway, so the web view runs without it there. The page it shows is
    // our own, with a strict content policy and sanitised documents.
    if (platform::isPrivileged() && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The web view shares its graphics context with the window.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The editor page's own URL scheme must be known before the application object exists.
    EditorBridge::registerScheme();
    QElapsedTimer sinceStart;
    sinceStart.start();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ORVEL WORD"));
    QApplication::setOrganizationName(QStringLiteral("ORVEL"));
    QApplication::setApplicationVersion(QStringLiteral(ORVEL_VERSION_DISPLAY));
    QApplication::setDesktopFileName(QStringLiteral("orvel-word"));
    QApplication::setWindowIcon(QIcon(QApplication::applicationDirPath()
                                      + QStringLiteral("/data/app/assets/logo.png")));

    auto* window = static_cast<MainWindow*>(createLauncherWindow());
    OrvelApp orvel(window, initialDocumentPath(applicationArguments(QApplication::arguments())));

    // ORVEL_STARTUP_PROBE=1: report when the main window is revealed and quit (tests, benchmarks).
    if (qEnvironmentVariableIntValue("ORVEL_STARTUP_PROBE") == 1) {
        QObject::connect(&orvel, &OrvelApp::revealed, &app, [&] {
            std::cout << "revealed " << sinceStart.elapsed() << " ms"
                      << " maximized=" << window->isMaximized()
                      << " minimum=" << window->minimumWidth() << "x" << window->minimumHeight()
                      << " document=" << orvel.initialPath().value_or(QString()).toStdString()
                      << std::endl;
            QCoreApplication::quit();
        });
    }

    // After the splash: the frameless main window draws its own title bar around the shell.
    orvel.setMainFactory([window](const std::optional<QString>& initialPath) -> QWidget* {
        window->setWindowFlag(Qt::FramelessWindowHint, true);
        AppController::Options options;
        options.initialPath = initialPath;
        return new MainShell(options, window);
    });
    orvel.start();
    const int code = app.exec();
    delete window;
    return code;
}
