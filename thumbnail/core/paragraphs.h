#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvel::thumb {

inline constexpr std::size_t kMaxParagraphs = 80;

struct Paragraph
{
    std::u32string text;
    // 0 body text, 1 to 3 a heading of that level.
    int kind = 0;

    bool operator==(const Paragraph&) const = default;
};

// Turns bytes that are not valid UTF-8 into text. The Windows provider passes the system's
// ANSI code page; without one, Windows-1252 is used.
using AnsiDecoder = std::u32string (*)(std::string_view bytes);

std::u32string decodeWindows1252(std::string_view bytes);

// Decodes the character references the thumbnail knows: amp, lt, gt, quot, apos, nbsp and
// numeric ones naming a valid code point. Everything else stays as written.
std::string decodeReferences(std::string_view bytes);

// The first paragraphs of an HTML text, headings h1 to h3 marked with their level. Content of
// head, style and script is left out; table cells run together inside each row.
std::vector<Paragraph> collectParagraphs(std::string_view html,
                                         std::size_t max = kMaxParagraphs,
                                         AnsiDecoder ansi = nullptr);

} // namespace orvel::thumb
