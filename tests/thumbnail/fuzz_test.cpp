// Mutated packages and deflate streams through the core, built with AddressSanitizer and
// UBSan: any read outside a buffer or overflowing arithmetic aborts the program.
#include "inflate.h"
#include "layout.h"
#include "thumbnail.h"
#include "ziparchive.h"
#include "zipkit.h"

#include <gtest/gtest.h>

#include <random>

using namespace orvel::thumb;
using namespace orvel::thumb::test;

namespace {

class CellPainter final : public Painter
{
public:
    void fillRect(int, int, int, int, std::uint32_t) override {}
    void setStyle(const TextStyle& s) override { m_height = s.pixelHeight; }
    int lineHeight() override { return m_height; }
    int textWidth(std::u32string_view t) override { return int(t.size()) * 3; }
    void drawText(int, int, std::u32string_view, std::uint32_t) override {}

private:
    int m_height = 1;
};

std::string seedHtml()
{
    std::string html = "<html><head><style>p{}</style><title>t</title></head><body>"
                       "<h1>Titre &amp; sous-titre</h1><h2>Deux</h2><h3>Trois</h3>";
    for (int i = 0; i < 40; ++i)
        html += "<p>Paragraphe " + std::to_string(i) + " caf&#233; &#x1F600; &nbsp;texte</p>"
                "<table><tr><td>a</td><td>b</td></tr></table>";
    return html + "</body></html>";
}

std::string mutate(std::string s, std::mt19937& rng)
{
    const auto pick = [&](std::size_t n) { return n == 0 ? 0 : std::size_t(rng() % n); };
    static const std::uint32_t extremes[] = {0, 1, 0x7F, 0xFF, 0xFFFF, 0x7FFFFFFF, 0xFFFFFFFF};
    const int edits = 1 + int(rng() % 3);
    for (int e = 0; e < edits && !s.empty(); ++e) {
        switch (rng() % 6) {
        case 0: // flip bits
            s[pick(s.size())] ^= char(1 << (rng() % 8));
            break;
        case 1: // random byte
            s[pick(s.size())] = char(rng());
            break;
        case 2: { // an extreme 16- or 32-bit field, often where the ZIP keeps its numbers
            const std::size_t at = rng() % 2
                                       ? pick(s.size())
                                       : s.size() - 1 - pick(std::min<std::size_t>(s.size(), 200));
            const std::uint32_t v =
                rng() % 3 ? extremes[rng() % 7] : std::uint32_t(s.size() - pick(64));
            for (int i = 0; i < 4 && at + std::size_t(i) < s.size(); ++i)
                s[at + std::size_t(i)] = char(v >> (8 * i));
            break;
        }
        case 3: // truncate
            s.resize(pick(s.size()));
            break;
        case 4: // insert junk
            s.insert(pick(s.size()), std::string(1 + pick(40), char(rng())));
            break;
        default: // duplicate a slice
            {
                const std::size_t from = pick(s.size());
                const std::size_t n = pick(std::min<std::size_t>(s.size() - from, 300));
                s.insert(pick(s.size()), s.substr(from, n));
            }
        }
    }
    return s;
}

// An exactly sized heap copy: a std::string's spare capacity would hide small over-reads from
// AddressSanitizer.
std::vector<std::uint8_t> exact(const std::string& s)
{
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

void checkParagraphs(const std::vector<Paragraph>& ps)
{
    ASSERT_LE(ps.size(), kMaxParagraphs);
    for (const Paragraph& p : ps) {
        ASSERT_FALSE(p.text.empty());
        ASSERT_NE(p.text.front(), U' ');
        ASSERT_NE(p.text.back(), U' ');
        ASSERT_GE(p.kind, 0);
        ASSERT_LE(p.kind, 3);
    }
}

} // namespace

TEST(ThumbFuzz, MutatedPackages)
{
    const std::string html = seedHtml();
    const std::vector<std::string> seeds = {
        packageOf(html, 8),
        packageOf(html, 0),
        zipOf({{"document.html", "<p>court</p>", 8}}),
        // Inflates past the entry limit; slow under the sanitizers, so used less often.
        zipOf({{"document.html", std::string(600000, 'a'), 8}}),
    };
    std::mt19937 rng(20240613);
    const int cases = 3000;
    int readable = 0;
    for (int i = 0; i < cases; ++i) {
        const std::size_t seed = i % 100 == 0 ? 3 : std::size_t(i) % 3;
        const std::string bytes = mutate(seeds[seed], rng);
        const auto ps = packageParagraphs(exact(bytes));
        if (!ps)
            continue;
        ++readable;
        checkParagraphs(*ps);
        CellPainter cells;
        for (int cx : {96, 256}) {
            const Geometry g = *geometryFor(cx);
            for (const Line& l : layOut(*ps, g, cells)) {
                ASSERT_GE(l.y, g.margin);
                ASSERT_LE(l.y, g.bottomLimit());
            }
        }
    }
    // Most mutations leave the package readable, so the scanner and layout did run.
    EXPECT_GT(readable, cases / 5);
}

TEST(ThumbFuzz, MutatedDeflateStreams)
{
    const std::string html = seedHtml();
    const std::vector<std::string> seeds = {deflateRaw(html, 9), deflateRaw(html, 1),
                                            deflateRaw(html, 0), deflateRaw("abc", 6)};
    std::mt19937 rng(1951);
    for (int i = 0; i < 3000; ++i) {
        const std::string stream = mutate(seeds[std::size_t(i) % seeds.size()], rng);
        const std::size_t limit = i % 2 ? kEntryLimit : 4096;
        const std::string out = inflateRaw(exact(stream), limit);
        ASSERT_LE(out.size(), limit);
    }
}

// Layouts where a field is right except that it runs past the end of the file, which random
// mutation rarely hits: the name that matches, the header that almost fits.
TEST(ThumbFuzz, FieldsEndingPastTheBuffer)
{
    const auto put = [](std::string& s, std::size_t at, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            s[at + std::size_t(i)] = char(v >> (8 * i));
    };
    std::string end(22, '\0');
    put(end, 0, 0x06054b50, 4);
    put(end, 10, 1, 2);
    put(end, 16, 22, 4);
    std::string central(46, '\0');
    put(central, 0, 0x02014b50, 4);
    put(central, 28, 13, 2);
    // The directory follows the end record; its matching name is cut after five bytes.
    const std::string cutName = end + central + "docum";
    EXPECT_FALSE(extractEntry(exact(cutName), "document.html"));

    // A local header that starts inside the last 30 bytes.
    std::string package = packageOf("<p>x</p>");
    const std::size_t doc =
        package.find(std::string("PK\x01\x02", 4), package.find(std::string("PK\x01\x02", 4)) + 1);
    for (std::size_t back = 1; back < 30; ++back) {
        std::string p = package;
        put(p, doc + 42, std::uint32_t(p.size() - back), 4);
        EXPECT_FALSE(extractEntry(exact(p), "document.html")) << back;
    }
}

TEST(ThumbFuzz, RandomHtml)
{
    static const char* pieces[] = {"<p>", "</p>", "<h1>", "</h2>", "<style>", "</style>",
                                   "<head>", "</head>", "<script>", "&", ";", "&#", "&#x",
                                   "9", "F", "amp", "nbsp", " ", "\xC3", "\xA9", "\xFF", "<",
                                   ">", "<br/>", "<tr>", "x", "\xE2\x80", "\xF4\x90\x80\x80"};
    std::mt19937 rng(42);
    for (int i = 0; i < 2000; ++i) {
        std::string html;
        const int n = int(rng() % 200);
        for (int k = 0; k < n; ++k)
            html += pieces[rng() % std::size(pieces)];
        checkParagraphs(collectParagraphs(html));
    }
}
