/*
 * Runs DocumentService against small files written to a temporary folder and a few corpus
 * documents, checking both what open and save produce and which error code they raise. The service
 * gets its LibreOffice lookup as a callback, so the tests choose whether a converter is found and
 * never start one. That makes libreOfficeMissing useful as a marker: it shows that a call passed
 * the earlier checks and reached the point where conversion would begin. Text, HTML and native
 * files are handled in full without the converter.
 */
#include "documentservice.h"

#include "documentexception.h"
#include "htmltools.h"
#include "orvelformat.h"
#include "portablepaths.h"
#include "testsupport.h"
#include "ziptools.h"

#include <QFile>
#include <QScopeGuard>

#include <gtest/gtest.h>

using namespace orvel;
using orvel::test::TempDir;

namespace {

// The lookup reports nothing found, whatever is installed on the machine running the tests, so
// results don't depend on it.
DocumentService withoutLibreOffice()
{
    return DocumentService([] { return std::optional<QString>(); });
}

DocumentService withLibreOffice()
{
    // The path is returned without checking that it exists. The one caller expects a failure that
    // comes before the program is needed.
    return DocumentService([] { return std::optional<QString>(QStringLiteral("/usr/bin/soffice")); });
}

// Returns the code of the DocumentException that open throws, or nullopt when it succeeds, so an
// unexpected success compares unequal to an expected code. Exceptions of other types pass through
// and fail the test.
std::optional<DocumentErrorCode> openError(const DocumentService& service, const QString& path)
{
    try {
        service.open(path, {});
    } catch (const DocumentException& e) {
        return e.code();
    }
    return std::nullopt;
}

} // namespace

TEST(DocumentService, Signatures)
{
    const QByteArray zip("PK\x03\x04rest", 8);
    const QByteArray ole("\xD0\xCF\x11\xE0\xA1\xB1", 6);
    const QByteArray rtf("{\\rtf1\\ansi");
    // The rows mark where the check is strict. Three of the four zip bytes are too few for docx,
    // and "{\rt" is too short for rtf. A doc may hold either OLE or RTF bytes. Empty bytes are
    // fine for txt but not for docx, and pdf accepts even zip bytes, so a pdf isn't refused at
    // this step.
    struct Row
    {
        DocFormat format;
        QByteArray bytes;
        bool ok;
    } rows[] = {
        {DocFormat::docx, zip, true},      {DocFormat::docx, rtf, false},
        {DocFormat::docx, QByteArray(), false}, {DocFormat::docx, QByteArray("PK\x03", 3), false},
        {DocFormat::odt, zip, true},       {DocFormat::doc, ole, true},
        {DocFormat::doc, rtf, true},       {DocFormat::doc, zip, false},
        {DocFormat::rtf, rtf, true},       {DocFormat::rtf, QByteArray("{\\rt"), false},
        {DocFormat::txt, QByteArray(), true}, {DocFormat::pdf, zip, true},
    };
    for (const Row& r : rows)
        EXPECT_EQ(DocumentService::hasValidSignature(r.bytes, r.format), r.ok)
            << DocFormats::name(r.format).toStdString() << " " << r.bytes.toHex().toStdString();
}

TEST(DocumentService, DecodeText)
{
    struct Row
    {
        const char* name;
        // UTF-16 rows pass their length explicitly because they contain zero bytes, at which the
        // plain constructor would stop.
        QByteArray bytes;
        QString text;
    } rows[] = {
        {"utf-16le with BOM", QByteArray("\xFF\xFE\xE9\x00t\x00\xE9\x00", 8), QStringLiteral("été")},
        {"utf-16be with BOM", QByteArray("\xFE\xFF\x00\xE9\x00t\x00\xE9", 8), QStringLiteral("été")},
        {"utf-16 surrogate pair and odd byte", QByteArray("\xFF\xFE\x3D\xD8\x00\xDEx", 7),
         QStringLiteral("😀")},
        {"utf-8 with BOM", QByteArray("\xEF\xBB\xBF\xC3\xA9t\xC3\xA9"), QStringLiteral("été")},
        {"windows-1252", QByteArray("\xE9t\xE9"), QStringLiteral("été")},
        {"empty", QByteArray(), QString()},
        {"lone 0xFF", QByteArray("\xFF"), QStringLiteral("\u00FF")},
    };
    // Without a byte order mark, bytes that aren't valid UTF-8 are read as windows-1252: E9 74 E9
    // gives "été". A single FF is no mark, since that takes FF FE, and becomes ÿ. In the surrogate
    // row 3D D8 00 DE reads as D83D DE00, one emoji, and the leftover seventh byte is dropped.
    for (const Row& r : rows)
        EXPECT_EQ(DocumentService::decodeText(r.bytes), r.text) << r.name;
}

TEST(DocumentService, OpensTextHtmlAndNativeFiles)
{
    TempDir dir;
    const DocumentService service = withoutLibreOffice();
    // The literal is split after \xFE because the following "a" is a hex digit and would join the
    // escape. Its 14 bytes are the mark plus six UTF-16 units: a, CR, LF, <, CR, LF.
    dir.write(QStringLiteral("notes.txt"), QByteArray("\xFF\xFE" "a\x00\r\x00\n\x00<\x00\r\x00\n\x00", 14));
    dir.write(QStringLiteral("empty.txt"), QByteArray());
    // A real 1 × 1 GIF: pictures are taken in only when they decode.
    const QByteArray gif = QByteArray::fromHex(
        "47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b");
    dir.write(QStringLiteral("img/dot.gif"), gif);
    // Three things at once: an upper-case extension must still select HTML, the byte E9 must
    // become é with no charset declared, and the relative picture path must resolve against the
    // page's own folder.
    dir.write(QStringLiteral("page.HTM"),
              "<html><head><title>t</title></head><body>\n<p>caf\xe9</p><img src=\"img/dot.gif\">\n</body></html>");
    // Differs from the default in paper and page numbers, so a setup lost on the way would not
    // compare equal.
    const PageSetup a5 = PageSetup().copyWith({.paper = PaperSize::a5, .pageNumbers = true});
    dir.write(QStringLiteral("doc.orvel"), OrvelFormat::encode(QStringLiteral("<p>natif</p>"), a5));

    QStringList progress;
    const LoadedDocument txt = service.open(dir.file(QStringLiteral("notes.txt")),
                                            [&](const QString& t) { progress << t; });
    // The line break at the end closes the second paragraph and doesn't start a third, and < is
    // escaped.
    EXPECT_EQ(txt.html, QStringLiteral("<p>a</p><p>&lt;</p>"));
    EXPECT_EQ(txt.format, DocFormat::txt);
    EXPECT_EQ(txt.path, dir.file(QStringLiteral("notes.txt")));
    EXPECT_EQ(txt.pageSetup, PageSetup());
    // Comparing the whole list also proves that opening a text file reports progress exactly once.
    EXPECT_EQ(progress, QStringList{QStringLiteral("Lecture du fichier…")});

    // An empty file still gives one empty paragraph, not an empty string.
    EXPECT_EQ(service.open(dir.file(QStringLiteral("empty.txt")), {}).html, QStringLiteral("<p></p>"));

    const LoadedDocument html = service.open(dir.file(QStringLiteral("page.HTM")), {});
    EXPECT_EQ(html.format, DocFormat::html);
    // The head, its title and the line breaks at the edges of the body are gone, and the picture
    // is embedded as a data URI, so the result no longer depends on the file beside the page.
    EXPECT_EQ(html.html, QStringLiteral("<p>café</p><img src=\"data:image/gif;base64,%1\">")
                             .arg(QString::fromLatin1(gif.toBase64())));

    const LoadedDocument native = service.open(dir.file(QStringLiteral("doc.orvel")), {});
    EXPECT_EQ(native.html, QStringLiteral("<p>natif</p>"));
    EXPECT_EQ(native.pageSetup, a5);
    EXPECT_EQ(native.title(), QStringLiteral("doc"));
}

TEST(DocumentService, TextBecomesTheSameParagraphsAsTheEditorsConversion)
{
    TempDir dir;
    const DocumentService service = withoutLibreOffice();
    QString many;
    // Every third round adds a blank CRLF line, the others a line with characters to escape: i = 0
    // gives "\r\n", i = 1 gives "l<1>&\n". This mixes both line endings over 100,000 lines.
    for (int i = 0; i < 100000; ++i)
        many += i % 3 == 0 ? QStringLiteral("\r\n") : QStringLiteral("l<%1>&\n").arg(i);
    // Covers text with no characters, lone CR, LF and CRLF, blank lines at the start and end, and
    // markup that must stay literal text.
    const QString cases[] = {
        QString(), QStringLiteral("\n"), QStringLiteral("\r"), QStringLiteral("\r\n"),
        QStringLiteral("a"), QStringLiteral("a\n"), QStringLiteral("a\n\n"),
        QStringLiteral("a\r\rb"), QStringLiteral("\n\r\na"), QStringLiteral("x & <y> \r"),
        QStringLiteral("fin <"), QStringLiteral("<p>déjà</p>\r\n\r\n"), many,
    };
    for (const QString& text : cases) {
        // Cut to 40 characters so that a failure on the huge case doesn't print all of it.
        SCOPED_TRACE(text.left(40).toStdString());
        dir.write(QStringLiteral("t.txt"), text.toUtf8());
        EXPECT_EQ(service.open(dir.file(QStringLiteral("t.txt")), {}).html,
                  HtmlTools::fromPlainText(text));
    }
}

TEST(DocumentService, OpenFailures)
{
    TempDir dir;
    dir.write(QStringLiteral("zero.docx"), QByteArray());
    dir.write(QStringLiteral("rtf.docx"), "{\\rtf1 hello}");
    dir.write(QStringLiteral("notes.md"), "# x");
    dir.write(QStringLiteral("bad.orvel"), "PK\x03\x04 truncated");
    // Just the first four bytes are those of a zip. That is enough to pass the signature check, so
    // this file and the odt below get as far as the converter lookup.
    dir.write(QStringLiteral("real.docx"), QByteArray("PK\x03\x04", 4) + QByteArray(100, 'x'));
    dir.write(QStringLiteral("lettre.odt"), QByteArray("PK\x03\x04", 4) + QByteArray(100, 'x'));
    const DocumentService none = withoutLibreOffice();
    // The extension picks the format and the content must then match it: RTF bytes named .docx are
    // corrupt, not opened as RTF. For bad.orvel the signature is right, but the package can't be
    // read.
    struct Row
    {
        const char* file;
        DocumentErrorCode code;
    } rows[] = {
        {"missing.txt", DocumentErrorCode::notFound},
        {"notes.md", DocumentErrorCode::unsupportedFormat},
        {"zero.docx", DocumentErrorCode::corrupt},
        {"rtf.docx", DocumentErrorCode::corrupt},
        {"bad.orvel", DocumentErrorCode::corrupt},
        {"real.docx", DocumentErrorCode::libreOfficeMissing},
        {"lettre.odt", DocumentErrorCode::libreOfficeMissing},
    };
    for (const Row& r : rows)
        EXPECT_EQ(openError(none, dir.file(QString::fromUtf8(r.file))), r.code) << r.file;
    // The signature is checked before the converter is even looked for.
    EXPECT_EQ(openError(withLibreOffice(), dir.file(QStringLiteral("rtf.docx"))), DocumentErrorCode::corrupt);
}

// Whatever a file brings, what leaves the service runs nothing and loads nothing.
TEST(DocumentService, HostileHtmlComesOutClean)
{
    TempDir dir;
    const QByteArray hostile =
        "<p onclick=\"steal()\">a<script>steal()</script><iframe src=\"javascript:steal()\">"
        "</iframe><a href=\"javascript:steal()\">b</a><img src=\"https://tracker.example/p.gif\">"
        "<meta http-equiv=\"refresh\" content=\"0;url=https://tracker.example\"></p>";
    dir.write(QStringLiteral("page.html"), "<html><body>" + hostile + "</body></html>");
    // The same markup inside a native package, which must come out the same as the web page: being
    // in the program's own format earns no exception.
    dir.write(QStringLiteral("doc.orvel"),
              OrvelFormat::encode(QString::fromUtf8(hostile), PageSetup()));
    const DocumentService service = withoutLibreOffice();
    for (const QString name : {QStringLiteral("page.html"), QStringLiteral("doc.orvel")}) {
        const QString html = service.open(dir.file(name), {}).html;
        // Script, iframe and meta disappear with their content. The link and the picture stay as
        // elements but lose href, src and onclick.
        EXPECT_EQ(html, QStringLiteral("<p>a<a>b</a><img></p>")) << name.toStdString();
    }
    // Nesting no document has is a damaged file, told at once.
    dir.write(QStringLiteral("deep.html"), QByteArray("<div>").repeated(100'000));
    EXPECT_EQ(openError(service, dir.file(QStringLiteral("deep.html"))), DocumentErrorCode::corrupt);
}

TEST(DocumentService, PasswordProtectedFilesSaySo)
{
    TempDir dir;
    // The PDF route has a working folder.
    PortablePaths::init({.baseDir = dir.path(), .canWrite = [](const QString&) { return true; }});
    // Declared after dir, so it runs before dir is destroyed, and the static paths don't go on
    // naming this test's folder in later tests.
    const auto reset = qScopeGuard([] { PortablePaths::reset(); });
    // An OpenDocument file whose manifest lists its parts as encrypted.
    dir.write(QStringLiteral("secret.odt"),
              ZipTools::writeZip(
                  {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text", 0},
                   {QStringLiteral("META-INF/manifest.xml"),
                    "<manifest:manifest><manifest:file-entry manifest:full-path=\"content.xml\">"
                    "<manifest:encryption-data/></manifest:file-entry></manifest:manifest>"},
                   {QStringLiteral("content.xml"), QByteArray(64, '\x9c')}}));
    const QString corpus = test::corpusDir();
    const QString files[] = {
        corpus + QStringLiteral("/apache__poi/test-data/document/password_password_cryptoapi.doc"),
        corpus + QStringLiteral("/apache__poi/test-data/document/bug53475-password-is-pass.docx"),
        corpus + QStringLiteral("/py-pdf__sample-files/005-libreoffice-writer-password/"
                                "libreoffice-writer-password.pdf"),
        dir.file(QStringLiteral("secret.odt")),
    };
    // Found before the converter is looked for.
    const DocumentService service = withoutLibreOffice();
    for (const QString& file : files) {
        try {
            service.open(file, {});
            // Records the failure without leaving the loop, so the remaining files are still
            // tried.
            ADD_FAILURE() << "opened " << file.toStdString();
        } catch (const DocumentException& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Ce document est protégé par un mot de passe et "
                                                  "ne peut pas être ouvert."))
                << file.toStdString();
        }
    }
    // An ordinary Word 97 document is no protected one.
    EXPECT_EQ(openError(service, corpus + QStringLiteral("/apache__poi/test-data/document/61490.doc")),
              DocumentErrorCode::libreOfficeMissing);
}

TEST(DocumentService, SavesNativeAndPlainText)
{
    TempDir dir;
    const DocumentService service = withoutLibreOffice();
    const PageSetup page = PageSetup().copyWith({.header = QStringLiteral("Haut")});
    // The editor's HTML and the export HTML differ on purpose: the native format must store the
    // first, as the check below shows.
    service.save(QStringLiteral("<p>éditeur</p>"), QStringLiteral("<p>export</p>"), DocFormat::orvel,
                 {}, page, dir.file(QStringLiteral("a.orvel")), QStringLiteral("texte"));
    const OrvelContent saved = OrvelFormat::decode(dir.read(QStringLiteral("a.orvel")));
    EXPECT_EQ(saved.html, QStringLiteral("<p>éditeur</p>"));
    EXPECT_EQ(saved.page, page);

    service.save({}, {}, DocFormat::txt, {}, page, dir.file(QStringLiteral("a.txt")),
                 QStringLiteral("un\ndeux\r\ntrois\n\nfin é"));
    // Lone LF and existing CRLF both end up as a single CRLF, the blank line is kept, and nothing
    // is added after the last line. The text is UTF-8 without a byte order mark, and the page
    // header isn't written.
    EXPECT_EQ(dir.read(QStringLiteral("a.txt")), QByteArray("un\r\ndeux\r\ntrois\r\n\r\nfin \xC3\xA9"));
}

TEST(DocumentService, SaveFailures)
{
    TempDir dir;
    const DocumentService none = withoutLibreOffice();
    const auto saveError = [&](DocFormat f, const QString& path) -> std::optional<DocumentErrorCode> {
        try {
            none.save(QStringLiteral("<p>x</p>"), QStringLiteral("<p>x</p>"), f, {}, PageSetup(), path,
                      QStringLiteral("x"));
        } catch (const DocumentException& e) {
            return e.code();
        }
        return std::nullopt;
    };
    // The target has no extension, so the format argument alone decides. With no converter
    // available, this code also shows that the format is refused before the converter is looked
    // for.
    for (DocFormat f : {DocFormat::doc, DocFormat::rtf, DocFormat::html})
        EXPECT_EQ(saveError(f, dir.file(QStringLiteral("out"))), DocumentErrorCode::cannotSaveFormat);
    for (DocFormat f : {DocFormat::docx, DocFormat::odt, DocFormat::pdf})
        EXPECT_EQ(saveError(f, dir.file(QStringLiteral("out"))), DocumentErrorCode::libreOfficeMissing);

    // A target that cannot be replaced leaves the previous file as it was.
    dir.write(QStringLiteral("locked.orvel/inside"), "keep");
    // Writing "inside" made locked.orvel a folder, which a saved file can't replace.
    EXPECT_EQ(saveError(DocFormat::orvel, dir.file(QStringLiteral("locked.orvel"))),
              DocumentErrorCode::writeFailed);
    EXPECT_EQ(dir.read(QStringLiteral("locked.orvel/inside")), QByteArray("keep"));
}
