/*
 * Shows an animated splash while running a list of asynchronous steps one after the other. The
 * first show event starts the run; each finished step moves the progress value, and two animations
 * turn time into the picture's fade and the bar's length. After the last step the run waits out
 * the minimum display time, then emits finished() and calls the completion callback. A step that
 * throws SplashFailure ends the run with a failure panel instead, and the callback is not called.
 */
#include "splashscreen.h"

#include "failurepanel.h"
#include "localization.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>

#include <qcoro/qcorotimer.h>

#include <algorithm>

namespace orvel {

namespace {

const QColor kBlueDark(0x16, 0x3D, 0xB0);
const QColor kOrange(0xFF, 0x9F, 0x1C);

} // namespace

SplashScreen::SplashScreen(std::vector<StartupStep> steps, std::function<void()> onDone,
                           const QString& languageCode, QWidget* parent)
    : QWidget(parent)
    , m_steps(std::move(steps))
    , m_onDone(std::move(onDone))
    , m_language(languageCode)
{
    const bool english = m_language == QLatin1String("en");
    m_picture.load(assetsDir() + (english ? QStringLiteral("/splash_en.jpg")
                                          : QStringLiteral("/splash.jpg")));
    // paintEvent() fills the whole rectangle first, so Qt need not erase behind it. Painting that
    // left pixels untouched would show stale content.
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_introAnimation.setDuration(1100);
    m_introAnimation.setStartValue(0.0);
    m_introAnimation.setEndValue(1.0);
    m_introAnimation.setEasingCurve(QEasingCurve::OutQuad);
    connect(&m_introAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_intro = v.toDouble();
        update();
    });

    m_barAnimation.setDuration(380);
    m_barAnimation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_barAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_shownProgress = v.toDouble();
        update();
    });
}

SplashScreen::~SplashScreen() = default;

QString SplashScreen::assetsDir()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/data/app/assets");
}

QRect SplashScreen::progressBarRect(bool english, const QSize& size)
{
    // Each picture leaves a calm band under its tagline for the bar; the English tagline sits a
    // little lower, and so does its bar.
    const double sy = size.height() / 600.0;
    const double sx = size.width() / 900.0;
    // At 900 × 600 the bar starts at (64, 508) in English and (64, 498) otherwise. Only the
    // position scales with the window; the bar stays 360 × 4.
    const int y = int((english ? 508 : 498) * sy);
    return QRect(int(64 * sx), y, 360, 4);
}

void SplashScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Hiding and showing the widget again brings another show event, but the steps must run only
    // once.
    if (m_started)
        return;
    m_started = true;
    m_introAnimation.start();
    run();
}

void SplashScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The panel is in no layout, so it has to be resized by hand to keep covering the splash.
    if (m_panel)
        m_panel->setGeometry(rect());
}

void SplashScreen::setProgress(double value)
{
    m_progress = value;
    m_barAnimation.stop();
    // Starts from the length now on screen, so a step that ends during the previous animation does
    // not make the bar jump.
    m_barAnimation.setStartValue(m_shownProgress);
    m_barAnimation.setEndValue(value);
    m_barAnimation.start();
    emit progressChanged(value);
}

QCoro::Task<void> SplashScreen::run()
{
    // The widget can be destroyed while a step is awaited. Every resumption therefore checks this
    // pointer before touching a member.
    QPointer<SplashScreen> self(this);
    QElapsedTimer clock;
    clock.start();
    const size_t count = m_steps.size();
    for (size_t i = 0; i < count; ++i) {
        // The step's callable lives in this frame: a step still running when the splash goes
        // away must not lose its captures.
        const StartupStep step = m_steps[i];
        try {
            co_await step();
        } catch (const SplashFailure& failure) {
            if (!self)
                co_return;
            m_failure = failure;
            m_panel = new FailurePanel(failure.title(), failure.message(), S(m_language), this);
            m_panel->setGeometry(rect());
            m_panel->show();
            m_panel->raise();
            update();
            emit failed();
            co_return;
        }
        if (!self)
            co_return;
        m_stepsRun = int(i + 1);
        // With six steps, the second one done gives 2 / 6, about 0.33. A hidden splash still
        // counts its steps but leaves the bar alone.
        if (isVisible())
            setProgress(double(i + 1) / double(count));
    }
    // Nanoseconds to microseconds: steps that took 1,500,000 µs leave 600,000 µs to wait.
    const qint64 elapsed = clock.nsecsElapsed() / 1000;
    if (elapsed < kMinimumMicros)
        co_await QCoro::sleepFor(std::chrono::microseconds(kMinimumMicros - elapsed));
    // A splash hidden or destroyed in the meantime must not open the main content.
    if (!self || !isVisible())
        co_return;
    emit finished();
    if (m_onDone)
        m_onDone();
}

void SplashScreen::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(rect(), kBlueDark);

    if (!m_picture.isNull()) {
        // Cover the window, fading in and settling from 105 % to 100 %.
        const double scale = 1.05 - 0.05 * m_intro;
        // A 1600 × 1000 picture in a 900 × 600 window covers it at 960 × 600. At the start of the
        // fade it is drawn at 1008 × 630 from (-54, -15), so the overflow is cut equally on
        // opposite sides.
        const QSizeF cover = QSizeF(m_picture.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
        const QSizeF drawn = cover * scale;
        const QRectF target(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn);
        p.setOpacity(m_intro);
        p.drawImage(target, m_picture);
        p.setOpacity(1);
    }

    const bool english = m_language == QLatin1String("en");
    const QRect bar = progressBarRect(english, size());
    QPainterPath track;
    track.addRoundedRect(bar, 2, 2);
    p.fillPath(track, QColor(255, 255, 255, int(255 * 0.22)));
    // The lower bound keeps about 7 of the 360 pixels lit before any step is done.
    const double fraction = std::clamp(m_shownProgress, 0.02, 1.0);
    const QRectF fill(bar.x(), bar.y(), bar.width() * fraction, bar.height());
    // Three faint shapes reach 4.5, 3 and 1.5 pixels beyond the bar. They overlap, so the glow is
    // strongest next to it.
    for (int glow = 3; glow >= 1; --glow) {
        QPainterPath halo;
        halo.addRoundedRect(fill.adjusted(-glow * 1.5, -glow * 1.5, glow * 1.5, glow * 1.5), 4, 4);
        QColor c = kOrange;
        c.setAlphaF(0.10);
        p.fillPath(halo, c);
    }
    QPainterPath filled;
    filled.addRoundedRect(fill, 2, 2);
    p.fillPath(filled, kOrange);

    const S s(m_language);
    QFont label = font();
    label.setPixelSize(13);
    p.setFont(label);
    p.setPen(Qt::white);
    p.drawText(QRect(bar.x(), bar.bottom() + 9, 360, 20), Qt::AlignLeft | Qt::AlignTop, s.loading());

    QFont small = font();
    small.setPixelSize(12);
    p.setFont(small);
    p.setPen(QColor(255, 255, 255, 150));
    p.drawText(rect().adjusted(0, 0, -18, -14), Qt::AlignRight | Qt::AlignBottom,
               QStringLiteral("Version 1.0.1"));
}

} // namespace orvel
