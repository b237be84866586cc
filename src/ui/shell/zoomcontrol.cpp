/*
 * Shows the zoom setting as a slider position and a percentage, and turns clicks, drags and the
 * dialog's answer into setZoom() calls on the controller. The value lives in the settings:
 * refresh() copies it into the widgets, while the handlers work out a new zoom and hand it over.
 * The slider runs on log2 of the zoom, so equal distances multiply the zoom by equal factors. A
 * signal blocker and m_fromSlider keep the two directions from feeding each other.
 */
#include "zoomcontrol.h"

#include "appcontroller.h"
#include "settingsservice.h"
#include "statusbar.h"

#include <QHBoxLayout>
#include <QSlider>

#include <cmath>

namespace orvel {

namespace {

constexpr double kSnap = 0.04;
// Treats a zoom a hair off a step as being on it: from 1.0995, stepping in gives 1.25 rather than
// 1.1.
constexpr double kStepTolerance = 0.001;

// log2(0.25) is -2 and log2(5) about 2.322, so the slider runs from -2000 to 2322.
const int kSliderMin =
    int(std::lround(std::log2(ZoomControl::kMinZoom) * ZoomControl::kSliderUnits));
const int kSliderMax =
    int(std::lround(std::log2(ZoomControl::kMaxZoom) * ZoomControl::kSliderUnits));

} // namespace

ZoomControl::ZoomControl(AppController& app, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_appGuard(&app)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    m_out = new StatusItem(Icon::minus, this);
    m_out->setObjectName(QStringLiteral("zoomOut"));
    m_out->setAction([this] { m_app.setZoom(zoomStepOut(currentZoom())); });
    layout->addWidget(m_out);

    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("zoomSlider"));
    m_slider->setFixedWidth(kSliderWidth);
    m_slider->setRange(kSliderMin, kSliderMax);
    // Keyboard steps of 0.05 and 0.25 powers of two.
    m_slider->setSingleStep(kSliderUnits / 20);
    m_slider->setPageStep(kSliderUnits / 4);
    m_slider->setFocusPolicy(Qt::NoFocus);
    connect(m_slider, &QSlider::valueChanged, this, &ZoomControl::sliderMoved);
    layout->addWidget(m_slider);

    m_in = new StatusItem(Icon::plus, this);
    m_in->setObjectName(QStringLiteral("zoomIn"));
    m_in->setAction([this] { m_app.setZoom(zoomStepIn(currentZoom())); });
    layout->addWidget(m_in);

    m_percent = new StatusItem(std::nullopt, this);
    m_percent->setObjectName(QStringLiteral("zoomPercent"));
    m_percent->setFixedWidth(kPercentWidth);
    m_percent->setPadding(2);
    m_percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_percent->setToolTip(QStringLiteral("Zoom…"));
    m_percent->setAction([this] { m_app.launch(askZoom()); });
    layout->addWidget(m_percent);

    if (SettingsService::isInitialized())
        connect(&SettingsService::instance(), &SettingsService::changed, this,
                &ZoomControl::refresh);
    refresh();
}

double ZoomControl::zoomStepIn(double zoom)
{
    for (double step : kZoomSteps) {
        if (step > zoom + kStepTolerance)
            return step;
    }
    return kMaxZoom;
}

double ZoomControl::zoomStepOut(double zoom)
{
    for (auto it = kZoomSteps.rbegin(); it != kZoomSteps.rend(); ++it) {
        if (*it < zoom - kStepTolerance)
            return *it;
    }
    return kMinZoom;
}

double ZoomControl::zoomFromSlider(double log2pos)
{
    const double zoom = std::pow(2.0, log2pos);
    // Makes 100 % easy to hit: 1.03 would otherwise round to 1.05.
    if (std::abs(zoom - 1.0) < kSnap)
        return 1.0;
    // Halves round up: floor(x + 0.5), not the away-from-zero std::round.
    const double rounded = std::floor(zoom * 20 + 0.5) / 20;
    return std::clamp(rounded, kMinZoom, kMaxZoom);
}

int ZoomControl::sliderValueFor(double zoom)
{
    const double bounded = std::clamp(zoom, kMinZoom, kMaxZoom);
    return std::clamp(int(std::lround(std::log2(bounded) * kSliderUnits)), kSliderMin, kSliderMax);
}

QString ZoomControl::percentText(double zoom)
{
    // Rounding matters: 1.15 * 100 lands just below 115 in binary, and truncation would show 114.
    return QString::number(std::lround(zoom * 100)) + QStringLiteral(" %");
}

double ZoomControl::currentZoom() const
{
    return SettingsService::isInitialized() ? m_app.settings().zoom : 1.0;
}

void ZoomControl::refresh()
{
    const double zoom = currentZoom();
    m_percent->setText(percentText(zoom));
    if (!m_fromSlider && !m_slider->isSliderDown()) {
        // Without the blocker, setValue() would reach sliderMoved(), which rounds to 0.05: a zoom
        // of 1.33 would be written back as 1.35.
        const QSignalBlocker block(m_slider);
        m_slider->setValue(sliderValueFor(zoom));
    }
}

void ZoomControl::sliderMoved(int value)
{
    const double zoom = zoomFromSlider(double(value) / kSliderUnits);
    if (zoom == currentZoom())
        return;
    // Position 100 means 1.072, which rounds to 1.05, whose own position is 70. A refresh() during
    // setZoom() would pull the handle back there.
    m_fromSlider = true;
    m_app.setZoom(zoom);
    m_fromSlider = false;
}

QCoro::Task<void> ZoomControl::askZoom()
{
    if (!m_app.decisions().canAsk())
        co_return;
    // Copied into the coroutine, because members must not be touched once the await has resumed.
    QPointer<AppController> app = m_appGuard;
    const std::optional<double> chosen = co_await m_app.decisions().askZoom(currentZoom());
    // The bar may have been rebuilt meanwhile; the controller outlives it.
    if (chosen && app)
        app->setZoom(*chosen);
}

} // namespace orvel
