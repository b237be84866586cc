#include "layout.h"

#include <algorithm>

namespace orvel::thumb {

namespace {

constexpr char32_t kEllipsis = U'\u2026';

// Breaks one paragraph like a word-wrapping text box: at spaces, and inside a word only when
// the word alone is wider than the column. Stops after maxLines: the rest could not be shown,
// and a long paragraph must not be measured to its end.
std::vector<std::u32string> wrap(const std::u32string& text, int width, std::size_t maxLines,
                                 Painter& painter)
{
    std::vector<std::u32string> lines;
    std::u32string line;
    std::size_t i = 0;
    while (i < text.size() && lines.size() <= maxLines) {
        const std::size_t wordEnd = std::min(text.find(U' ', i), text.size());
        const std::u32string_view word(text.data() + i, wordEnd - i);
        std::u32string candidate = line.empty() ? std::u32string(word)
                                                : line + U' ' + std::u32string(word);
        if (painter.textWidth(candidate) <= width) {
            line = std::move(candidate);
        } else if (!line.empty() && painter.textWidth(word) <= width) {
            lines.push_back(std::move(line));
            line = std::u32string(word);
        } else {
            // A word wider than the column: as many characters per line as fit, at least one.
            if (!line.empty())
                lines.push_back(std::move(line));
            line.clear();
            for (char32_t c : word) {
                if (lines.size() > maxLines)
                    break;
                std::u32string longer = line + c;
                if (!line.empty() && painter.textWidth(longer) > width) {
                    lines.push_back(std::move(line));
                    longer = std::u32string(1, c);
                }
                line = std::move(longer);
            }
        }
        i = wordEnd + 1;
    }
    if (!line.empty())
        lines.push_back(std::move(line));
    return lines;
}

// The line shortened until it and an ellipsis fit the column.
std::u32string withEllipsis(std::u32string text, int width, Painter& painter)
{
    while (!text.empty() && painter.textWidth(text + kEllipsis) > width)
        text.pop_back();
    while (!text.empty() && text.back() == U' ')
        text.pop_back();
    return text + kEllipsis;
}

} // namespace

std::optional<Geometry> geometryFor(int cx)
{
    if (cx < 2 || cx > kMaxSize)
        return std::nullopt;
    Geometry g;
    // cx × 0.72 truncated, in integers so no rounding of 0.72 can take a pixel off.
    g.width = int(std::int64_t(cx) * 72 / 100);
    g.height = cx;
    g.margin = std::max(g.width / 11, 6);
    g.base = std::max(cx / 24, 7);
    return g;
}

TextStyle styleFor(int kind, int base)
{
    switch (kind) {
    case 1:
        return {base * 14 / 10, true, 0x1F4E79};
    case 2:
        return {base * 12 / 10, true, 0x28282C};
    case 3:
        return {base, true, 0x28282C};
    default:
        return {base, false, 0x28282C};
    }
}

std::vector<Line> layOut(const std::vector<Paragraph>& paragraphs, const Geometry& g,
                         Painter& painter)
{
    std::vector<Line> out;
    const int width = g.columnRight() - g.columnLeft();
    // Small sizes leave no column between the margins; nothing can be drawn then.
    if (width <= 0)
        return out;
    bool leftOver = false;
    int y = g.margin;
    for (std::size_t p = 0; p < paragraphs.size(); ++p) {
        if (y > g.bottomLimit()) {
            leftOver = true;
            break;
        }
        const TextStyle style = styleFor(paragraphs[p].kind, g.base);
        painter.setStyle(style);
        const int lineHeight = std::max(painter.lineHeight(), 1);
        // One line more than the room holds is enough to know the paragraph is cut.
        const std::size_t room = std::size_t(g.bottomLimit() - y) / std::size_t(lineHeight) + 1;
        std::vector<std::u32string> lines = wrap(paragraphs[p].text, width, room, painter);
        const std::int64_t measuredBottom = y + std::int64_t(lines.size()) * lineHeight;
        const std::int64_t boxBottom = std::min<std::int64_t>(measuredBottom, g.bottomLimit());
        std::size_t fitting = 0;
        while (fitting < lines.size() && y + std::int64_t(fitting + 1) * lineHeight <= boxBottom)
            ++fitting;
        for (std::size_t l = 0; l < fitting; ++l)
            out.push_back({p, std::move(lines[l]), g.columnLeft(), y + int(l) * lineHeight, style});
        if (fitting < lines.size()) {
            leftOver = true;
            break;
        }
        y = int(measuredBottom) + g.base / 2;
    }
    if (leftOver && !out.empty()) {
        Line& last = out.back();
        painter.setStyle(last.style);
        last.text = withEllipsis(std::move(last.text), width, painter);
    }
    return out;
}

void drawPage(const std::vector<Paragraph>& paragraphs, const Geometry& g, Painter& painter)
{
    painter.fillRect(0, 0, g.width, g.height, kPageColour);
    painter.fillRect(0, 0, g.width, 1, kFrameColour);
    painter.fillRect(0, g.height - 1, g.width, 1, kFrameColour);
    painter.fillRect(0, 0, 1, g.height, kFrameColour);
    painter.fillRect(g.width - 1, 0, 1, g.height, kFrameColour);
    for (const Line& line : layOut(paragraphs, g, painter)) {
        painter.setStyle(line.style);
        painter.drawText(line.x, line.y, line.text, line.style.colour);
    }
}

void makeOpaque(std::uint32_t* pixels, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        pixels[i] |= 0xFF000000u;
}

} // namespace orvel::thumb
