/*
 * Tries the PDF import from end to end in its two modes: editable rebuilds headings, lists,
 * paragraphs and tables, while faithful puts a PNG picture of each page into the HTML. The PDFs
 * come from LibreOffice, from pages painted by Qt and from a corpus folder that lists its own
 * expected outcomes. importPdf runs the import, and plainText, pictures and firstTableRows take
 * the resulting HTML apart. failureOf turns a failed import into its error code, so success and
 * failure are compared alike. For text, the output of pdftotext serves as an outside measure.
 */
#include "documentexception.h"
#include "documentservice.h"
#include "pdffixtures.h"
#include "pdfimporter.h"
#include "portablepaths.h"
#include "testsupport.h"

#include <poppler-qt6.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <optional>

using namespace orvel;
using orvel::test::TempDir;

namespace {

// Holds no character that HTML or XML must escape, so the same string can go into the sources and
// be searched for in the imported HTML.
const QString kSentence = QStringLiteral(
    "The quarterly figures show steady growth in every region while costs stayed under "
    "control and the teams delivered the planned projects on time.");
// Enough to carry known.html onto a second page. The tests below count on exactly two pages, so a
// change here can upset them.
constexpr int kSentences = 40;

// Runs an import and gives back the failure's code, if any.
std::optional<DocumentErrorCode> failureOf(const std::function<void()>& import)
{
    // Turns only a DocumentException into a code. Another exception passes through and fails the
    // test, and an empty result means that the import went well.
    try {
        import();
    } catch (const DocumentException& e) {
        return e.code();
    }
    return std::nullopt;
}

LoadedDocument importPdf(const QString& path, PdfOpenMode mode)
{
    // A new importer for each call, so nothing held in the object carries over to the next import.
    return PdfImporter(QDir::tempPath()).open(path, mode);
}

// The text of the HTML with tags as spaces and runs of spaces as one.
QString plainText(const QString& html)
{
    QString text = html;
    // Tags become spaces so that words of neighbouring blocks do not run together:
    // "<p>a</p><p>b</p>" gives "a b". Entities such as &amp; stay as they are.
    text.replace(QRegularExpression(QStringLiteral("<[^>]*>")), QStringLiteral(" "));
    return text.simplified();
}

QStringList pictures(const QString& html)
{
    // Captures just the base64 data. src must be the first attribute and the type PNG, so a
    // picture written in another form is not counted.
    static const QRegularExpression img(
        QStringLiteral("<img src=\"data:image/png;base64,([^\"]+)\""));
    QStringList out;
    for (const QRegularExpressionMatch& m : img.globalMatch(html))
        out.append(m.captured(1));
    return out;
}

QImage picture(const QString& base64)
{
    // Data that is not a PNG gives a null image, which shows in the callers' checks of size, width
    // or isNull.
    return QImage::fromData(QByteArray::fromBase64(base64.toLatin1()), "PNG");
}

// PDFs the real LibreOffice makes from known documents, once for the whole suite.
class PdfFromLibreOffice : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new TempDir;
        // The editable test builds this same text again, down to the single space between
        // sentences, to look for it in the result.
        QString body;
        for (int i = 0; i < kSentences; ++i)
            body += kSentence + QLatin1Char(' ');
        s_dir->write(QStringLiteral("known.html"),
                     QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                                    "<title>Report</title></head><body>"
                                    "<h1>Annual Results</h1>"
                                    "<p>This introduction explains the purpose of the report.</p>"
                                    "<h2>Highlights</h2>"
                                    "<ul><li>Revenue grew strongly</li><li>Costs fell</li></ul>"
                                    "<ol><li>First step</li><li>Second step</li></ol>"
                                    "<h2>Details &amp; figures</h2><p>%1</p>"
                                    "<h2>End</h2><p>Closing words.</p></body></html>")
                         .arg(body)
                         .toUtf8());
        // A running header and page-number footer on every page of a three-page document.
        QString paragraphs;
        // The Break style starts a new page before each chapter line, so three chapters fill three
        // pages, as the footer's "of 3" says.
        for (int i = 0; i < 3; ++i) {
            paragraphs += QStringLiteral(
                "<text:p text:style-name=\"Break\">Chapter %1 begins.</text:p>").arg(i + 1);
            paragraphs += QStringLiteral("<text:p>%1</text:p>").arg(kSentence);
        }
        // Flat ODF: the whole document is one XML file with no ZIP around it. The header and
        // footer belong to the master page and so recur on each page. The side margins of 2.5 cm
        // come back in a test as 25 mm.
        s_dir->write(QStringLiteral("running.fodt"), QStringLiteral(R"(<?xml version="1.0"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:automatic-styles>
<style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="21cm"
 fo:page-height="29.7cm" fo:margin-top="1cm" fo:margin-bottom="1cm" fo:margin-left="2.5cm"
 fo:margin-right="2.5cm"/><style:header-style><style:header-footer-properties
 fo:min-height="0cm" fo:margin-bottom="1.5cm"/></style:header-style><style:footer-style>
<style:header-footer-properties fo:min-height="0cm" fo:margin-top="1.5cm"/></style:footer-style>
</style:page-layout>
<style:style style:name="Center" style:family="paragraph"><style:paragraph-properties
 fo:text-align="center"/></style:style>
<style:style style:name="Break" style:family="paragraph"><style:paragraph-properties
 fo:break-before="page"/></style:style>
</office:automatic-styles>
<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1">
<style:header><text:p>Quarterly report 2024</text:p></style:header>
<style:footer><text:p text:style-name="Center">Page <text:page-number
 text:select-page="current">1</text:page-number> of 3</text:p></style:footer>
</style:master-page></office:master-styles>
<office:body><office:text>%1</office:text></office:body></office:document>)")
                                                         .arg(paragraphs)
                                                         .toUtf8());
        const QStringList pdfs = test::convertWithLibreOffice(
            {s_dir->file(QStringLiteral("known.html")),
             s_dir->file(QStringLiteral("running.fodt"))},
            s_dir->path());
        // The PDFs come in the order of the files passed in, so the two places must change
        // together.
        s_known = pdfs[0];
        s_running = pdfs[1];
    }
    static void TearDownTestSuite() { delete s_dir; }

    // Static, because gtest makes a new fixture object for each test and instance members would
    // lose what SetUpTestSuite made. The folder is held by pointer so that it is made and removed
    // with the suite, not at program start and exit.
    static TempDir* s_dir;
    static QString s_known;
    static QString s_running;
};

TempDir* PdfFromLibreOffice::s_dir = nullptr;
QString PdfFromLibreOffice::s_known;
QString PdfFromLibreOffice::s_running;

} // namespace

TEST_F(PdfFromLibreOffice, EditableGivesBackHeadingsListsAndParagraphs)
{
    const LoadedDocument doc = importPdf(s_known, PdfOpenMode::editable);
    EXPECT_EQ(doc.format, DocFormat::pdf);
    EXPECT_EQ(doc.path, s_known);
    // Pins the order and nesting of the blocks, with a paragraph inside each list item. The text
    // stops early in the long paragraph, so the place of the page break is left open.
    EXPECT_TRUE(doc.html.startsWith(QLatin1String(
        "<h1>Annual Results</h1><p>This introduction explains the purpose of the report.</p>"
        "<h2>Highlights</h2>"
        "<ul><li><p>Revenue grew strongly</p></li><li><p>Costs fell</p></li></ul>"
        "<ol><li><p>First step</p></li><li><p>Second step</p></li></ol>"
        "<h2>Details &amp; figures</h2><p>The quarterly")))
        << doc.html.left(600).toStdString();
    EXPECT_TRUE(doc.html.endsWith(QLatin1String("<h2>End</h2><p>Closing words.</p>")))
        << doc.html.toStdString();

    // The long paragraph runs over the page break: two blocks, every word kept in order.
    QString body;
    for (int i = 0; i < kSentences; ++i)
        body += kSentence + QLatin1Char(' ');
    // plainText treats the tags between the two halves as one space, so the split does not disturb
    // the match. The trailing space of body has no counterpart there and is trimmed.
    EXPECT_TRUE(plainText(doc.html).contains(body.trimmed()));
    // Four list items, the introduction, the long paragraph's two halves, the closing words.
    EXPECT_EQ(doc.html.count(QLatin1String("<p>")), 8);

    // LibreOffice's 2 cm margins, measured from the text.
    EXPECT_EQ(doc.pageSetup.paper, PaperSize::a4);
    EXPECT_EQ(doc.pageSetup.orientation, PageOrientation::portrait);
    EXPECT_NEAR(doc.pageSetup.marginLeftMm, 20, 1);
    // Apart from the left margin, which is checked above, the margins depend on where the text
    // happens to end. They are held to a plausible range and to whole millimetres.
    for (const double m : {doc.pageSetup.marginTopMm, doc.pageSetup.marginRightMm,
                           doc.pageSetup.marginBottomMm, doc.pageSetup.marginLeftMm}) {
        EXPECT_GE(m, 5);
        EXPECT_LE(m, 50);
        EXPECT_EQ(m, std::round(m));
    }
}

TEST_F(PdfFromLibreOffice, EditableDropsRunningHeaderAndPageNumbers)
{
    const LoadedDocument doc = importPdf(s_running, PdfOpenMode::editable);
    // The chapter lines and the sentence contain neither of these strings, so a hit can only come
    // from a running header or footer.
    EXPECT_FALSE(doc.html.contains(QLatin1String("Quarterly report"))) << doc.html.toStdString();
    EXPECT_FALSE(doc.html.contains(QLatin1String("Page "))) << doc.html.toStdString();
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(doc.html.contains(QStringLiteral("<p>Chapter %1 begins.</p>").arg(i)));
    // The same sentence stands on all three pages, as a header would. Dropping running lines must
    // not take repeated body text along with them.
    EXPECT_EQ(doc.html.count(kSentence), 3);
    // The body lies between the running lines, outside the bands where they are looked for.
    EXPECT_NEAR(doc.pageSetup.marginLeftMm, 25, 1);
}

TEST_F(PdfFromLibreOffice, FaithfulGivesOnePicturePerPage)
{
    const std::unique_ptr<Poppler::Document> pdf = PdfImporter::load(s_known);
    // The expectations below are written for two pages. If LibreOffice lays the text out
    // otherwise, the test stops here with a clear cause.
    ASSERT_EQ(pdf->numPages(), 2);
    const LoadedDocument doc = importPdf(s_known, PdfOpenMode::faithful);
    const QStringList pngs = pictures(doc.html);
    ASSERT_EQ(pngs.size(), 2);
    // One sheet per page: the break is on the picture's own paragraph, no empty line before it.
    EXPECT_EQ(doc.html.count(QLatin1String("<p style=\"text-align:center;page-break-before:always\">"
                                           "<img ")),
              1);
    EXPECT_FALSE(doc.html.contains(QLatin1String("></p><p style=\"page-break-before:always\"></p>")));
    EXPECT_TRUE(doc.html.startsWith(
        QLatin1String("<p style=\"text-align:center\"><img src=\"data:image/png;base64,")));
    // A4 at 150 dpi; 190 mm at 96 px per inch.
    EXPECT_TRUE(doc.html.endsWith(QLatin1String("\" width=\"718\" alt=\"Page 2\"></p>")));
    // Both pages have the same width: 210 mm less 10 mm at each side is 190 mm, and 190 / 25.4 ×
    // 96 is 718.1.
    EXPECT_EQ(doc.html.count(QLatin1String("width=\"718\" alt=\"Page ")), 2);
    const QImage first = picture(pngs[0]);
    // A4 at 150 dpi: 210 / 25.4 × 150 is 1240.2 and 297 / 25.4 × 150 is 1753.9, each rounded.
    EXPECT_EQ(first.size(), QSize(1240, 1754));
    // Same pixels as the library's own rendering of the page.
    const QImage direct = pdf->page(0)->renderToImage(150, 150, 0, 0, 1240, 1754)
                              .convertToFormat(QImage::Format_RGB32);
    // QImage's comparison also looks at the pixel format, and a picture read from a PNG may have
    // another one than the rendering, so both sides are converted first.
    EXPECT_EQ(first.convertToFormat(QImage::Format_RGB32), direct);

    // Fields not set here keep their defaults, so the comparison also expects the default paper
    // and orientation.
    PageSetup tenMm;
    tenMm.marginTopMm = tenMm.marginRightMm = tenMm.marginBottomMm = tenMm.marginLeftMm = 10;
    EXPECT_EQ(doc.pageSetup, tenMm);
    EXPECT_EQ(doc.format, DocFormat::pdf);
}

TEST_F(PdfFromLibreOffice, DocumentServiceAndOrvelDocOpenBothModes)
{
    TempDir data;
    PortablePaths::Options options;
    options.baseDir = data.path();
    options.canWrite = [](const QString&) { return true; };
    // These paths are shared by the whole process. They point to a temporary folder before the
    // service is first used here, and are reset at the end for the tests that follow.
    PortablePaths::init(options);

    // name is both the trace label and the value given to --pdf-mode, so it must be spelled as the
    // program expects. marker is a piece of HTML that belongs to that mode: a heading for
    // editable, a picture's alt text for faithful.
    struct Case
    {
        PdfOpenMode mode;
        const char* name;
        QString progress;
        QString marker;
    };
    const QList<Case> cases = {
        {PdfOpenMode::editable, "editable", QStringLiteral("Reconstruction du texte du PDF…"),
         QStringLiteral("<h1>Annual Results</h1>")},
        {PdfOpenMode::faithful, "faithful", QStringLiteral("Rendu des pages du PDF…"),
         QStringLiteral("alt=\"Page 2\"")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList progress;
        const LoadedDocument doc = DocumentService::instance().open(
            s_known, [&](const QString& text) { progress.append(text); }, c.mode);
        EXPECT_TRUE(doc.html.contains(c.marker));
        // Only the last message is pinned; how many came before it is left open.
        EXPECT_EQ(progress.last(), c.progress);
        EXPECT_EQ(doc.format, DocFormat::pdf);

        // The program runs as a process of its own with HOME in a temporary folder, so what it
        // keeps under HOME does not mix with the user's files.
        TempDir home;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        p.setProcessEnvironment(env);
        p.start(test::programCopy(home, QStringLiteral("orvel-doc")),
                {QStringLiteral("open"), s_known, QStringLiteral("--pdf-mode"),
                 QString::fromLatin1(c.name), QStringLiteral("--html"),
                 home.file(QStringLiteral("out.html")), QStringLiteral("--page"),
                 home.file(QStringLiteral("page.json"))});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        // The program must write the same HTML as the service gave in this process, and the page
        // setup must survive the way through JSON. Any difference between the two ways in shows
        // here.
        EXPECT_EQ(QString::fromUtf8(home.read(QStringLiteral("out.html"))), doc.html);
        const QByteArray page = home.read(QStringLiteral("page.json"));
        EXPECT_EQ(PageSetup::fromJson(Json::parse(page.constBegin(), page.constEnd())),
                  doc.pageSetup);
    }
    PortablePaths::reset();
}

TEST(PdfImporter, PageSetupFollowsTheFirstPage)
{
    TempDir dir;
    // pixelWidth is the page's width at 150 dpi: 841.89 / 72 × 150 gives 1754 and 400 / 72 × 150
    // gives 833. pictureWidth is the width attribute at 96 px per inch. Letter leaves 215.9 − 20 =
    // 195.9 mm, or 740 px. For landscape A4 the height decides: 210 − 20 − 3 = 187 mm is 706.8 px
    // high, which at the page's proportions is 999 px wide.
    struct Case
    {
        const char* name;
        QSizeF points;
        PaperSize paper;
        PageOrientation orientation;
        int pixelWidth;
        int pictureWidth;
    };
    const QList<Case> cases = {
        // Each picture fits the sheet's text area both ways (3 mm kept for its line): a
        // landscape A4 page is as high as the text area allows.
        {"A4 landscape", {841.89, 595.28}, PaperSize::a4, PageOrientation::landscape, 1754, 999},
        {"Letter", {612, 792}, PaperSize::letter, PageOrientation::portrait, 1275, 740},
        {"no known paper, wider than high", {400, 300}, PaperSize::a4,
         PageOrientation::landscape, 833, 417},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.file(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        // A second page of another size changes nothing.
        test::writeQtPdf(path, {test::numberedPage(1, c.points), test::numberedPage(2)});
        for (const PdfOpenMode mode : {PdfOpenMode::editable, PdfOpenMode::faithful}) {
            const LoadedDocument doc = importPdf(path, mode);
            EXPECT_EQ(doc.pageSetup.paper, c.paper);
            EXPECT_EQ(doc.pageSetup.orientation, c.orientation);
            if (mode == PdfOpenMode::editable) {
                // The text is drawn in the middle of the page and so comes back centred, whatever
                // the page size. "Page 1" is the page's whole content here and must not be dropped
                // as a page number.
                EXPECT_EQ(doc.html, QStringLiteral("<p style=\"text-align:center\">Page 1</p>"
                                                   "<p style=\"text-align:center\">Page 2</p>"));
                continue;
            }
            const QStringList pngs = pictures(doc.html);
            ASSERT_EQ(pngs.size(), 2);
            EXPECT_EQ(picture(pngs[0]).width(), c.pixelWidth);
            // The second page is rendered at its own size, A4 portrait, and not at that of the
            // first.
            EXPECT_EQ(picture(pngs[1]).size(), QSize(1240, 1754));
            EXPECT_TRUE(doc.html.contains(QStringLiteral("width=\"%1\" alt=\"Page 1\"")
                                              .arg(c.pictureWidth)));
            // The second page, A4 portrait, fits the first page's sheet by its height.
            const double textHeightPx = (doc.pageSetup.heightMm() - 20) / 25.4 * 96;
            const QRegularExpression second(QStringLiteral("width=\"(\\d+)\" alt=\"Page 2\""));
            // The HTML gives just a width, so the height is worked out from the picture's pixels,
            // 1754 high to 1240 wide. On a landscape A4 sheet the text area is 190 mm or 718.1 px
            // high, so the picture must be between 698.1 and 718.1 px high: it fits, but fills
            // nearly all the height.
            const double secondHeight = second.match(doc.html).captured(1).toDouble() * 1754 / 1240;
            EXPECT_LT(secondHeight, textHeightPx);
            EXPECT_GT(secondHeight, textHeightPx - 20);
            EXPECT_EQ(doc.pageSetup.marginLeftMm, 10);
        }
    }

    // One page: one centred picture, no page break.
    const QString single = dir.file(QStringLiteral("single.pdf"));
    test::writeQtPdf(single, {test::numberedPage(1)});
    const QString html = importPdf(single, PdfOpenMode::faithful).html;
    EXPECT_EQ(pictures(html).size(), 1);
    EXPECT_FALSE(html.contains(QLatin1String("page-break")));
    EXPECT_TRUE(html.startsWith(QLatin1String("<p style=\"text-align:center\"><img ")));
}

TEST(PdfImporter, ScannedAndDamagedFiles)
{
    TempDir dir;
    // Pages that are only pictures, as a scanner makes them.
    QImage scan(400, 300, QImage::Format_RGB32);
    scan.fill(Qt::lightGray);
    {
        // The block ends the painter before the image is drawn into the PDF.
        QPainter p(&scan);
        // These words are pixels. A reader sees text, but the PDF holds none, which is what the
        // editable mode must report.
        p.drawText(scan.rect(), Qt::AlignCenter, QStringLiteral("Scanned words"));
    }
    // The scan can be captured by reference, because writeQtPdf paints all pages before it
    // returns.
    const auto scannedPage = [&scan](QPainter& p) { p.drawImage(QRectF(50, 50, 400, 300), scan); };
    const QString scanned = dir.file(QStringLiteral("scanned.pdf"));
    test::writeQtPdf(scanned, {{{595.28, 841.89}, scannedPage}, {{595.28, 841.89}, scannedPage}});

    // Has a PDF's first and last lines but no objects between them, so a look at the header alone
    // would not find it out.
    dir.write(QStringLiteral("junk.pdf"), "%PDF-1.7\nthis is not a PDF at all\n%%EOF\n");
    dir.write(QStringLiteral("empty.pdf"), QByteArray());
    QFile::copy(scanned, dir.file(QStringLiteral("cut.pdf")));
    {
        QFile cut(dir.file(QStringLiteral("cut.pdf")));
        ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
        // A PDF's cross-reference data stands near its end, so the first 200 bytes keep the header
        // and lose the way to the pages.
        cut.resize(200);
    }

    // The expected failure for each mode; an empty value means that the file opens.
    struct Case
    {
        QString file;
        std::optional<DocumentErrorCode> editable;
        std::optional<DocumentErrorCode> faithful;
    };
    // missing.pdf is not created anywhere: a path with no file behind it gives the same code as a
    // damaged one. The scanned file is the one on which the modes differ, since pictures of pages
    // need no text.
    const QList<Case> cases = {
        {QStringLiteral("scanned.pdf"), DocumentErrorCode::pdfNoText, std::nullopt},
        {QStringLiteral("junk.pdf"), DocumentErrorCode::corrupt, DocumentErrorCode::corrupt},
        {QStringLiteral("empty.pdf"), DocumentErrorCode::corrupt, DocumentErrorCode::corrupt},
        {QStringLiteral("cut.pdf"), DocumentErrorCode::corrupt, DocumentErrorCode::corrupt},
        {QStringLiteral("missing.pdf"), DocumentErrorCode::corrupt, DocumentErrorCode::corrupt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const QString path = dir.file(c.file);
        EXPECT_EQ(failureOf([&] { importPdf(path, PdfOpenMode::editable); }), c.editable);
        EXPECT_EQ(failureOf([&] { importPdf(path, PdfOpenMode::faithful); }), c.faithful);
    }
    const QStringList pngs = pictures(importPdf(scanned, PdfOpenMode::faithful).html);
    ASSERT_EQ(pngs.size(), 2);
    // The scan sits in the page's picture: its area is not white.
    const QImage first = picture(pngs[0]);
    // The scan covers 50 to 450 points across and 50 to 350 down. Pixel 160 at 150 dpi lies at
    // 76.8 points, inside the scan near its corner and away from the words in the middle.
    EXPECT_NE(first.pixel(160, 160), qRgb(255, 255, 255));
}

TEST(PdfImporter, CorpusBehavesAsExpected)
{
    const QString corpus = test::corpusDir();
    // Maps a file's path within the corpus to its expected outcome.
    QHash<QString, QString> expected;
    QFile expect(corpus + QStringLiteral("/EXPECT.tsv"));
    ASSERT_TRUE(expect.open(QIODevice::ReadOnly));
    for (const QByteArray& row : expect.readAll().split('\n')) {
        const QList<QByteArray> cells = row.split('\t');
        // The newline at the end of the file leaves an empty last row with a single cell, which
        // this skips.
        if (cells.size() >= 2)
            expected.insert(QString::fromUtf8(cells[0]), QString::fromUtf8(cells[1]));
    }
    QFile manifest(corpus + QStringLiteral("/MANIFEST.tsv"));
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    int checked = 0;
    for (const QByteArray& row : manifest.readAll().split('\n')) {
        const QList<QByteArray> cells = row.split('\t');
        // The second cell holds the path and the third the kind of file; other kinds are passed
        // over.
        if (cells.size() < 3 || cells[2] != "pdf")
            continue;
        const QString file = QString::fromUtf8(cells[1]);
        const QString path = corpus + QLatin1Char('/') + file;
        // A file without a row in EXPECT.tsv is expected to open in both modes.
        const QString expect = expected.value(file, QStringLiteral("open"));
        SCOPED_TRACE(file.toStdString() + " → " + expect.toStdString());
        ++checked;

        // "error", "editable: error (no text); faithful: opens", or opens in both modes.
        std::optional<DocumentErrorCode> editableFailure;
        std::optional<DocumentErrorCode> faithfulFailure;
        if (expect == QLatin1String("error")) {
            editableFailure = faithfulFailure = DocumentErrorCode::corrupt;
        } else if (expect.startsWith(QLatin1String("editable: error (no text)"))) {
            editableFailure = DocumentErrorCode::pdfNoText;
        }
        // Filled inside the lambdas, so they stay empty when the import throws, and the checks
        // below apply only to what opened.
        std::optional<LoadedDocument> editable, faithful;
        EXPECT_EQ(failureOf([&] { editable = importPdf(path, PdfOpenMode::editable); }),
                  editableFailure);
        EXPECT_EQ(failureOf([&] { faithful = importPdf(path, PdfOpenMode::faithful); }),
                  faithfulFailure);
        if (editable) {
            // A document that opens as editable must hold some text; one without any belongs under
            // pdfNoText.
            EXPECT_FALSE(plainText(editable->html).isEmpty());
        }
        if (faithful) {
            const QStringList pngs = pictures(faithful->html);
            EXPECT_EQ(pngs.size(), PdfImporter::load(path)->numPages());
            // Guards the call to first() below, which needs a non-empty list.
            ASSERT_FALSE(pngs.isEmpty());
            EXPECT_FALSE(picture(pngs.first()).isNull());
        }
    }
    // Without this count a manifest whose rows were all skipped would pass with nothing checked.
    // It must change along with the number of PDF rows in the manifest.
    EXPECT_EQ(checked, 10);
}

TEST(PdfImporter, RotatedPageIsMeasuredAsShown)
{
    // The same landscape table, once as is and once in a portrait box turned by /Rotate 90.
    const QString dir = test::corpusDir() + QStringLiteral("/jsvine__pdfplumber/tests/pdfs/");
    const LoadedDocument upright = importPdf(
        dir + QStringLiteral("nics-background-checks-2015-11.pdf"), PdfOpenMode::editable);
    const LoadedDocument rotated = importPdf(
        dir + QStringLiteral("nics-background-checks-2015-11-rotated.pdf"), PdfOpenMode::faithful);
    EXPECT_EQ(upright.pageSetup.paper, PaperSize::legal);
    EXPECT_EQ(upright.pageSetup.orientation, PageOrientation::landscape);
    EXPECT_TRUE(upright.html.contains(QLatin1String("Alabama")));
    EXPECT_EQ(rotated.pageSetup.paper, PaperSize::legal);
    EXPECT_EQ(rotated.pageSetup.orientation, PageOrientation::portrait);
    const QStringList pngs = pictures(rotated.html);
    ASSERT_EQ(pngs.size(), 1);
    // Legal is 8.5 by 14 inches, so at 150 dpi it gives 1275 by 2100 pixels, higher than wide, in
    // line with the portrait page setup.
    EXPECT_EQ(picture(pngs[0]).size(), QSize(1275, 2100));
}

namespace {

// Share of pdftotext's words (counted with repeats, case ignored) found in the imported HTML.
double recallAgainstPdftotext(const QString& pdf, const QString& html)
{
    QProcess p;
    // The dash sends the text to standard output instead of a file beside the PDF.
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    const QString reference = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression word(QStringLiteral("\\w+"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    // Counts the words of the HTML that are still free to match. Each match uses one up, so
    // repeats must be there as often as in the reference: "a a b" against "a b" gives 2 of 3.
    QHash<QString, int> got;
    QString text = plainText(html);
    // Done after the tags are gone, or a "<" from the text would look like the start of one. &amp;
    // comes last, so that "&amp;lt;" ends as "&lt;" and not as "<".
    text.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
    for (const QRegularExpressionMatch& m : word.globalMatch(text))
        ++got[m.captured().toLower()];
    int total = 0, found = 0;
    for (const QRegularExpressionMatch& m : word.globalMatch(reference)) {
        ++total;
        // A word the HTML lacks is added here with a count of 0 and so is not found. The reference
        // lets the decrement below reach the stored count.
        int& left = got[m.captured().toLower()];
        if (left > 0) {
            --left;
            ++found;
        }
    }
    // An empty reference gives 0, so a pdftotext run that printed nothing fails the callers' limit
    // instead of passing.
    return total ? double(found) / total : 0;
}

// Each row of the first table as its cells' texts.
// A cell's text size, as the table writes it.
const QRegularExpression kSpan(QStringLiteral("</?span[^>]*>"));

// Each row's cell texts, without their text size.
QList<QStringList> firstTableRows(const QString& html)
{
    const qsizetype start = html.indexOf(QLatin1String("<table"));
    // Without a table both positions are -1 and the slice below is empty, so the result has no
    // rows.
    const qsizetype end = html.indexOf(QLatin1String("</table>"), start);
    static const QRegularExpression row(QStringLiteral("<tr>(.*?)</tr>"));
    // Allows colspan and then colwidth, in that order. A cell with other attributes is not
    // matched, so its row comes out shorter, which the comparison with the header's size can show.
    static const QRegularExpression cell(
        QStringLiteral("<td(?: colspan=\"\\d+\")?(?: colwidth=\"[\\d,]+\")?><p>(.*?)</p></td>"));
    QList<QStringList> out;
    for (const QRegularExpressionMatch& r : row.globalMatch(html.mid(start, end - start))) {
        QStringList cells;
        for (const QRegularExpressionMatch& c : cell.globalMatch(r.captured(1)))
            cells.append(c.captured(1).remove(kSpan));
        out.append(cells);
    }
    return out;
}

} // namespace

TEST(PdfImporter, SpreadsheetTableKeepsItsRows)
{
    // A landscape table the library reads column by column; the same table turned sideways in
    // a portrait page.
    const QString dir = test::corpusDir() + QStringLiteral("/jsvine__pdfplumber/tests/pdfs/");
    for (const QString& name : {QStringLiteral("nics-background-checks-2015-11.pdf"),
                               QStringLiteral("nics-background-checks-2015-11-rotated.pdf")}) {
        SCOPED_TRACE(name.toStdString());
        const QString pdf = dir + name;
        const QString html = importPdf(pdf, PdfOpenMode::editable).html;
        EXPECT_EQ(html.count(QLatin1String("<table")), 1);
        EXPECT_GE(recallAgainstPdftotext(pdf, html), 0.99);
        // The title stays a paragraph of its own, outside the table.
        EXPECT_TRUE(html.contains(QLatin1String(">NICS Firearm Background Checks November - 2015</")));

        const QList<QStringList> rows = firstTableRows(html);
        ASSERT_GE(rows.size(), 57); // headings, 55 states and territories, totals
        // Finds a row by its first cell. An unknown name gives an empty list, on which last() must
        // not be called.
        const auto rowOf = [&](const QString& first) {
            for (const QStringList& r : rows) {
                if (!r.isEmpty() && r.first() == first)
                    return r;
            }
            return QStringList();
        };
        const QStringList header = rowOf(QStringLiteral("State / Territory"));
        ASSERT_GE(header.size(), 6);
        EXPECT_EQ(header.mid(0, 6), QStringList({QStringLiteral("State / Territory"),
                                                 QStringLiteral("Permit"),
                                                 QStringLiteral("Handgun"),
                                                 QStringLiteral("Long Gun"),
                                                 QStringLiteral("*Other"),
                                                 QStringLiteral("**Multiple")}));
        EXPECT_EQ(header.last(), QStringLiteral("Totals"));
        const QStringList alabama = rowOf(QStringLiteral("Alabama"));
        // As many cells as the header, so no number was lost or joined with its neighbour and the
        // last cell really is the one under Totals.
        EXPECT_EQ(alabama.size(), header.size());
        EXPECT_EQ(alabama.mid(0, 4), QStringList({QStringLiteral("Alabama"),
                                                  QStringLiteral("18,870"),
                                                  QStringLiteral("23,022"),
                                                  QStringLiteral("22,650")}));
        EXPECT_EQ(alabama.last(), QStringLiteral("71,137"));
        const QStringList dc = rowOf(QStringLiteral("District of Columbia"));
        // Stops before last() if the row was not found.
        ASSERT_FALSE(dc.isEmpty());
        EXPECT_EQ(dc.last(), QStringLiteral("64"));
        EXPECT_EQ(rowOf(QStringLiteral("Totals")).last(), QStringLiteral("2,236,457"));
        // The cells keep the PDF's 6 pt text (7.2 pt between lines): at the page's 11 pt the
        // narrow columns would cut their numbers and names over lines and the table would not
        // fit the sheet.
        EXPECT_TRUE(html.contains(QLatin1String("<p><span style=\"font-size:6pt\">Alabama</span></p>")));
    }
}

TEST(PdfImporter, ProseAndColumnsStayParagraphs)
{
    // A two-column LaTeX article (with two real tables) and a Google Docs story with a Japanese
    // paragraph: their running text never becomes a table.
    const QString corpus = test::corpusDir();
    // tables is the exact number expected, so both a missed table and prose taken for a table fail
    // the test.
    struct Case
    {
        QString pdf;
        int tables;
        QString paragraph; // the start of a paragraph that must stay whole, outside any table
    };
    const QList<Case> cases = {
        {corpus + QStringLiteral("/py-pdf__sample-files/026-latex-multicolumn/multicolumn.pdf"), 1,
         QStringLiteral("<p>Lorem ipsum dolor sit amet, consectetuer adipiscing elit. Ut purus "
                        "elit, vestibulum ut, placerat ac, adipiscing vitae, felis. Curabitur "
                        "dictum gravida")},
        {corpus + QStringLiteral("/jsvine__pdfplumber/tests/pdfs/issue-463-example.pdf"), 3,
         QStringLiteral("<p>A grasshopper spent the summer hopping about in the sun and singing "
                        "to his heart's content.</p>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pdf.toStdString());
        const QString html = importPdf(c.pdf, PdfOpenMode::editable).html;
        EXPECT_GE(recallAgainstPdftotext(c.pdf, html), 0.99);
        // Every table found is a real one: its rows hold short cells, not lines of prose.
        EXPECT_EQ(html.count(QLatin1String("<table")), c.tables);
        QString outside = html;
        // The match is lazy and ends at the first closing tag, so text between two tables stays in
        // outside.
        outside.remove(QRegularExpression(QStringLiteral("<table.*?</table>")));
        // A floor for the running text: if much of it had been drawn into tables, fewer paragraphs
        // would be left outside them.
        EXPECT_GE(outside.count(QLatin1String("<p>")), 12);
        // The article's paragraph start is longer than a line of its column, so finding it whole
        // also shows that lines were joined and the two columns were not read across.
        EXPECT_TRUE(outside.contains(c.paragraph));
    }
}
