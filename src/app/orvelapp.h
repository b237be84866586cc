#pragma once

#include "mainwindow.h"
#include "splashscreen.h"
#include "startupsteps.h"

#include <QObject>
#include <QPointer>
#include <QSize>

#include <functional>
#include <optional>

namespace orvel {

// The root of the user interface: the splash while the start-up steps run, then the main
// content, revealed maximised.
class OrvelApp final : public QObject
{
    Q_OBJECT

public:
    // Creates the main content once the start-up steps are done (the window's future controller).
    using MainFactory = std::function<QWidget*(const std::optional<QString>& initialPath)>;

    OrvelApp(MainWindow* window, std::optional<QString> initialPath,
             std::vector<StartupStep> steps = StartupSteps::all(), QObject* parent = nullptr);
    ~OrvelApp() override;

    // The launcher's entry: fixed-size window shown with the splash.
    void start();

    void setMainFactory(MainFactory factory) { m_mainFactory = std::move(factory); }
    std::optional<QString> initialPath() const { return m_initialPath; }
    bool isMain() const { return m_main != nullptr; }
    bool isRevealed() const { return m_revealed; }
    MainWindow* window() const { return m_window; }
    SplashScreen* splash() const { return m_splash; }
    QWidget* mainContent() const { return m_main; }

    static constexpr QSize kMinimumMainSize{1000, 650};

signals:
    void mainEntered();
    void revealed();

private:
    QCoro::Task<void> enterMain();

    QPointer<MainWindow> m_window;
    std::optional<QString> m_initialPath;
    std::vector<StartupStep> m_steps;
    MainFactory m_mainFactory;
    QPointer<SplashScreen> m_splash;
    QPointer<QWidget> m_main;
    bool m_revealed = false;
};

} // namespace orvel
