#include "orvelapp.h"

#include "libreofficeservice.h"
#include "mainwindow.h"
#include "portablepaths.h"
#include "qttexts.h"
#include "splashscreen.h"
#include "localization.h"

#include <QCoreApplication>
#include <QTimer>

#include <qcoro/qcorotimer.h>

namespace orvel {

OrvelApp::OrvelApp(MainWindow* window, std::optional<QString> initialPath,
                   std::vector<StartupStep> steps, QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_initialPath(std::move(initialPath))
    , m_steps(std::move(steps))
{
    // Until the main shell exists the window is empty after the splash.
    m_mainFactory = [](const std::optional<QString>&) { return new QWidget; };
}

OrvelApp::~OrvelApp() = default;

void OrvelApp::start()
{
    // The splash lives in the launcher's fixed 900 × 600 window.
    m_window->setFixedSize(m_window->size());
    m_splash = new SplashScreen(
        m_steps, [this] { enterMain(); }, S::current().code());
    m_window->setContent(m_splash);
    m_window->show();
    m_window->activateWindow();
    m_window->setFocus();
}

QCoro::Task<void> OrvelApp::enterMain()
{
    QPointer<OrvelApp> self(this);
    m_window->hide();
    // The settings are read by now: Qt's own dialogs speak the program's language.
    new QtTexts(this);
    m_main = m_mainFactory(m_initialPath);
    m_window->setContent(m_main);
    emit mainEntered();

    // Wait for the next frame, then reveal the window only once it is maximised and drawn.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self || !m_window)
        co_return;
    m_window->setWindowOpacity(0);
    m_window->setMinimumSize(kMinimumMainSize);
    m_window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_window->show();
    m_window->showMaximized();
    co_await QCoro::sleepFor(std::chrono::milliseconds(120));
    if (!self || !m_window)
        co_return;
    m_window->repaint();
    co_await QCoro::sleepFor(std::chrono::milliseconds(80));
    if (!self || !m_window)
        co_return;
    m_window->setWindowOpacity(1);
    m_window->activateWindow();
    m_window->setFocus();
    m_revealed = true;
    emit revealed();
    // Loads the converter and its profile in the background, never awaited, then keeps one
    // running for fast conversions.
    if (PortablePaths::isInitialized())
        LibreOfficeService::instance().warmUp(true);
}

} // namespace orvel
