#pragma once

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <array>

class QSlider;

namespace orvel {

class AppController;
class StatusItem;

// The status bar's zoom: step buttons around a slider on the base-2 logarithm of the zoom, and
// the percentage, which opens the zoom dialog. Every change goes to AppController::setZoom;
// the control follows the zoom setting.
class ZoomControl : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::array<double, 12> kZoomSteps{0.25, 0.5, 0.75, 0.9, 1.0, 1.1,
                                                       1.25, 1.5, 2.0, 3.0, 4.0, 5.0};
    static constexpr double kMinZoom = 0.25;
    static constexpr double kMaxZoom = 5.0;
    // The slider moves in integer units: thousandths of a power of two.
    static constexpr int kSliderUnits = 1000;
    static constexpr int kSliderWidth = 130;
    static constexpr int kPercentWidth = 40;

    explicit ZoomControl(AppController& app, QWidget* parent = nullptr);

    // The first step above the zoom, or the largest zoom.
    static double zoomStepIn(double zoom);
    // The last step below the zoom, or the smallest zoom.
    static double zoomStepOut(double zoom);
    // The zoom at a slider position (log2 of the zoom): exactly 1 within 0.04 of it, else
    // rounded to the nearest 0.05.
    static double zoomFromSlider(double log2pos);
    // The slider position of a zoom, bounded to the slider's range.
    static int sliderValueFor(double zoom);
    // "125 %".
    static QString percentText(double zoom);

    QSlider* slider() const { return m_slider; }
    StatusItem* zoomOutButton() const { return m_out; }
    StatusItem* zoomInButton() const { return m_in; }
    StatusItem* percentButton() const { return m_percent; }

private:
    double currentZoom() const;
    void refresh();
    void sliderMoved(int value);
    QCoro::Task<void> askZoom();

    AppController& m_app;
    QPointer<AppController> m_appGuard;
    StatusItem* m_out;
    QSlider* m_slider;
    StatusItem* m_in;
    StatusItem* m_percent;
    // Set while a slider move is being applied, so the slider keeps the user's raw position.
    bool m_fromSlider = false;
};

} // namespace orvel
