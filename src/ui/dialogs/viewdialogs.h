#pragma once

#include "docstats.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <array>
#include <optional>

namespace orvel {

class S;

// The statistics of the document as the page last reported them; completes when closed.
QCoro::Task<void> showStatsDialog(QWidget* context, DocStats stats);
// Preset chips and a percentage field; the chosen factor (1.0 = 100 %), or nothing when
// cancelled.
QCoro::Task<std::optional<double>> showZoomDialog(QWidget* context, double current);

// The rules behind the two dialogs.
struct ViewDialogs
{
    static constexpr int kWordsPerMinute = 230;
    static constexpr int kMinPercent = 25;
    static constexpr int kMaxPercent = 500;
    static constexpr std::array<int, 7> kZoomPresets{50, 75, 100, 125, 150, 200, 300};

    // ⌈words / 230⌉, 0 for no words.
    static int readingMinutes(int words);
    // "—", "≈ 1 min", "≈ n min".
    static QString readingTimeText(const S& s, int words);
    // The count with the digit grouping of the interface locale.
    static QString countText(const S& s, qint64 count);
    // The factor × 100 taken to the nearest integer.
    static int percentOf(double factor);
    // The preset equal to the factor's percentage, if any.
    static std::optional<int> presetFor(double factor);
    // The trimmed text as a whole number of percent within 25–500, as a factor.
    static std::optional<double> parseZoomText(const QString& text);
};

} // namespace orvel
