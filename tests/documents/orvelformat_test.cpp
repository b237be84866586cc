/*
 * Checks the native package format, a zip holding mimetype, document.html and meta.json, by
 * encoding and decoding in memory. Hand-built packages cover what encode would not write. Together
 * the tests draw a line: unreadable or absent page settings fall back to defaults, while a damaged
 * zip, an absent document.html or an outsized or deeply nested meta.json makes the package
 * corrupt.
 */
#include "orvelformat.h"

#include "documentexception.h"
#include "ziptools.h"

#include <gtest/gtest.h>

#include <zip.h>

using namespace orvel;

namespace {

QByteArray package(std::vector<ZipEntry> entries)
{
    return ZipTools::writeZip(entries);
}

// Success is reported as notFound, so a result other than corrupt doesn't by itself prove that
// decoding succeeded. The callers compare with corrupt alone.
DocumentErrorCode decodeError(const QByteArray& bytes)
{
    try {
        OrvelFormat::decode(bytes);
    } catch (const DocumentException& e) {
        return e.code();
    }
    return DocumentErrorCode::notFound;  // no failure at all
}

} // namespace

TEST(OrvelFormat, RoundTrip)
{
    const QString html = QStringLiteral("<h1>Été</h1><p>Emoji 😀, tab\t, \"quotes\" &amp; <b>gras</b></p>");
    // The four margins differ from one another, so two swapped between encode and decode would
    // show, and 12.5 checks that fractions survive.
    const PageSetup page{PaperSize::legal, PageOrientation::landscape, 12.5, 20, 25, 30,
                         QStringLiteral("En-tête"), QStringLiteral("Pied"), true};
    const OrvelContent back = OrvelFormat::decode(OrvelFormat::encode(html, page));
    EXPECT_EQ(back.html, html);
    EXPECT_EQ(back.page, page);

    const OrvelContent empty = OrvelFormat::decode(OrvelFormat::encode(QString(), PageSetup()));
    // QString equality treats null and empty alike, so this doesn't tell which of the two comes
    // back.
    EXPECT_EQ(empty.html, QString());
    EXPECT_EQ(empty.page, PageSetup());
}

TEST(OrvelFormat, PackageLayout)
{
    const QByteArray bytes = OrvelFormat::encode(QStringLiteral("<p>x</p>"), PageSetup());
    zip_error_t err;
    // The 0 tells libzip not to free the buffer. It still belongs to bytes, which must outlive the
    // archive opened on it.
    zip_source_t* src = zip_source_buffer_create(bytes.constData(), bytes.size(), 0, &err);
    zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &err);
    ASSERT_NE(za, nullptr);
    ASSERT_EQ(zip_get_num_entries(za, 0), 3);
    // The order is part of the check: the index of each entry must match its place here.
    const char* names[] = {"mimetype", "document.html", "meta.json"};
    for (int i = 0; i < 3; ++i) {
        zip_stat_t st;
        ASSERT_EQ(zip_stat_index(za, i, 0, &st), 0);
        EXPECT_STREQ(st.name, names[i]);
        EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE) << names[i];
        zip_uint8_t os;
        zip_uint32_t attr;
        zip_file_get_external_attributes(za, i, 0, &os, &attr);
        EXPECT_EQ(os, ZIP_OPSYS_UNIX);
        // The upper 16 bits hold the Unix mode: a regular file, writable by its owner and readable
        // by everyone.
        EXPECT_EQ(attr >> 16, 0100644u);
        // Zip times are commonly stored in two-second steps, so an exact comparison with the clock
        // would fail at random.
        EXPECT_LE(std::abs(st.mtime - time(nullptr)), 5);
    }
    zip_discard(za);

    const ZipPackage reader(bytes);
    // Read back through the project's own reader. The meta.json text is compared byte for byte, so
    // key order and the form "25.0" count too.
    EXPECT_EQ(reader.read(QStringLiteral("mimetype")), QByteArray("application/x-orvel-word"));
    EXPECT_EQ(reader.read(QStringLiteral("meta.json")),
              QByteArray(R"({"version":1,"page":{"paper":"a4","orientation":"portrait",)"
                         R"("marginTopMm":25.0,"marginRightMm":25.0,"marginBottomMm":25.0,)"
                         R"("marginLeftMm":25.0,"header":"","footer":"","pageNumbers":false}})"));
}

TEST(OrvelFormat, MetaVariants)
{
    // Differs from the default in paper alone, which shows for each row whether the settings were
    // used or dropped.
    const PageSetup a5 = PageSetup().copyWith({.paper = PaperSize::a5});
    struct Row
    {
        const char* name;
        // nullopt leaves the entry out of the package altogether, unlike an entry with unusable
        // content.
        std::optional<QByteArray> meta;
        PageSetup expected;
    } rows[] = {
        {"keys at the top level", QByteArray(R"({"paper":"a5"})"), a5},
        {"page member", QByteArray(R"({"version":7,"page":{"paper":"a5"}})"), a5},
        {"null page member falls back to the object", QByteArray(R"({"page":null,"paper":"a5"})"), a5},
        {"null", QByteArray("null"), PageSetup()},
        {"array", QByteArray("[1]"), PageSetup()},
        {"number", QByteArray("3"), PageSetup()},
        {"malformed JSON", QByteArray("{\"paper\":"), PageSetup()},
        {"malformed UTF-8", QByteArray("{\"header\":\"\xff\"}"), PageSetup()},
        {"margin as text", QByteArray(R"({"page":{"paper":"a5","marginTopMm":"2"}})"), PageSetup()},
        {"no meta.json", std::nullopt, PageSetup()},
    };
    // In every row the document itself must still open. One value of the wrong type discards the
    // whole setup: with the margin given as text, the valid "a5" beside it is lost as well. A
    // version of 7 is accepted.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<ZipEntry> entries = {{QStringLiteral("document.html"), "<p>x</p>"}};
        if (r.meta)
            entries.push_back({QStringLiteral("meta.json"), *r.meta});
        const OrvelContent c = OrvelFormat::decode(package(entries));
        EXPECT_EQ(c.html, QStringLiteral("<p>x</p>"));
        EXPECT_EQ(c.page, r.expected);
    }
}

TEST(OrvelFormat, InvalidUtf8InTheDocumentBecomesReplacementCharacters)
{
    // The literal is split because "b" is a hex digit and would join the \xff escape. The one bad
    // byte becomes one U+FFFD, with no windows-1252 fallback as for plain text files.
    const OrvelContent c = OrvelFormat::decode(
        package({{QStringLiteral("document.html"), QByteArray("<p>a\xff" "b</p>")}}));
    EXPECT_EQ(c.html, QStringLiteral("<p>a\uFFFDb</p>"));
}

TEST(OrvelFormat, DamagedPackagesAreCorrupt)
{
    const QByteArray good = OrvelFormat::encode(QString(5000, QLatin1Char('x')), PageSetup());
    // Changing this copy detaches it, so good stays intact for the truncated row.
    QByteArray flipped = good;
    // Inside the deflated document.html data: the CRC check must catch it.
    flipped[good.indexOf("document.html") + 40] = char(flipped[good.indexOf("document.html") + 40] ^ 0x55);
    struct Row
    {
        const char* name;
        QByteArray bytes;
    } rows[] = {
        {"empty", QByteArray()},
        {"text", QByteArray("<p>not a zip</p>")},
        {"truncated", good.left(good.size() / 2)},
        {"damaged data", flipped},
        {"a docx-like package", package({{QStringLiteral("[Content_Types].xml"), "<Types/>"},
                                         {QStringLiteral("word/document.xml"), "<w:document/>"}})},
    };
    // The last row is a readable zip without document.html, so that entry is required, whereas
    // meta.json is not.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(decodeError(r.bytes), DocumentErrorCode::corrupt);
    }
}

TEST(OrvelFormat, MetaFarBeyondAPageSetupIsCorrupt)
{
    const QByteArray deep = QByteArray(40, '[') + QByteArray(40, ']');
    // Valid JSON of just over 2 MiB, as 2 << 20 is 2,097,152 spaces, so size alone must cause the
    // refusal.
    const QByteArray padded = "{\"paper\":\"a5\"" + QByteArray(2 << 20, ' ') + "}";
    struct Row
    {
        const char* name;
        QByteArray meta;
        bool corrupt;
    } rows[] = {
        {"nested forty deep", deep, true},
        {"nested forty deep inside a page", "{\"page\":" + deep + "}", true},
        {"over a megabyte", padded, true},
        {"brackets inside a string", "{\"header\":\"" + QByteArray(40, '[') + "\\\"{\"}", false},
        {"a page at depth two", R"({"version":1,"page":{"paper":"a5"}})", false},
    };
    // Brackets inside a string don't count as nesting. In that row the string holds forty [, an
    // escaped quote and a {, so the escaped quote must not be taken for its end; the real depth is
    // one.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const QByteArray bytes = package({{QStringLiteral("document.html"), "<p>x</p>"},
                                          {QStringLiteral("meta.json"), r.meta}});
        EXPECT_EQ(decodeError(bytes) == DocumentErrorCode::corrupt, r.corrupt);
    }
}
