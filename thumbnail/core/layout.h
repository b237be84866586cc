#pragma once

#include "paragraphs.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvel::thumb {

// The page's measures for a requested size cx: a portrait page cx high.
struct Geometry
{
    int width = 0;
    int height = 0;
    int margin = 0;
    // Character height of body text, in pixels.
    int base = 0;

    int columnLeft() const { return margin; }
    int columnRight() const { return width - margin; }
    int bottomLimit() const { return height - margin; }
};

// Nothing for sizes that give no pixel column or an unreasonably large bitmap.
std::optional<Geometry> geometryFor(int cx);

inline constexpr int kMaxSize = 4096;

struct TextStyle
{
    // Character height (the em), not the line height.
    int pixelHeight = 0;
    bool bold = false;
    // 0xRRGGBB.
    std::uint32_t colour = 0;

    bool operator==(const TextStyle&) const = default;
};

TextStyle styleFor(int kind, int base);

inline constexpr std::uint32_t kPageColour = 0xFFFFFF;
inline constexpr std::uint32_t kFrameColour = 0xCDD0D6;

// What the layout needs from a platform: fonts, metrics and text output. Linux draws with
// FreeType into a raster, Windows with GDI into a DIB section.
class Painter
{
public:
    virtual ~Painter() = default;
    virtual void fillRect(int x, int y, int w, int h, std::uint32_t colour) = 0;
    virtual void setStyle(const TextStyle& style) = 0;
    // Height of one line of text in the current style (ascent plus descent).
    virtual int lineHeight() = 0;
    virtual int textWidth(std::u32string_view text) = 0;
    // y is the top of the line.
    virtual void drawText(int x, int y, std::u32string_view text, std::uint32_t colour) = 0;
};

struct Line
{
    std::size_t paragraph = 0;
    std::u32string text;
    int x = 0;
    int y = 0;
    TextStyle style;
};

// Paragraphs broken into lines in the column, from the top margin down to the bottom limit.
// Each paragraph gets the lines that fit whole; the next starts half a base size below its
// measured bottom. When text is left over, the last line drawn ends with an ellipsis.
std::vector<Line> layOut(const std::vector<Paragraph>& paragraphs, const Geometry& g,
                         Painter& painter);

// The whole page: white sheet, frame, lines.
void drawPage(const std::vector<Paragraph>& paragraphs, const Geometry& g, Painter& painter);

// Sets the alpha byte of BGRA/ARGB pixels to opaque.
void makeOpaque(std::uint32_t* pixels, std::size_t count);

} // namespace orvel::thumb
