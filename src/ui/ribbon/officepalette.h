#pragma once

#include <QColor>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace orvel {

// What a colour button colours; selects the palette content, the empty choice and the memories.
enum class ColorKind { text, highlight, fill };

// The fixed colour tables of the palette panel and the shades of a theme column.
class OfficePalette
{
public:
    static const std::array<QColor, 10>& themeBases();
    static const std::array<QColor, 10>& standardColors();
    static const std::array<QColor, 15>& highlighterColors();

    // The six swatches of the theme column of c, from top to bottom.
    static std::array<QColor, 6> shades(const QColor& c);

    // WCAG 2.x relative luminance (0 for black, 1 for white).
    static double luminance(const QColor& c);
};

// "#RRGGBB" in upper case; alpha is dropped.
QString hexOf(const QColor& color);
// The inverse of hexOf, tolerant of "#abc" and a missing "#"; null for null or unparsable text.
std::optional<QColor> colorOf(const std::optional<QString>& text);

// Process-wide colour memories, one set per kind, lost when the program ends.
class ColorMemory
{
public:
    static QColor last(ColorKind kind);
    // Most recent first, at most ten, no repeats.
    static std::vector<QColor> recent(ColorKind kind);
    // A colour was applied: it becomes the last one and moves to the front of the recent list.
    static void remember(ColorKind kind, const QColor& color);
    // Back to the start-of-program values (tests).
    static void reset();

    static constexpr int kMaxRecent = 10;
};

} // namespace orvel
