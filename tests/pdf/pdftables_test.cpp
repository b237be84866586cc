/*
 * Checks table detection, table HTML and the search for drawn rules on small made-up pages,
 * measured in points with y growing upwards. Most cases lay out words with addLine, sometimes add
 * rule lines, run PdfTables::find and compare its result, flattened by cellTexts, with the
 * expected rows; where no rows are expected, nothing may be found. Other tests paint a picture for
 * PdfTables::rulings, ask mayHoldTable which area is worth drawing, or build a table by hand to
 * pin its HTML. The expected edges, widths and gaps follow from the helper constants, so changing
 * one of those moves them all.
 */
#include "pdftables.h"
#include "pdftextlayout.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

constexpr double kSize = 10;      // word box height
constexpr double kCharWidth = 5;  // per letter
constexpr double kSpace = 3;      // between words of one run

// Words of one line, each run of text starting at its x; y is the line's bottom.
void addLine(QList<PdfWord>& words, double y, const QList<std::pair<double, QString>>& runs)
{
    // A run {50, "New York"} becomes "New" from 50 to 65 and "York" from 68 to 88: five points a
    // letter, then three points before the next word. Expected right edges and column widths
    // further down rest on this sum.
    for (const auto& [x, text] : runs) {
        double left = x;
        for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const double right = left + kCharWidth * double(word.size());
            // The numbers go in as left, top, right, bottom. Since y grows upwards, the top is the
            // bottom plus the box height.
            words.append(PdfWord{word, left, y + kSize, right, y, true});
            left = right + kSpace;
        }
    }
}

// The rows' cell texts, with "|" between cells and "+n" after a cell spanning n columns.
QStringList cellTexts(const PdfTable& table)
{
    QStringList out;
    for (const QList<PdfCell>& row : table.rows) {
        QStringList cells;
        for (const PdfCell& cell : row) {
            // The column number is part of the text so that a skipped column shows: cells in
            // columns 0 and 2 read "0:a | 2:b", which a plain join would not tell from columns 0
            // and 1.
            cells.append(QString::number(cell.column) + QLatin1Char(':') + cell.text
                         + (cell.span > 1 ? QStringLiteral("+%1").arg(cell.span) : QString()));
        }
        out.append(cells.join(QLatin1String(" | ")));
    }
    return out;
}

const QString kProse = QStringLiteral(
    "the committee reviewed the quarterly figures and agreed that the regional teams should "
    "publish their results before the end of the month with notes on every change");

QString proseLine(int n, int words)
{
    const QStringList all = kProse.split(QLatin1Char(' '));
    QStringList out;
    for (int i = 0; i < words; ++i)
        out.append(all[(n * 5 + i) % all.size()]);
    return out.join(QLatin1Char(' '));
}

// One page and what find must make of it. The page function gets two empty lists to fill; a
// function that leaves the second one alone describes a page without rules.
struct Case
{
    const char* name;
    std::function<void(QList<PdfWord>&, PdfRulings&)> page;
    QStringList rows; // empty: no table may be found
    bool ruled = false;
};

} // namespace

// Real tables and their lookalikes share one list, because a looser rule that finds one more table
// can easily turn prose, lists or formulas into tables too. A change to the detection has to
// satisfy both sides at once.
TEST(PdfTables, FindsTablesAndLeavesTextAlone)
{
    const QList<Case> cases = {
        {"unruled aligned columns, numbers right-aligned",
         [](QList<PdfWord>& w, PdfRulings&) {
             // The numbers line up on the right, not the left: in the second column the left edges
             // run from 200 to 225, while the right edges stay at 230 or 235. Matching left edges
             // alone would miss this column.
             addLine(w, 700, {{50, QStringLiteral("State")}, {200, QStringLiteral("Permit")},
                              {300, QStringLiteral("Handgun")}});
             addLine(w, 686, {{50, QStringLiteral("Alabama")}, {205, QStringLiteral("18,870")},
                              {310, QStringLiteral("23,022")}});
             addLine(w, 672, {{50, QStringLiteral("New York")}, {215, QStringLiteral("906")},
                              {320, QStringLiteral("650")}});
             addLine(w, 658, {{50, QStringLiteral("Utah")}, {225, QStringLiteral("8")},
                              {330, QStringLiteral("2")}});
         },
         {QStringLiteral("0:State | 1:Permit | 2:Handgun"),
          QStringLiteral("0:Alabama | 1:18,870 | 2:23,022"),
          QStringLiteral("0:New York | 1:906 | 2:650"), QStringLiteral("0:Utah | 1:8 | 2:2")}},
        {"ruled grid of two rows: the rules make it a table",
         [](QList<PdfWord>& w, PdfRulings& r) {
             addLine(w, 700, {{55, QStringLiteral("Name")}, {155, QStringLiteral("Town")}});
             addLine(w, 680, {{55, QStringLiteral("Ann")}, {155, QStringLiteral("Lyon")}});
             // Each pair of neighbouring rules encloses one line of words: 714 to 694 holds the
             // boxes from 700 to 710, and 694 to 674 those from 680 to 690.
             for (const double y : {714.0, 694.0, 674.0})
                 r.horizontal.append(PdfRule{50, y, 250, y});
             for (const double x : {50.0, 150.0, 250.0})
                 r.vertical.append(PdfRule{x, 714, x, 674});
         },
         {QStringLiteral("0:Name | 1:Town"), QStringLiteral("0:Ann | 1:Lyon")},
         true},
        {"ruled grid: a vertical rule parts words closer than a column gap",
         [](QList<PdfWord>& w, PdfRulings& r) {
             // "wide" ends 2 points before "cell": only the rule tells them apart.
             for (int i = 0; i < 3; ++i) {
                 const double y = 700 - 20 * i;
                 w.append(PdfWord{QStringLiteral("a%1").arg(i), 55, y + kSize, 65, y, true});
                 w.append(PdfWord{QStringLiteral("wide"), 128, y + kSize, 148, y, true});
                 w.append(PdfWord{QStringLiteral("cell"), 150, y + kSize, 170, y, true});
             }
             for (const double y : {714.0, 694.0, 674.0, 654.0})
                 r.horizontal.append(PdfRule{50, y, 250, y});
             // The rule at 149 falls in the gap from 148 to 150, which is narrower than the 3
             // points addLine puts between words of one run. The reverse holds on the left: "a0"
             // ends at 65, 63 points before "wide", yet both share a cell because no rule stands
             // between them.
             for (const double x : {50.0, 149.0, 250.0})
                 r.vertical.append(PdfRule{x, 714, x, 654});
         },
         {QStringLiteral("0:a0 wide | 1:cell"), QStringLiteral("0:a1 wide | 1:cell"),
          QStringLiteral("0:a2 wide | 1:cell")},
         true},
        {"a ruled cell with two lines of text is one cell of one row",
         [](QList<PdfWord>& w, PdfRulings& r) {
             addLine(w, 700, {{55, QStringLiteral("Item")}, {155, QStringLiteral("Note")}});
             addLine(w, 680, {{55, QStringLiteral("Pen")}, {155, QStringLiteral("writes in")}});
             addLine(w, 668, {{155, QStringLiteral("blue ink")}});
             addLine(w, 648, {{55, QStringLiteral("Cup")}, {155, QStringLiteral("holds tea")}});
             // The middle band, from 694 down to 662, holds the lines at 680 and 668, so both go
             // into one row and their texts are joined with a space.
             for (const double y : {714.0, 694.0, 662.0, 642.0})
                 r.horizontal.append(PdfRule{50, y, 300, y});
             for (const double x : {50.0, 150.0, 300.0})
                 r.vertical.append(PdfRule{x, 714, x, 642});
         },
         {QStringLiteral("0:Item | 1:Note"), QStringLiteral("0:Pen | 1:writes in blue ink"),
          QStringLiteral("0:Cup | 1:holds tea")},
         true},
        {"an unruled cell that wraps: its lines stand closer than the rows",
         [](QList<PdfWord>& w, PdfRulings&) {
             addLine(w, 700, {{50, QStringLiteral("Code")}, {150, QStringLiteral("Meaning")}});
             addLine(w, 680, {{50, QStringLiteral("A1")}, {150, QStringLiteral("first")}});
             addLine(w, 660, {{50, QStringLiteral("B2")}, {150, QStringLiteral("second long")}});
             // The rows are 20 points apart, but this line and the next follow at 11 points and
             // leave the first column empty. Together they belong to row B2, and the hyphen at the
             // line end goes when "descrip-" meets "tion".
             addLine(w, 649, {{150, QStringLiteral("descrip-")}});
             addLine(w, 638, {{150, QStringLiteral("tion")}});
             addLine(w, 618, {{50, QStringLiteral("C3")}, {150, QStringLiteral("third")}});
         },
         {QStringLiteral("0:Code | 1:Meaning"), QStringLiteral("0:A1 | 1:first"),
          QStringLiteral("0:B2 | 1:second long description"),
          QStringLiteral("0:C3 | 1:third")}},
        {"a justified prose paragraph stays prose",
         [](QList<PdfWord>& w, PdfRulings&) {
             for (int i = 0; i < 12; ++i) {
                 // Stretched spaces at different places on each line.
                 const QString line = proseLine(i, 12);
                 const qsizetype cut = line.indexOf(QLatin1Char(' '), 20 + 7 * (i % 5));
                 addLine(w, 700 - 14 * i,
                         {{50, line.left(cut)}, {50 + 5 * double(cut) + 9, line.mid(cut + 1)}});
             }
         },
         {}},
        {"a two-column article stays two columns",
         [](QList<PdfWord>& w, PdfRulings&) {
             // Both columns share their baselines, so the gutter before 320 runs straight down
             // twenty lines just as a gap between table columns would. Alignment alone must not be
             // enough when the cells hold running text.
             for (int i = 0; i < 20; ++i)
                 addLine(w, 700 - 14 * i, {{50, proseLine(i, 8)}, {320, proseLine(i + 3, 8)}});
         },
         {}},
        {"a list's markers beside their items are no table",
         [](QList<PdfWord>& w, PdfRulings&) {
             // The markers end at 60 and the items start at 80 on all five lines, which makes two
             // cleanly aligned columns. It is still a list, and has to stay available as text for
             // the list handling.
             for (int i = 0; i < 5; ++i)
                 addLine(w, 700 - 14 * i, {{50, QStringLiteral("%1.").arg(i + 1)},
                                           {80, proseLine(i, 3)}});
         },
         {}},
        {"a drawing's labels between its lines are no table",
         [](QList<PdfWord>& w, PdfRulings& r) {
             // A square cut into triangles, its corners and edges lettered.
             addLine(w, 700, {{55, QStringLiteral("b")}, {105, QStringLiteral("a")},
                              {155, QStringLiteral("c")}});
             addLine(w, 680, {{55, QStringLiteral("d")}, {105, QStringLiteral("M")},
                              {155, QStringLiteral("e1")}});
             addLine(w, 660, {{55, QStringLiteral("a")}, {105, QStringLiteral("b")},
                              {155, QStringLiteral("e2")}});
             // These rules form a complete grid of three by three cells with one label in each, as
             // regular as the ruled tables above. A full grid is therefore not sufficient; here
             // the cells hold nothing but labels of one or two characters.
             for (const double y : {714.0, 694.0, 674.0, 654.0})
                 r.horizontal.append(PdfRule{50, y, 200, y});
             for (const double x : {50.0, 100.0, 150.0, 200.0})
                 r.vertical.append(PdfRule{x, 714, x, 654});
         },
         {}},
        {"displayed formulas in aligned columns are no table",
         [](QList<PdfWord>& w, PdfRulings&) {
             // Four rows in three aligned columns, such as "x0", "=" and "α + 0", have the
             // geometry of an unruled table but must be refused.
             for (int i = 0; i < 4; ++i) {
                 addLine(w, 700 - 20 * i,
                         {{50, QStringLiteral("x%1").arg(i)}, {150, QStringLiteral("=")},
                          {200, QStringLiteral("%1 + %2").arg(QChar(0x03B1)).arg(i)}});
             }
         },
         {}},
        {"a truth table's letters stay among its numbers",
         [](QList<PdfWord>& w, PdfRulings&) {
             // The counterpart to the lettered drawing: single letters are acceptable as headings
             // when the rows beneath hold numbers. A filter against short labels must not throw
             // this table away.
             addLine(w, 700, {{50, QStringLiteral("A")}, {100, QStringLiteral("B")},
                              {150, QStringLiteral("out")}});
             addLine(w, 686, {{50, QStringLiteral("0")}, {100, QStringLiteral("1")},
                              {150, QStringLiteral("1")}});
             addLine(w, 672, {{50, QStringLiteral("1")}, {100, QStringLiteral("1")},
                              {150, QStringLiteral("0")}});
         },
         {QStringLiteral("0:A | 1:B | 2:out"), QStringLiteral("0:0 | 1:1 | 2:1"),
          QStringLiteral("0:1 | 1:1 | 2:0")}},
        {"two unruled lines side by side are a heading over text, not a table",
         [](QList<PdfWord>& w, PdfRulings&) {
             // Two rows and two columns with figures in them are too little without rules, whereas
             // the ruled grid of two rows above is accepted.
             addLine(w, 700, {{50, QStringLiteral("12")}, {300, QStringLiteral("Chapter two")}});
             addLine(w, 686, {{50, QStringLiteral("Index")}, {300, QStringLiteral("111")}});
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<PdfWord> words;
        PdfRulings rulings;
        c.page(words, rulings);
        const QList<PdfTable> tables = PdfTables::find(words, rulings);
        // An empty row list means find must return nothing. If it does return a table, its cells
        // are printed so that the false match can be seen in the failure.
        if (c.rows.isEmpty()) {
            EXPECT_TRUE(tables.isEmpty()) << cellTexts(tables.value(0)).join('\n').toStdString();
            continue;
        }
        // This stops the whole test when the count is wrong, since the lines after it read
        // tables[0]; the cases that follow are then not run.
        ASSERT_EQ(tables.size(), 1);
        EXPECT_EQ(cellTexts(tables[0]), c.rows);
        EXPECT_EQ(tables[0].ruled, c.ruled);
        EXPECT_EQ(tables[0].words.size(), words.size()) << "every word belongs to the table";
    }
}

TEST(PdfTables, HeadingAcrossColumnsSpansThem)
{
    // The heading runs from 150 to 275: 22 letters make 110 points and five spaces 15. It covers
    // the gap between "2023", which ends at 170, and "2024", which starts at 250, so it has to
    // become one cell over two columns instead of being cut there.
    QList<PdfWord> w;
    addLine(w, 714, {{50, QStringLiteral("Area")},
                     {150, QStringLiteral("Sales by year and by region")}});
    addLine(w, 700, {{50, QStringLiteral("Region")}, {150, QStringLiteral("2023")},
                     {250, QStringLiteral("2024")}});
    addLine(w, 686, {{50, QStringLiteral("North")}, {150, QStringLiteral("12")},
                     {250, QStringLiteral("14")}});
    addLine(w, 672, {{50, QStringLiteral("South")}, {150, QStringLiteral("9")},
                     {250, QStringLiteral("11")}});
    const QList<PdfTable> tables = PdfTables::find(w);
    ASSERT_EQ(tables.size(), 1);
    EXPECT_EQ(cellTexts(tables[0]),
              QStringList({QStringLiteral("0:Area | 1:Sales by year and by region+2"),
                           QStringLiteral("0:Region | 1:2023 | 2:2024"),
                           QStringLiteral("0:North | 1:12 | 2:14"),
                           QStringLiteral("0:South | 1:9 | 2:11")}));
    // Figures 5 pt wide each: text drawn at 9.5 pt.
    EXPECT_EQ(tables[0].textSize, 9.5);
    // An unruled table carries an attribute that turns its borders off; the ruled table in the
    // HTML test below has a bare table tag.
    const QString html = PdfTables::toHtml(tables[0]);
    EXPECT_TRUE(html.startsWith(QLatin1String("<table data-ov-borders=\"none\"><tbody><tr>")));
    // The column edges lie at 115, halfway between 80 and 150, and at 210, halfway between 170 and
    // 250. That makes the last two columns 95 and 65 points wide, and at 4/3 pixel a point they
    // become 127 and 87. A spanning cell lists the width of each column it covers.
    EXPECT_TRUE(html.contains(QLatin1String(
        "<td colspan=\"2\" colwidth=\"127,87\"><p><span style=\"font-size:9.5pt\">Sales by year and by region</span></p></td></tr>")));
    // The columns are as wide as in the PDF, in pixels: to the middle of the gaps between them.
    EXPECT_EQ(tables[0].columnWidths, QList<double>({65, 95, 65}));
}

TEST(PdfTables, AColumnTooNarrowForItsLongestWordTakesRoomFromTheOthers)
{
    QList<PdfWord> w;
    // The long word fills 50 to 150 on the second line, and "ab" starts at 162. Column edges in
    // the middle of the gaps would give widths of 106, 80 and 74 points, too little for the first
    // column.
    for (int i = 0; i < 4; ++i) {
        addLine(w, 700 - 14 * i, {{50, i == 1 ? QStringLiteral("Supercalifragilistic") : QStringLiteral("Item")},
                                  {162, QStringLiteral("ab")}, {300, QStringLiteral("cd")}});
    }
    const QList<PdfTable> tables = PdfTables::find(w);
    ASSERT_EQ(tables.size(), 1);
    // Without figures, the size comes from the words' 10 pt boxes.
    EXPECT_EQ(tables[0].textSize, 8.5);
    const QList<double> widths = tables[0].columnWidths;
    ASSERT_EQ(widths.size(), 3);
    // 100 pt of word, with room for the page's font and the cell's padding.
    EXPECT_GE(widths[0], 120 - 1e-9);
    // The room is moved between columns, not added: the total stays at 260 points, from 50 to 310,
    // so the table does not grow wider than in the PDF.
    EXPECT_NEAR(widths[0] + widths[1] + widths[2], tables[0].right - tables[0].left, 1e-9);
    // The columns that give room must keep a usable width themselves.
    EXPECT_GT(widths[1], 21);
    EXPECT_GT(widths[2], 21);
}

TEST(PdfTables, HtmlIsWhatTheEditorReads)
{
    PdfTable table;
    table.columns = 3;
    table.ruled = true;
    // A cell holds its text, first column and span. Row one skips column 1 and row two starts at
    // column 1, so the writer must fill both holes with empty cells or the later cells would slide
    // left.
    table.rows = {{PdfCell{QStringLiteral("R&D <new>"), 0, 1}, PdfCell{QStringLiteral("x"), 2, 1}},
                  {PdfCell{QStringLiteral("wide"), 1, 2}}};
    EXPECT_EQ(PdfTables::toHtml(table),
              QStringLiteral("<table><tbody>"
                             "<tr><td><p>R&amp;D &lt;new&gt;</p></td><td><p></p></td>"
                             "<td><p>x</p></td></tr>"
                             "<tr><td><p></p></td><td colspan=\"2\"><p>wide</p></td></tr>"
                             "</tbody></table>"));
    // In the document the table stands between the text around it, and text never continues
    // across it.
    PdfBlock before{QStringLiteral("p"), QStringLiteral("Before"), false, false, {}};
    PdfBlock tableBlock;
    tableBlock.tag = QStringLiteral("table");
    tableBlock.table = table;
    PdfBlock item{QStringLiteral("li"), QStringLiteral("Item"), false, false, {}};
    // The list item right before the table checks that the open list is closed first; otherwise
    // the table would land inside it.
    const QString html = PdfTextLayout::toHtml({before, item, tableBlock});
    EXPECT_TRUE(html.startsWith(QLatin1String("<p>Before</p><ul><li><p>Item</p></li></ul><table>")))
        << html.toStdString();

    // Smaller text than the page's is kept in the cells that have text; as large stays plain.
    table.textSize = 7.5;
    EXPECT_EQ(PdfTables::toHtml(table).section(QLatin1String("</tr>"), 0, 0),
              QStringLiteral("<table><tbody>"
                             "<tr><td><p><span style=\"font-size:7.5pt\">R&amp;D &lt;new&gt;</span></p></td>"
                             "<td><p></p></td><td><p><span style=\"font-size:7.5pt\">x</span></p></td>"));
    // Very small text is raised to 5 pt in the HTML.
    table.textSize = 2;
    EXPECT_TRUE(PdfTables::toHtml(table).contains(QLatin1String("font-size:5pt")));
    // At 11 pt no span is written, while the 9.5 pt table in the heading test has one.
    table.textSize = 11;
    EXPECT_FALSE(PdfTables::toHtml(table).contains(QLatin1String("<span")));
}

TEST(PdfTables, RulesAreFoundOutsideTheWords)
{
    // A 100 × 60 point picture at 1 pixel a point: a frame of thin grey rules, one word with
    // black letters, and a thick black band that is a filled area.
    QImage picture(100, 60, QImage::Format_RGB32);
    // Picture rows count downwards and page y upwards, so every expected y below is 60 minus a
    // pixel position.
    picture.fill(Qt::white);
    for (int x = 5; x < 95; ++x) {
        picture.setPixel(x, 5, qRgb(120, 120, 120));
        picture.setPixel(x, 40, qRgb(120, 120, 120));
    }
    // The vertical rule joins both horizontal ones at rows 5 and 40, and is black where they are
    // grey: crossing lines and different shades must still come out as separate rules.
    for (int y = 5; y <= 40; ++y)
        picture.setPixel(50, y, qRgb(0, 0, 0));
    // This block is 30 pixels wide and could pass for a thick line. The word's box, 9 to 41 across
    // and rows 19 to 27, encloses it, which is why it must not be reported.
    for (int y = 20; y < 26; ++y) {
        for (int x = 10; x < 40; ++x)
            picture.setPixel(x, y, qRgb(0, 0, 0)); // letters of the word
    }
    // The band is 13 pixels thick and as long as the real rules, so length alone does not make a
    // rule.
    for (int y = 45; y < 58; ++y) {
        for (int x = 5; x < 95; ++x)
            picture.setPixel(x, y, qRgb(0, 0, 0)); // a filled band
    }
    const QList<PdfWord> words = {PdfWord{QStringLiteral("word"), 9, 60 - 19, 41, 60 - 27, true}};
    const PdfRulings r = PdfTables::rulings(picture, 1, 60, words);
    ASSERT_EQ(r.horizontal.size(), 2);
    // The ends lie on the outer edges of the pixels: columns 5 to 94 are painted, which gives 5 to
    // 95.
    EXPECT_DOUBLE_EQ(r.horizontal[0].x0, 5);
    EXPECT_DOUBLE_EQ(r.horizontal[0].x1, 95);
    // Across its thickness a rule is placed at its middle, so pixel row 5 gives 60 - 5.5 = 54.5.
    EXPECT_NEAR(r.horizontal[0].y0, 60 - 5.5, 0.01);
    EXPECT_NEAR(r.horizontal[1].y0, 60 - 40.5, 0.01);
    ASSERT_EQ(r.vertical.size(), 1);
    EXPECT_NEAR(r.vertical[0].x0, 50.5, 0.01);
    // Rows 5 to 40 are painted, so the rule reaches from 60 - 5 = 55 down to 60 - 41 = 19.
    EXPECT_NEAR(r.vertical[0].y0, 55, 0.01);
    EXPECT_NEAR(r.vertical[0].y1, 19, 0.01);

    // The same page seen through a picture of its lower right part only.
    const PdfRulings part = PdfTables::rulings(picture.copy(30, 0, 70, 60), 1, 60, words,
                                               QPointF(30, 0));
    // The offset is added back: the rule sits in column 20 of the copy and is still reported at
    // 50.5 on the page. The horizontal rules now start at 30, where the copy begins.
    ASSERT_EQ(part.vertical.size(), 1);
    EXPECT_NEAR(part.vertical[0].x0, 50.5, 0.01);
    ASSERT_EQ(part.horizontal.size(), 2);
    EXPECT_DOUBLE_EQ(part.horizontal[0].x0, 30);
}

TEST(PdfTables, OnlyLinesRulesCouldMakeATableAreDrawn)
{
    // Drawing part of a page runs all of its content, so a page is drawn to look for rules only
    // where a table is found without them or where rules alone could still make one.
    struct GateCase
    {
        const char* name;
        std::function<void(QList<PdfWord>&)> page;
        std::optional<PdfCharBox> covers; // a box the drawn area must hold, or nothing drawn
    };
    const QList<GateCase> cases = {
        {"a table aligned without rules",
         [](QList<PdfWord>& w) {
             // The expected box is the union of the words: the top is 700 + 10, and the right edge
             // 235 comes from "18,870", six letters from 205.
             addLine(w, 700, {{50, QStringLiteral("State")}, {200, QStringLiteral("Permit")}});
             addLine(w, 686, {{50, QStringLiteral("Alabama")}, {205, QStringLiteral("18,870")}});
             addLine(w, 672, {{50, QStringLiteral("Utah")}, {225, QStringLiteral("8")}});
         },
         PdfCharBox{50, 710, 235, 672}},
        {"two lines of short cells, which a grid of rules makes a table",
         [](QList<PdfWord>& w) {
             // The intro line stands far above the two short lines and must stay out of the area,
             // which the last check of the loop enforces.
             addLine(w, 500, {{50, QStringLiteral("intro text line")}});
             addLine(w, 300, {{55, QStringLiteral("Name")}, {155, QStringLiteral("Town")}});
             addLine(w, 280, {{55, QStringLiteral("Ann")}, {155, QStringLiteral("Lyon")}});
         },
         PdfCharBox{55, 310, 175, 280}},
        {"numbered displayed formulas",
         [](QList<PdfWord>& w) {
             // Formula and number line up in two columns over four lines, yet this must not cause
             // any drawing.
             for (int i = 0; i < 4; ++i) {
                 addLine(w, 700 - 20 * i, {{150, QStringLiteral("x = a + b")},
                                           {450, QStringLiteral("(1.%1)").arg(i + 1)}});
             }
         },
         std::nullopt},
        {"a formula whose indices stand on lines of their own",
         [](QList<PdfWord>& w) {
             // The lines come at an even 15 points, but two with a single letter separate each
             // pair of wide ones, so lines with two cells do not follow one another directly.
             for (int i = 0; i < 3; ++i) {
                 const double y = 700 - 45 * i;
                 addLine(w, y, {{50, QStringLiteral("Sei U offen")},
                                {250, QStringLiteral("und K kompakt")}});
                 addLine(w, y - 15, {{120, QStringLiteral("n")}});
                 addLine(w, y - 30, {{130, QStringLiteral("k")}});
             }
         },
         std::nullopt},
        {"justified prose",
         [](QList<PdfWord>& w) {
             for (int i = 0; i < 8; ++i) {
                 const QString line = proseLine(i, 12);
                 const qsizetype cut = line.indexOf(QLatin1Char(' '), 20 + 7 * (i % 5));
                 addLine(w, 700 - 14 * i,
                         {{50, line.left(cut)}, {50 + 5 * double(cut) + 9, line.mid(cut + 1)}});
             }
         },
         std::nullopt},
    };
    for (const GateCase& c : cases) {
        SCOPED_TRACE(c.name);
        QList<PdfWord> words;
        c.page(words);
        const std::optional<PdfCharBox> area = PdfTables::mayHoldTable(words);
        ASSERT_EQ(area.has_value(), c.covers.has_value());
        if (!area)
            continue;
        // The area may be larger than the table on the left, right and bottom, but must not cut
        // into it. At the top it may exceed the table by one box height at most.
        EXPECT_LE(area->left, c.covers->left);
        EXPECT_GE(area->top, c.covers->top);
        EXPECT_GE(area->right, c.covers->right);
        EXPECT_LE(area->bottom, c.covers->bottom);
        EXPECT_LE(area->top, c.covers->top + kSize) << "no line outside the table is drawn";
    }
}
