#include "pdfimporter.h"

#include "documentexception.h"
#include "pageunits.h"
#include "pngencoder.h"
#include "protectedfile.h"

#include <poppler-qt6.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace orvel {

namespace {

constexpr double kMmPerPoint = 25.4 / 72;
// Ruling lines are looked for in a picture of the page at this resolution: one pixel a point
// still shows hairlines as grey.
constexpr double kRulingDpi = 72;
// A page whose box is empty or whose object cannot be found shows as an empty US Letter page,
// as other PDF readers show it.
constexpr QSizeF kUnreadablePage(612, 792);

QByteArray blankPagePng()
{
    QImage white(1275, 1650, QImage::Format_RGB32);
    white.fill(Qt::white);
    return PngEncoder::fromBgra(white.constBits(), white.width(), white.height(),
                                white.bytesPerLine());
}

// The standard paper nearest the measured page, landscape when it is wider than high.
PageSetup pageFrom(double widthMm, double heightMm, const std::array<double, 4>& margins)
{
    PageUnits::Measured measured;
    measured.width = widthMm;
    measured.height = heightMm;
    measured.top = margins[0];
    measured.right = margins[1];
    measured.bottom = margins[2];
    measured.left = margins[3];
    return PageUnits::pageFrom(measured);
}

void dropPopplerMessage(const QString&, const QVariant&)
{
    // Damaged files make the library report hundreds of recoverable syntax errors.
}

std::unique_ptr<Poppler::Document> prepared(std::unique_ptr<Poppler::Document> document)
{
    if (!document)
        throw DocumentException(DocumentErrorCode::corrupt);
    if (document->isLocked())
        throw ProtectedFile::error();
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    document->setPaperColor(Qt::white);
    return document;
}

} // namespace

PdfImporter::PdfImporter(QString tmpDir)
    : m_tmpDir(std::move(tmpDir))
{
}

void PdfImporter::ensurePoppler()
{
    static std::once_flag once;
    std::call_once(once, [] { Poppler::setDebugErrorFunction(dropPopplerMessage, QVariant()); });
}

std::unique_ptr<Poppler::Document> PdfImporter::load(const QString& path)
{
    ensurePoppler();
    return prepared(Poppler::Document::load(path));
}

std::unique_ptr<Poppler::Document> PdfImporter::loadFromData(const QByteArray& bytes)
{
    ensurePoppler();
    return prepared(Poppler::Document::loadFromData(bytes));
}

LoadedDocument PdfImporter::open(const QString& path, PdfOpenMode mode) const
{
    const std::unique_ptr<Poppler::Document> document = load(path);
    // The document closes when it goes out of scope, after success and after a failure.
    return mode == PdfOpenMode::editable ? editable(*document, path)
                                         : faithful(*document, path);
}

QSizeF PdfImporter::pageSize(const Poppler::Page& page)
{
    const QSizeF size = page.pageSizeF();
    if (size.width() <= 0 || size.height() <= 0)
        return kUnreadablePage;
    return size;
}

QByteArray PdfImporter::renderPagePng(const Poppler::Page& page)
{
    if (page.pageSizeF().isEmpty())
        return blankPagePng();
    const QSizeF size = pageSize(page);
    const int w = int(std::round(size.width() / 72 * 150));
    const int h = int(std::round(size.height() / 72 * 150));
    QImage image = w > 0 && h > 0 ? page.renderToImage(150, 150, 0, 0, w, h) : QImage();
    if (image.isNull())
        throw DocumentException(DocumentErrorCode::conversionFailed);
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32
        && image.format() != QImage::Format_ARGB32_Premultiplied) {
        image.convertTo(QImage::Format_RGB32);
    }
    // constBits() reads the pixels in place; the bitmap is freed when image goes out of scope.
    return PngEncoder::fromBgra(image.constBits(), image.width(), image.height(),
                                image.bytesPerLine());
}

PdfPageLines PdfImporter::pageLines(const Poppler::Page& page)
{
    const QSizeF size = pageSize(page);
    PdfPageLines result{size.width(), size.height(), {}, {}};
    const std::vector<std::unique_ptr<Poppler::TextBox>> boxes = page.textList();
    if (boxes.empty())
        return result;

    const double pageHeight = page.pageSizeF().height();
    const double pageWidth = page.pageSizeF().width();
    // Text set sideways (a landscape table in a portrait page turned by the viewer) is read in
    // its own frame: x along the text, y towards the top of its letters.
    int down = 0, up = 0, across = 0;
    for (const std::unique_ptr<Poppler::TextBox>& box : boxes) {
        if (box->text().size() < 2)
            continue;
        const QPointF a = box->charBoundingBox(0).center();
        const QPointF b = box->charBoundingBox(int(box->text().size()) - 1).center();
        const double dx = std::abs(b.x() - a.x());
        const double dy = b.y() - a.y(); // screen y grows downwards
        if (std::abs(dy) > 2 * dx)
            (dy > 0 ? down : up) += 1;
        else
            ++across;
    }
    const int turn = down > 2 * across && down > up ? 1 : up > 2 * across ? -1 : 0;
    if (turn != 0) {
        result.width = size.height();
        result.height = size.width();
    }
    const auto boxOf = [&](const QRectF& r) {
        if (turn > 0) // reading downwards: letters' tops point to the right
            return PdfCharBox{r.top(), r.right(), r.bottom(), r.left()};
        if (turn < 0) // reading upwards
            return PdfCharBox{pageHeight - r.bottom(), pageWidth - r.left(),
                              pageHeight - r.top(), pageWidth - r.right()};
        return PdfCharBox{r.left(), pageHeight - r.top(), r.right(), pageHeight - r.bottom()};
    };
    QList<PdfWord> words;
    words.reserve(qsizetype(boxes.size()));
    for (const std::unique_ptr<Poppler::TextBox>& box : boxes) {
        const PdfCharBox b = boxOf(box->boundingBox());
        words.append(PdfWord{box->text(), b.left, b.top, b.right, b.bottom, box->hasSpaceAfter()});
    }
    // Only the part of a page where rules could make or shape a table is drawn to look for them.
    PdfRulings rulings;
    if (const std::optional<PdfCharBox> area = turn == 0 ? PdfTables::mayHoldTable(words)
                                                         : std::nullopt) {
        // The area with a margin for the table's frame, in pixels from the top left.
        const double scale = kRulingDpi / 72;
        const double margin = 12;
        const double x = std::max(0.0, area->left - margin);
        const double y = std::max(0.0, pageHeight - area->top - margin);
        const double right = std::min(size.width(), area->right + margin);
        const double bottom = std::min(size.height(), pageHeight - area->bottom + margin);
        const int w = int(std::round((right - x) * scale));
        const int h = int(std::round((bottom - y) * scale));
        const QImage picture = w > 0 && h > 0
                                   ? page.renderToImage(kRulingDpi, kRulingDpi,
                                                        int(std::round(x * scale)),
                                                        int(std::round(y * scale)), w, h)
                                   : QImage();
        if (!picture.isNull()) {
            rulings = PdfTables::rulings(picture, scale, pageHeight, words,
                                         QPointF(std::round(x * scale) / scale,
                                                 std::round(y * scale) / scale));
        }
    }
    result.tables = PdfTables::find(words, rulings);
    // Which table, if any, took each word.
    std::vector<qsizetype> tableOf(size_t(words.size()), -1);
    for (qsizetype t = 0; t < result.tables.size(); ++t) {
        for (const qsizetype i : result.tables[t].words)
            tableOf[size_t(i)] = t;
    }
    std::vector<bool> placed(size_t(result.tables.size()), false);

    QString text;
    QList<PdfCharBox> charBoxes;
    const auto flush = [&] {
        result.lines.append(PdfTextLayout::linesFromChars(text, charBoxes));
        text.clear();
        charBoxes.clear();
    };
    for (size_t k = 0; k < boxes.size(); ++k) {
        const Poppler::TextBox& word = *boxes[k];
        const PdfCharBox end = boxOf(word.boundingBox());
        const qsizetype table = tableOf[k];
        if (table >= 0) {
            // The table takes the place of its first word in the reading order.
            if (!placed[size_t(table)]) {
                placed[size_t(table)] = true;
                flush();
                const PdfTable& t = result.tables[table];
                PdfLine line;
                line.left = t.left;
                line.right = t.right;
                line.top = t.top;
                line.bottom = t.bottom;
                line.height = t.top - t.bottom;
                line.table = table;
                result.lines.append(line);
            }
            if (!word.nextWord()) {
                text += QLatin1Char('\n');
                charBoxes.append(end);
            }
            continue;
        }
        const QString wordText = word.text();
        int glyph = 0;
        for (qsizetype i = 0; i < wordText.size(); ++i) {
            const PdfCharBox box = boxOf(word.charBoundingBox(glyph));
            text += wordText.at(i);
            charBoxes.append(box);
            // Both halves of a surrogate pair share their character's box.
            if (wordText.at(i).isHighSurrogate() && i + 1 < wordText.size()) {
                text += wordText.at(++i);
                charBoxes.append(box);
            }
            ++glyph;
        }
        if (!word.nextWord()) {
            text += QLatin1Char('\n');
            charBoxes.append(end);
        } else if (word.hasSpaceAfter()) {
            text += QLatin1Char(' ');
            charBoxes.append(end);
        }
    }
    flush();
    return result;
}

LoadedDocument PdfImporter::faithful(Poppler::Document& document, const QString& path) const
{
    const int count = document.numPages();
    if (count < 1)
        throw DocumentException(DocumentErrorCode::corrupt);
    const std::unique_ptr<Poppler::Page> first = document.page(0);
    const QSizeF firstSize = first ? pageSize(*first) : kUnreadablePage;
    const double wMm = firstSize.width() * kMmPerPoint;
    const double hMm = firstSize.height() * kMmPerPoint;
    // The sheets take the first page's size with 10 mm margins.
    const double textWMm = wMm - 20;
    const double textHMm = hMm - 20;

    QString html;
    for (int i = 0; i < count; ++i) {
        const std::unique_ptr<Poppler::Page> page = i == 0 ? nullptr : document.page(i);
        const Poppler::Page* current = i == 0 ? first.get() : page.get();
        const QSizeF size = current ? pageSize(*current) : kUnreadablePage;
        // One sheet per page: the picture fits the text area both ways (a little under its
        // height, for the line the picture stands on), and the break is on its own paragraph,
        // so no empty line goes before it on the new sheet.
        const double aspect = size.height() > 0 ? size.width() / size.height() : 1;
        const double widthMm = std::min(textWMm, (textHMm - 3) * aspect);
        const QString width = QString::number(qint64(std::floor(widthMm / 25.4 * 96)));
        html += i > 0 ? QLatin1String("<p style=\"text-align:center;page-break-before:always\">")
                      : QLatin1String("<p style=\"text-align:center\">");
        const QByteArray base64 = (current ? renderPagePng(*current) : blankPagePng()).toBase64();
        html += QLatin1String("<img src=\"data:image/png;base64,");
        html += QLatin1String(base64);
        html += QLatin1String("\" width=\"") + width + QLatin1String("\" alt=\"Page ")
                + QString::number(i + 1) + QLatin1String("\"></p>");
    }

    LoadedDocument result;
    result.html = std::move(html);
    result.pageSetup = pageFrom(wMm, hMm, {10, 10, 10, 10});
    result.path = path;
    result.format = DocFormat::pdf;
    return result;
}

LoadedDocument PdfImporter::editable(Poppler::Document& document, const QString& path) const
{
    QList<PdfPageLines> pages;
    const int count = document.numPages();
    pages.reserve(count);
    for (int i = 0; i < count; ++i) {
        const std::unique_ptr<Poppler::Page> page = document.page(i);
        pages.append(page ? pageLines(*page)
                          : PdfPageLines{kUnreadablePage.width(), kUnreadablePage.height(), {}, {}});
    }
    const QList<PdfBlock> blocks = PdfTextLayout::blocks(PdfTextLayout::removeRepeated(pages));
    if (blocks.isEmpty())
        throw DocumentException(DocumentErrorCode::pdfNoText);

    const PdfPageLines& first = pages.first();
    LoadedDocument result;
    result.html = PdfTextLayout::toHtml(blocks);
    result.pageSetup = pageFrom(first.width * kMmPerPoint, first.height * kMmPerPoint,
                                PdfTextLayout::marginsMm(first));
    result.path = path;
    result.format = DocFormat::pdf;
    return result;
}

} // namespace orvel
