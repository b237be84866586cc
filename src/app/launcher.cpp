/*
 * Creates the application's window, hidden and placed at the centre of the primary screen. The
 * placement arithmetic is a separate function that needs no screen, and works from a physical work
 * area and its scale.
 */
#include "launcher.h"

#include "mainwindow.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace orvel {

QPoint launcherOrigin(const std::optional<QRect>& area, double scale)
{
    if (!area || scale <= 0)
        return QPoint(10, 10);
    const auto axis = [scale](int extent, int start, int size) {
        // 3840 physical pixels at scale 2 give (3840 - 1800) / 2 / 2 = 510. A work area narrower
        // than the window gives a negative value, which becomes 0.
        const double v = ((extent - size * scale) / 2.0 + start) / scale;
        return v > 0 ? int(v) : 0;
    };
    return QPoint(axis(area->width(), area->x(), 900), axis(area->height(), area->y(), 600));
}

QWidget* createLauncherWindow()
{
    auto* window = new MainWindow;
    window->setWindowTitle(QStringLiteral("ORVEL WORD"));
    std::optional<QRect> physical;
    double scale = 1;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        scale = screen->devicePixelRatio();
        const QRect logical = screen->availableGeometry();
        // Qt reports logical pixels, while launcherOrigin() expects physical ones.
        physical = QRect(int(logical.x() * scale), int(logical.y() * scale),
                         int(logical.width() * scale), int(logical.height() * scale));
    }
    window->setGeometry(QRect(launcherOrigin(physical, scale), QSize(900, 600)));
    return window;
}

QStringList applicationArguments(const QStringList& commandLine)
{
    return commandLine.mid(1);
}

} // namespace orvel
