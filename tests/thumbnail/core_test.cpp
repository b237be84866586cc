/*
 * Checks the path from a zipped document to a page picture one stage at a time: raw deflate
 * decoding, extraction of a ZIP entry, collection of paragraphs from its HTML, layout into lines,
 * and drawing with FreeType. Inputs are built in memory, so a damaged stream or archive differs
 * from a good one in known bytes. Most stages are fed directly, while the last layout test and the
 * drawing test start from a whole package and so cover the stages joined together. Two limits
 * recur throughout: kEntryLimit on the bytes taken from an entry and kMaxParagraphs on the
 * paragraphs kept. The tests share no mutable state and can run in any order.
 */
#include "freetypepainter.h"
#include "inflate.h"
#include "layout.h"
#include "paragraphs.h"
#include "thumbnail.h"
#include "thumbnailer.h"
#include "ziparchive.h"
#include "zipkit.h"

#include <gtest/gtest.h>

#include <random>

using namespace orvel::thumb;
using namespace orvel::thumb::test;

namespace {

// The standard fixes the output of mt19937, so the same length and seed give the same bytes on
// every call. Tests rely on this to rebuild their input instead of keeping a copy.
std::string randomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = char(rng());
    return s;
}

std::string inflated(const std::string& stream, std::size_t limit = kEntryLimit)
{
    return inflateRaw(bytesOf(stream), limit);
}

// Turns the UTF-8 literals of the tests into code points. The lead byte gives the sequence length
// n and 0x7F >> n masks its payload: for é, C3 A9, n is 2, C3 & 1F is 3, and 3 << 6 | 29 (hex)
// gives E9. Nothing is validated, so the input must be well-formed; a sequence cut short at the
// end would be read past the view.
std::u32string u32(std::string_view utf8)
{
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = std::uint8_t(utf8[i]);
        const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = n == 1 ? b : b & (0x7F >> n);
        for (int k = 1; k < n; ++k)
            c = c << 6 | (std::uint8_t(utf8[i + std::size_t(k)]) & 0x3F);
        out.push_back(c);
        i += std::size_t(n);
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Inflater

TEST(ThumbInflate, DecodesWhatZlibWrites)
{
    // Only 37 different lines in 5000, so the compressor finds long matches at a distance of
    // several hundred bytes.
    std::string repetitive;
    for (int i = 0; i < 5000; ++i)
        repetitive += "ligne " + std::to_string(i % 37) + " du document\n";
    const struct
    {
        const char* name;
        std::string data;
        int level;
    } cases[] = {
        {"empty", "", 6},
        {"short text, fixed code", "Bonjour", 6},
        {"long repeats, dynamic code", repetitive, 9},
        {"runs copy over themselves", std::string(100000, 'a'), 6},
        {"random bytes in stored blocks", randomBytes(200000, 7), 0},
        {"random bytes, fast level", randomBytes(70000, 8), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The 4 MiB limit is above the size of each case, so a difference here comes from decoding
        // and not from the cut.
        EXPECT_EQ(inflated(deflateRaw(c.data, c.level), 1 << 22), c.data);
    }
}

TEST(ThumbInflate, StopsAtTheOutputLimit)
{
    // A bomb: 64 MiB of zeros in about 64 KB.
    const std::string bomb = deflateRaw(std::string(64u << 20, '\0'), 9);
    // Makes sure the input really is tiny for its output; otherwise the limit below would be
    // tested on an ordinary stream.
    ASSERT_LT(bomb.size(), 100000u);
    const std::string out = inflated(bomb);
    EXPECT_EQ(out.size(), kEntryLimit);
    EXPECT_EQ(out, std::string(kEntryLimit, '\0'));

    // Stored blocks are cut at the limit too.
    const std::string stored = deflateRaw(randomBytes(300000, 3), 0);
    // The same seed rebuilds the bytes that were compressed, so the cut output is compared with
    // the true first 1000 bytes.
    EXPECT_EQ(inflated(stored, 1000), randomBytes(300000, 3).substr(0, 1000));
}

TEST(ThumbInflate, DamagedStreamsGiveTheirReadableBeginning)
{
    const std::string text = [] {
        std::string t;
        for (int i = 0; i < 3000; ++i)
            t += "paragraphe " + std::to_string(i) + " ";
        return t;
    }();
    const std::string stream = deflateRaw(text, 6);
    // Covers no input at all, a lone first byte, a cut in the middle of the data, and the loss of
    // just the last byte.
    for (std::size_t cut : {std::size_t(0), std::size_t(1), stream.size() / 3, stream.size() - 1}) {
        SCOPED_TRACE(cut);
        const std::string out = inflated(stream.substr(0, cut));
        // An output longer than the text fails here too, because compare() clamps its range to the
        // text and then finds unequal lengths.
        EXPECT_EQ(text.compare(0, out.size(), out), 0) << "not a prefix";
        // The last byte may hold nothing but the end-of-block code.
        if (cut + 1 < stream.size()) {
            EXPECT_LT(out.size(), text.size());
        }
    }
}

// Streams are written bit by bit because a compressor would not produce most of them. Decoding
// does not fail as a whole: what was output before the offending symbol is kept, and expected
// holds exactly that. Two cases, the overlapping copy and the wrong complement, must come out in
// full.
TEST(ThumbInflate, RefusesWhatRfc1951Forbids)
{
    struct Case
    {
        const char* name;
        std::string stream;
        std::string expected;
    };
    std::vector<Case> cases;
    {
        // "a", then a copy from two bytes back: before the start.
        BitWriter w;
        // Each stream opens with the three-bit deflate block header: one bit marking the final
        // block, then two bits for its type, 0 stored, 1 fixed codes, 2 dynamic codes.
        w.bits(1, 1);
        w.bits(1, 2);
        w.fixedLiteral('a');
        w.fixedLiteral(257); // length 3
        w.code(1, 5);        // distance 2
        w.fixedLiteral(256);
        cases.push_back({"distance before the start", w.finish(), "a"});
    }
    {
        // "ab", then a copy of length 4 from one byte back, which repeats the last byte.
        BitWriter w;
        w.bits(1, 1);
        w.bits(1, 2);
        w.fixedLiteral('a');
        w.fixedLiteral('b');
        w.fixedLiteral(258); // length 4
        w.code(0, 5);        // distance 1
        w.fixedLiteral(256);
        // The source of the copy grows while it is written, so it has to go byte by byte: "ab"
        // plus four times the latest byte is "abbbbb". A block copy such as memcpy would read
        // bytes not yet written.
        cases.push_back({"overlapping copy", w.finish(), "abbbbb"});
    }
    {
        BitWriter w;
        w.bits(1, 1);
        w.bits(3, 2);
        cases.push_back({"block type 3", w.finish(), ""});
    }
    {
        BitWriter w;
        w.bits(1, 1);
        w.bits(1, 2);
        w.fixedLiteral('x');
        // The fixed code does assign bits to 286, so the symbol decodes normally and has to be
        // rejected by its value.
        w.fixedLiteral(286); // no such length code
        cases.push_back({"length code 286", w.finish(), "x"});
    }
    {
        BitWriter w;
        w.bits(1, 1);
        w.bits(1, 2);
        w.fixedLiteral('x');
        w.fixedLiteral('y');
        w.fixedLiteral(257);
        // Five bits can express 30 and 31 although deflate defines distances for 0 to 29 only. The
        // length before it has already been read, yet nothing may be copied.
        w.code(30, 5); // no such distance code
        cases.push_back({"distance code 30", w.finish(), "xy"});
    }
    {
        // Dynamic block claiming 287 literal/length codes.
        BitWriter w;
        w.bits(1, 1);
        w.bits(2, 2);
        // The field stores the count minus 257, so 30 announces 287 codes where deflate allows
        // 286. The block is refused before any output.
        w.bits(30, 5);
        w.bits(0, 5);
        w.bits(15, 4);
        // The 15 above means 15 + 4 = 19 code length entries, and all of them are supplied, so the
        // stream does not simply run out of input first.
        for (int i = 0; i < 19; ++i)
            w.bits(3, 3);
        cases.push_back({"too many length codes", w.finish(), ""});
    }
    {
        // Stored: the complement is not compared.
        BitWriter w;
        w.bits(1, 1);
        w.bits(0, 2);
        std::string s = w.finish();
        // A stored block continues on a byte boundary with its length and the complement, both
        // little-endian. The length is 3, whose complement would be 0xFFFC, but 0x3412 is written;
        // the three bytes are still expected.
        s += std::string("\x03\x00\x12\x34", 4) + "abc";
        cases.push_back({"stored block, wrong complement", s, "abc"});
    }
    {
        BitWriter w;
        w.bits(1, 1);
        w.bits(0, 2);
        std::string s = w.finish();
        // Announces 255 bytes with a matching complement while only five follow, so the copy must
        // be bounded by the input that is left.
        s += std::string("\xff\x00\x00\xff", 4) + "short";
        cases.push_back({"stored block longer than its input", s, "short"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(inflated(c.stream), c.expected);
    }
}

// ---------------------------------------------------------------------------------------------
// ZIP reader

TEST(ThumbZip, ReadsStoredAndDeflatedEntriesOnly)
{
    const std::string html = "<p>Bonjour</p>";
    const struct
    {
        const char* name;
        std::string zip;
        // No value means the entry cannot be used. An entry that exists but is empty counts as
        // that too, so callers do not get an empty string for it.
        std::optional<std::string> expected;
    } cases[] = {
        {"deflated", packageOf(html, 8), html},
        {"stored", packageOf(html, 0), html},
        {"bzip2 is refused", packageOf(html, 12), std::nullopt},
        {"another method is refused", packageOf(html, 9), std::nullopt},
        {"name is case-sensitive", zipOf({{"Document.html", html}}), std::nullopt},
        {"no such entry", zipOf({{"word/document.xml", html}}), std::nullopt},
        {"empty entry", zipOf({{"document.html", ""}}), std::nullopt},
        {"no entries", zipOf({}), std::nullopt},
        {"not a zip", std::string(5000, 'x'), std::nullopt},
        {"21 bytes", std::string(21, '\0'), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(extractEntry(bytesOf(c.zip), "document.html"), c.expected);
    }
}

TEST(ThumbZip, FindsTheEndRecordBehindAComment)
{
    // Without a comment the file ends with the 22-byte end record, whose last two bytes are the
    // comment length. Setting both to FF announces 65535 bytes, so the record then starts 65557
    // bytes before the end of the file, the furthest back it can be.
    std::string zip = packageOf("<p>x</p>");
    // The longest comment the record can announce.
    zip[zip.size() - 2] = char(0xFF);
    zip[zip.size() - 1] = char(0xFF);
    zip += std::string(65535, 'c');
    EXPECT_EQ(extractEntry(bytesOf(zip), "document.html"), "<p>x</p>");
    // One byte more of trailing data puts the record out of reach.
    zip += 'c';
    EXPECT_EQ(extractEntry(bytesOf(zip), "document.html"), std::nullopt);
}

TEST(ThumbZip, EntryOutputIsLimited)
{
    const std::string big(2u << 20, 'a');
    for (int method : {0, 8}) {
        SCOPED_TRACE(method);
        const auto out = extractEntry(bytesOf(zipOf({{"document.html", big, method}})),
                                      "document.html");
        ASSERT_TRUE(out);
        // An entry that is too large is cut at the limit and still returned, whether it is stored
        // or deflated.
        EXPECT_EQ(out->size(), kEntryLimit);
    }
}

TEST(ThumbZip, HostileFieldsNeverReadOutside)
{
    const std::string good = packageOf("<p>texte</p>");
    // The end record is 22 bytes long here, as the package has no comment. The offsets added to it
    // and to the headers below are field positions from the ZIP format.
    const std::size_t end = good.size() - 22;
    const std::size_t central = good.find("PK\x01\x02");
    // The first central header belongs to another entry, so the reader has to step over it to
    // reach this one. Patching its name or extra length therefore hides "document.html" although
    // that entry's own header is intact.
    const std::size_t doc = good.find("PK\x01\x02", central + 1); // "document.html"
    // Takes the archive by value, so each case changes one field of an otherwise good file. ZIP
    // fields are little-endian, hence the lowest byte first.
    const auto patch32 = [](std::string s, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s[at + std::size_t(i)] = char(v >> (8 * i));
        return s;
    };
    const auto patch16 = [](std::string s, std::size_t at, unsigned v) {
        s[at] = char(v);
        s[at + 1] = char(v >> 8);
        return s;
    };
    const struct
    {
        const char* name;
        std::string zip;
        // Whether the entry can still be extracted. An exaggerated entry count or compressed size
        // does not prevent that, and the text must then be exact, with no bytes from beyond the
        // entry.
        bool readable;
    } cases[] = {
        {"directory offset past the end", patch32(good, end + 16, 0xFFFFFFF0), false},
        {"directory offset one past the end", patch32(good, end + 16, std::uint32_t(good.size())),
         false},
        {"more entries announced than present", patch16(good, end + 10, 0xFFFF), true},
        {"name length past the end", patch16(good, central + 28, 0xFFFF), false},
        {"extra length skips every entry", patch16(good, central + 30, 0xFFFF), false},
        {"local header offset past the end", patch32(good, doc + 42, 0xFFFFFFFF), false},
        {"local header offset near the end",
         patch32(good, doc + 42, std::uint32_t(good.size() - 10)), false},
        {"compressed size larger than the file", patch32(good, doc + 20, 0xFFFFFFFF), true},
        {"compressed size zero", patch32(good, doc + 20, 0), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = extractEntry(bytesOf(c.zip), "document.html");
        EXPECT_EQ(out.has_value(), c.readable);
        if (out) {
            EXPECT_EQ(*out, "<p>texte</p>");
        }
    }
}

TEST(ThumbZip, EveryTruncationIsHandled)
{
    const std::string good = packageOf("<h1>Titre</h1><p>Un paragraphe de texte.</p>");
    // Runs through each proper prefix, from the empty file to one byte short of the whole.
    for (std::size_t n = 0; n < good.size(); ++n) {
        const std::string cut = good.substr(0, n);
        const auto out = extractEntry(bytesOf(cut), "document.html");
        // The end record is the last thing in the file: any cut loses it.
        EXPECT_FALSE(out) << n;
    }
}

// ---------------------------------------------------------------------------------------------
// Paragraphs

TEST(ThumbParagraphs, CollectsTextAndHeadings)
{
    using P = std::vector<std::pair<std::string, int>>;
    const struct
    {
        const char* name;
        std::string html;
        // The text with its kind: 1 to 3 for the heading levels, 0 for body text.
        P expected;
    } cases[] = {
        {"head, title and style hidden",
         "<html><head><title>Titre caché</title><style>p{color:red}</style></head>"
         "<body><p>Visible</p></body></html>",
         {{"Visible", 0}}},
        {"style block before the body", "<style>.a{}</style><p>Texte</p>", {{"Texte", 0}}},
        {"nested skips", "<script><style></style>x</script>y", {{"y", 0}}},
        {"closing skip tag never goes below zero", "</script></script><p>a</p>", {{"a", 0}}},
        {"only spaces and no-break spaces", "<p> &nbsp; &nbsp;\xC2\xA0</p><p>b</p>", {{"b", 0}}},
        {"white space collapsed", "<p>  un \n\t deux\r\n  </p>", {{"un deux", 0}}},
        {"inline tags flow on", "<p>gr<b>as</b> et <i>ital</i>ique</p>", {{"gras et italique", 0}}},
        {"headings 1 to 3, h4 is body text",
         "<h1>Un</h1><h2>Deux</h2><h3>Trois</h3><h4>Quatre</h4><p>Corps</p>",
         {{"Un", 1}, {"Deux", 2}, {"Trois", 3}, {"Quatre", 0}, {"Corps", 0}}},
        {"upper-case tags", "<H1 CLASS=x>Grand</H1><P>petit</P>", {{"Grand", 1}, {"petit", 0}}},
        {"heading kind ends with its paragraph",
         "<h2>Titre<br>suite</h2>",
         {{"Titre", 2}, {"suite", 0}}},
        {"table cells run together per row",
         "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td><td> d</td></tr></table>après",
         {{"ab", 0}, {"c d", 0}, {"après", 0}}},
        {"list items and divs",
         "<ul><li>un</li><li>deux</li></ul><div>trois</div>",
         {{"un", 0}, {"deux", 0}, {"trois", 0}}},
        {"tag without its end stops the scan", "<p>début</p><p>fin<b", {{"début", 0}, {"fin", 0}}},
        {"headerless tag names are not head", "<header>en-tête</header>", {{"en-tête", 0}}},
        {"invalid UTF-8 read as Windows-1252", "<p>caf\xE9 \x80</p>", {{"café €", 0}}},
        {"comment is a tag", "<p>a<!-- note -->b</p>", {{"ab", 0}}},
    };
    // Some results depend on state kept between tags. In the nested case, leaving the style
    // element must not reveal the "x" still inside the script, so skipping is counted by depth,
    // and stray closing tags must not push that count below zero. After a line break inside a
    // heading, the next paragraph starts again with kind 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Paragraph> expected;
        for (const auto& [text, kind] : c.expected)
            expected.push_back({u32(text), kind});
        EXPECT_EQ(collectParagraphs(c.html), expected);
    }
}

TEST(ThumbParagraphs, CharacterReferences)
{
    // A reference that is not recognised stays in the text exactly as written, ampersand included.
    // The numeric cases sit on both sides of the limits: 10FFFF, the last code point, is decoded
    // while 110000 is not, and zero and surrogates are left alone.
    const struct
    {
        const char* html;
        const char* expected;
    } cases[] = {
        {"&amp; &lt; &gt; &quot; &apos;", "& < > \" '"},
        {"caf&#233; caf&#xE9; caf&#XE9;", "café café café"},
        {"&#128512;", "\xF0\x9F\x98\x80"},
        {"&eacute; stays", "&eacute; stays"},
        {"&AMP; is not amp", "&AMP; is not amp"},
        {"AT&T &amp; co", "AT&T & co"},
        {"a & b", "a & b"},
        {"&amp", "&amp"},
        {"far &abcdefghij; semicolon", "far &abcdefghij; semicolon"},
        {"&#x10FFFF; is the last", "\xF4\x8F\xBF\xBF is the last"},
        {"&#x110000; too large", "&#x110000; too large"},
        {"&#99999999; too large", "&#99999999; too large"},
        {"&#4294967361; wraps to A in 32 bits", "&#4294967361; wraps to A in 32 bits"},
        {"&#xD800; surrogate", "&#xD800; surrogate"},
        {"&#0; nul", "&#0; nul"},
        {"&#; &#x; empty", "&#; &#x; empty"},
        {"&#12a; not digits", "&#12a; not digits"},
        {"&#xG1; not hex", "&#xG1; not hex"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        const auto ps = collectParagraphs(std::string("<p>") + c.html + "</p>");
        // Stops the case before ps[0] is read if no paragraph came back.
        ASSERT_EQ(ps.size(), 1u);
        EXPECT_EQ(ps[0].text, u32(c.expected));
    }
}

TEST(ThumbParagraphs, StopsAtEighty)
{
    std::string html;
    for (int i = 1; i <= 200; ++i)
        html += "<p>p" + std::to_string(i) + "</p>";
    const auto ps = collectParagraphs(html);
    // The first paragraphs are the ones kept: with 200 in the input the last one collected is
    // "p80".
    ASSERT_EQ(ps.size(), kMaxParagraphs);
    EXPECT_EQ(ps.back().text, U"p80");
}

TEST(ThumbParagraphs, LoneAmpersandsStayLinear)
{
    // 512 KiB of "&" with no ";": each may look ten bytes ahead, no further.
    const std::string html = "<p>" + std::string(kEntryLimit, '&') + "</p>";
    const auto ps = collectParagraphs(html);
    ASSERT_EQ(ps.size(), 1u);
    // Each ampersand must survive as one character, so the length also shows that none was dropped
    // or merged.
    EXPECT_EQ(ps[0].text.size(), kEntryLimit);
}

// ---------------------------------------------------------------------------------------------
// Layout

namespace {

// Every character one pixel wide and lines one base size high: layout arithmetic in round
// numbers, independent of any font.
class CellPainter final : public Painter
{
public:
    void fillRect(int, int, int, int, std::uint32_t) override {}
    // The style has to be remembered because lineHeight() answers from it, so the layout must set
    // a paragraph's style before asking for its height.
    void setStyle(const TextStyle& s) override { m_style = s; }
    int lineHeight() override { return m_style.pixelHeight; }
    int textWidth(std::u32string_view t) override { return int(t.size()) * m_cell; }
    void drawText(int, int, std::u32string_view, std::uint32_t) override {}
    // Width of a character in pixels; a test raises it to get short lines on a narrow page.
    int m_cell = 1;
    TextStyle m_style;
};

} // namespace

TEST(ThumbLayout, PageMeasures)
{
    // The expected values follow from cx, rounded down at each step: width is 72% of it, margin is
    // width / 11 but at least 6, and base is cx / 24 but at least 7. For 256 that gives 184, 16
    // and 10; for 96 it gives 69, 6 and, since 96 / 24 is only 4, the minimum 7.
    const struct
    {
        int cx, width, margin, base;
    } cases[] = {
        {256, 184, 16, 10}, {96, 69, 6, 7}, {128, 92, 8, 7}, {512, 368, 33, 21},
        {1024, 737, 67, 42}, {25, 18, 6, 7}, {2, 1, 6, 7}, {4096, 2949, 268, 170},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cx);
        const auto g = geometryFor(c.cx);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->width, c.width);
        EXPECT_EQ(g->height, c.cx);
        EXPECT_EQ(g->margin, c.margin);
        EXPECT_EQ(g->base, c.base);
        EXPECT_EQ(g->bottomLimit(), c.cx - c.margin);
    }
    // The accepted sizes run from 2 to 4096. At 1 the width would round down to zero.
    for (int cx : {-1, 0, 1, 4097})
        EXPECT_FALSE(geometryFor(cx)) << cx;
}

TEST(ThumbLayout, HeadingStyles)
{
    // Level 1 is 1.4 times the base and level 2 is 1.2 times, rounded down: base 7 gives 9 and 8.
    // Level 3 has the size and colour of body text and differs only in the flag.
    const struct
    {
        int kind, base;
        TextStyle expected;
    } cases[] = {
        {1, 10, {14, true, 0x1F4E79}}, {2, 10, {12, true, 0x28282C}},
        {3, 10, {10, true, 0x28282C}}, {0, 10, {10, false, 0x28282C}},
        {1, 7, {9, true, 0x1F4E79}},   {2, 7, {8, true, 0x28282C}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(styleFor(c.kind, c.base), c.expected);
    }
}

TEST(ThumbLayout, LinesStackWithHalfABaseBetweenParagraphs)
{
    const auto g = *geometryFor(256); // column 16..168, 152 cells wide
    CellPainter cells;
    const std::vector<Paragraph> ps = {
        {U"Titre", 1},
        {std::u32string(200, U'x'), 0}, // one long word: 152 + 48
        {U"a b", 2},
    };
    const auto lines = layOut(ps, g, cells);
    ASSERT_EQ(lines.size(), 4u);
    // The first line starts at the margin, 16. The heading is 14 high and the gap is 5, half the
    // base, so the next paragraph starts at 35. Its two lines are 10 high each and end at 55, and
    // after another gap the last line is at 60. No gap separates lines of the same paragraph.
    const struct
    {
        std::size_t paragraph;
        int y;
        std::size_t length;
    } expected[] = {{0, 16, 5}, {1, 16 + 14 + 5, 152}, {1, 35 + 10, 48}, {2, 55 + 5, 3}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].paragraph, expected[i].paragraph);
        EXPECT_EQ(lines[i].y, expected[i].y);
        EXPECT_EQ(lines[i].x, 16);
        EXPECT_EQ(lines[i].text.size(), expected[i].length);
    }
}

TEST(ThumbLayout, TextThatDoesNotFitEndsWithAnEllipsis)
{
    const auto g = *geometryFor(96); // column 6..63, bottom limit 90, lines 7 high
    CellPainter cells;
    // The column is 57 pixels wide, so a line holds at most 11 characters of 5 pixels and each
    // 19-character paragraph needs at least two lines. Twenty of them need 280 pixels or more,
    // while only 84 lie between the margins.
    cells.m_cell = 5;
    std::vector<Paragraph> ps;
    for (int i = 0; i < 20; ++i)
        ps.push_back({U"mot mot mot mot mot", 0});
    const auto lines = layOut(ps, g, cells);
    ASSERT_FALSE(lines.empty());
    for (const Line& l : lines) {
        EXPECT_LE(l.y + 7, g.bottomLimit());
        EXPECT_LE(int(l.text.size()) * 5, g.columnRight() - g.columnLeft());
    }
    EXPECT_EQ(lines.back().text.back(), U'\u2026');
    // With these numbers the last line must end below 90 - 7 - 3 - 7 = 73, so the text may stop
    // short by about two lines and a paragraph gap, but no earlier.
    EXPECT_GT(lines.back().y + 7, g.bottomLimit() - 7 - g.base / 2 - 7)
        << "the ellipsis is not at the bottom margin";
    // Only the line where the text is cut carries the ellipsis, not those that merely wrap.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        EXPECT_NE(lines[i].text.back(), U'\u2026');

    // Everything fits: no ellipsis.
    const auto few = layOut({{U"mot", 0}, {U"mot", 0}}, g, cells);
    ASSERT_EQ(few.size(), 2u);
    EXPECT_EQ(few.back().text, U"mot");
}

TEST(ThumbLayout, TheEightyFirstParagraphIsNeverDrawn)
{
    std::string html;
    for (int i = 1; i <= 81; ++i)
        html += "<p>p" + std::to_string(i) + "</p>";
    // Goes through the archive and the paragraph collector together, so the limit is checked on
    // what the layout really receives.
    const auto ps = packageParagraphs(bytesOf(packageOf(html)));
    ASSERT_TRUE(ps);
    ASSERT_EQ(ps->size(), 80u);
    EXPECT_EQ(ps->back().text, U"p80");
    CellPainter cells;
    // Each size must lie within the range geometryFor() accepts, as its result is dereferenced
    // unchecked below.
    for (int cx : {96, 256, 4096}) {
        for (const Line& line : layOut(*ps, *geometryFor(cx), cells))
            EXPECT_NE(line.text.substr(0, 3), U"p81");
    }
}

// ---------------------------------------------------------------------------------------------
// Drawing with FreeType

namespace {

// Tells text from background by brightness: the channels must average below 200. The frame colour
// CDD0D6 adds up to 627 and is not ink, whereas body text 28282C adds up to 124. Faint edge pixels
// of glyphs do not count either.
bool isInk(std::uint32_t p)
{
    const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
    return r + g + b < 3 * 200;
}

} // namespace

TEST(ThumbDraw, PageFrameAndTextInTheColumn)
{
    // The drawing needs a real font from the system; without one the test fails here with a clear
    // message.
    const FontFiles fonts = findFonts();
    ASSERT_FALSE(fonts.regular.empty()) << "no sans-serif font under /usr/share/fonts";
    std::string html = "<h1>Rapport annuel</h1><h2>Résumé</h2>";
    // More text than either page can hold, so the column is filled and the checks at the bottom
    // limit have ink to look at.
    for (int i = 0; i < 30; ++i)
        html += "<p>Une phrase assez longue pour passer à la ligne plusieurs fois.</p>";
    for (int cx : {256, 96}) {
        SCOPED_TRACE(cx);
        const auto raster = renderThumbnail(
            [&] {
                const std::string p = packageOf(html);
                return std::vector<std::uint8_t>(p.begin(), p.end());
            }(),
            cx, fonts);
        ASSERT_TRUE(raster);
        const Geometry g = *geometryFor(cx);
        ASSERT_EQ(raster->width, g.width);
        ASSERT_EQ(raster->height, cx);
        for (std::uint32_t p : raster->pixels)
            ASSERT_EQ(p >> 24, 0xFFu) << "not opaque";
        EXPECT_EQ(raster->at(0, 0), 0xFFCDD0D6u);
        EXPECT_EQ(raster->at(g.width - 1, cx - 1), 0xFFCDD0D6u);
        EXPECT_EQ(raster->at(g.width / 2, 0), 0xFFCDD0D6u);
        // Two pixels in is past the frame but still inside the margin, which is at least 6, so no
        // glyph can reach this point.
        EXPECT_EQ(raster->at(2, cx / 2), 0xFFFFFFFFu);

        int inkRows = 0, blue = 0;
        // Starts and ends one pixel inside the raster to leave out the frame. The bounds below
        // allow a pixel or two of slack, as glyph edges can extend slightly past their nominal
        // box.
        for (int y = 1; y < cx - 1; ++y) {
            bool row = false;
            for (int x = 1; x < g.width - 1; ++x) {
                const std::uint32_t p = raster->at(x, y);
                if (!isInk(p))
                    continue;
                row = true;
                EXPECT_GE(x, g.margin - 1) << "ink left of the column at y " << y;
                EXPECT_LE(x, g.width - g.margin + 1) << "ink right of the column at y " << y;
                EXPECT_GE(y, g.margin - 2) << "ink above the top margin";
                EXPECT_LE(y, g.bottomLimit() + 2) << "ink below the bottom limit";
                // Recognises the level-1 colour 1F4E79, whose blue exceeds its red by 90. In the
                // colour of the other text the difference is only 4, so the threshold of 40
                // separates them even when edge pixels are blended with white.
                if ((p & 0xFF) > ((p >> 16) & 0xFF) + 40)
                    ++blue;
            }
            inkRows += row;
        }
        // Adding the bool counts rows with any ink. More than 85 of 256 rows, or 32 of 96, must
        // have some, which a page with only its headings drawn would not reach.
        EXPECT_GT(inkRows, cx / 3);
        EXPECT_GT(blue, 10) << "the level-1 heading is not blue";
    }
}
