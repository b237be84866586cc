#pragma once

#include "startupsteps.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

namespace orvel {

class FailurePanel;

// Runs the start-up steps under the splash picture and shows their progress; a failed step
// shows the failure panel and stops everything.
class SplashScreen final : public QWidget
{
    Q_OBJECT

public:
    // The splash's texts take the language of `languageCode` for its whole life.
    SplashScreen(std::vector<StartupStep> steps, std::function<void()> onDone,
                 const QString& languageCode, QWidget* parent = nullptr);
    ~SplashScreen() override;

    double progress() const { return m_progress; }
    // The fraction the bar is drawing now (animated towards progress()).
    double shownProgress() const { return m_shownProgress; }
    bool hasFailure() const { return m_failure.has_value(); }
    std::optional<SplashFailure> failure() const { return m_failure; }
    int stepsRun() const { return m_stepsRun; }
    QString languageCode() const { return m_language; }

    // Minimum time on screen, from the start of the first step.
    static constexpr qint64 kMinimumMicros = 2'100'000;

    static QString assetsDir();
    // Where the bar stands over each picture, in window coordinates of the 900 × 600 splash.
    static QRect progressBarRect(bool english, const QSize& size);

signals:
    void progressChanged(double progress);
    void failed();
    void finished();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> run();
    void setProgress(double value);

    std::vector<StartupStep> m_steps;
    std::function<void()> m_onDone;
    QString m_language;
    QImage m_picture;
    double m_progress = 0;
    double m_shownProgress = 0;
    double m_intro = 0;
    bool m_started = false;
    int m_stepsRun = 0;
    std::optional<SplashFailure> m_failure;
    QVariantAnimation m_introAnimation;
    QVariantAnimation m_barAnimation;
    QPointer<FailurePanel> m_panel;
};

} // namespace orvel
