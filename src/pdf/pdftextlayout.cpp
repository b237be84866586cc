/*
 * Turns positioned PDF characters into lines, drops repeated page furniture, and groups the rest
 * into headings, paragraphs, list items and tables that end up as HTML. linesFromChars splits a
 * page's text and measures a reference height per line. removeRepeated needs the pages together,
 * because it counts how many share a line. blocks then compares line heights with the document's
 * dominant height to pick tags, and merges lines that continue one another. A line with a table
 * index of 0 or more only holds a table's place and bypasses these text rules. The functions share
 * no state beyond compiled patterns kept per thread.
 */
#include "pdftextlayout.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvel {

namespace {

// ECMAScript's \s, which the patterns below are written for; PCRE's own \s is narrower.
#define WS "[\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}" \
           "\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}]"

// The blank required after the marker keeps text such as "1.5 kg" or "-5" from counting as a list
// item.
const QRegularExpression& listMarker()
{
    thread_local const QRegularExpression re(QStringLiteral(
        "^" WS "*([\\x{2022}\\x{25CF}\\x{25AA}\\x{25E6}\\x{25A0}\\x{25A1}\\x{27A2}\\x{25BA}"
        "\\-\\x{2013}\\x{2014}*]|[0-9]{1,3}[.)]|[a-zA-Z][.)])" WS "+"));
    return re;
}

// Accepts a subset of what listMarker accepts, so an item that fails here but passes there carries
// a bullet or dash.
const QRegularExpression& orderedMarker()
{
    thread_local const QRegularExpression re(
        QStringLiteral("^" WS "*([0-9]{1,3}[.)]|[a-zA-Z][.)])" WS "+"));
    return re;
}

// Anchored at both ends, so the whole line must be a number: "12", "Page 3 / 10" and "p. 4 of 9"
// match, "12 apples" does not.
const QRegularExpression& pageNumber()
{
    thread_local const QRegularExpression re(
        QStringLiteral("^" WS "*((page|p\\.)" WS "*)?[0-9]{1,4}(" WS "*(/|sur|of)" WS
                       "*[0-9]{1,4})?" WS "*$"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

#undef WS

// Capitals, digits and tall lowercase letters reach about the same height, so their boxes can be
// compared between lines whatever the words are.
bool isReferenceLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == 'b' || u == 'd' || u == 'f'
           || u == 'h' || u == 'k' || u == 'l' || u == 't';
}

// With upper set, both cases are accepted; without it, only lowercase.
bool isLatinLetter(char16_t u, bool upper)
{
    const bool lower = (u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFF);
    return upper ? lower || (u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDF) : lower;
}

// Halves away from zero, as everywhere in the import.
double roundHalfAway(double v)
{
    return std::round(v);
}

QString collapseBlanks(const QString& text)
{
    QString out;
    out.reserve(text.size());
    bool pendingSpace = false;
    for (const QChar c : text) {
        if (PdfTextLayout::isBlank(c)) {
            // The space is written only when a visible character follows, which trims the end; an
            // empty out means leading blanks, which are dropped too.
            pendingSpace = !out.isEmpty();
            continue;
        }
        if (pendingSpace)
            out += QLatin1Char(' ');
        pendingSpace = false;
        out += c;
    }
    return out;
}

// Reduces a run of digits to one #, so "Page 9" and "Page 10" share the key "page #" and count as
// the same running line.
QString lineKey(const QString& text)
{
    QString key;
    const QString lower = text.toLower();
    key.reserve(lower.size());
    bool inDigits = false;
    for (const QChar c : lower) {
        const bool digit = c.unicode() >= '0' && c.unicode() <= '9';
        if (digit && !inDigits)
            key += QLatin1Char('#');
        else if (!digit)
            key += c;
        inDigits = digit;
    }
    return key;
}

// The line's outer edge decides, so one that only partly enters a band counts. On a page 800
// points high, that is a top above 728 or a bottom below 72.
bool inBands(const PdfLine& line, double pageHeight)
{
    return line.top > 0.91 * pageHeight || line.bottom < 0.09 * pageHeight;
}

} // namespace

QString PdfTextLayout::escapeHtml(const QString& text)
{
    QString out;
    out.reserve(text.size() + 16);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        default: out += c;
        }
    }
    return out;
}

// Must list the same characters as WS above, or the patterns and the character loops would
// disagree on what a blank is.
bool PdfTextLayout::isBlank(QChar c)
{
    switch (c.unicode()) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
        return true;
    default:
        return c.unicode() >= 0x2000 && c.unicode() <= 0x200A;
    }
}

bool PdfTextLayout::isNewLine(const PdfCharBox& last, const PdfCharBox& next)
{
    // The minimum of 1 keeps a flat box from reducing both distances to nothing. With a box from
    // 100 to 112 at left 400, the next character must have its top under 103.6 and its left under
    // 376.
    const double h = std::max(last.top - last.bottom, 1.0);
    // Below the previous character and jumped back left by more than two character heights.
    return next.top < last.bottom + 0.3 * h && next.left < last.left - 2 * h;
}

QList<PdfLine> PdfTextLayout::linesFromChars(const QString& text, const QList<PdfCharBox>& boxes)
{
    QList<PdfLine> lines;
    QString buffer;
    QList<PdfCharBox> lineBoxes;
    QString lineChars;
    // Ends the current line and resets the three buffers together. An empty buffer yields no line,
    // so the second half of a CR LF pair adds nothing.
    const auto flush = [&] {
        if (std::optional<PdfLine> line = makeLine(buffer, lineBoxes, lineChars))
            lines.append(std::move(*line));
        buffer.clear();
        lineBoxes.clear();
        lineChars.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            flush();
            continue;
        }
        const PdfCharBox* box = i < boxes.size() ? &boxes.at(i) : nullptr;
        const bool blank = isBlank(c);
        // Blanks leave no box behind, so the comparison is with the last visible character of the
        // line.
        if (!lineBoxes.isEmpty() && box && !blank && isNewLine(lineBoxes.last(), *box))
            flush();
        buffer += c;
        // lineBoxes and lineChars grow only here and together; referenceHeights relies on equal
        // indices in both. A character without a box still adds its text.
        if (!blank && box) {
            lineBoxes.append(*box);
            lineChars += c;
        }
    }
    flush();
    return lines;
}

std::optional<PdfLine> PdfTextLayout::makeLine(const QString& buffer,
                                               const QList<PdfCharBox>& boxes,
                                               const QString& chars)
{
    const QString text = collapseBlanks(buffer);
    if (text.isEmpty() || boxes.isEmpty())
        return std::nullopt;
    PdfLine line;
    line.text = text;
    line.left = boxes.first().left;
    line.right = boxes.first().right;
    line.top = boxes.first().top;
    line.bottom = boxes.first().bottom;
    for (const PdfCharBox& b : boxes) {
        line.left = std::min(line.left, b.left);
        line.right = std::max(line.right, b.right);
        line.top = std::max(line.top, b.top);
        line.bottom = std::min(line.bottom, b.bottom);
    }
    const QList<double> heights = referenceHeights(boxes, chars);
    // The list is sorted and cannot be empty, since boxes is not. The median keeps a few odd boxes
    // from setting the line's height.
    line.height = heights.at(heights.size() / 2);
    return line;
}

QList<double> PdfTextLayout::referenceHeights(const QList<PdfCharBox>& boxes,
                                              const QString& chars)
{
    QList<double> heights;
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        if (isReferenceLetter(chars.at(i)))
            heights.append(boxes.at(i).top - boxes.at(i).bottom);
    }
    // Only x-height letters: scale them up to a comparable cap height.
    if (heights.isEmpty()) {
        // A line such as "nous" has no reference letter, so a box 5 points high counts as 7.
        for (const PdfCharBox& b : boxes)
            heights.append((b.top - b.bottom) * 1.4);
    }
    std::sort(heights.begin(), heights.end());
    return heights;
}

// Works in two passes: the first counts the pages on which a key appears in a band, the second
// drops the lines that reach the threshold. Lines outside the bands and table places are kept.
QList<PdfPageLines> PdfTextLayout::removeRepeated(const QList<PdfPageLines>& pages)
{
    QHash<QString, int> pagesWithKey;
    for (const PdfPageLines& page : pages) {
        // A set, so that a key found twice on one page counts as one page.
        QSet<QString> keys;
        for (const PdfLine& line : page.lines) {
            if (line.table < 0 && inBands(line, page.height))
                keys.insert(lineKey(line.text));
        }
        for (const QString& key : keys)
            ++pagesWithKey[key];
    }
    // Half the pages rounded up, but at least two: 5 pages need 3 occurrences, 3 pages need 2.
    const qsizetype threshold = std::max<qsizetype>(2, (pages.size() + 1) / 2);
    const bool severalPages = pages.size() > 1;

    QList<PdfPageLines> result;
    result.reserve(pages.size());
    for (const PdfPageLines& page : pages) {
        // The tables are carried over whole, so the table indices in the kept lines stay valid.
        PdfPageLines kept{page.width, page.height, {}, page.tables};
        for (const PdfLine& line : page.lines) {
            if (line.table < 0 && inBands(line, page.height)) {
                // A bare page number goes even from a single-page document, where nothing can
                // repeat.
                if (pageNumber().match(line.text).hasMatch())
                    continue;
                if (severalPages && pagesWithKey.value(lineKey(line.text)) >= threshold)
                    continue;
            }
            kept.lines.append(line);
        }
        result.append(std::move(kept));
    }
    return result;
}

double PdfTextLayout::dominantHeight(const QList<PdfLine>& lines)
{
    if (lines.isEmpty())
        return 10;
    // Buckets in creation order, so that a tie goes to the first one.
    QList<std::pair<qint64, qsizetype>> buckets;
    QHash<qint64, qsizetype> index;
    for (const PdfLine& line : lines) {
        // Heights are grouped by half points: 11.2 gives bucket 22, which comes back as 11.
        // Weighing by text length lets long body lines outweigh many short titles.
        const qint64 bucket = qint64(roundHalfAway(line.height * 2));
        const auto it = index.constFind(bucket);
        if (it == index.constEnd()) {
            index.insert(bucket, buckets.size());
            buckets.append({bucket, line.text.size()});
        } else {
            buckets[*it].second += line.text.size();
        }
    }
    const auto best = std::max_element(buckets.cbegin(), buckets.cend(),
                                       [](const auto& a, const auto& b) {
                                           return a.second < b.second;
                                       });
    return double(best->first) / 2;
}

namespace {

// The right edge of each line's column, for telling a paragraph's short last line from a full
// one: the lines that start within three body heights of it (a column, indented first lines
// included), at their 80th percentile so that a title across two columns does not widen the
// left one. A line with fewer than three such lines takes the page's rightmost edge.
QList<double> columnRights(const QList<PdfLine>& lines, double bodyHeight, double rightmost)
{
    // Holds one entry per line, table places included, because blocks reads it by line index.
    QList<double> out;
    out.reserve(lines.size());
    std::vector<double> rights;
    for (const PdfLine& line : lines) {
        rights.clear();
        for (const PdfLine& other : lines) {
            if (other.table < 0 && std::abs(other.left - line.left) <= 3 * bodyHeight)
                rights.push_back(other.right);
        }
        if (rights.size() < 3) {
            out.append(rightmost);
            continue;
        }
        std::sort(rights.begin(), rights.end());
        // With 5 edges the index is 3, the second largest; with 3 edges it is 2, the largest.
        out.append(rights[size_t(std::lround(0.8 * double(rights.size() - 1)))]);
    }
    return out;
}

} // namespace

QList<PdfBlock> PdfTextLayout::blocks(const QList<PdfPageLines>& pages)
{
    QList<PdfLine> all;
    for (const PdfPageLines& page : pages) {
        for (const PdfLine& line : page.lines) {
            if (line.table < 0)
                all.append(line);
        }
    }
    // Measured over the whole document, so that the same letter size gives the same heading level
    // on different pages.
    const double h = dominantHeight(all);

    QList<PdfBlock> result;
    for (const PdfPageLines& page : pages) {
        const double w = page.width;
        double rightmost = -1;
        for (const PdfLine& line : page.lines) {
            if (line.table < 0)
                rightmost = std::max(rightmost, line.right);
        }
        if (rightmost < 0)
            rightmost = w;
        const QList<double> columnRight = columnRights(page.lines, h, rightmost);
        // Null at the start of a page and after a table, which forces a new block there. Otherwise
        // it points at the line last added to result.last().
        const PdfLine* previous = nullptr;
        double previousRight = rightmost;
        for (qsizetype i = 0; i < page.lines.size(); ++i) {
            const PdfLine& line = page.lines[i];
            if (line.table >= 0) {
                // Text never continues across a table.
                PdfBlock block;
                block.tag = QStringLiteral("table");
                block.table = page.tables.value(line.table);
                result.append(std::move(block));
                previous = nullptr;
                continue;
            }
            const bool marker = listMarker().match(line.text).hasMatch();
            QString tag;
            // A line over 120 characters is not taken for a heading, however tall its letters.
            if (line.text.size() > 120) {
                tag = marker ? QStringLiteral("li") : QStringLiteral("p");
            } else {
                // With a body height of 10, h1 starts at 16, h2 at 13 and h3 at 11.2. Size wins
                // over a marker, so a large "1. Scope" is a heading and keeps its number.
                const double r = line.height / h;
                if (r >= 1.6)
                    tag = QStringLiteral("h1");
                else if (r >= 1.3)
                    tag = QStringLiteral("h2");
                else if (r >= 1.12)
                    tag = QStringLiteral("h3");
                else
                    tag = marker ? QStringLiteral("li") : QStringLiteral("p");
            }
            if (!result.isEmpty() && previous
                && continues(result.last(), tag, *previous, line, previousRight, h)) {
                result.last().text = joinLines(result.last().text, line.text);
            } else {
                result.append(newBlock(tag, line, w));
            }
            previous = &line;
            // continues asks whether the previous line stopped short, so it needs that line's
            // column edge, not the current one's.
            previousRight = columnRight[i];
        }
    }
    return result;
}

PdfBlock PdfTextLayout::newBlock(const QString& tag, const PdfLine& line, double pageWidth)
{
    PdfBlock block;
    block.tag = tag;
    block.text = line.text;
    if (tag == QLatin1String("li")) {
        block.ordered = orderedMarker().match(line.text).hasMatch();
        // A bullet goes now; a number or letter stays until toHtml.
        if (!block.ordered) {
            const QRegularExpressionMatch m = listMarker().match(line.text);
            if (m.hasMatch())
                block.text.remove(m.capturedStart(), m.capturedLength());
        }
        return block;
    }
    const double w = pageWidth;
    // On a page 600 points wide, a line from 200 to 410 passes: it is narrower than 360, starts
    // beyond 72, and its margins of 200 and 190 differ by less than 24. Only the block's first
    // line is tested.
    block.centered = (line.right - line.left) < 0.6 * w && line.left > 0.12 * w
                     && std::abs(line.left - (w - line.right)) < 0.04 * w;
    return block;
}

bool PdfTextLayout::continues(const PdfBlock& block, const QString& tag, const PdfLine& previous,
                              const PdfLine& line, double columnRight, double bodyHeight)
{
    // A marker opens a new item, even right below another one.
    if (tag == QLatin1String("li"))
        return false;
    const double m = std::max(previous.height, line.height);
    // Positive when there is space between the lines, negative when they overlap or the new line
    // sits higher. A strongly negative gap is a jump back up the page, as to the next column.
    const double gap = previous.bottom - line.top;
    if (gap > 0.9 * m || gap < -m)
        return false;
    // A heading spreads over several lines only while the level stays the same; line width and
    // indent are not considered.
    if (block.tag.startsWith(QLatin1Char('h')))
        return tag == block.tag;
    if (tag != QLatin1String("p"))
        return false;
    // A short previous line ended its paragraph, unless the block is centred.
    if (previous.right < columnRight - 4 * bodyHeight && !block.centered)
        return false;
    // An item's text may be indented under its marker, but a line further left than one body
    // height has left the item.
    if (block.tag == QLatin1String("li"))
        return line.left > previous.left - bodyHeight;
    // Starting further left is allowed, as after an indented first line; a step of 1.5 body
    // heights to the right starts a new paragraph.
    return line.left < previous.left + 1.5 * bodyHeight;
}

// "exam-" and "ple" give "example", whereas "exam-" and "Ple" keep the hyphen and get a space.
QString PdfTextLayout::joinLines(const QString& blockText, const QString& next)
{
    const qsizetype n = blockText.size();
    const bool hyphenEnd = n >= 2 && blockText.at(n - 1) == QLatin1Char('-')
                           && isLatinLetter(blockText.at(n - 2).unicode(), true);
    const bool lowerStart = !next.isEmpty() && isLatinLetter(next.at(0).unicode(), false);
    if (hyphenEnd && lowerStart)
        return blockText.left(n - 1) + next;
    return blockText + QLatin1Char(' ') + next;
}

std::array<double, 4> PdfTextLayout::marginsMm(const PdfPageLines& page)
{
    if (page.lines.isEmpty())
        return {25, 25, 25, 25};
    double top = page.lines.first().top;
    double right = page.lines.first().right;
    double bottom = page.lines.first().bottom;
    double left = page.lines.first().left;
    for (const PdfLine& line : page.lines) {
        top = std::max(top, line.top);
        right = std::max(right, line.right);
        bottom = std::min(bottom, line.bottom);
        left = std::min(left, line.left);
    }
    const auto mm = [](double points) {
        // The limits are whole numbers, so rounding after the clamp cannot leave the range. 72
        // points are 25.4 mm and give 25.
        return roundHalfAway(std::clamp(points * 25.4 / 72, 5.0, 50.0));
    };
    // y grows upwards, so the lowest edge is itself the bottom margin, while the top one is
    // measured down from the page height.
    return {mm(page.height - top), mm(page.width - right), mm(bottom), mm(left)};
}

QString PdfTextLayout::toHtml(const QList<PdfBlock>& blocks)
{
    QString html;
    // Name of the list element now open, empty when there is none. Any block of another kind
    // closes it, so neighbouring items share one list.
    QString openList;
    for (const PdfBlock& block : blocks) {
        const bool item = block.tag == QLatin1String("li");
        const QString list = !item ? QString()
                             : block.ordered ? QStringLiteral("ol")
                                             : QStringLiteral("ul");
        if (!openList.isEmpty() && list != openList) {
            html += QLatin1String("</") + openList + QLatin1Char('>');
            openList.clear();
        }
        if (block.tag == QLatin1String("table")) {
            html += PdfTables::toHtml(block.table);
            continue;
        }
        if (!item) {
            html += QLatin1Char('<') + block.tag;
            if (block.centered)
                html += QLatin1String(" style=\"text-align:center\"");
            html += QLatin1Char('>') + escapeHtml(block.text) + QLatin1String("</") + block.tag
                    + QLatin1Char('>');
            continue;
        }
        if (openList.isEmpty()) {
            html += QLatin1Char('<') + list + QLatin1Char('>');
            openList = list;
        }
        QString text = block.text;
        // The ol element numbers its items itself, so the typed marker would show twice.
        if (block.ordered) {
            const QRegularExpressionMatch m = orderedMarker().match(text);
            if (m.hasMatch())
                text.remove(m.capturedStart(), m.capturedLength());
        }
        html += QLatin1String("<li><p>") + escapeHtml(text) + QLatin1String("</p></li>");
    }
    if (!openList.isEmpty())
        html += QLatin1String("</") + openList + QLatin1Char('>');
    return html;
}

} // namespace orvel
