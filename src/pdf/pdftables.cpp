#include "pdftables.h"

#include "pdftextlayout.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace orvel {

namespace {

// Words further apart than this many line heights belong to separate runs (cells or columns);
// the spaces of justified prose stay below it.
constexpr double kRunGap = 1.0;
// Lines further apart than this many line heights end a table.
constexpr double kRowGap = 1.5;
// A table may hold this many lines of a single run between lines of several runs (cells that
// wrap, titles across columns).
constexpr int kSingleLines = 3;
// A column whose cells average this many words is running text.
constexpr double kWordyCell = 3;
// Darker than this (0 … 255) counts as ink when looking for ruling lines.
constexpr int kInk = 180;
// Ruling lines are at least this long, in points.
constexpr double kRuleLength = 10;
// Cell text this size or larger is left at the page's own size (11 pt unless the user chose
// another); smaller text is kept, down to the smallest size worth reading on screen.
constexpr double kPageTextSize = 10.5;
constexpr double kSmallestText = 5;
// A cell's padding and borders in the page, in points, and the room a word drawn in the
// page's font takes against the PDF's.
constexpr double kCellPadding = 10;
constexpr double kWordRoom = 1.1;

struct Row
{
    QList<qsizetype> words; // left to right
    double top = 0;
    double bottom = 0;
    double height = 0; // median word height
};

struct Run
{
    qsizetype row = 0;
    QList<qsizetype> words;
    double left = 0;
    double right = 0;
};

double heightOf(const PdfWord& w)
{
    return std::max(w.top - w.bottom, 0.5);
}

double medianOf(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Lines of words from top to bottom: a word joins a line when its middle lies within half a
// height of the line's first word's middle.
QList<Row> textRows(const QList<PdfWord>& words)
{
    QList<qsizetype> order(words.size());
    for (qsizetype i = 0; i < words.size(); ++i)
        order[i] = i;
    const auto middle = [&](qsizetype i) { return (words[i].top + words[i].bottom) / 2; };
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return middle(a) > middle(b);
    });
    QList<Row> rows;
    double rowMiddle = 0;
    double rowHeight = 0;
    for (const qsizetype i : order) {
        const double h = heightOf(words[i]);
        if (!rows.isEmpty() && std::abs(middle(i) - rowMiddle) < 0.5 * std::min(h, rowHeight)) {
            rows.last().words.append(i);
            continue;
        }
        rows.append(Row{{i}, 0, 0, 0});
        rowMiddle = middle(i);
        rowHeight = h;
    }
    for (Row& row : rows) {
        std::stable_sort(row.words.begin(), row.words.end(), [&](qsizetype a, qsizetype b) {
            return words[a].left < words[b].left;
        });
        std::vector<double> heights;
        row.top = words[row.words.first()].top;
        row.bottom = words[row.words.first()].bottom;
        for (const qsizetype i : row.words) {
            row.top = std::max(row.top, words[i].top);
            row.bottom = std::min(row.bottom, words[i].bottom);
            heights.push_back(heightOf(words[i]));
        }
        row.height = medianOf(std::move(heights));
    }
    return rows;
}

bool ruleBetween(const PdfRulings& rulings, const PdfWord& a, const PdfWord& b, double middle)
{
    for (const PdfRule& r : rulings.vertical) {
        if (r.x0 >= a.right - 0.5 && r.x0 <= b.left + 0.5 && middle <= r.y0 && middle >= r.y1)
            return true;
    }
    return false;
}

// A line's words cut at wide gaps and at vertical rules.
QList<Run> runsOf(const QList<PdfWord>& words, const Row& row, qsizetype rowIndex,
                  const PdfRulings& rulings)
{
    QList<Run> runs;
    const double middle = (row.top + row.bottom) / 2;
    for (const qsizetype i : row.words) {
        const PdfWord& w = words[i];
        if (!runs.isEmpty()) {
            const PdfWord& last = words[runs.last().words.last()];
            const bool apart = w.left - runs.last().right > kRunGap * row.height
                               || ruleBetween(rulings, last, w, middle);
            if (!apart) {
                runs.last().words.append(i);
                runs.last().right = std::max(runs.last().right, w.right);
                continue;
            }
        }
        runs.append(Run{rowIndex, {i}, w.left, w.right});
    }
    return runs;
}

QString runText(const QList<PdfWord>& words, const Run& run)
{
    QString text;
    for (qsizetype k = 0; k < run.words.size(); ++k) {
        const qsizetype i = run.words[k];
        if (k > 0) {
            // Pieces of one word the library cut apart (a font change) stay together.
            const qsizetype before = run.words[k - 1];
            if (!(before + 1 == i && !words[before].spaceAfter))
                text += QLatin1Char(' ');
        }
        text += words[i].text;
    }
    return text.simplified();
}

qsizetype wordCount(const QString& text)
{
    return text.isEmpty() ? 0 : text.count(QLatin1Char(' ')) + 1;
}

bool isMarker(const QString& text)
{
    static const QRegularExpression marker(QStringLiteral(
        "^([\\x{2022}\\x{25CF}\\x{25AA}\\x{25E6}\\x{25A0}\\x{25A1}\\x{27A2}\\x{25BA}"
        "\\-\\x{2013}\\x{2014}*]|[0-9]{1,3}[.)]|[a-zA-Z][.)]|\\([0-9.]{1,7}\\))$"));
    return marker.match(text).hasMatch();
}

// A word of a formula or a figure's label: a lone letter, a letter with an index (e1, Vi),
// or anything with a mathematical sign or a Greek letter. A number is not one, signed or not.
enum class Token { formula, other };

Token tokenOf(const QString& word)
{
    static const QRegularExpression number(
        QStringLiteral("^[-\\x{2212}+]?[0-9][0-9.,]*%?$"));
    if (number.match(word).hasMatch())
        return Token::other;
    int letters = 0;
    bool digit = false;
    for (const QChar c : word) {
        if (c.category() == QChar::Symbol_Math || c.script() == QChar::Script_Greek)
            return Token::formula;
        letters += c.isLetter() ? 1 : 0;
        digit = digit || c.isDigit();
    }
    if (word.size() == 1 && letters == 1)
        return Token::formula;
    if (word.size() == 2 && letters >= 1 && digit)
        return Token::formula;
    return Token::other;
}

// A run cut where its words stand wider apart than a space (the headings of neighbouring
// columns), and, when seps is given, only where such a gap holds a column boundary.
QList<Run> piecesOf(const QList<PdfWord>& words, const Run& run, double minGap,
                    const QList<double>* seps)
{
    QList<Run> out{Run{run.row, {run.words.first()}, words[run.words.first()].left,
                       words[run.words.first()].right}};
    for (qsizetype k = 1; k < run.words.size(); ++k) {
        const PdfWord& w = words[run.words[k]];
        const double end = out.last().right;
        bool cut = w.left - end >= minGap;
        if (cut && seps) {
            cut = std::any_of(seps->begin(), seps->end(),
                              [&](double x) { return x > end && x < w.left; });
        }
        if (cut) {
            out.append(Run{run.row, {run.words[k]}, w.left, w.right});
        } else {
            out.last().words.append(run.words[k]);
            out.last().right = std::max(end, w.right);
        }
    }
    return out;
}

// The gaps between columns: the stretches inside the runs' extent that at most `tolerance` of
// the runs cover, each cut down to its widest least covered part.
QList<std::pair<double, double>> gapsBetween(const QList<Run>& runs, double left, double right,
                                             int tolerance, double minWidth)
{
    std::vector<std::pair<double, int>> events;
    events.reserve(size_t(runs.size()) * 2);
    for (const Run& r : runs) {
        events.emplace_back(r.left, 1);
        events.emplace_back(r.right, -1);
    }
    std::sort(events.begin(), events.end());
    struct Piece
    {
        double from;
        double to;
        int count;
    };
    std::vector<Piece> pieces;
    int count = 0;
    for (size_t k = 0; k < events.size(); ++k) {
        count += events[k].second;
        const double from = events[k].first;
        const double to = k + 1 < events.size() ? events[k + 1].first : right;
        if (to > from && from >= left && to <= right)
            pieces.push_back({from, to, count});
    }
    QList<std::pair<double, double>> out;
    size_t k = 0;
    while (k < pieces.size()) {
        if (pieces[k].count > tolerance) {
            ++k;
            continue;
        }
        size_t end = k;
        int least = pieces[k].count;
        while (end < pieces.size() && pieces[end].count <= tolerance) {
            least = std::min(least, pieces[end].count);
            ++end;
        }
        double bestFrom = 0, bestTo = -1;
        for (size_t a = k; a < end;) {
            if (pieces[a].count != least) {
                ++a;
                continue;
            }
            size_t b = a;
            while (b < end && pieces[b].count == least)
                ++b;
            if (pieces[b - 1].to - pieces[a].from > bestTo - bestFrom) {
                bestFrom = pieces[a].from;
                bestTo = pieces[b - 1].to;
            }
            a = b;
        }
        if (bestTo - bestFrom >= minWidth)
            out.append({bestFrom, bestTo});
        k = end;
    }
    return out;
}

// Column boundaries. The lines with the most runs (the body of the table) give the gaps; a gap
// that other lines fill with runs of their own (headings of columns the body leaves empty)
// is cut around those runs. Runs across a gap (a heading over several columns) do not cut it.
QList<double> separators(const QList<PdfWord>& words, const QList<QList<Run>>& lines,
                         double left, double right, double minWidth)
{
    std::vector<double> counts;
    QList<Run> all;
    for (const QList<Run>& line : lines) {
        counts.push_back(double(line.size()));
        all.append(line);
    }
    const double usual = medianOf(counts);
    QList<Run> body;
    int bodyLines = 0;
    for (const QList<Run>& line : lines) {
        if (double(line.size()) >= usual) {
            body.append(line);
            ++bodyLines;
        }
    }
    // Only gaps between the body's runs: a heading wider than the body makes no column.
    double bodyLeft = right, bodyRight = left;
    for (const Run& r : body) {
        bodyLeft = std::min(bodyLeft, r.left);
        bodyRight = std::max(bodyRight, r.right);
    }
    QList<double> out;
    for (const auto& [from, to] :
         gapsBetween(body, bodyLeft, bodyRight, bodyLines / 10, minWidth)) {
        std::vector<std::pair<double, double>> islands;
        for (const Run& run : all) {
            if (run.right <= from || run.left >= to)
                continue;
            for (const Run& r : piecesOf(words, run, 2 * minWidth, nullptr)) {
                if (r.left > from && r.right < to)
                    islands.emplace_back(r.left, r.right);
            }
        }
        std::sort(islands.begin(), islands.end());
        double edge = from;
        for (size_t k = 0; k < islands.size();) {
            double islandRight = islands[k].second;
            size_t n = k + 1;
            while (n < islands.size() && islands[n].first <= islandRight)
                islandRight = std::max(islandRight, islands[n++].second);
            if (islands[k].first - edge >= minWidth)
                out.append((edge + islands[k].first) / 2);
            edge = islandRight;
            k = n;
        }
        if (islands.empty() || to - edge >= minWidth)
            out.append((edge + to) / 2);
    }
    return out;
}

int columnAt(const QList<double>& seps, double x)
{
    return int(std::upper_bound(seps.begin(), seps.end(), x) - seps.begin());
}

struct Slot
{
    int first = 0;
    int last = 0;
    double left = 0;
    QString text;
    qsizetype row = -1;
    qsizetype words = 0;
};

// Lines rowsFrom…rowsTo (inclusive) as a table, or nothing when they do not make one.
// With favourable, the lines are judged as if rules drew a grid around their cells: what
// alignment alone leaves open, only the rules can settle.
// Column widths between the table's edges and its separators. A column narrower than its
// widest word and a cell's padding takes the room from the others, in proportion to what
// they have to spare, so the table stays as wide as in the PDF where it can.
QList<double> columnWidths(const QList<double>& seps, double left, double right,
                           const std::vector<double>& widestWord)
{
    QList<double> widths;
    double edge = left;
    for (const double sep : seps) {
        widths.append(std::max(0.0, sep - edge));
        edge = sep;
    }
    widths.append(std::max(0.0, right - edge));
    double missing = 0;
    double spare = 0;
    for (qsizetype c = 0; c < widths.size(); ++c) {
        const double need = widestWord[size_t(c)] * kWordRoom + kCellPadding;
        if (widths[c] < need) {
            missing += need - widths[c];
            widths[c] = need;
        } else {
            spare += widths[c] - need;
        }
    }
    if (missing > 0 && spare > 0) {
        const double share = std::min(1.0, missing / spare);
        for (qsizetype c = 0; c < widths.size(); ++c) {
            const double need = widestWord[size_t(c)] * kWordRoom + kCellPadding;
            if (widths[c] > need)
                widths[c] -= (widths[c] - need) * share;
        }
    }
    return widths;
}

std::optional<PdfTable> tableOf(const QList<PdfWord>& words, const QList<Row>& rows,
                                const QList<QList<Run>>& runs, qsizetype from, qsizetype to,
                                const PdfRulings& rulings, bool favourable)
{
    QList<QList<Run>> multi;
    double left = 1e300, right = -1e300;
    std::vector<double> heights;
    for (qsizetype r = from; r <= to; ++r) {
        heights.push_back(rows[r].height);
        for (const Run& run : runs[r]) {
            left = std::min(left, run.left);
            right = std::max(right, run.right);
        }
        if (runs[r].size() >= 2)
            multi.append(runs[r]);
    }
    const double h = medianOf(heights);
    QList<double> seps = separators(words, multi, left, right, 0.3 * h);
    // Vertical rules inside the table along at least two of its lines. When they draw most of
    // the columns they are the boundaries: labels and numbers of one cell may not line up.
    QList<double> drawn;
    for (const PdfRule& rule : rulings.vertical) {
        if (rule.x0 <= left || rule.x0 >= right)
            continue;
        int crossed = 0;
        for (qsizetype r = from; r <= to; ++r) {
            const double middle = (rows[r].top + rows[r].bottom) / 2;
            crossed += middle <= rule.y0 && middle >= rule.y1 ? 1 : 0;
        }
        if (crossed >= 2)
            drawn.append(rule.x0);
    }
    std::sort(drawn.begin(), drawn.end());
    drawn.erase(std::unique(drawn.begin(), drawn.end(),
                            [](double a, double b) { return b - a < 2; }),
                drawn.end());
    const bool ruledAcross = !drawn.isEmpty();
    if (ruledAcross && drawn.size() * 2 >= seps.size())
        seps = drawn;
    if (seps.isEmpty())
        return std::nullopt;
    const int columns = int(seps.size()) + 1;

    // Horizontal rules across most of the table, top to bottom.
    std::vector<double> rules;
    for (const PdfRule& r : rulings.horizontal) {
        const double overlap = std::min(r.x1, right) - std::max(r.x0, left);
        if (overlap >= 0.5 * (right - left) && r.y0 <= rows[from].top + h
            && r.y0 >= rows[to].bottom - h)
            rules.push_back(r.y0);
    }
    const auto ruleBetweenRows = [&](qsizetype upper, qsizetype lower) {
        return std::any_of(rules.begin(), rules.end(), [&](double y) {
            return y <= (rows[upper].bottom + rows[upper].top) / 2
                   && y >= (rows[lower].bottom + rows[lower].top) / 2;
        });
    };
    int separated = 0;
    std::vector<double> gaps;
    for (qsizetype r = from + 1; r <= to; ++r) {
        separated += ruleBetweenRows(r - 1, r) ? 1 : 0;
        gaps.push_back(rows[r - 1].bottom - rows[r].top);
    }
    // A grid: most lines are parted by rules, and lines between the same two rules are one row.
    const bool grid = rules.size() >= 2 && separated * 2 >= int(gaps.size());
    const double usualGap = medianOf(gaps);
    const auto continuation = [&](qsizetype r) {
        if (grid)
            return !ruleBetweenRows(r - 1, r);
        // Without rules, a line closer to the one above than lines usually are wraps a cell.
        const double gap = rows[r - 1].bottom - rows[r].top;
        return gap < 0.6 * usualGap && gap < usualGap - 0.3 * h;
    };

    // The widest word of each column's own cells: its column is never made narrower.
    std::vector<double> widestWord(size_t(columns), 0);
    QList<QList<Slot>> tableRows;
    for (qsizetype r = from; r <= to; ++r) {
        if (tableRows.isEmpty() || !continuation(r))
            tableRows.append(QList<Slot>());
        QList<Slot>& parts = tableRows.last();
        QList<Run> pieces;
        for (const Run& run : runs[r])
            pieces.append(piecesOf(words, run, 0.6 * h, &seps));
        for (const Run& run : pieces) {
            if (const int c = columnAt(seps, run.left); c == columnAt(seps, run.right)) {
                for (const qsizetype i : run.words)
                    widestWord[size_t(c)] = std::max(widestWord[size_t(c)],
                                                      words[i].right - words[i].left);
            }
            Slot slot{columnAt(seps, run.left), columnAt(seps, run.right), run.left,
                      runText(words, run), r, wordCount(runText(words, run))};
            // Runs that share a column make one cell: the lines of a wrapped cell, or a title
            // across the columns of several runs.
            for (qsizetype k = 0; k < parts.size();) {
                Slot& other = parts[k];
                if (other.last < slot.first || other.first > slot.last) {
                    ++k;
                    continue;
                }
                const bool earlier = other.row < slot.row
                                     || (other.row == slot.row && other.left < slot.left);
                QString joined;
                if (other.row == slot.row)
                    joined = earlier ? other.text + QLatin1Char(' ') + slot.text
                                     : slot.text + QLatin1Char(' ') + other.text;
                else
                    joined = earlier ? PdfTextLayout::joinLines(other.text, slot.text)
                                     : PdfTextLayout::joinLines(slot.text, other.text);
                slot.text = joined;
                slot.first = std::min(slot.first, other.first);
                slot.left = std::min(slot.left, other.left);
                slot.last = std::max(slot.last, other.last);
                slot.row = std::max(slot.row, other.row);
                slot.words += other.words;
                parts.removeAt(k);
                k = 0;
            }
            parts.append(slot);
        }
    }

    int fullRows = 0;
    std::vector<double> wordsIn(size_t(columns), 0);
    std::vector<int> cellsIn(size_t(columns), 0);
    bool markersFirst = true;
    bool markersLast = true;
    for (QList<Slot>& parts : tableRows) {
        std::sort(parts.begin(), parts.end(),
                  [](const Slot& a, const Slot& b) { return a.first < b.first; });
        fullRows += parts.size() >= 2 ? 1 : 0;
        for (const Slot& s : parts) {
            if (s.first != s.last)
                continue;
            wordsIn[size_t(s.first)] += double(s.words);
            ++cellsIn[size_t(s.first)];
            if (s.first == 0 && !isMarker(s.text))
                markersFirst = false;
            if (s.first == columns - 1 && !isMarker(s.text))
                markersLast = false;
        }
    }
    if (fullRows < 2)
        return std::nullopt;
    // Lines of formulas and the labels of a drawing line up as cells do, and a drawing's lines
    // look like rules: lines where words of formulas outnumber the others are no table (a truth
    // table's letters stay among its numbers).
    int formula = 0, other = 0;
    for (qsizetype r = from; r <= to; ++r) {
        for (const qsizetype i : rows[r].words)
            (tokenOf(words[i].text) == Token::formula ? formula : other) += 1;
    }
    if (formula > other)
        return std::nullopt;
    // Rules may join a cell's lines into one row, but cannot turn lines of a single run into
    // rows of cells: lines of formulas with their indices set apart stay text.
    if (favourable && fullRows * 2 < int(tableRows.size()))
        return std::nullopt;
    // Nor give a column the cells it lacks.
    for (int c = 0; favourable && c < columns; ++c) {
        if (cellsIn[size_t(c)] < 2)
            return std::nullopt;
    }

    const bool ruled = grid || ruledAcross;
    if (!favourable && !(grid && ruledAcross)) {
        // Running text side by side (a two-column page), a list's markers beside its items or
        // displayed equations beside their numbers are not tables.
        bool allWordy = true;
        for (int c = 0; c < columns; ++c) {
            if (cellsIn[size_t(c)] > 0 && wordsIn[size_t(c)] / cellsIn[size_t(c)] < kWordyCell)
                allWordy = false;
        }
        if (allWordy)
            return std::nullopt;
        if (columns == 2 && (markersFirst || markersLast))
            return std::nullopt;
        // Without rules, two lines side by side are as likely a heading over a line of text:
        // aligned cells need three lines, and every column two cells of its own.
        if (fullRows < 3 || fullRows * 2 < int(tableRows.size()))
            return std::nullopt;
        for (int c = 0; c < columns; ++c) {
            if (cellsIn[size_t(c)] < 2)
                return std::nullopt;
        }
    }

    PdfTable table;
    table.left = left;
    table.right = right;
    table.top = rows[from].top;
    table.bottom = rows[to].bottom;
    table.columns = columns;
    table.ruled = ruled;
    table.columnWidths = columnWidths(seps, left, right, widestWord);
    for (qsizetype r = from; r <= to; ++r) {
        table.top = std::max(table.top, rows[r].top);
        table.bottom = std::min(table.bottom, rows[r].bottom);
        table.words.append(rows[r].words);
    }
    std::sort(table.words.begin(), table.words.end());
    for (const QList<Slot>& parts : tableRows) {
        QList<PdfCell> cells;
        for (const Slot& s : parts)
            cells.append(PdfCell{s.text, s.first, s.last - s.first + 1});
        table.rows.append(cells);
    }
    return table;
}

// The size the PDF draws a table's text at, in half points; 0 when it has no words. Figures
// tell it best: a digit is about 0.53 em wide in nearly every font (0.5 in Times and Computer
// Modern, 0.556 in Helvetica and Arial), a separator about 0.27. Without figures the word
// boxes' height is the guide, which Poppler makes 1.0 to 1.3 times the size depending on the
// font's metrics (Computer Modern 1.0, LibreOffice's TrueType fonts 1.3).
double textSizeOf(const QList<PdfWord>& words, const QList<qsizetype>& which)
{
    std::vector<double> fromFigures;
    std::vector<double> heights;
    for (const qsizetype i : which) {
        const PdfWord& w = words[i];
        heights.push_back(w.top - w.bottom);
        double ems = 0;
        int digits = 0;
        for (const QChar c : w.text) {
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
                ems += 0.53;
                ++digits;
            } else if (c == QLatin1Char(',') || c == QLatin1Char('.')) {
                ems += 0.27;
            } else {
                digits = -1;
                break;
            }
        }
        if (digits >= 2 && w.right > w.left)
            fromFigures.push_back((w.right - w.left) / ems);
    }
    const double size = fromFigures.size() >= 3 ? medianOf(std::move(fromFigures))
                                                : medianOf(std::move(heights)) / 1.15;
    return size > 0 ? std::round(size * 2) / 2 : 0;
}

QList<PdfTable> tablesIn(const QList<PdfWord>& words, const PdfRulings& rulings, bool favourable)
{
    QList<PdfTable> tables;
    const QList<Row> rows = textRows(words);
    QList<QList<Run>> runs;
    runs.reserve(rows.size());
    for (qsizetype r = 0; r < rows.size(); ++r)
        runs.append(runsOf(words, rows[r], r, rulings));

    const auto ruleWithin = [&](qsizetype upper, qsizetype lower) {
        for (const PdfRule& rule : rulings.horizontal) {
            if (rule.y0 < rows[upper].bottom + 0.5 && rule.y0 > rows[lower].top - 0.5)
                return true;
        }
        return false;
    };
    qsizetype r = 0;
    while (r < rows.size()) {
        if (runs[r].size() < 2) {
            ++r;
            continue;
        }
        qsizetype lastMulti = r;
        for (qsizetype k = r + 1; k < rows.size(); ++k) {
            const double h = std::max(rows[k - 1].height, rows[k].height);
            const double gap = rows[k - 1].bottom - rows[k].top;
            // Ruled rows are padded, so they may stand further apart.
            if (gap > kRowGap * h && !(gap < 3 * h && ruleWithin(k - 1, k)))
                break;
            if (runs[k].size() >= 2)
                lastMulti = k;
            else if (k - lastMulti > kSingleLines)
                break;
        }
        if (lastMulti > r) {
            if (std::optional<PdfTable> table =
                    tableOf(words, rows, runs, r, lastMulti, rulings, favourable))
                tables.append(std::move(*table));
        }
        r = lastMulti + 1;
    }
    return tables;
}

} // namespace

QList<PdfTable> PdfTables::find(const QList<PdfWord>& words, const PdfRulings& rulings)
{
    QList<PdfTable> tables = tablesIn(words, rulings, false);
    for (PdfTable& table : tables)
        table.textSize = textSizeOf(words, table.words);
    return tables;
}

std::optional<PdfCharBox> PdfTables::mayHoldTable(const QList<PdfWord>& words)
{
    std::optional<PdfCharBox> area;
    QList<PdfTable> tables = tablesIn(words, {}, false);
    tables.append(tablesIn(words, {}, true));
    for (const PdfTable& t : tables) {
        if (!area)
            area = PdfCharBox{t.left, t.top, t.right, t.bottom};
        area->left = std::min(area->left, t.left);
        area->right = std::max(area->right, t.right);
        area->top = std::max(area->top, t.top);
        area->bottom = std::min(area->bottom, t.bottom);
    }
    return area;
}

PdfRulings PdfTables::rulings(const QImage& page, double pixelsPerPoint, double pageHeight,
                              const QList<PdfWord>& words, QPointF origin)
{
    PdfRulings out;
    const QImage image = page.format() == QImage::Format_Grayscale8
                             ? page
                             : page.convertToFormat(QImage::Format_Grayscale8);
    const int w = image.width();
    const int h = image.height();
    if (w <= 0 || h <= 0)
        return out;
    // Ink outside the words' boxes.
    std::vector<uint8_t> ink(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < w; ++x)
            ink[size_t(y) * size_t(w) + size_t(x)] = line[x] < kInk ? 1 : 0;
    }
    for (const PdfWord& word : words) {
        const int x0 = std::max(0, int(std::floor((word.left - origin.x()) * pixelsPerPoint)));
        const int x1 = std::min(w - 1, int(std::ceil((word.right - origin.x()) * pixelsPerPoint)));
        const int y0 = std::max(
            0, int(std::floor((pageHeight - word.top - origin.y()) * pixelsPerPoint)));
        const int y1 = std::min(
            h - 1, int(std::ceil((pageHeight - word.bottom - origin.y()) * pixelsPerPoint)));
        if (x0 > x1 || y0 > y1)
            continue;
        for (int y = y0; y <= y1; ++y)
            std::fill(ink.begin() + qsizetype(y) * w + x0, ink.begin() + qsizetype(y) * w + x1 + 1,
                      0);
    }
    const int least = std::max(4, int(std::lround(kRuleLength * pixelsPerPoint)));
    const auto toX = [&](double px) { return origin.x() + px / pixelsPerPoint; };
    const auto toY = [&](double py) { return pageHeight - origin.y() - py / pixelsPerPoint; };
    // A run continues the one of the previous pixel line with about the same extent: a thick
    // line is one rule.
    struct Open
    {
        int a, b, fixedFrom, fixedTo;
    };
    std::vector<Open> done;
    const auto scan = [&](bool horizontal) {
        const int lines = horizontal ? h : w;
        const int length = horizontal ? w : h;
        std::vector<Open> open, next;
        done.clear();
        for (int l = 0; l < lines; ++l) {
            next.clear();
            int start = -1;
            for (int p = 0; p <= length; ++p) {
                const bool on = p < length
                                && ink[horizontal ? size_t(l) * size_t(w) + size_t(p)
                                                  : size_t(p) * size_t(w) + size_t(l)];
                if (on && start < 0)
                    start = p;
                if (!on && start >= 0) {
                    if (p - start >= least) {
                        Open run{start, p - 1, l, l};
                        for (Open& o : open) {
                            if (std::abs(o.a - run.a) <= 2 && std::abs(o.b - run.b) <= 2
                                && o.fixedTo == l - 1) {
                                run.fixedFrom = o.fixedFrom;
                                o.fixedTo = -2; // taken over
                            }
                        }
                        next.push_back(run);
                    }
                    start = -1;
                }
            }
            for (const Open& o : open) {
                if (o.fixedTo != -2)
                    done.push_back(o);
            }
            open.swap(next);
        }
        done.insert(done.end(), open.begin(), open.end());
    };
    scan(true);
    for (const Open& o : done) {
        // Thicker than a few points is a filled area, not a rule.
        if ((o.fixedTo - o.fixedFrom + 1) > 4 * pixelsPerPoint)
            continue;
        const double y = toY((o.fixedFrom + o.fixedTo + 1) / 2.0);
        out.horizontal.append(PdfRule{toX(o.a), y, toX(o.b + 1), y});
    }
    scan(false);
    for (const Open& o : done) {
        if ((o.fixedTo - o.fixedFrom + 1) > 4 * pixelsPerPoint)
            continue;
        const double x = toX((o.fixedFrom + o.fixedTo + 1) / 2.0);
        out.vertical.append(PdfRule{x, toY(o.a), x, toY(o.b + 1)});
    }
    return out;
}

QString PdfTables::toHtml(const PdfTable& table)
{
    QString html = table.ruled ? QStringLiteral("<table><tbody>")
                               : QStringLiteral("<table data-ov-borders=\"none\"><tbody>");
    // Cells keep the PDF's smaller text, so a dense table fits the sheet as it did on paper
    // instead of breaking its numbers over lines; text as large as the page's stays plain.
    const double size = table.textSize > 0 ? std::max(kSmallestText, table.textSize) : 0;
    const QString open = size > 0 && size < kPageTextSize
                             ? QStringLiteral("<span style=\"font-size:%1pt\">").arg(size)
                             : QString();
    const QString close = open.isEmpty() ? QString() : QStringLiteral("</span>");
    // Pixels at the page's 96 per inch: the sheet has the PDF page's size.
    QStringList widths;
    for (const double w : table.columnWidths)
        widths.append(QString::number(std::max(1, int(std::lround(w * 96 / 72)))));
    const bool sized = widths.size() == table.columns;
    const auto td = [&](int column, int span) {
        QString attrs;
        if (span > 1)
            attrs += QStringLiteral(" colspan=\"%1\"").arg(span);
        if (sized)
            attrs += QStringLiteral(" colwidth=\"%1\"").arg(widths.mid(column, span).join(QLatin1Char(',')));
        return QLatin1String("<td") + attrs + QLatin1String("><p>");
    };
    for (const QList<PdfCell>& row : table.rows) {
        html += QLatin1String("<tr>");
        int column = 0;
        for (const PdfCell& cell : row) {
            for (; column < cell.column; ++column)
                html += td(column, 1) + QLatin1String("</p></td>");
            html += td(cell.column, cell.span);
            if (!cell.text.isEmpty())
                html += open + PdfTextLayout::escapeHtml(cell.text) + close;
            html += QLatin1String("</p></td>");
            column = cell.column + cell.span;
        }
        for (; column < table.columns; ++column)
            html += td(column, 1) + QLatin1String("</p></td>");
        html += QLatin1String("</tr>");
    }
    html += QLatin1String("</tbody></table>");
    return html;
}

} // namespace orvel
