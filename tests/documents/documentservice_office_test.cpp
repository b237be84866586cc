/*
 * Runs DocumentService and LibreOfficeService against a real LibreOffice to check how office
 * documents are saved, opened and rendered. A typical test saves editor HTML with a PageSetup,
 * opens the file again and compares, or looks straight into the package or the PDF. The fixture
 * gives each test its own data folder through PortablePaths, which has to be set up before the
 * services work and is reset afterwards. Failure tests swap in converters that are missing, fail
 * or hang, and a parameterised suite goes through the corpus files.
 */
#include "documentservice.h"

#include "documentexception.h"
#include "fileio.h"
#include "libreofficeservice.h"
#include "odtxml.h"
#include "portablepaths.h"
#include "testsupport.h"
#include "ziptools.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <poppler-qt6.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

using namespace orvel;
using namespace orvel::test;

namespace {

// The tests that convert for real need LibreOffice at exactly this path; nothing here skips them
// when it is absent.
const QString kSoffice = QStringLiteral("/usr/bin/soffice");

// Each test has its own data folder: its own converter profile and temporary folder.
class OfficeRoute : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Paths come first because conversions work inside the temporary folder they define. With
        // the test's own folder as base and a write check that says yes, tmpDir lies below m_base,
        // which lets some tests express it relative to m_base.
        PortablePaths::init(
            {.baseDir = m_base.path(), .canWrite = [](const QString&) { return true; }});
        m_converter = std::make_unique<LibreOfficeService>(
            LibreOfficeService::Options{.findSoffice = [] { return std::optional(kSoffice); }});
        m_service = std::make_unique<DocumentService>([] { return std::optional(kSoffice); },
                                                      *m_converter);
    }
    void TearDown() override { PortablePaths::reset(); }

    // Saves under m_base and returns the full path. The same HTML is passed for both content
    // arguments. Exceptions go through to the caller, and progress.last() needs at least one
    // message, so a save has to report its steps and finish with the writing one.
    QString save(const QString& html, const PageSetup& page, DocFormat format, const QString& name)
    {
        const QString target = m_base.file(name);
        QStringList progress;
        m_service->save(html, html, format, [&](const QString& p) { progress << p; }, page, target,
                        QStringLiteral("unused"));
        EXPECT_EQ(progress.last(), QStringLiteral("Écriture du fichier…"));
        return target;
    }

    TempDir m_base;
    // Declared before m_service, so it is destroyed after the service that was built with it.
    std::unique_ptr<LibreOfficeService> m_converter;
    std::unique_ptr<DocumentService> m_service;
};

// Turns an expected failure into a value, so that a test can look at its code and message; an
// empty result means the file opened. Only DocumentException is caught, so an exception of another
// type still fails the test.
std::optional<DocumentException> openFailure(const DocumentService& service, const QString& path)
{
    try {
        service.open(path, {});
    } catch (const DocumentException& e) {
        return e;
    }
    return std::nullopt;
}

// Builds a 40 by 30 picture of one colour in memory, so the HTML carries its own data and depends
// on no file. The size matches the width and height given in editorHtml.
QString pngDataUrl(QColor colour)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// The page the editor sends: A5 landscape, four different margins, two header lines, a footer
// with the page number and count in its text, and page numbers.
PageSetup editorPage()
{
    // As no two margins are equal, a pair swapped on the way, for instance by the turn to
    // landscape, cannot go unnoticed.
    return PageSetup().copyWith({.paper = PaperSize::a5,
                                 .orientation = PageOrientation::landscape,
                                 .marginTopMm = 15,
                                 .marginRightMm = 20,
                                 .marginBottomMm = 25,
                                 .marginLeftMm = 30,
                                 .header = QStringLiteral("Rapport annuel\nService qualité"),
                                 .footer = QStringLiteral("Confidentiel — page {PAGE} sur {NUMPAGES}"),
                                 .pageNumbers = true});
}

// What the editor page exports: a page frame (dashed, 80 %, shadow) and two wrapped pictures.
QString editorHtml()
{
    // %1 is the red picture and %2 the blue one. The image names carry the wrapping:
    // ov-wrap-squareRight-0-0-2 has to come back as squareRight and ov-wrap-front-40-20-3 as
    // front, which wrapsIn reads from another attribute. The frame is a one-cell table whose first
    // paragraph holds its look as JSON after the OV-CADRE mark.
    return QStringLiteral(
               "<p>Premier paragraphe avec des accents : été, garçon.</p>"
               "<table><tr><td><p>OV-CADRE: {\"border\":\"#e11d48\",\"width\":2,"
               "\"dash\":\"dashed\",\"size\":80,\"shadow\":true}</p><p>Texte dans le cadre</p>"
               "</td></tr></table>"
               "<p><img name=\"ov-wrap-squareRight-0-0-2\" style=\"float:right\" width=\"40\" "
               "height=\"30\" src=\"%1\">Texte autour de l'image à droite, assez long pour "
               "couler à côté d'elle.</p>"
               "<p><img name=\"ov-wrap-front-40-20-3\" width=\"40\" height=\"30\" "
               "src=\"%2\">Image "
               "devant le texte.</p>")
        .arg(pngDataUrl(Qt::red), pngDataUrl(Qt::blue));
}

// The converter's HTML breaks lines and escapes quotes; compare the text only.
QString flat(const QString& html)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // Works on a copy. A run of white space, line breaks included, becomes one space, so a phrase
    // broken over two lines is still found by contains. Only the quote entity is decoded; others,
    // such as &amp;, stay as they are.
    QString out = html;
    out.replace(QLatin1String("&quot;"), QLatin1String("\""));
    return out.replace(space, QStringLiteral(" "));
}

// Gives the values in document order with repeats kept, so comparing the list also checks how many
// wrapped pictures there are and which comes first.
QStringList wrapsIn(const QString& html)
{
    static const QRegularExpression re(QStringLiteral("data-ov-wrap=\"([^\"]+)\""));
    QStringList out;
    for (auto it = re.globalMatch(html); it.hasNext();)
        out << it.next().captured(1);
    return out;
}

// The schema's sequences (CT_RPr with the paragraph mark's revision marks first, CT_PPr,
// CT_SectPr with its header and footer references as one slot): Word drops a property standing
// after its place, a second one included.
const QStringList kRunSequence = QStringLiteral(
    "ins del moveFrom moveTo rStyle rFonts b bCs i iCs caps smallCaps strike dstrike outline "
    "shadow emboss imprint noProof snapToGrid vanish webHidden color spacing w kern position sz "
    "szCs highlight u effect bdr shd fitText vertAlign rtl cs em lang eastAsianLayout "
    "specVanish oMath rPrChange").split(QLatin1Char(' '));
const QStringList kParagraphSequence = QStringLiteral(
    "pStyle keepNext keepLines pageBreakBefore framePr widowControl numPr suppressLineNumbers "
    "pBdr shd tabs suppressAutoHyphens kinsoku wordWrap overflowPunct topLinePunct autoSpaceDE "
    "autoSpaceDN bidi adjustRightInd snapToGrid spacing ind contextualSpacing mirrorIndents "
    "suppressOverlap jc textDirection textAlignment textboxTightWrap outlineLvl divId cnfStyle "
    "rPr sectPr pPrChange").split(QLatin1Char(' '));
// footerReference has no entry of its own: propertyFaults gives it the name headerReference before
// looking up its rank.
const QStringList kSectionSequence = QStringLiteral(
    "headerReference footnotePr endnotePr type pgSz pgMar paperSrc pgBorders lnNumType "
    "pgNumType cols formProt vAlign noEndnote titlePg textDirection bidi rtlGutter docGrid "
    "printerSettings sectPrChange").split(QLatin1Char(' '));

// "part list: fault" for every w:rPr and w:pPr holding a property twice, and every w:rPr,
// w:pPr and w:sectPr holding one out of the schema's order, in every word/*.xml part.
QStringList propertyFaults(const QByteArray& docx)
{
    using namespace OdtXml;
    QStringList faults;
    const ZipPackage package(docx);
    for (const ZipPackage::Entry& entry : package.entries()) {
        // Exactly one slash keeps parts directly under word, such as word/document.xml, and leaves
        // out deeper ones such as word/theme/theme1.xml.
        if (!entry.name.startsWith(QLatin1String("word/")) || entry.name.count('/') != 1
            || !entry.name.endsWith(QLatin1String(".xml")))
            continue;
        const XmlDoc doc = readXmlEntry(package, entry.name);
        const std::pair<const char*, const QStringList*> lists[] = {
            {"rPr", &kRunSequence}, {"pPr", &kParagraphSequence}, {"sectPr", &kSectionSequence}};
        for (const auto& [list, sequence] : lists) {
            for (const pugi::xml_node& props : descendants(*doc, Ns::w, list)) {
                QStringList seen;
                qsizetype last = -1;
                for (pugi::xml_node c = props.first_child(); c; c = c.next_sibling()) {
                    // Text nodes and elements of other namespaces have no place in these
                    // sequences, so they neither count as repeats nor move the rank.
                    if (c.type() != pugi::node_element
                        || std::strcmp(elementNamespace(c), Ns::w) != 0)
                        continue;
                    QString name = QString::fromUtf8(localName(c));
                    const QString where = entry.name + QLatin1Char(' ') + QLatin1String(list);
                    if (name == QLatin1String("footerReference"))
                        name = QStringLiteral("headerReference");
                    else if (seen.contains(name))
                        faults << where + QStringLiteral(": w:%1 twice").arg(name);
                    // A name missing from the sequence has rank -1; it is not reported and leaves
                    // last unchanged. In a w:rPr, sz has rank 27 and rFonts rank 5, so sz followed
                    // by rFonts gives "w:rFonts after w:sz". last keeps the highest rank seen, so
                    // later properties are still measured against sz.
                    const qsizetype rank = sequence->indexOf(name);
                    if (rank >= 0 && rank < last)
                        faults << where + QStringLiteral(": w:%1 after w:%2")
                                              .arg(name, sequence->at(last));
                    last = std::max(last, rank);
                    seen << name;
                }
            }
        }
    }
    // One habit of the writer can repeat in a great many runs, so each distinct fault is kept once
    // to leave the failure message readable.
    faults.removeDuplicates();
    return faults;
}

// The w:sz of the first raised or lowered run (w:position), 0 when there is none.
int raisedRunSize(const QByteArray& docx)
{
    using namespace OdtXml;
    const ZipPackage package(docx);
    const XmlDoc doc = readXmlEntry(package, QStringLiteral("word/document.xml"));
    for (const pugi::xml_node& props : descendants(*doc, Ns::w, "rPr")) {
        // Stops at the first run properties with a w:position, so later raised runs do not matter.
        // w:sz counts half-points: a result of 18 means 9 pt.
        if (child(props, Ns::w, "position"))
            return attrText(child(props, Ns::w, "sz"), Ns::w, "val").toInt();
    }
    return 0;
}

// The size is in points, 72 to the inch. A PDF that cannot be loaded or has no page gives a
// default QSizeF, for which isEmpty() is true, so a caller can tell it from a real page.
QSizeF firstPageSize(const QString& pdf)
{
    const std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(pdf);
    if (!doc || doc->numPages() < 1)
        return {};
    return std::unique_ptr<Poppler::Page>(doc->page(0))->pageSizeF();
}

} // namespace

TEST_F(OfficeRoute, DocxRoundTripKeepsPageFramesAndWraps)
{
    // The accented name also takes a path outside ASCII through both the save and the open.
    const QString docx
        = save(editorHtml(), editorPage(), DocFormat::docx, QStringLiteral("Été.docx"));
    const LoadedDocument doc = m_service->open(docx, {});
    EXPECT_EQ(doc.pageSetup, editorPage()) << doc.pageSetup.toJson().dump();
    EXPECT_EQ(doc.format, DocFormat::docx);
    // The frame came back as the editor's table, with its look and its content.
    const QString text = flat(doc.html);
    EXPECT_TRUE(text.contains(QStringLiteral(
        "OV-CADRE: {\"border\":\"#e11d48\",\"width\":2,\"dash\":\"dashed\",\"size\":80,"
        "\"shadow\":true}")))
        << text.left(3000).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Texte dans le cadre")));
    // The saved HTML held no such mark, so the round trip itself has to add it to the frame.
    EXPECT_TRUE(text.contains(QStringLiteral("OV-CADRE-FIN")));
    // LibreOffice's HTML export puts the page header in a block with this title. Its text already
    // came back in pageSetup.header, so leaving the block in would show the header a second time
    // in the body.
    EXPECT_FALSE(doc.html.contains(QStringLiteral("title=\"header\"")));
    EXPECT_EQ(wrapsIn(doc.html),
              (QStringList{QStringLiteral("squareRight"), QStringLiteral("front")}));
    // Pictures have to come back as embedded data, because the folder the converter wrote them to
    // is gone once the open has ended.
    EXPECT_TRUE(doc.html.contains(QStringLiteral("src=\"data:image/")));
}

TEST_F(OfficeRoute, OdtRoundTripKeepsPageFramesAndWraps)
{
    // The space in the name shows that the path is not split on its way through the save and the
    // open.
    const QString odt
        = save(editorHtml(), editorPage(), DocFormat::odt, QStringLiteral("a b.odt"));
    const LoadedDocument doc = m_service->open(odt, {});
    EXPECT_EQ(doc.pageSetup, editorPage()) << doc.pageSetup.toJson().dump();
    const QString text = flat(doc.html);
    EXPECT_TRUE(text.contains(QStringLiteral(
        "OV-CADRE: {\"border\":\"#e11d48\",\"width\":2,\"dash\":\"dashed\",\"size\":80,"
        "\"shadow\":true}")))
        << text.left(3000).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Texte dans le cadre")));
    // The same two wraps in the same order as for DOCX, though the two formats store the position
    // of a picture in quite different ways.
    EXPECT_EQ(wrapsIn(doc.html),
              (QStringList{QStringLiteral("squareRight"), QStringLiteral("front")}));
}

TEST_F(OfficeRoute, PdfHasThePageSize)
{
    const QString pdf
        = save(editorHtml(), editorPage(), DocFormat::pdf, QStringLiteral("out.pdf"));
    const QSizeF size = firstPageSize(pdf);
    // A5 landscape: 210 x 148 mm in points.
    EXPECT_NEAR(size.width(), 210 / 25.4 * 72, 2);
    // The expected page is about 595.3 by 419.5 points; the slack of 2 points absorbs rounding in
    // the converter.
    EXPECT_NEAR(size.height(), 148 / 25.4 * 72, 2);
    {
        // The footer's fields show the page number and the page count.
        const std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(pdf);
        ASSERT_TRUE(doc);
        const int pages = doc->numPages();
        // On the last page the number equals the count, so one value fills both places: a
        // single-page PDF has to read "page 1 sur 1". Placeholders exported as plain text would
        // fail here.
        const QString last = std::unique_ptr<Poppler::Page>(doc->page(pages - 1))->text({});
        EXPECT_TRUE(last.contains(QStringLiteral("page %1 sur %1").arg(pages)))
            << last.toStdString();
    }

    const QString rendered = m_service->renderPdf(
        QStringLiteral("<p>x</p>"), {}, PageSetup().copyWith({.paper = PaperSize::letter}));
    // The caller names no target, so the PDF is placed in the process's own temporary folder.
    // Letter is 8.5 by 11 inches, hence the 612 by 792 points expected next.
    EXPECT_TRUE(rendered.startsWith(PortablePaths::instance().tmpDir()));
    EXPECT_NEAR(firstPageSize(rendered).width(), 612, 2);
    EXPECT_NEAR(firstPageSize(rendered).height(), 792, 2);
}

TEST_F(OfficeRoute, DocAndRtfOpenWithTheirPageSetup)
{
    // A .doc and an .rtf made by LibreOffice itself from a page we wrote.
    const QString odt = save(QStringLiteral("<p>Bonjour</p>"), editorPage(), DocFormat::odt,
                             QStringLiteral("source.odt"));
    // The two conversions write to separate folders, d and r, so neither can disturb the other's
    // output.
    const QString docOut = m_converter->convert(odt, QStringLiteral("doc"),
                                                QStringLiteral("doc:MS Word 97"),
                                                m_base.file(QStringLiteral("d")));
    const QString rtfOut = m_converter->convert(odt, QStringLiteral("rtf"),
                                                QStringLiteral("rtf:Rich Text Format"),
                                                m_base.file(QStringLiteral("r")));
    // The new names have a space and an accent, so the open is also tried on paths like those of
    // real letters.
    ASSERT_TRUE(QFile::rename(docOut, m_base.file(QStringLiteral("Lettre été.doc"))));
    ASSERT_TRUE(QFile::rename(rtfOut, m_base.file(QStringLiteral("Lettre été.rtf"))));
    for (const char* name : {"Lettre été.doc", "Lettre été.rtf"}) {
        SCOPED_TRACE(name);
        const LoadedDocument doc = m_service->open(m_base.file(QString::fromUtf8(name)), {});
        EXPECT_EQ(doc.pageSetup.paper, PaperSize::a5);
        EXPECT_EQ(doc.pageSetup.orientation, PageOrientation::landscape);
        // The height of the header and footer does not affect the side margins, so these get a
        // tight tolerance while the top and bottom ones are given 4 mm.
        EXPECT_NEAR(doc.pageSetup.marginLeftMm, 30, 0.5);
        EXPECT_NEAR(doc.pageSetup.marginRightMm, 20, 0.5);
        // Through Word's model the header and footer get the height of their text, so the
        // distance to the body moves by a few millimetres (two header lines: 15 → 18.6).
        EXPECT_NEAR(doc.pageSetup.marginTopMm, 15, 4);
        EXPECT_NEAR(doc.pageSetup.marginBottomMm, 25, 4);
        EXPECT_EQ(doc.pageSetup.header, editorPage().header);
        // The expected footer still holds {PAGE} and {NUMPAGES}, so the fields have to come back
        // as placeholders and not as the numbers they showed during the conversion.
        EXPECT_EQ(doc.pageSetup.footer, editorPage().footer);
        EXPECT_TRUE(doc.pageSetup.pageNumbers);
        EXPECT_TRUE(doc.html.contains(QStringLiteral("Bonjour")));
    }
}

// LibreOffice evaluates file-name fields from its private copy of the document; the user sees
// the name of the file they opened, never the program's working folder.
TEST_F(OfficeRoute, FileNameFieldsNameTheRealFileNotTheWorkingCopy)
{
    // The full form shows the path with the name, the other the name alone. The x is stored text
    // that LibreOffice replaces when it evaluates the field. The same pair goes into the footer
    // and the body, because they come back separately, in pageSetup.footer and in html.
    const QByteArray fields =
        "<text:file-name text:display=\"full\">x</text:file-name> | "
        "<text:file-name text:display=\"name-and-extension\">x</text:file-name>";
    m_base.write(QStringLiteral("fields.fodt"),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document "
                 "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                 "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                 "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
                 "office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.text\">"
                 "<office:master-styles><style:master-page style:name=\"Standard\">"
                 "<style:footer><text:p>Pied " + fields + "</text:p></style:footer>"
                 "</style:master-page></office:master-styles><office:body><office:text>"
                 "<text:p>Corps " + fields + "</text:p></office:text></office:body></office:document>");
    const QString doc = m_converter->convert(m_base.file(QStringLiteral("fields.fodt")),
                                             QStringLiteral("doc"), QStringLiteral("doc:MS Word 97"),
                                             m_base.file(QStringLiteral("d")));
    // The ampersand checks the escaping of the inserted name: in the HTML it has to appear as
    // &amp;, while the footer is plain text and keeps it bare.
    const QString real = m_base.file(QStringLiteral("Rapport & co.doc"));
    ASSERT_TRUE(QFile::rename(doc, real));
    const LoadedDocument opened = m_service->open(real, {});
    const QString tmp = PortablePaths::instance().tmpDir();
    // The working copy could show through in three ways: the temporary path, the name of the data
    // folder or the copy's own file name. Each is looked for in the body and in the footer.
    for (const QString& text : {opened.html, opened.pageSetup.footer}) {
        EXPECT_FALSE(text.contains(tmp)) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("ORVEL_DATA"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("doc.doc"))) << text.toStdString();
    }
    EXPECT_TRUE(opened.html.contains(QStringLiteral("Rapport &amp; co.doc")))
        << opened.html.toStdString();
    // The first field has the full form, so the whole path of the renamed file has to follow right
    // after the word Pied, with the data folder nowhere in it.
    EXPECT_TRUE(opened.pageSetup.footer.startsWith(QStringLiteral("Pied ") + real))
        << opened.pageSetup.footer.toStdString();
}

// Pictures inside a word ("S<img>ubmit") keep the word whole: no space is added on open.
TEST_F(OfficeRoute, InlinePicturesDoNotSplitWords)
{
    // Anchored as a character and only 0.3 cm wide, the picture sits in the line like a letter, so
    // it puts no visible gap of its own into the word.
    const QByteArray frame =
        "<draw:frame text:anchor-type=\"as-char\" svg:width=\"0.3cm\" svg:height=\"0.3cm\">"
        "<draw:image><office:binary-data>iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42"
        "mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==</office:binary-data></draw:image></draw:frame>";
    m_base.write(QStringLiteral("pictures.fodt"),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document "
                 "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                 "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                 "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
                 "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
                 "office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.text\">"
                 "<office:body><office:text><text:p>\xd0\xa1" + frame + "\xd1\x85\xd0\xb5\xd0\xbc\xd0\xb0 S"
                 + frame + "ubmit X" + frame + " spaced</text:p></office:text></office:body>"
                 "</office:document>");
    const QString docx = m_converter->convert(m_base.file(QStringLiteral("pictures.fodt")),
                                              QStringLiteral("docx"),
                                              QStringLiteral("docx:MS Word 2007 XML"),
                                              m_base.file(QStringLiteral("d")));
    const QString html = m_service->open(docx, {}).html;
    // The first two patterns allow nothing but one img tag between the letters, so an added space
    // or a further tag there makes them fail.
    const auto text = [&](const char* pattern) {
        return QRegularExpression(QString::fromUtf8(pattern)).match(html).hasMatch();
    };
    EXPECT_TRUE(text("\u0421<img[^>]*>\u0445\u0435\u043c\u0430")) << html.toStdString();
    EXPECT_TRUE(text("S<img[^>]*>ubmit")) << html.toStdString();
    // Any white space is accepted, since the HTML export may break the line at this point.
    EXPECT_TRUE(text("X<img[^>]*>\\s+spaced")) << html.toStdString();
}

// Equations open as pictures of the equation with their MathML beside them, from Word (whose
// equations LibreOffice's HTML writer would drop) and from OpenDocument, and a Word save keeps
// them as pictures.
TEST_F(OfficeRoute, EquationsOpenAsPicturesWithTheirMathMLAndSurviveAWordSave)
{
    const struct
    {
        const char* file;
        int equations;
    } cases[] = {
        {"apache__poi/test-data/integration/stress007.docx", 11},
        {"jgm__pandoc/test/odt/odt/formula.odt", 1},
    };
    // Finds a picture that carries MathML: group 0 is the whole tag, where the image data is
    // looked for, and group 1 the MathML. The second pattern counts embedded pictures of any kind,
    // equation or not.
    static const QRegularExpression equation(
        QStringLiteral("<img\\b[^>]*\\bdata-ov-mathml=\"([^\"]*)\"[^>]*>"));
    static const QRegularExpression picture(QStringLiteral("<img\\b[^>]*src=\"data:image/"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString source = QDir(corpusDir()).filePath(QString::fromUtf8(c.file));
        const QString html = m_service->open(source, {}).html;
        int found = 0;
        for (const QRegularExpressionMatch& m : equation.globalMatch(html)) {
            ++found;
            EXPECT_TRUE(m.captured(0).contains(QLatin1String("src=\"data:image/")));
            EXPECT_TRUE(m.captured(1).contains(QLatin1String("math"))) << m.captured(1).toStdString();
        }
        // The count on open is exact, so an equation lost or given twice is noticed.
        EXPECT_EQ(found, c.equations);
        int pictures = 0;
        for (auto it = picture.globalMatch(html); it.hasNext(); it.next())
            ++pictures;
        const QString saved = save(html, PageSetup(), DocFormat::docx, QStringLiteral("saved.docx"));
        const QString again = m_service->open(saved, {}).html;
        int picturesAgain = 0;
        for (auto it = picture.globalMatch(again); it.hasNext(); it.next())
            ++picturesAgain;
        // After the Word save only pictures are counted, not MathML. The test is "at least"
        // because a document may also hold ordinary pictures: with 11 equations, 11 or more
        // pictures have to be there both before and after.
        EXPECT_GE(picturesAgain, c.equations);
        EXPECT_GE(pictures, c.equations);
    }
}

TEST_F(OfficeRoute, FailuresBecomeDocumentErrors)
{
    // A renamed RTF is refused before any converter runs; a .doc that is really RTF opens.
    m_base.write(QStringLiteral("faux.docx"), "{\\rtf1\\ansi Bonjour}");
    m_base.write(QStringLiteral("vrai.doc"), "{\\rtf1\\ansi Bonjour le monde}");
    // The two lookups disagree on purpose: guarded is told that soffice exists, while the
    // converter behind it finds none. Any conversion it tries therefore ends in
    // libreOfficeMissing.
    LibreOfficeService never({.findSoffice = [] { return std::optional<QString>(); }});
    const DocumentService guarded([] { return std::optional(kSoffice); }, never);
    // As a conversion would have given libreOfficeMissing, the code corrupt shows that the content
    // was checked before a converter was needed.
    EXPECT_EQ(openFailure(guarded, m_base.file(QStringLiteral("faux.docx")))->code(),
              DocumentErrorCode::corrupt);
    // The converter vanished between the check and the run: libreOfficeMissing, its message.
    const std::optional<DocumentException> vanished =
        openFailure(guarded, m_base.file(QStringLiteral("vrai.doc")));
    ASSERT_TRUE(vanished);
    EXPECT_EQ(vanished->code(), DocumentErrorCode::libreOfficeMissing);
    EXPECT_TRUE(vanished->message().startsWith(QStringLiteral("LibreOffice est introuvable")));
    // The same kind of content is refused as .docx but has to open as .doc, this time with the
    // real converter.
    EXPECT_TRUE(m_service->open(m_base.file(QStringLiteral("vrai.doc")), {})
                    .html.contains(QStringLiteral("Bonjour le monde")));

    // Without a converter, PDF rendering fails before anything runs.
    const DocumentService without([] { return std::optional<QString>(); }, never);
    try {
        without.renderPdf(QStringLiteral("<p>x</p>"), {}, PageSetup());
        ADD_FAILURE() << "no failure";
    } catch (const DocumentException& e) {
        EXPECT_EQ(e.code(), DocumentErrorCode::libreOfficeMissing);
    }

    // A working folder that cannot be made is a conversion failure with the default message.
    const QString tmp = PortablePaths::instance().tmpDir();
    ASSERT_TRUE(QDir(tmp).removeRecursively());
    // write takes a name relative to m_base, hence the conversion of tmp. A plain file at that
    // place stops the folder from being made, whatever rights the test runs with.
    m_base.write(QDir(m_base.path()).relativeFilePath(tmp), "a file where the folder was");
    try {
        m_service->save(QStringLiteral("<p>x</p>"), QStringLiteral("<p>x</p>"), DocFormat::odt, {},
                        PageSetup(), m_base.file(QStringLiteral("never.odt")), {});
        ADD_FAILURE() << "no failure";
    } catch (const DocumentException& e) {
        EXPECT_EQ(e.code(), DocumentErrorCode::conversionFailed);
        EXPECT_EQ(e.message(), defaultDocumentMessage(DocumentErrorCode::conversionFailed));
    }
    EXPECT_FALSE(QFile::exists(m_base.file(QStringLiteral("never.odt"))));
    // Puts the folder back, since the rest of the test converts in it again.
    QFile::remove(tmp);
    QDir().mkpath(tmp);

    // A converter that fails gives conversionFailed with its message; the old file stays.
    m_base.write(QStringLiteral("fake/soffice"), "#!/bin/sh\nexit 5\n");
    // The execute bit lets the script start, so the failure comes from its exit code 5 and not
    // from a launch that never happened.
    QFile::setPermissions(m_base.file(QStringLiteral("fake/soffice")),
                          QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString fake = m_base.file(QStringLiteral("fake/soffice"));
    LibreOfficeService failing({.findSoffice = [fake] { return std::optional(fake); }});
    const DocumentService broken([fake] { return std::optional(fake); }, failing);
    // The target exists beforehand so that a save which emptied or replaced it before the
    // conversion had succeeded would be caught.
    m_base.write(QStringLiteral("keep.docx"), "previous");
    try {
        broken.save(QStringLiteral("<p>x</p>"), QStringLiteral("<p>x</p>"), DocFormat::docx, {},
                    PageSetup(), m_base.file(QStringLiteral("keep.docx")), {});
        ADD_FAILURE() << "no failure";
    } catch (const DocumentException& e) {
        EXPECT_EQ(e.code(), DocumentErrorCode::conversionFailed);
        EXPECT_EQ(e.message(),
                  QStringLiteral("LibreOffice n'a pas réussi à convertir le document."));
    }
    EXPECT_EQ(m_base.read(QStringLiteral("keep.docx")), QByteArray("previous"));
    // The first conversion failed: no page.odt was ever written.
    for (const QString& dir : QDir(PortablePaths::instance().tmpDir())
                                  .entryList({QStringLiteral("save-*")}, QDir::Dirs))
        EXPECT_FALSE(QFile::exists(PortablePaths::instance().tmpDir() + QLatin1Char('/') + dir
                                   + QStringLiteral("/page.odt")));
}

// What a process's working folder holds, each entry relative to it, in order.
QStringList workLeft()
{
    const QDir tmp(PortablePaths::instance().tmpDir());
    QStringList out;
    // Goes through the whole tree with hidden entries, so anything left behind shows. The iterator
    // promises no order; after sorting, a folder comes before its contents, because its path is
    // the beginning of theirs.
    QDirIterator it(tmp.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << tmp.relativeFilePath(it.next());
    out.sort();
    return out;
}

TEST_F(OfficeRoute, WorkFoldersGoWhenTheirConversionEnds)
{
    // Conversions that succeed.
    const QString docx = save(QStringLiteral("<p>Un</p>"), PageSetup(), DocFormat::docx,
                              QStringLiteral("un.docx"));
    const QString odt = save(QStringLiteral("<p>Deux</p>"), PageSetup(), DocFormat::odt,
                             QStringLiteral("deux.odt"));
    save(QStringLiteral("<p>Trois</p>"), PageSetup(), DocFormat::pdf, QStringLiteral("trois.pdf"));
    EXPECT_TRUE(m_service->open(docx, {}).html.contains(QStringLiteral("Un")));
    EXPECT_TRUE(m_service->open(odt, {}).html.contains(QStringLiteral("Deux")));
    // Comparing joined text instead of a count makes a failure print the names of what was left.
    EXPECT_EQ(workLeft().join(QLatin1Char(' ')), QString());

    // A rendering for the printer keeps its PDF, and only that, until the process ends.
    const QString rendered = m_service->renderPdf(QStringLiteral("<p>x</p>"), {}, PageSetup());
    const QStringList left = workLeft();
    // The two entries are the rendering's folder and the PDF in it; as the folder sorts first,
    // left[1] is the file.
    ASSERT_EQ(left.size(), 2) << left.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(rendered.endsWith(left[1])) << rendered.toStdString();
    EXPECT_TRUE(left[1].endsWith(QStringLiteral("/doc.pdf")));
    // Removed by hand so that the failure cases below start from an empty working folder.
    QDir(QFileInfo(rendered).absolutePath()).removeRecursively();

    // Conversions that fail, and one that runs out of time.
    const struct
    {
        const char* name;
        const char* script;
    } converters[] = {
        {"failing", "#!/bin/sh\nexit 5\n"},
        {"hanging", "#!/bin/sh\nexec sleep 60\n"},
    };
    // One script exits at once with code 5; the other sleeps for 60 seconds against a limit of 2,
    // so it has to be stopped. exec puts sleep in the place of the shell, so that ending the
    // process ends the sleep as well and leaves no child running.
    for (const auto& c : converters) {
        SCOPED_TRACE(c.name);
        const QString fake = m_base.file(QStringLiteral("%1/soffice").arg(QLatin1String(c.name)));
        m_base.write(QDir(m_base.path()).relativeFilePath(fake), c.script);
        QFile::setPermissions(fake, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        LibreOfficeService converter({.findSoffice = [fake] { return std::optional(fake); },
                                      .timeout = std::chrono::seconds(2)});
        const DocumentService service([fake] { return std::optional(fake); }, converter);
        EXPECT_THROW(service.save(QStringLiteral("<p>x</p>"), QStringLiteral("<p>x</p>"),
                                  DocFormat::docx, {}, PageSetup(),
                                  m_base.file(QStringLiteral("never.docx")), {}),
                     DocumentException);
        // The file was written by the real converter and opened earlier in this test, so a failure
        // here comes from the fake one.
        EXPECT_TRUE(openFailure(service, docx).has_value());
        EXPECT_EQ(workLeft().join(QLatin1Char(' ')), QString());
    }
}

// Pictures the document only links to, wherever they point, never reach a saved file: neither
// as a link (to a path the converter rewrote from its own folder) nor taken in from the disk.
TEST_F(OfficeRoute, SavedFilesHoldNoLinkedPictures)
{
    QImage red(20, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    // The picture really exists at the linked path, so a converter that followed the link could
    // take it in. With a missing file the test would pass without proving anything.
    ASSERT_TRUE(red.save(m_base.file(QStringLiteral("outside.png"))));
    const QString outside = m_base.file(QStringLiteral("outside.png"));
    // %1 links to the file on disk as a plain path, a file URL, a table background and a CSS
    // background; a relative name and a system file are tried too. %2 is the one picture that
    // carries its data.
    const QString html =
        QStringLiteral("<p>Avant</p>"
                       "<p><img src=\"%1\" width=\"20\" height=\"10\"></p>"
                       "<p><img src=\"file://%1\"></p><p><img src=\"outside.png\"></p>"
                       "<p><img src=\"/etc/hostname\"></p>"
                       "<table background=\"%1\"><tr><td style=\"background-image:url(%1)\">"
                       "case</td></tr></table>"
                       "<p><img src=\"%2\"></p><p>Après</p>")
            .arg(outside, pngDataUrl(Qt::blue));
    for (const DocFormat format : {DocFormat::docx, DocFormat::odt}) {
        SCOPED_TRACE(DocFormats::name(format).toStdString());
        const QString name = QStringLiteral("liens.") + DocFormats::extension(format);
        const QByteArray bytes = readFileBytes(save(html, PageSetup(), format, name));
        const ZipPackage package(bytes);
        QStringList pictures;
        for (const ZipPackage::Entry& e : package.entries()) {
            // DOCX keeps its pictures in word/media and ODT in Pictures, so testing both prefixes
            // lets one loop serve the two formats.
            if (e.name.startsWith(QLatin1String("word/media/"))
                || e.name.startsWith(QLatin1String("Pictures/")))
                pictures << e.name;
        }
        // Only the picture that carried its data.
        EXPECT_EQ(pictures.size(), 1) << pictures.join(QLatin1Char(' ')).toStdString();
        QString text;
        // The list mixes DOCX and ODT parts. Those the package does not have read as empty text,
        // so the same checks run for either format, and the expected words below show that the
        // right part was read.
        for (const char* part : {"word/document.xml", "word/_rels/document.xml.rels",
                                 "content.xml", "styles.xml"})
            text += QString::fromUtf8(
                package.read(QString::fromLatin1(part)).value_or(QByteArray()));
        EXPECT_TRUE(text.contains(QStringLiteral("Avant")));
        EXPECT_TRUE(text.contains(QStringLiteral("Après")));
        EXPECT_TRUE(text.contains(QStringLiteral("case")));
        // External is how a DOCX relationship marks a target outside the package, so the word may
        // not turn up even if the path itself was rewritten.
        EXPECT_FALSE(text.contains(QStringLiteral("External")));
        EXPECT_FALSE(text.contains(QStringLiteral("outside")));
        EXPECT_FALSE(text.contains(QStringLiteral("hostname")));
        // ODT refers to its pictures through this attribute, so each value found has to lead into
        // the package's own Pictures folder.
        static const QRegularExpression href(QStringLiteral("xlink:href=\"([^\"]*)\""));
        for (auto it = href.globalMatch(text); it.hasNext();) {
            const QString target = it.next().captured(1);
            EXPECT_TRUE(target.startsWith(QLatin1String("Pictures/"))) << target.toStdString();
        }
    }
}

TEST_F(OfficeRoute, SavedDocxHoldsEachPropertyOnceInTheSchemasOrder)
{
    struct Case
    {
        const char* name;
        QString html;  // empty: the corpus file's own HTML and page, as opened
        PageSetup page;
        QString corpusFile;
    };
    const PageSetup numbered = PageSetup().copyWith(
        {.footer = QStringLiteral("Pied de page"), .pageNumbers = true});
    const Case cases[] = {
        // LibreOffice writes a second w:sz for a raised or lowered run of a given size.
        {"superscripts and subscripts in sized text",
         QStringLiteral("<p style=\"font-size: 11pt\">E = mc<sup>2</sup>, H<sub>2</sub>O</p>"
                        "<p dir=\"rtl\" style=\"font-size: 14pt\">مرحبا<sup>1</sup></p>"
                        "<h1 style=\"font-size: 17pt\">Titre<sup>a</sup></h1>"),
         PageSetup(), {}},
        // ... and a page field's runs with their size before their font and colour.
        {"page numbers in the footer", QStringLiteral("<p>Texte</p>"), numbered, {}},
        {"superscripts of a corpus file", {}, {},
         QStringLiteral("apache__poi/test-data/integration/stress014.docx")},
        {"page field of a corpus file", {}, {},
         QStringLiteral("apache__poi/test-data/document/60329.docx")},
        {"right-to-left corpus file", {}, {},
         QStringLiteral("apache__poi/test-data/integration/stress015.docx")},
        {"sections of a corpus file", {}, {},
         QStringLiteral("python-openxml__python-docx/features/steps/test_files/"
                        "sct-section-props.docx")},
    };
    // Numbers the output files so that the cases do not share a target, and picks out the first
    // case for the size check below.
    int file = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString html = c.html;
        PageSetup page = c.page;
        // For a corpus file the table's html and page are blank and are filled here with what
        // opening gives, so the save receives what the editor would send back.
        if (!c.corpusFile.isEmpty()) {
            const LoadedDocument doc =
                m_service->open(corpusDir() + QLatin1Char('/') + c.corpusFile, {});
            html = doc.html;
            page = doc.pageSetup;
        }
        const QByteArray docx = readFileBytes(
            save(html, page, DocFormat::docx, QStringLiteral("tidy-%1.docx").arg(++file)));
        const QStringList faults = propertyFaults(docx);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
        // 80 % of 11 pt is 8.8 pt, or 17.6 half-points, which is stored as 18. The raised runs at
        // 14 and 17 pt come later in the document, and raisedRunSize does not reach them.
        if (file == 1) {
            // The size LibreOffice lays the superscript out with: 80 % of 11 pt.
            EXPECT_EQ(raisedRunSize(docx), 18);
        }
    }
}

// Arabic paragraphs without a direction and a footnote, as the editor page exports them: on
// this page, at this place, LibreOffice 7.4 laid the footnote out for ever (the save ran into
// the converter's time-out). A note's anchor that came without its body (the page writes both
// for its own notes) makes no empty note either.
TEST_F(OfficeRoute, ArabicParagraphsWithAFootnoteSave)
{
    // Twelve repeats give more than the 625 letters of the longest paragraph. With fewer, left
    // would return a shorter text without complaint and the page would no longer be laid out as
    // intended.
    const QString words = QStringLiteral(
        "وتشدد الحكومة على تدريب المرأة على المهارات القابلة للتسويق في مجال تكنولوجيا المعلومات "
        "والاتصال ");
    // From a page of a 118-page Arabic report (stress010.docx) that never finished: a blank
    // line, a bold heading (negative) or a paragraph of this many letters, the footnote after
    // the last one.
    const int lengths[] = {0, -5, 560, 625, 0, -7, 554, 600, 0, -52, 268};
    const QString anchor = QStringLiteral(
        "<sup>(</sup><a class=\"sdfootnoteanc\" href=\"#sdfootnote1sym\"><sup>1</sup></a>"
        "<sup>)</sup>");
    const QString note = QStringLiteral(
        "<div id=\"sdfootnote1\"><p><a class=\"sdfootnotesym\" name=\"sdfootnote1sym\" "
        "href=\"#sdfootnote1anc\">1</a>لجنة التخطيط، 2005</p></div>");
    const PageSetup letter = PageSetup().copyWith({.paper = PaperSize::letter,
                                                   .marginTopMm = 30.7,
                                                   .marginRightMm = 21.1,
                                                   .marginBottomMm = 33.5,
                                                   .marginLeftMm = 21.1});
    struct Case
    {
        // The indent sets the width of the lines, so different values break the text differently
        // and move the footnote to another height on the page.
        const char* indent;
        bool withNote;
    } cases[] = {{"2cm", false}, {"3cm", false}, {"2.5cm", true}};
    for (const Case& c : cases) {
        QString html;
        for (int length : lengths) {
            // The sign only marks a heading, so -52 gives 52 bold letters and 0 gives a paragraph
            // with a line break.
            const QString text = words.repeated(12).left(std::abs(length));
            html += QStringLiteral("<p style=\"font-family: 'Carlito'; font-size: 11pt; "
                                   "margin-left: %1;\">%2</p>")
                        .arg(QLatin1String(c.indent),
                             length == 0  ? QStringLiteral("<br>")
                             : length < 0 ? QStringLiteral("<strong>%1</strong>").arg(text)
                                          : text);
        }
        // Inserted before the closing tag of the last paragraph, so the anchor stands after its
        // 268 letters and is followed by 597 more. The place of the note depends on these lengths.
        html.insert(html.lastIndexOf(QLatin1String("</p>")),
                    anchor + words.repeated(12).left(597));
        if (c.withNote)
            html += note;
        for (DocFormat format : {DocFormat::docx, DocFormat::pdf}) {
            const QString name = QStringLiteral("arabe-%1-%2.%3")
                                     .arg(QLatin1String(c.indent), c.withNote ? "note" : "lien",
                                          DocFormats::extension(format));
            SCOPED_TRACE(name.toStdString());
            QString saved;
            // A time-out in the converter arrives as an exception. It is recorded here and saved
            // stays empty, so the other formats and indents still run and the package check is
            // passed over.
            EXPECT_NO_THROW(saved = save(html, letter, format, name));
            if (format == DocFormat::docx && !saved.isEmpty()) {
                const QByteArray document =
                    *ZipPackage(readFileBytes(saved)).read(QStringLiteral("word/document.xml"));
                // With its body the anchor gives exactly one note; without it, none. For PDF, only
                // the end of the save is checked.
                EXPECT_EQ(document.count("<w:footnoteReference "), c.withNote ? 1 : 0);
            }
        }
    }
}

// Every office document of the corpus: the ones listed as broken fail cleanly, the others open
// with the first page LibreOffice's own PDF export shows.
class Corpus : public OfficeRoute, public ::testing::WithParamInterface<std::string>
{
};

TEST_P(Corpus, OpensAsExpected)
{
    const QString relative = QString::fromStdString(GetParam());
    const QString path = corpusDir() + QLatin1Char('/') + relative;
    QSet<QString> broken;
    const QStringList expect =
        QString::fromUtf8(readFileBytes(corpusDir() + QStringLiteral("/EXPECT.tsv"))).split('\n');
    // Each line holds a path and an expectation separated by a tab. Only the word error in the
    // second column matters; blank or short lines are passed over, and a file not listed is
    // expected to open.
    for (const QString& line : expect) {
        const QStringList cols = line.split(QLatin1Char('\t'));
        if (cols.size() >= 2 && cols[1] == QLatin1String("error"))
            broken.insert(cols[0]);
    }
    if (broken.contains(relative)) {
        const std::optional<DocumentException> e = openFailure(*m_service, path);
        ASSERT_TRUE(e) << "opened";
        // A broken file may be refused on inspection or fail in the converter, and both are
        // accepted. Another code, such as libreOfficeMissing, would point to the set-up and not to
        // the file.
        EXPECT_TRUE(e->code() == DocumentErrorCode::corrupt
                    || e->code() == DocumentErrorCode::conversionFailed)
            << documentErrorCodeName(e->code()).toStdString();
        EXPECT_FALSE(e->message().isEmpty());
        return;
    }
    const LoadedDocument doc = m_service->open(path, {});
    EXPECT_FALSE(doc.html.trimmed().isEmpty());
    if (relative.endsWith(QLatin1String("sct-section-props.docx"))) {
        // Five sections: a DOCX's page is its body-level (last) section, Letter portrait here,
        // while LibreOffice's first page shows the first section, Letter landscape.
        EXPECT_EQ(doc.pageSetup.paper, PaperSize::letter);
        EXPECT_EQ(doc.pageSetup.orientation, PageOrientation::portrait);
        return;
    }
    // The reference PDF is made from the source file by the converter alone, without
    // DocumentService, so it measures the page independently of the code being tested.
    const QString pdf = m_converter->convert(path, QStringLiteral("pdf"),
                                             QStringLiteral("pdf:writer_pdf_Export"),
                                             m_base.file(QStringLiteral("reference")));
    const QSizeF size = firstPageSize(pdf);
    // Stops here when the PDF gave no page, because the default size would lead to meaningless
    // comparisons below.
    ASSERT_FALSE(size.isEmpty());
    const bool landscape = size.width() > size.height();
    EXPECT_EQ(doc.pageSetup.orientation,
              landscape ? PageOrientation::landscape : PageOrientation::portrait)
        << doc.pageSetup.toJson().dump();
    // The paper's width is compared with the shorter side and its height with the longer, so the
    // orientation plays no part. A landscape page of 842 by 595 points gives w of about 210 and h
    // of about 297 mm, which is A4.
    const double w = std::min(size.width(), size.height()) * 25.4 / 72;
    const double h = std::max(size.width(), size.height()) * 25.4 / 72;
    EXPECT_NEAR(PaperSizes::widthMm(doc.pageSetup.paper), w, 2) << doc.pageSetup.toJson().dump();
    EXPECT_NEAR(PaperSizes::heightMm(doc.pageSetup.paper), h, 2) << doc.pageSetup.toJson().dump();
}

namespace {

// Called while GoogleTest sets up the parameterised suite, before a fixture exists, so it reads
// the manifest straight from the compile-time folder. If the manifest cannot be opened the list is
// empty and Corpus gets no cases.
std::vector<std::string> officeCorpus()
{
    std::vector<std::string> out;
    QFile manifest(QStringLiteral(ORVEL_CORPUS_DIR "/MANIFEST.tsv"));
    if (!manifest.open(QIODevice::ReadOnly))
        return out;
    for (const QString& line : QString::fromUtf8(manifest.readAll()).split(QLatin1Char('\n'))) {
        const QStringList cols = line.split(QLatin1Char('\t'));
        // Column 1 is the path handed to the test and column 2 the file type, counted from 0. The
        // size check comes first and drops blank and short lines before those columns are read.
        if (cols.size() > 3 && QStringList{"docx", "odt", "doc", "rtf"}.contains(cols[2]))
            out.push_back(cols[1].toStdString());
    }
    return out;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Office, Corpus, ::testing::ValuesIn(officeCorpus()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // GoogleTest names may hold only letters, digits and underscores and
                             // have to be unique. The last three path parts are kept, so
                             // apache__poi/test-data/integration/stress007.docx becomes
                             // test_data_integration_stress007_docx. Two files whose last three
                             // parts turn into the same text would clash.
                             QString name = QString::fromStdString(info.param)
                                                .section(QLatin1Char('/'), -3);
                             name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")),
                                          QStringLiteral("_"));
                             return name.toStdString();
                         });

// A Word document that gives no page size (no section, or a section without one) opens on the
// paper LibreOffice lays it out on for the user's locale, as its PDF shows, not on A4; one
// that gives its size keeps it.
TEST_F(OfficeRoute, ADocumentWithoutAPageSizeOpensOnTheConvertersPaper)
{
    // Together with rels and the document part this makes a minimal package. It has no styles or
    // settings part, so nothing in it but the section can state a page size.
    const QByteArray types
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats."
          "org/package/2006/content-types\"><Default Extension=\"rels\" ContentType=\"application/"
          "vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
          "ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" "
          "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml."
          "document.main+xml\"/></Types>";
    const QByteArray rels
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas."
          "openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\""
          "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
          "Target=\"word/document.xml\"/></Relationships>";
    struct Case
    {
        // Serves as trace label, file name and output folder, so it has to be unique. Lengths in
        // the sections are twips, 1440 to the inch: 8391 by 11906 is 148 by 210 mm, and a margin
        // of 1134 is 20 mm.
        const char* name;
        const char* section;
    } cases[] = {
        {"no-section", ""},
        {"no-size", "<w:sectPr><w:pgMar w:top=\"1134\" w:right=\"1134\" w:bottom=\"1134\" "
                    "w:left=\"1134\"/></w:sectPr>"},
        {"a5", "<w:sectPr><w:pgSz w:w=\"8391\" w:h=\"11906\"/></w:sectPr>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The section goes after the paragraph, as the last child of the body, where it applies to
        // the whole document. An empty string leaves the body without one.
        const QByteArray document
            = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\"http://"
                         "schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p>"
                         "<w:r><w:t>Sans taille de page</w:t></w:r></w:p>")
              + c.section + "</w:body></w:document>";
        const QString name = QLatin1String(c.name) + QStringLiteral(".docx");
        m_base.write(name, ZipTools::buildZip({{QStringLiteral("[Content_Types].xml"), types},
                                               {QStringLiteral("_rels/.rels"), rels},
                                               {QStringLiteral("word/document.xml"), document}}));
        const LoadedDocument doc = m_service->open(m_base.file(name), {});
        const QString pdf = m_converter->convert(
            m_base.file(name), QStringLiteral("pdf"), QStringLiteral("pdf:writer_pdf_Export"),
            m_base.file(QStringLiteral("pdf-") + QLatin1String(c.name)));
        const QSizeF shown = firstPageSize(pdf);
        // Measured against the PDF instead of a fixed paper, so the test holds under any locale:
        // both sides follow the same converter default, to within 1 mm.
        EXPECT_NEAR(doc.pageSetup.widthMm(), shown.width() * 25.4 / 72, 1.0);
        EXPECT_NEAR(doc.pageSetup.heightMm(), shown.height() * 25.4 / 72, 1.0);
        // A section without a page size still states margins. Filling in the paper must not
        // discard them, and 1134 twips have to come back as 20 mm.
        if (QLatin1String(c.name) == QLatin1String("no-size")) {
            EXPECT_NEAR(doc.pageSetup.marginLeftMm, 20.0, 0.1) << "its own margins stay";
        }
    }
}

// Highlighted words of an RTF (or DOC) file keep their colour in the page: LibreOffice's HTML
// export drops the highlight, so such a file is read through its ODT.
TEST_F(OfficeRoute, HighlightedWordsOfWordFilesKeepTheirColour)
{
    // The colour table opens with an empty entry, number 0, so highlight1 is 255,255,0 and
    // highlight2 is 0,128,0; these are the #ffff00 and #008000 looked for below. The sequence \'e9
    // is the letter é, which the last check reads back.
    m_base.write(QStringLiteral("surligne.rtf"),
                 "{\\rtf1\\ansi{\\colortbl;\\red255\\green255\\blue0;\\red0\\green128\\blue0;}"
                 "Le mot {\\highlight1 jaune} et le mot {\\highlight2 vert} sont surlign\\'e9s.\\par}");
    const LoadedDocument doc = m_service->open(m_base.file(QStringLiteral("surligne.rtf")), {});
    // The word has to follow directly after the tag that sets the colour, so a colour on some
    // other element does not pass. Both background and background-color are accepted, and the case
    // of the hex digits does not matter.
    static const QRegularExpression yellow(
        QStringLiteral("background(-color)?:\\s*#ffff00[^>]*>jaune<"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression green(
        QStringLiteral("background(-color)?:\\s*#008000[^>]*>vert<"),
        QRegularExpression::CaseInsensitiveOption);
    EXPECT_TRUE(yellow.match(doc.html).hasMatch()) << doc.html.toStdString();
    EXPECT_TRUE(green.match(doc.html).hasMatch());
    EXPECT_TRUE(doc.html.contains(QStringLiteral("surlignés")));
}
