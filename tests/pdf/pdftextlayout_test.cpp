/*
 * Checks how characters with boxes become lines, how lines become paragraphs, headings and list
 * items, and how these become HTML. The tests take the stages apart: linesFromChars groups
 * characters, removeRepeated drops page numbers and running headers, blocks joins lines, and
 * toHtml writes the result. Small helpers build boxes, lines and pages by hand, so each stage gets
 * exact positions without a PDF. Coordinates are in points with y growing upwards, and many
 * expectations depend on the body height and right edge that bodyPage sets.
 */
#include "pdftextlayout.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Boxes for text set from x on a baseline: every character w wide and h high.
QList<PdfCharBox> run(const QString& text, double x, double baseline, double w = 6,
                      double h = 10)
{
    // Each character gets a box, line feeds and spaces included, because text and boxes are
    // matched by index. A character without a box would shift all those after it.
    QList<PdfCharBox> boxes;
    for (qsizetype i = 0; i < text.size(); ++i)
        boxes.append({x + i * w, baseline + h, x + (i + 1) * w, baseline});
    return boxes;
}

PdfLine line(const QString& text, double left, double top, double right, double height = 10)
{
    // The helper takes left, top, right, but PdfLine stores left, right, top, bottom. The bottom
    // is derived from the height, so these lines have no descenders.
    return PdfLine{text, left, right, top, top - height, height};
}

QStringList texts(const QList<PdfLine>& lines)
{
    QStringList out;
    for (const PdfLine& l : lines)
        out.append(l.text);
    return out;
}

QStringList texts(const QList<PdfBlock>& blocks)
{
    QStringList out;
    for (const PdfBlock& b : blocks)
        out.append(b.tag + QLatin1Char(':') + b.text);
    return out;
}

// An A4 page of ten body lines from 72 to 523 pt, so that 10 pt is the body height.
PdfPageLines bodyPage(QList<PdfLine> extra = {})
{
    // The extra lines go first, so the blocks under test come first in the result. The ten body
    // lines of 39 characters each outweigh them, 390 characters in all, which keeps the body
    // height at 10 even beside an extra line of 123 characters at 20 pt.
    PdfPageLines page{595, 842, {}};
    page.lines = std::move(extra);
    for (int i = 0; i < 10; ++i) {
        page.lines.append(line(QStringLiteral("Body text line that fills the measure %1").arg(i),
                               72, 400 - i * 12, 523));
    }
    return page;
}

} // namespace

TEST(PdfTextLayout, LinesFromCharacters)
{
    struct Case
    {
        const char* name;
        QString text;
        QList<PdfCharBox> boxes;
        QStringList lines;
    };
    // A new line needs both a drop and a step back to the left; the first four cases try each
    // combination of the two. An explicit line feed ends the line whatever the positions are, and
    // "\r\n" counts as one break without leaving an empty line.
    const QList<Case> cases = {
        {"wide gap on one baseline stays one line", QStringLiteral("ab"),
         run(QStringLiteral("a"), 10, 700) + run(QStringLiteral("b"), 400, 700), {"ab"}},
        {"below but to the right stays on the line", QStringLiteral("ab"),
         run(QStringLiteral("a"), 100, 700) + run(QStringLiteral("b"), 110, 680), {"ab"}},
        {"below and back to the left starts a line", QStringLiteral("ab"),
         run(QStringLiteral("a"), 100, 700) + run(QStringLiteral("b"), 50, 680), {"a", "b"}},
        {"back left on the same baseline is not a new line", QStringLiteral("ab"),
         run(QStringLiteral("a"), 100, 700) + run(QStringLiteral("b"), 50, 700), {"ab"}},
        {"a line feed always ends the line", QStringLiteral("a\nb\r\nc"),
         run(QStringLiteral("a\nb\r\nc"), 10, 700), {"a", "b", "c"}},
        {"whitespace runs collapse and trim", QStringLiteral("  a \t\u00a0 b  "),
         run(QStringLiteral("  a \t\u00a0 b  "), 10, 700), {"a b"}},
        {"a blank line gives nothing", QStringLiteral("a\n   \nb"),
         run(QStringLiteral("a\n   \nb"), 10, 700), {"a", "b"}},
        {"characters past the box list give no line", QStringLiteral("ab\ncd"),
         run(QStringLiteral("ab"), 10, 700), {"ab"}},
        {"no text gives no lines", QString(), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(texts(PdfTextLayout::linesFromChars(c.text, c.boxes)), c.lines);
    }
}

TEST(PdfTextLayout, LineGeometryAndReferenceHeight)
{
    // Cap-height letters decide the height; descenders and small letters are left out.
    QList<PdfCharBox> boxes = run(QStringLiteral("Hxg"), 10, 700, 6, 10);
    // Only "H" keeps its full 10 points; "x" is 6 high and "g" reaches down to 697. The line's box
    // must be the union of all three, from 710 to 697, while its height stays 10, so a line with
    // descenders does not look like larger text.
    boxes[1] = {16, 706, 22, 700};
    boxes[2] = {22, 706, 28, 697};
    const QList<PdfLine> lines = PdfTextLayout::linesFromChars(QStringLiteral("Hxg"), boxes);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_DOUBLE_EQ(lines[0].left, 10);
    EXPECT_DOUBLE_EQ(lines[0].right, 28);
    EXPECT_DOUBLE_EQ(lines[0].top, 710);
    EXPECT_DOUBLE_EQ(lines[0].bottom, 697);
    EXPECT_DOUBLE_EQ(lines[0].height, 10);

    // Only x-height letters: 1.4 × the upper median of the box heights.
    QList<PdfCharBox> small = run(QStringLiteral("xoxo"), 10, 700, 6, 5);
    // The heights are now 5, 5, 5 and 8. Their upper median is 5, so the result is 1.4 × 5 = 7; a
    // mean would let the one odd box raise it.
    small[3].top = 708;
    const QList<PdfLine> xoxo = PdfTextLayout::linesFromChars(QStringLiteral("xoxo"), small);
    ASSERT_EQ(xoxo.size(), 1);
    EXPECT_DOUBLE_EQ(xoxo[0].height, 7);

    // Two reference heights: the upper one of the pair.
    QList<PdfCharBox> pair = run(QStringLiteral("Ab"), 10, 700, 6, 10);
    pair[1].top = 712;
    EXPECT_DOUBLE_EQ(PdfTextLayout::linesFromChars(QStringLiteral("Ab"), pair)[0].height, 12);
}

TEST(PdfTextLayout, RemovesPageNumbersInTheBands)
{
    struct Case
    {
        QString text;
        double top;
        bool removed;
    };
    // A line is removed if it reads like a page number and also stands near the top or bottom edge
    // of the 842 point page. The same "Page 3 of 12" at 420 stays, as do a number written in words
    // and one of five digits.
    const QList<Case> cases = {
        {QStringLiteral("Page 3 of 12"), 50, true},
        {QStringLiteral("p. 4"), 50, true},
        {QStringLiteral("7 / 9"), 50, true},
        {QStringLiteral("3 sur 12"), 50, true},
        {QStringLiteral("PAGE 3"), 800, true},
        {QStringLiteral("12"), 830, true},
        {QStringLiteral("Page 3 of 12"), 420, false},
        {QStringLiteral("Page three"), 50, false},
        {QStringLiteral("12345"), 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const PdfPageLines page{595, 842, {line(QStringLiteral("Body"), 72, 400, 200),
                                           line(c.text, 280, c.top, 320)}};
        // With a single page no line can repeat on enough pages, so whatever goes here goes
        // because of its page number form.
        const QList<PdfPageLines> kept = PdfTextLayout::removeRepeated({page});
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(texts(kept[0].lines).contains(c.text), !c.removed);
        EXPECT_EQ(kept[0].lines.first().text, QStringLiteral("Body"));
    }
}

TEST(PdfTextLayout, RemovesHeadersRepeatedOnEnoughPages)
{
    struct Case
    {
        int pages;
        int withHeader;
        bool restEmpty; // the pages without the header have no lines at all
        bool removed;
    };
    // The threshold is the larger of 2 and half the pages rounded up.
    const QList<Case> cases = {
        {1, 1, false, false}, {2, 2, false, true}, {2, 1, false, false},
        {4, 2, false, true},  {4, 2, true, true},  {4, 4, false, true},
        {5, 3, false, true},  {5, 2, false, false}, {5, 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pages << " pages, " << c.withHeader << " headed"
                                        << (c.restEmpty ? ", others empty" : ""));
        QList<PdfPageLines> pages;
        for (int i = 0; i < c.pages; ++i) {
            PdfPageLines page{595, 842, {}};
            // The year changes, the key "annual report #" does not.
            if (i < c.withHeader)
                page.lines.append(
                    line(QStringLiteral("Annual report %1").arg(2020 + i), 72, 800, 200));
            // The body lines also differ by nothing but their number, so they repeat on the pages
            // just as the headers do. They must survive because they stand in the middle of the
            // page, at 400.
            if (i < c.withHeader || !c.restEmpty)
                page.lines.append(line(QStringLiteral("Body %1").arg(i), 72, 400, 300));
            pages.append(page);
        }
        const QList<PdfPageLines> kept = PdfTextLayout::removeRepeated(pages);
        // Pages are kept one for one, even when they are empty or lose lines, so that a page's
        // index and size still match the input.
        ASSERT_EQ(kept.size(), pages.size());
        int headers = 0;
        int bodies = 0;
        for (const PdfPageLines& page : kept) {
            EXPECT_EQ(page.width, 595);
            EXPECT_EQ(page.height, 842);
            for (const PdfLine& l : page.lines) {
                headers += l.text.startsWith(QLatin1String("Annual")) ? 1 : 0;
                bodies += l.text.startsWith(QLatin1String("Body")) ? 1 : 0;
            }
        }
        EXPECT_EQ(headers, c.removed ? 0 : c.withHeader);
        // With empty remaining pages, body text exists on the headed pages alone, so that is the
        // number to expect.
        EXPECT_EQ(bodies, c.restEmpty ? c.withHeader : c.pages);
    }
}

TEST(PdfTextLayout, DominantHeightIsTheBucketWithMostText)
{
    // A document without lines still needs a height to compare with, and gets 10. In the next
    // check 10.2 and 10.1 both round to 20 half points and together hold 7 characters against 6,
    // so the most frequent size wins over the longest single line.
    EXPECT_EQ(PdfTextLayout::dominantHeight({}), 10);
    // 10.2 and 10.1 share the half-point bucket 20; it holds more text than 14.
    EXPECT_EQ(PdfTextLayout::dominantHeight({line(QStringLiteral("aaaaaa"), 0, 0, 0, 14),
                                             line(QStringLiteral("bbbb"), 0, 0, 0, 10.2),
                                             line(QStringLiteral("ccc"), 0, 0, 0, 10.1)}),
              10);
    // A tie goes to the bucket met first; 11.75 rounds up to the bucket 24.
    EXPECT_EQ(PdfTextLayout::dominantHeight({line(QStringLiteral("abc"), 0, 0, 0, 11.75),
                                             line(QStringLiteral("def"), 0, 0, 0, 9)}),
              12);
}

TEST(PdfTextLayout, ClassifiesHeadingsByHeightAndListsByMarker)
{
    const QString longText = QString(121, QLatin1Char('x'));
    struct Case
    {
        QString text;
        double height;
        QString tag;
    };
    // Heights are judged against the 10 pt body: 16 gives h1, 13 gives h2 and 11.5 gives h3, but
    // 11 is still body text. At 121 characters a line is too long for a heading whatever its size.
    // A list marker is recognised even on such a line, but it needs a space after it, and a number
    // of four digits is not a marker.
    const QList<Case> cases = {
        {QStringLiteral("Title"), 16, QStringLiteral("h1")},
        {QStringLiteral("Section"), 13, QStringLiteral("h2")},
        {QStringLiteral("Subsection"), 11.5, QStringLiteral("h3")},
        {QStringLiteral("Slightly big"), 11, QStringLiteral("p")},
        {longText, 20, QStringLiteral("p")},
        {QStringLiteral("- ") + longText, 20, QStringLiteral("li")},
        {QStringLiteral("• First"), 10, QStringLiteral("li")},
        {QStringLiteral("12. Twelfth"), 10, QStringLiteral("li")},
        {QStringLiteral("b) Letter"), 10, QStringLiteral("li")},
        {QStringLiteral("1234. Year"), 10, QStringLiteral("p")},
        {QStringLiteral("•No space"), 10, QStringLiteral("p")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QList<PdfBlock> blocks
            = PdfTextLayout::blocks({bodyPage({line(c.text, 72, 700, 300, c.height)})});
        // first() on an empty list would be invalid, so the test stops here if no block came out.
        ASSERT_FALSE(blocks.isEmpty());
        EXPECT_EQ(blocks.first().tag, c.tag);
    }
}

TEST(PdfTextLayout, GroupsLinesIntoBlocks)
{
    struct Case
    {
        const char* name;
        QList<PdfLine> lines;
        QStringList blocks;
    };
    const QList<Case> cases = {
        {"full lines continue a paragraph",
         {line(QStringLiteral("one"), 72, 700, 523), line(QStringLiteral("two"), 72, 688, 400)},
         {"p:one two"}},
        {"a short line ends the paragraph",
         {line(QStringLiteral("one"), 72, 700, 300), line(QStringLiteral("two"), 72, 688, 523)},
         {"p:one", "p:two"}},
        {"an indented line starts a paragraph",
         {line(QStringLiteral("one"), 72, 700, 523), line(QStringLiteral("two"), 100, 688, 523)},
         {"p:one", "p:two"}},
        {"a wide gap starts a paragraph",
         {line(QStringLiteral("one"), 72, 700, 523), line(QStringLiteral("two"), 72, 670, 523)},
         {"p:one", "p:two"}},
        {"a line above the previous one starts a paragraph",
         {line(QStringLiteral("one"), 72, 500, 523), line(QStringLiteral("two"), 300, 700, 523)},
         {"p:one", "p:two"}},
        {"a heading continues only at its own level",
         {line(QStringLiteral("Big"), 72, 700, 523, 16),
          line(QStringLiteral("title"), 72, 686, 523, 16),
          line(QStringLiteral("Smaller"), 72, 672, 523, 13)},
         {"h1:Big title", "h2:Smaller"}},
        {"an item takes its hanging continuation line",
         {line(QStringLiteral("• First item"), 72, 700, 523),
          line(QStringLiteral("goes on"), 84, 688, 523),
          line(QStringLiteral("• Second"), 72, 676, 523)},
         {"li:First item goes on", "li:Second"}},
        {"a line left of the item starts a paragraph",
         {line(QStringLiteral("• First item"), 90, 700, 523),
          line(QStringLiteral("after"), 72, 688, 523)},
         {"li:First item", "p:after"}},
        {"a hyphen at the end joins the word",
         {line(QStringLiteral("infor-"), 72, 700, 523),
          line(QStringLiteral("mation"), 72, 688, 523)},
         {"p:information"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<PdfBlock> blocks = PdfTextLayout::blocks({bodyPage(c.lines)});
        // The body lines of the page form further blocks after those under test, so only the first
        // ones are compared. If a tested block swallowed body text, its own text would differ and
        // the check would still fail.
        EXPECT_EQ(texts(blocks).mid(0, c.blocks.size()), c.blocks);
    }
}

// Two columns: each column's full lines continue their paragraph up to the column's own right
// edge (hyphenated words joined), and a title across both columns does not widen the left one.
TEST(PdfTextLayout, ParagraphsInTwoColumns)
{
    // This page is built without bodyPage, since body lines up to 523 would hide whether the left
    // column's own edge at 290 is used. The title still reaches 523 on purpose: measured against
    // that, each line of the left column would look short and end its paragraph.
    PdfPageLines page{595, 842, {line(QStringLiteral("A title that spans both columns of the page"),
                                      72, 760, 523)}};
    const QStringList left{QStringLiteral("Lorem ipsum dolor sit amet, adip-"),
                           QStringLiteral("iscing elit, sed do eiusmod"),
                           QStringLiteral("tempor incididunt."),
                           QStringLiteral("Ut enim ad minim veniam, quis"),
                           QStringLiteral("nostrud exercitation.")};
    const QStringList right{QStringLiteral("Duis aute irure dolor in repre-"),
                            QStringLiteral("henderit in voluptate velit esse"),
                            QStringLiteral("cillum dolore.")};
    // The double parameters left and right hide the string lists of the same names inside the
    // lambda. The page is captured by reference, and the lines are appended column by column, as
    // the text order of such a page would be.
    const auto column = [&](const QStringList& lines, double left, double right) {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const bool last = lines[i].endsWith(QLatin1Char('.'));
            // A paragraph's first line is indented, its last one short.
            const bool first = i == 0 || lines[i - 1].endsWith(QLatin1Char('.'));
            page.lines.append(line(lines[i], left + (first ? 12 : 0), 700 - i * 12,
                                   last ? left + 90 : right));
        }
    };
    column(left, 72, 290);
    column(right, 305, 523);
    // The right column begins at 700 again, above the left column's last line at 652, and must
    // open a new paragraph. The title has the same height as the rest, so it is a paragraph, not a
    // heading.
    EXPECT_EQ(texts(PdfTextLayout::blocks({page})),
              QStringList({"p:A title that spans both columns of the page",
                           "p:Lorem ipsum dolor sit amet, adipiscing elit, sed do eiusmod tempor "
                           "incididunt.",
                           "p:Ut enim ad minim veniam, quis nostrud exercitation.",
                           "p:Duis aute irure dolor in reprehenderit in voluptate velit esse "
                           "cillum dolore."}));
}

TEST(PdfTextLayout, ABlockNeverContinuesOnTheNextPage)
{
    // The first line reaches 523, so on a single page the next line could continue it; the page
    // change alone must separate the two.
    const PdfPageLines first{595, 842, {line(QStringLiteral("begins here and"), 72, 100, 523)}};
    const PdfPageLines second{595, 842, {line(QStringLiteral("ends here"), 72, 760, 300)}};
    EXPECT_EQ(texts(PdfTextLayout::blocks({first, second})),
              QStringList({"p:begins here and", "p:ends here"}));
    // A page without lines gives no empty block.
    EXPECT_TRUE(PdfTextLayout::blocks({PdfPageLines{595, 842, {}, {}}}).isEmpty());
}

TEST(PdfTextLayout, CentredBlocks)
{
    struct Case
    {
        double left;
        double right;
        bool centered;
    };
    // On a 595 pt page: narrower than 357 pt, left of the text beyond 71.4 pt, side gaps
    // differing by less than 23.8 pt.
    const QList<Case> cases = {
        {200, 395, true},  // equal gaps
        {210, 395, true},  // gaps differ by 10 pt
        {230, 395, false}, // gaps differ by 30 pt
        {100, 495, false}, // 395 pt wide
        {60, 130, false},  // starts in the left eighth
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << ".." << c.right);
        const QList<PdfBlock> blocks = PdfTextLayout::blocks(
            {PdfPageLines{595, 842, {line(QStringLiteral("T"), c.left, 700, c.right)}, {}}});
        ASSERT_EQ(blocks.size(), 1);
        EXPECT_EQ(blocks[0].centered, c.centered);
    }
}

TEST(PdfTextLayout, JoinsLines)
{
    struct Case
    {
        QString block;
        QString next;
        QString joined;
    };
    // The hyphen goes if a letter stands before it and the next line starts with a small letter,
    // accented ones included. Before a capital, as in "Sud-" and "Ouest", after a digit or with
    // nothing before it, the hyphen stays and a space is added.
    const QList<Case> cases = {
        {QStringLiteral("infor-"), QStringLiteral("mation"), QStringLiteral("information")},
        {QStringLiteral("Sud-"), QStringLiteral("Ouest"), QStringLiteral("Sud- Ouest")},
        {QStringLiteral("é-"), QStringLiteral("été"), QStringLiteral("éété")},
        {QStringLiteral("2-"), QStringLiteral("three"), QStringLiteral("2- three")},
        {QStringLiteral("word"), QStringLiteral("next"), QStringLiteral("word next")},
        {QStringLiteral("-"), QStringLiteral("next"), QStringLiteral("- next")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PdfTextLayout::joinLines(c.block, c.next), c.joined) << c.block.toStdString();
}

TEST(PdfTextLayout, MarginsFromTheTextAreClamped)
{
    using Margins = std::array<double, 4>;
    EXPECT_EQ(PdfTextLayout::marginsMm({595, 842, {}}), Margins({25, 25, 25, 25}));
    // Left 1 pt → 5 mm; right 30 pt (10.58 mm) → 11; top 842 − 800 = 42 pt → 14.8 → 15;
    // bottom 200 pt → 70.6 → 50.
    const PdfPageLines page{595, 842, {line(QStringLiteral("a"), 1, 800, 300),
                                       line(QStringLiteral("b"), 72, 400, 565),
                                       line(QStringLiteral("c"), 72, 210, 200)}};
    // The order is top, right, bottom, left. Each side comes from a different line: "a" gives the
    // top and left, "b" the right, and "c", whose bottom is 210 - 10 = 200, the bottom. Results
    // are whole millimetres between 5 and 50, and a page without lines gets 25 on all sides.
    EXPECT_EQ(PdfTextLayout::marginsMm(page), Margins({15, 11, 50, 5}));
}

TEST(PdfTextLayout, WritesHtml)
{
    // The last two flags are centring and numbering. When the numbering flag changes between
    // neighbouring items, the list must be closed and one of the other kind opened; items of the
    // same kind share a list. The markers "2) " and "a. " are cut off here, because the numbered
    // list supplies its own. Quotes need no escaping in text, but & and < do.
    const QList<PdfBlock> blocks = {
        {QStringLiteral("h2"), QStringLiteral("Title & <more>"), false, false},
        {QStringLiteral("p"), QStringLiteral("Centred \"quote\""), true, false},
        {QStringLiteral("li"), QStringLiteral("First"), false, false},
        {QStringLiteral("li"), QStringLiteral("Also"), false, false},
        {QStringLiteral("li"), QStringLiteral("2) Second"), false, true},
        {QStringLiteral("li"), QStringLiteral("a. Third"), false, true},
    };
    EXPECT_EQ(PdfTextLayout::toHtml(blocks),
              QStringLiteral("<h2>Title &amp; &lt;more&gt;</h2>"
                             "<p style=\"text-align:center\">Centred \"quote\"</p>"
                             "<ul><li><p>First</p></li><li><p>Also</p></li></ul>"
                             "<ol><li><p>Second</p></li><li><p>Third</p></li></ol>"));
    EXPECT_EQ(PdfTextLayout::toHtml({}), QString());

    // From lines: the bullet goes at once, the number stays until the HTML.
    const QList<PdfBlock> fromLines = PdfTextLayout::blocks(
        {bodyPage({line(QStringLiteral("• First"), 72, 700, 200),
                   line(QStringLiteral("2) Second"), 72, 688, 200)})});
    // Both blocks are read by index below, so the test stops if there are fewer than two.
    ASSERT_GE(fromLines.size(), 2);
    EXPECT_EQ(fromLines[0],
              (PdfBlock{QStringLiteral("li"), QStringLiteral("First"), false, false}));
    EXPECT_EQ(fromLines[1],
              (PdfBlock{QStringLiteral("li"), QStringLiteral("2) Second"), false, true}));
    // Only the two items are passed on, without the body paragraphs that follow them. This joins
    // both stages: the marker that blocks left in the text must be gone from the HTML.
    EXPECT_TRUE(PdfTextLayout::toHtml(fromLines.mid(0, 2))
                    .startsWith(QLatin1String("<ul><li><p>First</p></li></ul><ol><li><p>Second")));
}
