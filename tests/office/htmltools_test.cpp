/*
 * Checks the static HtmlTools functions, which take HTML or plain text and return changed text, on
 * input written in the tests. Most tests walk a local table of rows and compare whole strings, so
 * one changed space or quote in the produced markup makes a row fail. The picture tests need files
 * on disk: they build a doc folder inside a TempDir, fill it with bytes from encoded or with
 * literals, and pass that folder to inlineImages as the base for relative references. No data is
 * shared between tests, so they can run in any order.
 */
#include "htmltools.h"

#include "testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

using namespace orvel;
using orvel::test::TempDir;

// CR LF, LF and a lone CR all end a paragraph. A final line break opens no further one, so
// "a\r\nb\r\n" gives two paragraphs, not three, while empty text and a single "\n" still give one
// empty paragraph. Quotes stay as they are because the result is element text, not an attribute
// value.
TEST(HtmlTools, FromPlainText)
{
    struct Row
    {
        const char* text;
        const char* html;
    } rows[] = {
        {"a\r\nb\r\n", "<p>a</p><p>b</p>"},
        {"a\n\nb", "<p>a</p><p></p><p>b</p>"},
        {"<x> & y", "<p>&lt;x&gt; &amp; y</p>"},
        {"", "<p></p>"},
        {"\n", "<p></p>"},
        {"a\rb", "<p>a</p><p>b</p>"},
        {"  indented  ", "<p>  indented  </p>"},
        {"\"quoted\" 'text'", "<p>\"quoted\" 'text'</p>"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(HtmlTools::fromPlainText(QString::fromUtf8(r.text)), QString::fromUtf8(r.html))
            << r.text;
}

// The beginning and the end are compared exactly but the style rules just have to occur, so
// further head content may be added after the title without breaking the test.
TEST(HtmlTools, WrapDocument)
{
    const QString doc = HtmlTools::wrapDocument(QStringLiteral("<p>x</p>"));
    EXPECT_TRUE(doc.startsWith(QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Document</title>")));
    EXPECT_TRUE(doc.contains(QStringLiteral("body{font-family:Calibri,Carlito,sans-serif;font-size:11pt}p{margin:0 0 0.21cm 0}table{border-collapse:collapse}")));
    EXPECT_TRUE(doc.endsWith(QStringLiteral("<body><p>x</p></body></html>")));
}

// A block whose first letter is right to left gets dir="rtl" after its existing attributes.
// Digits, punctuation and inline tags are passed over in the search. The letters inside "&nbsp;"
// and "&amp;" must not count as Latin text, or the list item with Arabic after them would stay
// unmarked.
TEST(HtmlTools, WithTextDirection)
{
    struct Row
    {
        const char* name;
        const char* html;
        const char* expected;
    } rows[] = {
        // Right to left by the first letter, whatever comes before it.
        {"Arabic", "<p style=\"margin-left: 2.5cm;\">مرحبا</p>",
         "<p style=\"margin-left: 2.5cm;\" dir=\"rtl\">مرحبا</p>"},
        {"Hebrew after a number and marks", "<h2>19 - (שלום)</h2>",
         "<h2 dir=\"rtl\">19 - (שלום)</h2>"},
        {"inside inline elements", "<p><br><strong><em>ملخص</em></strong> text</p>",
         "<p dir=\"rtl\"><br><strong><em>ملخص</em></strong> text</p>"},
        {"references are neutral", "<li>&nbsp;&amp;&#1605; عربي</li>",
         "<li dir=\"rtl\">&nbsp;&amp;&#1605; عربي</li>"},
        {"an Old Hungarian letter (outside the BMP)", "<p>\U00010C80</p>",
         "<p dir=\"rtl\">\U00010C80</p>"},
        {"each block by its own text",
         "<table><tr><td><p>English عربي</p></td><td>עברית<p>Latin</p></td></tr></table>",
         "<table><tr><td><p>English عربي</p></td><td dir=\"rtl\">עברית<p>Latin</p></td></tr>"
         "</table>"},
        {"a block's text stops at a nested block", "<div><p>عربي</p>tail</div>",
         "<div><p dir=\"rtl\">عربي</p>tail</div>"},
        // Left alone.
        {"left to right first", "<p>Bonjour مرحبا</p>", "<p>Bonjour مرحبا</p>"},
        {"a direction given", "<p dir=\"ltr\">مرحبا</p><p DIR=auto>שלום</p>",
         "<p dir=\"ltr\">مرحبا</p><p DIR=auto>שלום</p>"},
        {"no letter at all", "<p>12 - 34</p><p></p>", "<p>12 - 34</p><p></p>"},
        {"letters only in attributes", "<p title=\"عربي\"><img alt=\"عربي\"></p>",
         "<p title=\"عربي\"><img alt=\"عربي\"></p>"},
        {"a style mentioning direction", "<p style=\"direction: ltr\">x</p>",
         "<p style=\"direction: ltr\">x</p>"},
        {"text outside any block", "عربي<span>x</span>", "عربي<span>x</span>"},
    };
    // The literals are UTF-8 bytes, hence the conversion on both sides. The Old Hungarian letter
    // becomes two UTF-16 units in a QString, so code that looks at single QChars would see two
    // surrogates and no letter.
    for (const Row& r : rows)
        EXPECT_EQ(HtmlTools::withTextDirection(QString::fromUtf8(r.html)),
                  QString::fromUtf8(r.expected))
            << r.name;
}

// A note anchor is an "a" element with the class sdfootnoteanc or sdendnoteanc whose href names
// the note. When the note is absent the link tags go and the content between them stays, so the
// reader still sees the number.
TEST(HtmlTools, WithoutDanglingNotes)
{
    // The note that the rows with an existing target share. Its inner link has the name
    // sdfootnote1sym, which "#sdfootnote1sym" points at, and an href leading back to the text.
    const char* body = "<div id=\"sdfootnote1\"><p><a class=\"sdfootnotesym\" "
                       "name=\"sdfootnote1sym\" href=\"#sdfootnote1anc\">1</a>Note</p></div>";
    struct Row
    {
        const char* name;
        // QString rather than const char*, because some rows are put together at run time by
        // appending body.
        QString html;
        QString expected;
    } rows[] = {
        {"an anchor without its note: its content stays",
         QStringLiteral("<p>x<a class=\"sdfootnoteanc\" href=\"#sdfootnote7sym\"><sup>7</sup>"
                        "</a>y</p>"),
         QStringLiteral("<p>x<sup>7</sup>y</p>")},
        {"an endnote anchor, other classes, single quotes",
         QStringLiteral("<a href='#sdendnote2sym' class='x sdendnoteanc'>ii</a>"),
         QStringLiteral("ii")},
        {"an anchor whose note is there stays",
         QStringLiteral("<a class=\"sdfootnoteanc\" href=\"#sdfootnote1sym\">1</a>")
             + QLatin1String(body),
         QStringLiteral("<a class=\"sdfootnoteanc\" href=\"#sdfootnote1sym\">1</a>")
             + QLatin1String(body)},
        {"note 1 is not note 10",
         QStringLiteral("<a class=\"sdfootnoteanc\" href=\"#sdfootnote10sym\">10</a>")
             + QLatin1String(body),
         QStringLiteral("10") + QLatin1String(body)},
        {"other links stay",
         QStringLiteral("<a href=\"#sdfootnote3sym\">3</a><a class=\"sdfootnotesym\" "
                        "href=\"#sdfootnote3anc\">3</a>"),
         QStringLiteral("<a href=\"#sdfootnote3sym\">3</a><a class=\"sdfootnotesym\" "
                        "href=\"#sdfootnote3anc\">3</a>")},
    };
    // In the row for note 10 the document holds note 1: a search for the prefix "sdfootnote1"
    // would find it and wrongly keep the anchor. The last row shows that the class decides too,
    // since a link with a missing target but without an anchor class is left alone.
    for (const Row& r : rows)
        EXPECT_EQ(HtmlTools::withoutDanglingNotes(r.html), r.expected) << r.name;
}

// The tag name matches in either case and may have attributes, and outer white space is trimmed.
// The last closing tag ends the body, so "<body>a</body>b</body>" gives "a</body>b". With no
// closing tag the input comes back whole, opening tag included.
TEST(HtmlTools, BodyOf)
{
    struct Row
    {
        const char* html;
        const char* body;
    } rows[] = {
        {"<html><BODY class=\"x\">\n <p>a</p>\n</body></html>", "<p>a</p>"},
        {"  <p>no body</p>\n", "<p>no body</p>"},
        {"<body>a</body>b</body>", "a</body>b"},
        {"\xef\xbb\xbf <p>bom</p>", "<p>bom</p>"},
        {"<body><p>unclosed", "<body><p>unclosed"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(HtmlTools::bodyOf(QString::fromUtf8(r.html)), QString::fromUtf8(r.body)) << r.html;
}

TEST(HtmlTools, DecodeBytes)
{
    // Valid UTF-8 is read as such: the two bytes C3 A9 make one character.
    EXPECT_EQ(HtmlTools::decodeBytes("caf\xc3\xa9"), QStringLiteral("café"));
    // E9 announces a three-byte UTF-8 sequence, but the input ends there. The bytes are then read
    // one by one, which turns E9 into é.
    EXPECT_EQ(HtmlTools::decodeBytes("caf\xe9"), QStringLiteral("café"));
    // The byte-order mark stays: removing it is the caller's business.
    EXPECT_EQ(HtmlTools::decodeBytes("\xef\xbb\xbfx"), QString(QChar(0xFEFF)) + QLatin1Char('x'));
    // Cut in the middle of a sequence: not valid UTF-8.
    EXPECT_EQ(HtmlTools::decodeBytes("ab\xc3"), QStringLiteral("ab\u00c3"));
}

// The type follows from the extension alone, in either case; none of these files exists. An
// extension that is not known, such as tiff here, and a name without one both give the generic
// binary type.
TEST(HtmlTools, MimeOf)
{
    const std::pair<const char*, const char*> rows[] = {
        {"a.PNG", "image/png"},   {"b.jpeg", "image/jpeg"}, {"c.JPG", "image/jpeg"},
        {"d.gif", "image/gif"},   {"e.bmp", "image/bmp"},   {"f.svg", "image/svg+xml"},
        {"g.webp", "image/webp"}, {"h.wmf", "image/wmf"},   {"i.emf", "image/emf"},
        {"j.tiff", "application/octet-stream"},             {"noext", "application/octet-stream"},
    };
    for (const auto& [path, type] : rows)
        EXPECT_EQ(HtmlTools::mimeOf(QString::fromUtf8(path)), QString::fromUtf8(type)) << path;
}

namespace {

// Gives the file bytes of a small red picture in the named format, so that the tests have content
// that a check of the real data accepts.
QByteArray encoded(const char* format)
{
    QImage image(3, 2, QImage::Format_RGB32);
    // A new QImage has undefined pixels until it is filled.
    image.fill(Qt::red);
    QByteArray bytes;
    // The buffer writes through the pointer into bytes, so the array must be declared first and
    // outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

TEST(HtmlTools, InlineImages)
{
    TempDir dir;
    const QByteArray png = encoded("PNG");
    // A 1 × 1 GIF: Qt reads GIF but does not write it.
    const QByteArray gif = QByteArray::fromHex(
        "47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b");
    dir.write(QStringLiteral("doc/images/pé.png"), png);
    dir.write(QStringLiteral("doc/plain.gif"), gif);
    // References are resolved against this folder, the one that would hold the HTML file, not
    // against the root of the TempDir.
    const QString base = dir.file(QStringLiteral("doc"));
    const QString dataUrl = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());

    // The first reference has to be percent-decoded and lose its query and fragment:
    // "images/p%C3%A9.png?v=2#top" leads to images/pé.png. The last three must stay: one is inline
    // already, one is on the web and one has no file.
    const QString html = QStringLiteral(
        "<p><img alt='x' src='images/p%C3%A9.png?v=2#top' width=3>"
        "<IMG SRC = \"plain.gif\">"
        "<img src=\"data:image/png;base64,AAAA\">"
        "<img src=\"https://example.org/a.png\">"
        "<img src=\"missing.png\"></p>");
    const QString out = HtmlTools::inlineImages(html, base);
    // Just the src value and its quotes are rewritten. The single quotes around alt, the width and
    // the spaces in "SRC = " survive, while the quotes around the new value become double.
    EXPECT_EQ(out, QStringLiteral("<p><img alt='x' src=\"") + dataUrl + QStringLiteral("\" width=3>")
                       + QStringLiteral("<IMG SRC = \"data:image/gif;base64,")
                       + QString::fromLatin1(gif.toBase64()) + QStringLiteral("\">")
                       + QStringLiteral("<img src=\"data:image/png;base64,AAAA\">"
                                        "<img src=\"https://example.org/a.png\">"
                                        "<img src=\"missing.png\"></p>"));

    // Absolute paths and file URLs inside the document's folder are read where they point.
    const QString abs = dir.file(QStringLiteral("doc/plain.gif"));
    EXPECT_TRUE(HtmlTools::inlineImages(QStringLiteral("<img src=\"%1\">").arg(abs), base)
                    .contains(QStringLiteral("data:image/gif;base64,")));
    // The absolute path starts with a slash, so the URL has three slashes and an empty host.
    EXPECT_TRUE(HtmlTools::inlineImages(QStringLiteral("<img src=\"file://%1\">").arg(abs), base)
                    .contains(QStringLiteral("data:image/gif;base64,")));
    // Nothing to change: the same text.
    EXPECT_EQ(HtmlTools::inlineImages(QStringLiteral("<p>none</p>"), base), QStringLiteral("<p>none</p>"));
}

// An HTML file can never pull a private file into the document: only pictures that really are
// pictures, inside its own folder tree, links followed, under the size limit.
TEST(HtmlTools, InlineImagesTakeNothingElse)
{
    // Two levels matter in this layout: doc is the base folder, and secret.png lies beside it,
    // just outside the tree that may be read.
    TempDir dir;
    const QByteArray png = encoded("PNG");
    dir.write(QStringLiteral("secret.png"), png);
    dir.write(QStringLiteral("doc/photo.jpg"), encoded("JPEG"));
    // PNG bytes under a JPEG name. The table expects image/png, so the type in the data URL comes
    // from the content, unlike in mimeOf.
    dir.write(QStringLiteral("doc/named.jpg"), png);
    dir.write(QStringLiteral("doc/notes.png"), "nom: secret\nmot de passe: 1234\n");
    dir.write(QStringLiteral("doc/dessin.svg"),
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\">"
              "<rect width=\"4\" height=\"4\" fill=\"red\"/></svg>");
    // Begins with a whole PNG, then padding takes it past the limit by the size of that PNG, so
    // that its size is the reason for leaving it out.
    dir.write(QStringLiteral("doc/big.png"), png + QByteArray(HtmlTools::kMaxPictureBytes, '\0'));
    const QString base = dir.file(QStringLiteral("doc"));
    // Asserted, because a link that was not created would be a missing file: its row would then
    // pass without testing where links lead.
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc/passwd"), dir.file(QStringLiteral("doc/innocent.png"))));
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("secret.png")), dir.file(QStringLiteral("doc/lien.png"))));
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("doc/photo.jpg")), dir.file(QStringLiteral("doc/alias.jpg"))));

    struct Case
    {
        const char* src;
        const char* mime;  // nullptr: stays as written
    };
    // "images/../../secret.png" climbs out after first going down, and "." is the folder itself
    // rather than a file. alias.jpg is accepted although it is a link, since its target lies
    // inside doc.
    const Case cases[] = {
        {"/etc/passwd", nullptr},
        {"file:///etc/hostname", nullptr},
        {"../secret.png", nullptr},
        {"images/../../secret.png", nullptr},
        {"innocent.png", nullptr},
        {"lien.png", nullptr},
        {"notes.png", nullptr},
        {"big.png", nullptr},
        {".", nullptr},
        {"photo.jpg", "image/jpeg"},
        {"alias.jpg", "image/jpeg"},
        {"named.jpg", "image/png"},
        {"dessin.svg", "image/svg+xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src);
        const QString img = QStringLiteral("<img src=\"%1\">").arg(QString::fromUtf8(c.src));
        const QString out = HtmlTools::inlineImages(img, base);
        // A refused picture must leave the tag unchanged to the last character. For an accepted
        // one the start of the data URL is enough, and a failure prints 80 characters rather than
        // the whole encoded picture.
        if (!c.mime)
            EXPECT_EQ(out, img);
        else
            EXPECT_TRUE(out.startsWith(QStringLiteral("<img src=\"data:%1;base64,").arg(QString::fromUtf8(c.mime))))
                << out.left(80).toStdString();
    }
}

// "C:x.png" is relative to the current folder of drive C, so it does not count as absolute; a
// slash or backslash must follow the colon. The http scheme is recognised in either case and
// resolves to no path.
TEST(HtmlTools, ReferenceRules)
{
    EXPECT_TRUE(HtmlTools::isAbsoluteReference(QStringLiteral("C:\\x.png")));
    EXPECT_TRUE(HtmlTools::isAbsoluteReference(QStringLiteral("d:/x.png")));
    EXPECT_TRUE(HtmlTools::isAbsoluteReference(QStringLiteral("\\\\server\\share\\x.png")));
    EXPECT_TRUE(HtmlTools::isAbsoluteReference(QStringLiteral("/x.png")));
    EXPECT_FALSE(HtmlTools::isAbsoluteReference(QStringLiteral("x.png")));
    EXPECT_FALSE(HtmlTools::isAbsoluteReference(QStringLiteral("C:x.png")));
    EXPECT_FALSE(HtmlTools::resolve(QStringLiteral("HTTP://a/b.png"), QStringLiteral("/d")).has_value());
    EXPECT_EQ(HtmlTools::resolve(QStringLiteral("a/b%20c.png"), QStringLiteral("/d")), QStringLiteral("/d/a/b c.png"));
    EXPECT_EQ(HtmlTools::escape(QStringLiteral("<a href=\"x\">&'")), QStringLiteral("&lt;a href=\"x\"&gt;&amp;'"));
}
