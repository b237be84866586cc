// The look of Word documents through what a user does: open a DOCX (the real LibreOffice), get
// it into the real editor page, type one character, save it back to DOCX. The fonts, colours,
// sizes, shading, underlines and links of the saved word/document.xml are counted against the
// original's, for small documents made here and for real ones from the corpus.
#include "bridgetestsupport.h"
#include "docxlook.h"
#include "pageandoffice.h"
#include "docxhighlight.h"
#include "documentservice.h"
#include "editorpage.h"
#include "htmltools.h"
#include "libreofficeservice.h"
#include "odtxml.h"
#include "portablepaths.h"
#include "ziptools.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <ostream>
#include <string_view>

using namespace orvel;
using namespace orvel::OdtXml;
using namespace orvel::docxlook;
using namespace std::chrono_literals;
using test::finish;

namespace {


void print(const QString& title, const std::vector<Measure>& measures)
{
    std::cout << "[look] " << title.toStdString() << '\n';
    for (const Measure& m : measures) {
        std::cout << "    " << m.name << ": " << m.before << " before, " << m.kept << " kept, "
                  << m.after << " after";
        if (m.before)
            std::cout << " (" << (100 * m.kept / m.before) << " %)";
        std::cout << '\n';
    }
    std::cout.flush();
}

// How many notes the text of document.xml refers to ("footnoteReference", "endnoteReference").
int docxNoteReferences(const QByteArray& docx, const char* reference)
{
    const ZipPackage package(docx);
    const XmlDoc doc = readXmlEntry(package, QStringLiteral("word/document.xml"));
    return doc ? int(descendants(doc->document_element(), Ns::w, reference).size()) : 0;
}

// Bold runs with text in a DOCX's footnotes: direct bold, or the strong style the converter
// makes of <strong>.
int boldNoteRuns(const QByteArray& docx)
{
    const ZipPackage package(docx);
    const XmlDoc doc = readXmlEntry(package, QStringLiteral("word/footnotes.xml"));
    if (!doc)
        return 0;
    int n = 0;
    for (const pugi::xml_node& r : descendants(doc->document_element(), Ns::w, "r")) {
        const pugi::xml_node rPr = child(r, Ns::w, "rPr");
        const pugi::xml_node b = child(rPr, Ns::w, "b");
        const bool bold = (b && attrText(b, Ns::w, "val") != QLatin1String("0"))
            || attrText(child(rPr, Ns::w, "rStyle"), Ns::w, "val")
                == QLatin1String("StrongEmphasis");
        if (bold && !descendants(r, Ns::w, "t").empty())
            ++n;
    }
    return n;
}

// --- small Word documents -------------------------------------------------------------------

QString run(const char* text, const QString& rPr = {})
{
    return QStringLiteral("<w:r><w:rPr>%1</w:rPr><w:t xml:space=\"preserve\">%2</w:t></w:r>")
        .arg(rPr, QString::fromUtf8(text));
}

QString para(const QString& runs, const QString& pPr = {})
{
    return QStringLiteral("<w:p><w:pPr>%1</w:pPr>%2</w:p>").arg(pPr, runs);
}

QString font(const char* name)
{
    return QStringLiteral("<w:rFonts w:ascii=\"%1\" w:hAnsi=\"%1\"/>").arg(QString::fromUtf8(name));
}

QString colour(const char* hex)
{
    return QStringLiteral("<w:color w:val=\"%1\"/>").arg(QLatin1String(hex));
}

QString size(int halfPoints)
{
    return QStringLiteral("<w:sz w:val=\"%1\"/>").arg(halfPoints);
}

QString fill(const char* hex)
{
    return QStringLiteral("<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"%1\"/>")
        .arg(QLatin1String(hex));
}

QString highlight(const char* name)
{
    return QStringLiteral("<w:highlight w:val=\"%1\"/>").arg(QLatin1String(name));
}

QString link(const char* id, const QString& runs)
{
    return QStringLiteral("<w:hyperlink r:id=\"%1\">%2</w:hyperlink>")
        .arg(QLatin1String(id), runs);
}

QString cell(const QString& content, const QString& tcPr = {})
{
    return QStringLiteral("<w:tc><w:tcPr><w:tcW w:w=\"4500\" w:type=\"dxa\"/>%1</w:tcPr>%2</w:tc>")
        .arg(tcPr, content);
}

QString table(const QString& rows)
{
    return QStringLiteral("<w:tbl><w:tblPr><w:tblW w:w=\"9000\" w:type=\"dxa\"/></w:tblPr>"
                          "<w:tblGrid><w:gridCol w:w=\"4500\"/><w:gridCol w:w=\"4500\"/>"
                          "</w:tblGrid>%1</w:tbl>")
        .arg(rows);
}

const QString kU = QStringLiteral("<w:u w:val=\"single\"/>");
const QString kBold = QStringLiteral("<w:b/>");

// A note's mark in the text ("footnoteReference", "endnoteReference").
QString noteReference(const char* element, int id)
{
    return QStringLiteral("<w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr>"
                          "<w:%1 w:id=\"%2\"/></w:r>")
        .arg(QLatin1String(element))
        .arg(id);
}

// A note ("footnote", "endnote") of paragraphs, the first starting with the note's number as
// Word writes it.
QString note(const char* kind, int id, const QList<QString>& paragraphs)
{
    QString inside;
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        const QString number = i ? QString() : QStringLiteral(
            "<w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr><w:%1Ref/></w:r>")
                                                   .arg(QLatin1String(kind));
        inside += para(number + paragraphs[i]);
    }
    return QStringLiteral("<w:%1 w:id=\"%2\">%3</w:%1>")
        .arg(QLatin1String(kind))
        .arg(id)
        .arg(inside);
}

// The separators Word writes before the notes of a part.
QString noteSeparators(const char* kind)
{
    return QStringLiteral("<w:%1 w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r>"
                          "</w:p></w:%1><w:%1 w:type=\"continuationSeparator\" w:id=\"0\"><w:p>"
                          "<w:r><w:continuationSeparator/></w:r></w:p></w:%1>")
        .arg(QLatin1String(kind));
}

// The notes parts of a package: the inside of <w:footnotes> and of <w:endnotes>.
struct NoteParts
{
    QString footnotes;
    QString endnotes;
};

// A package Word and LibreOffice open: the main part, its relationships (the links' targets)
// and the content types.
QByteArray wordDocument(const QString& body, const QStringList& targets,
                        const QString& styles = {}, const NoteParts& notes = {})
{
    QString rels;
    for (int i = 0; i < targets.size(); ++i) {
        rels += QStringLiteral(
                    "<Relationship Id=\"rIdL%1\" Type=\"http://schemas.openxmlformats.org/"
                    "officeDocument/2006/relationships/hyperlink\" Target=\"%2\" "
                    "TargetMode=\"External\"/>")
                    .arg(i + 1)
                    .arg(targets[i].toHtmlEscaped());
    }
    rels += QStringLiteral("<Relationship Id=\"rIdS\" Type=\"http://schemas.openxmlformats.org/"
                           "officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>");
    QString noteTypes;
    std::vector<std::pair<QString, QByteArray>> noteEntries;
    for (const auto& [kind, inside] : {std::pair{QStringLiteral("footnotes"), notes.footnotes},
                                       std::pair{QStringLiteral("endnotes"), notes.endnotes}}) {
        if (inside.isEmpty())
            continue;
        rels += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"http://schemas.openxmlformats."
                               "org/officeDocument/2006/relationships/%1\" Target=\"%1.xml\"/>")
                    .arg(kind);
        noteTypes += QStringLiteral("<Override PartName=\"/word/%1.xml\" ContentType=\"application/"
                                    "vnd.openxmlformats-officedocument.wordprocessingml.%1+xml\"/>")
                         .arg(kind);
        noteEntries.emplace_back(
            QStringLiteral("word/%1.xml").arg(kind),
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                           "<w:%1 xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/"
                           "2006/main\">%2</w:%1>")
                .arg(kind, inside)
                .toUtf8());
    }
    const QString relsNs
        = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
    const QString xml
        = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
    const QString document = xml
        + QStringLiteral(
              "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/"
              "main\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
              "relationships\"><w:body>")
        + body
        + QStringLiteral("<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1417\" "
                         "w:right=\"1417\" w:bottom=\"1417\" w:left=\"1417\" w:header=\"708\" "
                         "w:footer=\"708\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>");
    std::vector<std::pair<QString, QByteArray>> entries = {
        {QStringLiteral("[Content_Types].xml"),
         (xml
          + QStringLiteral(
              "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
              "<Default Extension=\"rels\" ContentType=\"application/"
              "vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
              "ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" "
              "ContentType=\"application/"
              "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
              "<Override PartName=\"/word/styles.xml\" ContentType=\"application/"
              "vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>%1</Types>")
              .arg(noteTypes))
             .toUtf8()},
        {QStringLiteral("_rels/.rels"),
         (xml + QStringLiteral("<Relationships xmlns=\"%1\"><Relationship Id=\"rId1\" "
                               "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                               "relationships/officeDocument\" Target=\"word/document.xml\"/>"
                               "</Relationships>")
                    .arg(relsNs))
             .toUtf8()},
        {QStringLiteral("word/_rels/document.xml.rels"),
         (xml + QStringLiteral("<Relationships xmlns=\"%1\">%2</Relationships>").arg(relsNs, rels))
             .toUtf8()},
        {QStringLiteral("word/document.xml"), document.toUtf8()},
        {QStringLiteral("word/styles.xml"),
         (xml + QStringLiteral("<w:styles xmlns:w=\"http://schemas.openxmlformats.org/"
                               "wordprocessingml/2006/main\">%1</w:styles>")
                    .arg(styles))
             .toUtf8()},
    };
    entries.insert(entries.end(), noteEntries.begin(), noteEntries.end());
    return ZipTools::buildZip(entries);
}

struct Fixture
{
    const char* name;
    QString body;
    QStringList targets;
};

void PrintTo(const Fixture& f, std::ostream* os)
{
    *os << f.name;
}

std::vector<Fixture> fixtures()
{
    return {
        // A title banner (white on navy), coloured words, a highlight, a shaded cell.
        {"colours",
         para(run("NAVY BANNER", font("Georgia") + kBold + colour("FFFFFF") + size(36)),
              fill("1F3864") + QStringLiteral("<w:jc w:val=\"center\"/>"))
             + para(run("Plain ") + run("red words", colour("C00000"))
                    + run(" and ") + run("blue words", colour("2E74B5"))
                    + run(" and ") + run("green words", colour("00B050")))
             + para(run("highlighted in yellow", highlight("yellow"))
                    + run(" then ") + run("shaded in sand", fill("FFE599")))
             + para(run("A purple underlined line", colour("7030A0") + kU),
                    fill("E2EFD9"))
             + table(QStringLiteral("<w:tr>%1%2</w:tr><w:tr>%3%4</w:tr>")
                         .arg(cell(para(run("blue cell", colour("1F3864"))), fill("D9E2F3")),
                              cell(para(run("plain cell"))),
                              cell(para(run("grey cell")), fill("BFBFBF")),
                              cell(para(run("orange words", colour("ED7D31")))))),
         {}},
        // Families and sizes, one run each, some together.
        {"fonts",
         para(run("Times New Roman 12 ", font("Times New Roman") + size(24))
              + run("Arial 10 ", font("Arial") + size(20))
              + run("Courier New 9 ", font("Courier New") + size(18)))
             + para(run("Georgia 14 ", font("Georgia") + size(28))
                    + run("Verdana ", font("Verdana"))
                    + run("Calibri 11 ", font("Calibri") + size(22))
                    + run("Comic Sans MS 16", font("Comic Sans MS") + size(32)))
             + para(run("Small 8 ", size(16)) + run("Big 20", size(40)))
             // Chinese faces, which the page writes back without quotes unless told.
             + para(run("DengXian 18 red ", font("等线") + size(36) + colour("C00000"))
                    + run("SimSun 9", font("宋体") + size(18))),
         {}},
        // Links in the forms Word writes them, highlights of several colours, underlines.
        {"links and highlights",
         para(run("See ") + link("rIdL1", run("the site",
                                                              colour("0563C1") + kU))
              + run(" or ") + link("rIdL2", run("write to us"))
              + run(" or ") + link("rIdL3", run("two ", kBold)
                                                                 + run("runs")))
             + para(run("green", highlight("green")) + run(" ")
                    + run("cyan", highlight("cyan")) + run(" ")
                    + run("light grey", highlight("lightGray")) + run(" ")
                    + run("red on yellow", highlight("yellow") + colour("FF0000")))
             + para(run("single") + run(" underlined ", kU)
                    + run("double", QStringLiteral("<w:u w:val=\"double\"/>"))
                    + run(" and dotted", QStringLiteral("<w:u w:val=\"dotted\"/>"))),
         {QStringLiteral("https://example.org/page?a=1&b=2"),
          QStringLiteral("mailto:team@example.org"),
          QStringLiteral("https://example.org/two")}},
    };
}

// Documents written elsewhere, with direct formatting of every kind between them. stress010 is
// left out: with its own page setup its save passes the converter's two minutes (see
// docs/dependencies.md).
const char* const kCorpus[] = {
    "apache__poi/test-data/document/60329.docx",
    "apache__poi/test-data/integration/stress007.docx",
    "apache__poi/test-data/integration/stress014.docx",
    "apache__poi/test-data/integration/stress015.docx",
    "apache__poi/test-data/integration/stress017.docx",
};

// Pixels that pass a test of their colour.
int pixelsWhere(const QImage& image, const std::function<bool(int, int, int)>& test)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if (test(qRed(line[x]), qGreen(line[x]), qBlue(line[x])))
                ++n;
        }
    }
    return n;
}

int pixelsNear(const QImage& image, QRgb colour)
{
    return pixelsWhere(image, [colour](int r, int g, int b) {
        return std::abs(r - qRed(colour)) <= 6 && std::abs(g - qGreen(colour)) <= 6
            && std::abs(b - qBlue(colour)) <= 6;
    });
}

// The navy banner, the blue cell and the red words of the colours document, in pixels.
struct ColourCounts
{
    int navy;
    int blueCell;
    int red;
};

ColourCounts countColours(const QImage& image)
{
    return {pixelsNear(image, qRgb(0x1F, 0x38, 0x64)), pixelsNear(image, qRgb(0xD9, 0xE2, 0xF3)),
            // Text is smoothed into the paper: red is any pixel far more red than anything else.
            pixelsWhere(image, [](int r, int g, int b) { return r > 140 && g < 90 && b < 90; })};
}

bool showsColours(const QImage& image)
{
    const ColourCounts c = countColours(image);
    // The table may come back narrower (the converter sizes tables from width attributes
    // only): a small cell still shows its fill.
    return c.navy > 2000 && c.blueCell > 1000 && c.red > 50;
}

std::string colourCounts(const QImage& image)
{
    const ColourCounts c = countColours(image);
    return "navy " + std::to_string(c.navy) + ", blue cell " + std::to_string(c.blueCell)
        + ", red " + std::to_string(c.red);
}

// --- the real page and the real converter ---------------------------------------------------

class WordLook : public test::PageAndOfficeTest
{
protected:
    // Opens the file as the document controller does: converted, loaded, page set up.
    static LoadedDocument load(const QString& path)
    {
        const LoadedDocument doc = s_documents->open(path, {});
        const auto set = finish(bridge().setHtml(doc.html), 60000);
        EXPECT_TRUE(set.done && !set.error) << set.error.value_or(QString()).toStdString();
        finish(bridge().applyPageSetup(doc.pageSetup));
        return doc;
    }

    // One key press where the caret is, then what the page gives back for saving, saved as
    // DOCX through the document service.
    static QByteArray typeAndSave(const LoadedDocument& doc, const QString& name)
    {
        finish(bridge().focusEditor());
        QWidget* proxy = bridge().view()->focusProxy();
        QTest::keyClicks(proxy ? proxy : bridge().view(), QStringLiteral("Z"));
        EXPECT_TRUE(test::waitUntil([] { return bridge().isDirty(); }, 10000))
            << "the key press did not reach the page";
        const QString editorHtml = request(bridge().getHtml(), "getHtml");
        const QString exportHtml = request(bridge().getExportHtml(), "getExportHtml");
        const QString text = request(bridge().getText(), "getText");
        EXPECT_TRUE(text.contains(QLatin1Char('Z')));
        const QString path = s_base->file(name + QStringLiteral("-saved.docx"));
        s_documents->save(editorHtml, exportHtml, DocFormat::docx, {}, doc.pageSetup, path, text);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }

    // What the page gives back for saving now, saved in a format through the document service.
    static QByteArray saveAs(const LoadedDocument& doc, DocFormat format, const QString& name)
    {
        const QString editorHtml = request(bridge().getHtml(), "getHtml");
        const QString exportHtml = request(bridge().getExportHtml(), "getExportHtml");
        const QString text = request(bridge().getText(), "getText");
        const QString path = s_base->file(name);
        s_documents->save(editorHtml, exportHtml, format, {}, doc.pageSetup, path, text);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }

    // The page's answer to a script, or an invalid value when it does not answer in time.
    static QVariant evaluate(const QString& script)
    {
        auto result = std::make_shared<std::optional<QVariant>>();
        bridge().page()->runJavaScript(script, [result](const QVariant& v) { *result = v; });
        test::waitUntil([&] { return result->has_value(); }, 10000);
        return result->value_or(QVariant());
    }

    // A picture of the first sheet once it shows what it should (or when time is up): the view
    // repaints a moment after the page has laid out.
    static QImage shotShowing(const QString& name, const std::function<bool(const QImage&)>& shows)
    {
        test::waitUntil([&] { return shows(bridge().view()->grab().toImage()); }, 15000);
        return test::shot(bridge().view(), name);
    }

};

class WordLookFixture : public WordLook, public ::testing::WithParamInterface<Fixture>
{
};

} // namespace

// Everything the small documents carry comes back: the page reads each form the converter
// writes, keeps it while the user types and writes it in a form the converter reads back.
TEST_P(WordLookFixture, KeepsEveryLookThroughOpenTypeAndSave)
{
    const Fixture& f = GetParam();
    const QByteArray original = wordDocument(f.body, f.targets);
    const QString path = s_base->file(QString::fromLatin1(f.name).replace(' ', '-') + ".docx");
    s_base->write(QFileInfo(path).fileName(), original);

    const LoadedDocument doc = load(path);
    // Native files and autosave store getHtml: read back, it must give the same HTML.
    const QString pageHtml = request(bridge().getHtml(), "getHtml");
    finish(bridge().setHtml(pageHtml), 60000);
    EXPECT_EQ(request(bridge().getHtml(), "getHtml"), pageHtml);
    const bool colours = QLatin1String(f.name) == QLatin1String("colours");
    QImage before;
    if (colours)
        before = shotShowing(QStringLiteral("wordlook-colours-before"), showsColours);
    const QByteArray saved = typeAndSave(doc, QString::fromLatin1(f.name).replace(' ', '-'));

    const std::vector<Measure> measures = compare(lookOf(original), lookOf(saved));
    print(QString::fromLatin1(f.name), measures);
    for (const Measure& m : measures) {
        EXPECT_EQ(m.kept, m.before) << m.name;
    }

    if (colours) {
        // The same picture after a round trip.
        load(s_base->file(QStringLiteral("colours-saved.docx")));
        const QImage after = shotShowing(QStringLiteral("wordlook-colours-after"), showsColours);
        EXPECT_TRUE(showsColours(before)) << "before: " << colourCounts(before);
        EXPECT_TRUE(showsColours(after)) << "after: " << colourCounts(after);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, WordLookFixture, ::testing::ValuesIn(fixtures()),
                         [](const ::testing::TestParamInfo<Fixture>& info) {
                             return QString::fromLatin1(info.param.name)
                                 .replace(' ', '_')
                                 .toStdString();
                         });

// Real documents lose little of their direct formatting: counts printed for the record.
TEST_F(WordLook, CorpusDocumentsKeepMostOfTheirLook)
{
    for (const char* relative : kCorpus) {
        SCOPED_TRACE(relative);
        const QString path = test::corpusDir() + QLatin1Char('/') + QLatin1String(relative);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray original = file.readAll();
        const LoadedDocument doc = load(path);
        const QByteArray saved = typeAndSave(doc, QFileInfo(path).completeBaseName());
        const std::vector<Measure> measures = compare(lookOf(original), lookOf(saved));
        print(QFileInfo(path).fileName(), measures);
        for (const Measure& m : measures) {
            // Too few to make a share of.
            if (m.before < 10)
                continue;
            EXPECT_GE(m.kept * 10, m.before * 9) << m.name << ": " << m.kept << " of " << m.before;
        }
    }
}

// What styles give (the font of Normal paragraphs, a heading style's look, a title style's
// banner, a character style's colour and highlight) comes back as the same look.
TEST_F(WordLook, StyleLooksComeThrough)
{
    const QString styles = QStringLiteral(
        "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\">"
        "<w:name w:val=\"Normal\"/><w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\"/>"
        "<w:sz w:val=\"24\"/></w:rPr></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
        "<w:basedOn w:val=\"Normal\"/><w:pPr><w:outlineLvl w:val=\"0\"/></w:pPr>"
        "<w:rPr>%1%2%3</w:rPr>"
        "</w:style><w:style w:type=\"paragraph\" w:styleId=\"Title\"><w:name w:val=\"Title\"/>"
        "<w:basedOn w:val=\"Normal\"/><w:pPr>%4<w:jc w:val=\"center\"/></w:pPr><w:rPr>%5%6</w:rPr>"
        "</w:style><w:style w:type=\"character\" w:styleId=\"Emph\"><w:name w:val=\"Emph\"/>"
        "<w:rPr>%7%8</w:rPr></w:style>")
        .arg(font("Calibri Light"), colour("2F5496"), size(32), fill("1F3864"), colour("FFFFFF"),
             size(48), colour("C00000"), highlight("yellow"));
    auto styled = [](const char* style, const QString& runs) {
        return para(runs, QStringLiteral("<w:pStyle w:val=\"%1\"/>").arg(QLatin1String(style)));
    };
    const QString body = styled("Title", run("Styled title banner"))
        + styled("Heading1", run("Heading one"))
        + para(run("Normal text in Arial 12 with ")
               + run("emphasis style",
                     QStringLiteral("<w:rStyle w:val=\"Emph\"/>")));
    s_base->write(QStringLiteral("styled.docx"), wordDocument(body, {}, styles));

    const LoadedDocument doc = load(s_base->file(QStringLiteral("styled.docx")));
    const Look saved = lookOf(typeAndSave(doc, QStringLiteral("styled")));
    print(QStringLiteral("styled (what the saved runs say)"), compare(Look(), saved));
    auto has = [](const Tally& t, const char* key) {
        const auto it = t.find(QLatin1String(key));
        return it == t.end() ? 0 : it->second;
    };
    EXPECT_GE(has(saved.colours, "2F5496"), 10) << "heading colour";
    EXPECT_GE(has(saved.fonts, "Calibri Light"), 10) << "heading font";
    EXPECT_GE(has(saved.sizes, "32"), 10) << "heading size";
    EXPECT_GE(has(saved.fonts, "Arial"), 35) << "Normal paragraphs' font";
    EXPECT_GE(has(saved.sizes, "24"), 35) << "Normal paragraphs' size";
    EXPECT_GE(has(saved.colours, "FFFFFF"), 17) << "title colour";
    EXPECT_GE(has(saved.shadedParagraphs, "1F3864"), 1) << "title banner";
    EXPECT_GE(has(saved.colours, "C00000"), 13) << "character style colour";
    EXPECT_GE(has(saved.shading, "FFFF00"), 13) << "character style highlight";
}

// --- list numbers ---------------------------------------------------------------------------

namespace {

// The package with a numbering part that its paragraphs and styles refer to.
QByteArray withNumbering(const QByteArray& docx, const QString& numbering)
{
    const ZipPackage package(docx);
    const QString xml
        = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
    QByteArray types = package.read(QStringLiteral("[Content_Types].xml")).value_or(QByteArray());
    types.replace("</Types>", "<Override PartName=\"/word/numbering.xml\" ContentType=\""
                              "application/vnd.openxmlformats-officedocument.wordprocessingml."
                              "numbering+xml\"/></Types>");
    QByteArray rels
        = package.read(QStringLiteral("word/_rels/document.xml.rels")).value_or(QByteArray());
    rels.replace("</Relationships>", "<Relationship Id=\"rIdN\" Type=\"http://schemas."
                                     "openxmlformats.org/officeDocument/2006/relationships/"
                                     "numbering\" Target=\"numbering.xml\"/></Relationships>");
    return ZipTools::rebuildZip(
        package, {{QStringLiteral("[Content_Types].xml"), types},
                  {QStringLiteral("word/_rels/document.xml.rels"), rels},
                  {QStringLiteral("word/numbering.xml"),
                   (xml + QStringLiteral("<w:numbering xmlns:w=\"http://schemas.openxmlformats.org/"
                                         "wordprocessingml/2006/main\">%1</w:numbering>")
                              .arg(numbering))
                       .toUtf8()}});
}

// One level of a list definition; the level text ("%1.", "%1.%2") is added apart from arg(),
// which would fill its "%1" too.
QString level(int ilvl, const char* format, const QString& text, int start = 1)
{
    return QStringLiteral("<w:lvl w:ilvl=\"%1\"><w:start w:val=\"%2\"/><w:numFmt w:val=\"%3\"/>")
               .arg(ilvl)
               .arg(start)
               .arg(QLatin1String(format))
        + QStringLiteral("<w:lvlText w:val=\"") + text
        + QStringLiteral("\"/><w:lvlJc w:val=\"left\"/><w:pPr><w:ind w:left=\"%1\" "
                         "w:hanging=\"360\"/></w:pPr></w:lvl>")
              .arg(720 * (ilvl + 1));
}

QString listItem(const char* text, int numId, int ilvl = 0)
{
    return para(run(text), QStringLiteral("<w:numPr><w:ilvl w:val=\"%1\"/><w:numId w:val=\"%2\"/>"
                                          "</w:numPr>")
                               .arg(ilvl)
                               .arg(numId));
}

// The numbered lines of LibreOffice's plain text of a DOCX, without the letter typed before
// saving.
QStringList numberedLines(LibreOfficeService& converter, const QString& docx,
                          const QString& folder)
{
    QDir().mkpath(folder);
    QFile file(converter.convert(docx, QStringLiteral("txt"), QStringLiteral("txt:Text"), folder));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << docx.toStdString();
    return docxlook::numberedLines(HtmlTools::decodeBytes(file.readAll()), QStringLiteral("Z"));
}

} // namespace

// The numbers of lists as a reader sees them come back after open, type and save: a list that
// starts at 10 and goes on at 12 after a paragraph, letters restarted at B, a nested list with
// roman and letter levels, bullets, and numbered headings ("2.1").
TEST_F(WordLook, ListNumbersComeThrough)
{
    const QString numbering
        = QStringLiteral("<w:abstractNum w:abstractNumId=\"1\">%1</w:abstractNum>"
                         "<w:abstractNum w:abstractNumId=\"2\">%2</w:abstractNum>"
                         "<w:abstractNum w:abstractNumId=\"3\">%3</w:abstractNum>"
                         "<w:abstractNum w:abstractNumId=\"4\">%4</w:abstractNum>"
                         "<w:abstractNum w:abstractNumId=\"5\">%5</w:abstractNum>")
              .arg(level(0, "decimal", QStringLiteral("%1."), 10),
                   level(0, "upperLetter", QStringLiteral("%1.")),
                   level(0, "decimal", QStringLiteral("%1."))
                       + level(1, "lowerRoman", QStringLiteral("%2."))
                       + level(2, "lowerLetter", QStringLiteral("%3.")),
                   level(0, "decimal", QStringLiteral("%1"))
                       + level(1, "decimal", QStringLiteral("%1.%2"))
                       + level(2, "decimal", QStringLiteral("%1.%2.%3")),
                   level(0, "bullet", QStringLiteral("\u2022"))
                       + level(1, "upperRoman", QStringLiteral("%2.")))
        + QStringLiteral("<w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num>"
                         "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"2\"/><w:lvlOverride "
                         "w:ilvl=\"0\"><w:startOverride w:val=\"2\"/></w:lvlOverride></w:num>"
                         "<w:num w:numId=\"3\"><w:abstractNumId w:val=\"3\"/></w:num>"
                         "<w:num w:numId=\"4\"><w:abstractNumId w:val=\"4\"/></w:num>"
                         "<w:num w:numId=\"5\"><w:abstractNumId w:val=\"5\"/></w:num>");
    QString styles;
    for (int i = 0; i < 3; ++i) {
        styles += QStringLiteral(
                      "<w:style w:type=\"paragraph\" w:styleId=\"Heading%1\"><w:name w:val=\""
                      "heading %1\"/><w:pPr><w:numPr><w:ilvl w:val=\"%2\"/><w:numId w:val=\"4\"/>"
                      "</w:numPr><w:outlineLvl w:val=\"%2\"/></w:pPr></w:style>")
                      .arg(i + 1)
                      .arg(i);
    }
    auto heading = [](int level, const char* text) {
        return para(run(text), QStringLiteral("<w:pStyle w:val=\"Heading%1\"/>").arg(level));
    };
    const QString body = para(run("Numbered lists")) + heading(1, "Introduction")
        + listItem("Ten", 1) + listItem("Eleven", 1) + para(run("Between the items"))
        + listItem("Twelve", 1) + listItem("Thirteen", 1) + heading(1, "Scope")
        + heading(2, "Aim") + heading(3, "Detail") + heading(2, "Next")
        + listItem("Bee", 2) + listItem("Cee", 2)
        + listItem("One", 3) + listItem("Roman one", 3, 1) + listItem("Roman two", 3, 1)
        + listItem("Letter", 3, 2) + listItem("Two", 3)
        + listItem("Dot", 5) + listItem("Upper roman", 5, 1) + listItem("Upper roman two", 5, 1);
    const QString path = s_base->file(QStringLiteral("lists.docx"));
    s_base->write(QStringLiteral("lists.docx"),
                  withNumbering(wordDocument(body, {}, styles), numbering));

    const LoadedDocument doc = load(path);
    const QString pageHtml = request(bridge().getHtml(), "getHtml");
    finish(bridge().setHtml(pageHtml), 60000);
    EXPECT_EQ(request(bridge().getHtml(), "getHtml"), pageHtml);
    // The page shows each list's kind and first number.
    QVariant shown;
    bridge().view()->page()->runJavaScript(
        QStringLiteral("Array.from(document.querySelectorAll('.ProseMirror ol'), (ol) => "
                       "getComputedStyle(ol).listStyleType + ' ' + ol.start).join(', ')"),
        [&shown](const QVariant& v) { shown = v; });
    ASSERT_TRUE(test::waitUntil([&shown] { return shown.isValid(); }, 10000));
    EXPECT_EQ(shown.toString(), QStringLiteral("decimal 10, decimal 12, upper-alpha 2, decimal 1, "
                                               "lower-roman 1, lower-alpha 1, upper-roman 1"));
    // A picture for whoever looks, once the text is painted.
    shotShowing(QStringLiteral("wordlook-lists"), [](const QImage& image) {
        return pixelsWhere(image, [](int r, int g, int b) { return r + g + b < 450; }) > 800;
    });
    typeAndSave(doc, QStringLiteral("lists"));

    const QStringList before
        = numberedLines(*s_converter, path, s_base->file(QStringLiteral("txt-lists")));
    const QStringList after
        = numberedLines(*s_converter, s_base->file(QStringLiteral("lists-saved.docx")),
                        s_base->file(QStringLiteral("txt-lists-saved")));
    // What the original shows, so that a change of the converter is seen here.
    EXPECT_EQ(before, (QStringList{
        QStringLiteral("1 Introduction"), QStringLiteral("10. Ten"), QStringLiteral("11. Eleven"),
        QStringLiteral("12. Twelve"), QStringLiteral("13. Thirteen"), QStringLiteral("2 Scope"),
        QStringLiteral("2.1 Aim"), QStringLiteral("2.1.1 Detail"), QStringLiteral("2.2 Next"),
        QStringLiteral("B. Bee"), QStringLiteral("C. Cee"), QStringLiteral("1. One"),
        QStringLiteral("i. Roman one"), QStringLiteral("ii. Roman two"),
        QStringLiteral("a. Letter"), QStringLiteral("2. Two"),
        QStringLiteral("\u2022 Dot"), QStringLiteral("I. Upper roman"),
        QStringLiteral("II. Upper roman two")}));
    EXPECT_EQ(after, before);
}

// Real documents' list numbers: counts printed for the record.
TEST_F(WordLook, CorpusListNumbersComeThrough)
{
    const char* const documents[] = {
        "apache__poi/test-data/document/ComplexNumberedLists.docx",
        "apache__poi/test-data/integration/stress014.docx",
        "apache__poi/test-data/integration/stress015.docx",
        "apache__poi/test-data/integration/stress017.docx",
    };
    for (const char* relative : documents) {
        SCOPED_TRACE(relative);
        const QString path = test::corpusDir() + QLatin1Char('/') + QLatin1String(relative);
        const QString name = QFileInfo(path).completeBaseName() + QStringLiteral("-lists");
        const LoadedDocument doc = load(path);
        typeAndSave(doc, name);
        const QStringList before
            = numberedLines(*s_converter, path, s_base->file(QStringLiteral("txt-") + name));
        const QStringList after
            = numberedLines(*s_converter, s_base->file(name + QStringLiteral("-saved.docx")),
                            s_base->file(QStringLiteral("txt-saved-") + name));
        const int kept = keptLines(before, after);
        std::cout << "[lists] " << QFileInfo(path).fileName().toStdString() << ": "
                  << before.size() << " numbered lines, " << kept << " kept, " << after.size()
                  << " after\n";
        for (const QString& line : before) {
            if (!after.contains(line))
                std::cout << "    lost: " << line.left(70).toStdString() << '\n';
        }
        std::cout.flush();
        EXPECT_EQ(kept, before.size());
    }
}

// Footnotes and endnotes come in as the page's notes, numbered in the text with their text
// kept, and go out as real notes with that text: in the DOCX's notes parts and as the ODT's
// text:note.
TEST_F(WordLook, NotesStayRealNotesThroughOpenTypeAndSave)
{
    const QString body
        = para(run("A sentence with a note") + noteReference("footnoteReference", 1)
               + run(" and a second one") + noteReference("footnoteReference", 2) + run("."))
        + para(run("Another paragraph") + noteReference("footnoteReference", 3)
               + run(" and an endnote") + noteReference("endnoteReference", 1) + run("."));
    const NoteParts notes{
        noteSeparators("footnote")
            + note("footnote", 1, {run(" First note with ") + run("bold", kBold) + run(" words.")})
            + note("footnote", 2, {run(" Second note, ") + run("in red", colour("C00000"))})
            + note("footnote", 3, {run(" Third note,"), run("on two paragraphs.")}),
        noteSeparators("endnote") + note("endnote", 1, {run(" The endnote.")}),
    };
    const QByteArray original = wordDocument(body, {}, {}, notes);
    s_base->write(QStringLiteral("notes.docx"), original);
    const QStringList footnotes = docxNotes(original, "footnote");
    ASSERT_EQ(nonEmpty(footnotes), 3) << footnotes.join(QLatin1Char('|')).toStdString();

    const LoadedDocument doc = load(s_base->file(QStringLiteral("notes.docx")));
    const QString pageHtml = request(bridge().getHtml(), "getHtml");
    EXPECT_EQ(pageHtml.count(QLatin1String("data-ov-footnote=\"foot\"")), 3)
        << pageHtml.toStdString();
    EXPECT_EQ(pageHtml.count(QLatin1String("data-ov-footnote=\"end\"")), 1)
        << pageHtml.toStdString();
    // The notes' texts are no longer paragraphs at the end of the document.
    EXPECT_FALSE(pageHtml.contains(QLatin1String("sdfootnote"))) << pageHtml.toStdString();
    finish(bridge().setHtml(pageHtml), 60000);
    EXPECT_EQ(request(bridge().getHtml(), "getHtml"), pageHtml);
    // As plain text (a TXT save), the numbers stand in the text and the notes follow it.
    const QString plain = request(bridge().getText(), "getText");
    EXPECT_TRUE(plain.endsWith(QStringLiteral(
        "paragraph3 and an endnotei.\n\n1 First note with bold words.\n2 Second note, in red\n"
        "3 Third note, on two paragraphs.\ni The endnote.")))
        << plain.toStdString();

    // The numbers in the text; a click on the first opens its text under it.
    const QVariantList numbers = evaluate(QStringLiteral(
        "Array.from(document.querySelectorAll('.ov-footnote')).map((n) => "
        "getComputedStyle(n, '::before').content)")).toList();
    EXPECT_EQ(numbers, (QVariantList{QStringLiteral("counter(ov-footnote)"),
                                     QStringLiteral("counter(ov-footnote)"),
                                     QStringLiteral("counter(ov-footnote)"),
                                     QStringLiteral("counter(ov-endnote, lower-roman)")}));
    const QVariantList at = evaluate(QStringLiteral(
        "(() => { const r = document.querySelector('.ov-footnote').getBoundingClientRect();"
        " return [r.left + r.width / 2, r.top + r.height / 2]; })()")).toList();
    ASSERT_EQ(at.size(), 2);
    QWidget* proxy = bridge().view()->focusProxy();
    QTest::mouseClick(proxy ? proxy : bridge().view(), Qt::LeftButton, {},
                      QPoint(qRound(at[0].toDouble()), qRound(at[1].toDouble())));
    EXPECT_TRUE(test::waitUntil([&] {
        // Open, and the keys go into the note's text.
        return evaluate(QStringLiteral(
                   "(() => { const box = document.querySelector('.ov-footnote-box');"
                   " return box && box.contains(document.activeElement) ? box.textContent : '';"
                   " })()"))
                   .toString()
            == QLatin1String("First note with bold words.");
    }, 10000)) << "the first note's text did not open under its number";
    // The box's border, drawn a moment later.
    shotShowing(QStringLiteral("footnotes-in-page"), [](const QImage& image) {
        return pixelsNear(image, qRgb(0x94, 0xA3, 0xB8)) > 300;
    });
    // Back in the text, where the key press of the save goes. The key travels apart from the
    // page's scripts: wait until the note has closed, or the save's key press could land on the
    // selected note.
    QTest::keyClick(proxy ? proxy : bridge().view(), Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([] {
        return evaluate(QStringLiteral("document.querySelector('.ov-footnote-box') === null"))
            .toBool();
    }, 10000)) << "the note did not close";

    const QByteArray saved = typeAndSave(doc, QStringLiteral("notes"));
    EXPECT_EQ(docxNotes(saved, "footnote"), footnotes);
    EXPECT_EQ(docxNotes(saved, "endnote"), docxNotes(original, "endnote"));
    EXPECT_EQ(docxNoteReferences(saved, "footnoteReference"), 3);
    EXPECT_EQ(docxNoteReferences(saved, "endnoteReference"), 1);
    EXPECT_GE(boldNoteRuns(saved), 1);
    const Look look = lookOf(saved);
    EXPECT_EQ(look.colours.count(QStringLiteral("C00000")), 0u)
        << "the note's colour belongs to the note, not to the text";

    const QByteArray odt = saveAs(doc, DocFormat::odt, QStringLiteral("notes-saved.odt"));
    EXPECT_EQ(odtNotes(odt, "footnote"), footnotes);
    EXPECT_EQ(odtNotes(odt, "endnote"), docxNotes(original, "endnote"));

    // The ODT opened again: the same notes in the page.
    load(s_base->file(QStringLiteral("notes-saved.odt")));
    const QString fromOdt = request(bridge().getHtml(), "getHtml");
    EXPECT_EQ(fromOdt.count(QLatin1String("data-ov-footnote=\"foot\"")), 3)
        << fromOdt.toStdString();
    EXPECT_EQ(fromOdt.count(QLatin1String("data-ov-footnote=\"end\"")), 1)
        << fromOdt.toStdString();
    EXPECT_TRUE(fromOdt.contains(QLatin1String("on two paragraphs.</span>")))
        << fromOdt.toStdString();
}

// A real document's footnotes: as many with text after the round trip, each with its text.
// stress010 is the corpus document with notes (11), saved with its own page setup.
TEST_F(WordLook, CorpusFootnotesComeThrough)
{
    const QString path
        = test::corpusDir() + QStringLiteral("/apache__poi/test-data/integration/stress010.docx");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray original = file.readAll();
    const LoadedDocument doc = load(path);
    QElapsedTimer timer;
    timer.start();
    const QByteArray saved = typeAndSave(doc, QStringLiteral("stress010"));
    const QStringList before = docxNotes(original, "footnote");
    const QStringList after = docxNotes(saved, "footnote");
    std::cout << "[notes] stress010.docx: " << nonEmpty(before) << " footnotes with text before, "
              << nonEmpty(after) << " after, " << after.size() << " in all; saved in "
              << timer.elapsed() << " ms\n";
    EXPECT_EQ(nonEmpty(after), nonEmpty(before));
    EXPECT_EQ(after.size(), nonEmpty(after)) << "empty notes";
    auto letters = [](QStringList texts) {
        for (QString& t : texts)
            t.remove(QRegularExpression(QStringLiteral("\\s")));
        return texts;
    };
    EXPECT_EQ(letters(after), letters(before));
}
