/*
 * Turns HTML bytes into a bounded list of plain-text paragraphs with heading levels.
 * collectParagraphs makes a single pass that separates tags from text and feeds the text bytes to
 * a Collector; a block tag, opening or closing, ends the current paragraph. Collector::end() then
 * decodes character references, reads the bytes as UTF-8 or through a fallback decoder, collapses
 * white space and drops what is empty. A heading's level has to be set after end(), because end()
 * resets it. No tree is built, and malformed markup raises no error.
 */
#include "paragraphs.h"

#include <algorithm>
#include <array>
#include <optional>

namespace orvel::thumb {

namespace {

// Longest distance from "&" to its ";".
constexpr std::size_t kMaxReference = 10;

// Expects a code point that passed validCodePoint() or comes from the named table, and does no
// check of its own. U+00E9 takes two bytes: 0xC0 | 3 gives C3 and 0x80 | 0x29 gives A9.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | cp >> 6));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | cp >> 12));
        out.push_back(char(0x80 | (cp >> 6 & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | cp >> 18));
        out.push_back(char(0x80 | (cp >> 12 & 0x3F)));
        out.push_back(char(0x80 | (cp >> 6 & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

bool validCodePoint(std::uint32_t cp)
{
    return cp != 0 && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

// A numeric reference's code point; nothing for an empty, non-digit or out-of-range number.
// Digits are accumulated with a ceiling, so no count of digits can overflow.
std::optional<char32_t> numericReference(std::string_view name)
{
    int base = 10;
    // The caller has already seen the leading '#', so removing it needs no check.
    name.remove_prefix(1);
    if (!name.empty() && (name[0] == 'x' || name[0] == 'X')) {
        base = 16;
        name.remove_prefix(1);
    }
    if (name.empty())
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : name) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return std::nullopt;
        // 0x110000 is one above the largest code point: once reached, further digits keep the
        // value there and validCodePoint() turns it down. The ceiling times 16 plus 15 still fits
        // in 32 bits.
        value = std::min<std::uint32_t>(value * std::uint32_t(base) + std::uint32_t(digit),
                                        0x110000);
    }
    if (!validCodePoint(value))
        return std::nullopt;
    return char32_t(value);
}

std::optional<char32_t> namedReference(std::string_view name)
{
    static constexpr std::array<std::pair<std::string_view, char32_t>, 6> names = {{
        {"amp", U'&'}, {"lt", U'<'}, {"gt", U'>'}, {"quot", U'"'}, {"apos", U'\''},
        {"nbsp", U' '},
    }};
    for (const auto& [n, c] : names) {
        if (n == name)
            return c;
    }
    if (!name.empty() && name[0] == '#')
        return numericReference(name);
    return std::nullopt;
}

// Decodes UTF-8; nothing when the bytes are not valid UTF-8 (overlong forms, surrogates and
// values above U+10FFFF included).
std::optional<std::u32string> decodeUtf8(std::string_view s)
{
    std::u32string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = std::uint8_t(s[i]);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        int extra = 0;
        std::uint32_t cp = 0;
        // min is the smallest value that needs this many bytes. C0 80 decodes to 0, below 0x80,
        // and is refused as overlong.
        std::uint32_t min = 0;
        if ((b & 0xE0) == 0xC0) {
            extra = 1, cp = b & 0x1F, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, cp = b & 0x0F, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, cp = b & 0x07, min = 0x10000;
        } else {
            return std::nullopt;
        }
        // The sequence needs extra + 1 bytes: E2 82 at the end of the text has two of three and
        // fails before the missing byte is read.
        if (s.size() - i <= std::size_t(extra))
            return std::nullopt;
        for (int k = 1; k <= extra; ++k) {
            const auto c = std::uint8_t(s[i + std::size_t(k)]);
            if ((c & 0xC0) != 0x80)
                return std::nullopt;
            cp = cp << 6 | (c & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return std::nullopt;
        out.push_back(char32_t(cp));
        i += std::size_t(extra) + 1;
    }
    return out;
}

bool isSpace(char32_t c)
{
    return c == U'\t' || c == U'\n' || c == U'\r' || c == U' ' || c == 0xA0;
}

// A run of white space becomes one space, written only when another character follows, which drops
// leading and trailing space as well.
std::u32string collapseSpaces(const std::u32string& s)
{
    std::u32string out;
    out.reserve(s.size());
    bool pending = false;
    for (char32_t c : s) {
        if (isSpace(c)) {
            pending = !out.empty();
            continue;
        }
        if (pending)
            out.push_back(U' ');
        pending = false;
        out.push_back(c);
    }
    return out;
}

bool isAsciiAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

class Collector
{
public:
    Collector(std::size_t max, AnsiDecoder ansi) : m_max(max), m_ansi(ansi) {}

    bool full() const { return m_out.size() >= m_max; }

    void text(char c) { m_bytes.push_back(c); }

    // Ends the current paragraph and starts an empty one of kind 0. At the maximum the text is
    // thrown away, so the last call after the scan cannot exceed it.
    void end()
    {
        if (!full()) {
            const std::string decoded = decodeReferences(m_bytes);
            // One invalid sequence sends the whole paragraph to the fallback decoder, while its
            // neighbours may still be read as UTF-8.
            auto utf = decodeUtf8(decoded);
            std::u32string text = utf ? std::move(*utf)
                                      : (m_ansi ? m_ansi : decodeWindows1252)(decoded);
            text = collapseSpaces(text);
            if (!text.empty())
                m_out.push_back({std::move(text), m_kind});
        }
        m_bytes.clear();
        m_kind = 0;
    }

    void setKind(int kind) { m_kind = kind; }
    std::vector<Paragraph> take() { return std::move(m_out); }

private:
    std::size_t m_max;
    AnsiDecoder m_ansi;
    std::string m_bytes;
    int m_kind = 0;
    std::vector<Paragraph> m_out;
};

} // namespace

std::u32string decodeWindows1252(std::string_view bytes)
{
    // 0x80 to 0x9F; the five unassigned bytes map to the C1 controls of the same value.
    static constexpr std::array<char16_t, 32> high = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::u32string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = std::uint8_t(c);
        // Outside 0x80 to 0x9F a byte is its own code point: 0x93 uses entry 19, U+201C, while
        // 0xE9 stays U+00E9.
        out.push_back(b >= 0x80 && b < 0xA0 ? char32_t(high[b - 0x80]) : char32_t(b));
    }
    return out;
}

std::string decodeReferences(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        if (s[i] != '&') {
            out.push_back(s[i++]);
            continue;
        }
        // Only a short window is searched, so a text full of lone ampersands stays linear.
        const std::size_t semi =
            s.substr(0, std::min(s.size(), i + 1 + kMaxReference)).find(';', i + 1);
        if (semi != std::string_view::npos) {
            // The scan resumes behind the semicolon, so a decoded ampersand cannot start another
            // reference: "&amp;lt;" gives "&lt;".
            if (const auto c = namedReference(s.substr(i + 1, semi - i - 1))) {
                appendUtf8(out, *c);
                i = semi + 1;
                continue;
            }
        }
        // Unknown or unterminated: the ampersand stays and the text after it is read again,
        // so "AT&T &amp; co" still decodes its second reference.
        out.push_back('&');
        ++i;
    }
    return out;
}

std::vector<Paragraph> collectParagraphs(std::string_view html, std::size_t max, AnsiDecoder ansi)
{
    static constexpr std::array<std::string_view, 12> breaks = {
        "p", "div", "br", "li", "tr", "table", "h1", "h2", "h3", "h4", "h5", "h6"};
    Collector c(max, ansi);
    int skip = 0;
    std::size_t i = 0;
    while (i < html.size() && !c.full()) {
        if (html[i] != '<') {
            if (skip == 0)
                c.text(html[i]);
            ++i;
            continue;
        }
        const std::size_t close = html.find('>', i + 1);
        // A tag that never closes ends the scan; the text collected before it still goes through
        // the last end().
        if (close == std::string_view::npos)
            break;
        std::string_view tag = html.substr(i + 1, close - i - 1);
        i = close + 1;
        const bool closing = !tag.empty() && tag[0] == '/';
        if (closing)
            tag.remove_prefix(1);
        // Reading stops at the first character that is not a letter or digit, so "br/" gives "br".
        // Up to seven characters are kept, one more than "script" has, so a longer name cannot be
        // cut down to a match.
        std::string name;
        // Names longer than any tag we act on need not be read to the end.
        for (char ch : tag) {
            if (!isAsciiAlnum(ch) || name.size() > 6)
                break;
            name.push_back(lower(ch));
        }
        if (name == "style" || name == "script" || name == "head") {
            // Counts nesting, as a style element inside head must not end the skipping when it
            // closes. Stray closing tags leave the count at 0.
            skip = closing ? std::max(0, skip - 1) : skip + 1;
            continue;
        }
        if (skip > 0)
            continue;
        // Other tags vanish without leaving a space, so inline markup does not split a word.
        for (std::string_view b : breaks) {
            if (name != b)
                continue;
            c.end();
            if (!closing && (name == "h1" || name == "h2" || name == "h3"))
                c.setKind(name[1] - '0');
            break;
        }
    }
    // Text after the last block tag has no tag to end it.
    c.end();
    return c.take();
}

} // namespace orvel::thumb
