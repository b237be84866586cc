#pragma once

#include <QPoint>
#include <QRect>
#include <QStringList>

#include <optional>

class QWidget;

namespace orvel {

// Origin of the launcher's 900 × 600 window on the primary screen's work area (in physical
// pixels, with its scale), in logical pixels; (10, 10) when the screen cannot be read.
QPoint launcherOrigin(const std::optional<QRect>& physicalWorkArea, double scale);

// The top-level window the application lives in: hidden, 900 × 600, centred, "ORVEL WORD".
QWidget* createLauncherWindow();

// The arguments handed to the application: the command line without the program name.
QStringList applicationArguments(const QStringList& commandLine);

} // namespace orvel
