/*
 * Checks the ZIP and XML helpers under the office formats: reading parts within size limits,
 * rebuilding an archive, turning ODF paragraphs into text, and parsing XML without pulling in
 * outside files. The ZIP tests build archives in memory, some with their headers patched by
 * withDeclaredSize, and read them back through ZipPackage. Where the order and compression of
 * entries matter, layout asks libzip for them directly. The XML tests parse small documents
 * written inline. The tests share no state, so they can run in any order.
 */
#include "odtxml.h"
#include "packagefixtures.h"
#include "testsupport.h"
#include "ziptools.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <zip.h>

#include <tuple>

using namespace orvel;
using namespace orvel::test;

namespace {

struct StoredEntry
{
    QString name;
    bool stored;
};

// Gives the entries in the archive's own index order. The buffer source is made with a free flag
// of 0, so libzip works on the caller's bytes without owning them: they must stay alive until the
// archive is discarded.
std::vector<StoredEntry> layout(const QByteArray& bytes)
{
    zip_error_t error;
    zip_source_t* src = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0,
                                                 &error);
    zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &error);
    std::vector<StoredEntry> out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, zip_uint64_t(i), 0, &st);
        // st.name points into memory that belongs to the archive, so it is copied into a QString
        // before the archive goes away.
        out.push_back({QString::fromUtf8(st.name), st.comp_method == ZIP_CM_STORE});
    }
    // Closes the archive without writing anything, and frees the source too, which the archive
    // took over when it was opened.
    zip_discard(za);
    return out;
}

// The archive with the named entry's uncompressed size rewritten in both of its headers, as a
// hostile or damaged file may give it.
QByteArray withDeclaredSize(QByteArray zip, const QByteArray& name, quint32 size)
{
    // Writes the size with its lowest byte first, as ZIP headers hold it: 1000 becomes E8 03 00
    // 00, and 0xF0000000 becomes 00 00 00 F0. The archive came in by value, so the caller's copy
    // keeps its true sizes.
    const auto put = [&](qsizetype at) {
        for (int i = 0; i < 4; ++i)
            zip[at + i] = char((size >> (8 * i)) & 0xFF);
    };
    // Local header, then the central directory's: signature, size offset, name offset.
    for (const auto& [signature, sizeAt, nameAt] : {std::tuple{QByteArray("PK\x03\x04"), 22, 30},
                                                    std::tuple{QByteArray("PK\x01\x02"), 24, 46}}) {
        // The signature's bytes can also turn up inside compressed data, so a hit counts only if
        // the entry's name stands at the name offset of that header. The search then goes on one
        // byte further.
        for (qsizetype at = zip.indexOf(signature); at >= 0; at = zip.indexOf(signature, at + 1)) {
            if (zip.mid(at + nameAt, name.size()) == name)
                put(at + sizeAt);
        }
    }
    return zip;
}

} // namespace

TEST(ZipTools, PartsLargerThanADocumentGivesAreRefused)
{
    // 22 MiB of zeros. Three of them make 66 MiB, close to the 65 MiB of noise below, so the two
    // big parts differ in how well they deflate and hardly in size.
    const QByteArray zeros(22 << 20, '\0');
    QByteArray noise(65 << 20, Qt::Uninitialized);
    // The fixed seed gives the same noise on every run. fillRange counts 32-bit words, hence the
    // division by four.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    const QByteArray honest =
        ZipTools::writeZip({{QStringLiteral("small.xml"), QByteArray(2000, 'x')},
                            {QStringLiteral("bomb.xml"), zeros + zeros + zeros, 1},
                            {QStringLiteral("noise.bin"), noise, 0}});
    // small.xml holds 2000 bytes, so the limits 2000 and 1999 pin the boundary: a part exactly at
    // the limit is read, one byte more is refused. The last two rows declare a false size, once
    // far too large and once too small, so neither the header nor the inflated data can be relied
    // on alone.
    struct Row
    {
        const char* name;
        QByteArray zip;
        const char* entry;
        qsizetype maxSize;
        bool refused;
    } rows[] = {
        {"a part within its limit", honest, "small.xml", 2000, false},
        {"a part over the caller's limit", honest, "small.xml", 1999, true},
        {"deflated a thousand to one", honest, "bomb.xml", ZipPackage::kMaxEntrySize, true},
        {"large but hardly deflated", honest, "noise.bin", ZipPackage::kMaxEntrySize, false},
        {"declared gigabytes", withDeclaredSize(honest, "small.xml", 0xF0000000u), "small.xml",
         ZipPackage::kMaxEntrySize, true},
        {"declared smaller than it inflates", withDeclaredSize(honest, "bomb.xml", 1000),
         "bomb.xml", ZipPackage::kMaxEntrySize, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Opened outside the expectations, so a throw here fails the test: archives with false
        // sizes must still open, and the refusal has to come from read.
        const ZipPackage package(r.zip);
        if (r.refused)
            EXPECT_THROW(package.read(QString::fromLatin1(r.entry), r.maxSize), PackageError);
        else
            EXPECT_NO_THROW(package.read(QString::fromLatin1(r.entry), r.maxSize));
    }

    // Parts each under the grace still count together: many small bombs are one large one.
    const QByteArray many = ZipTools::writeZip({{QStringLiteral("a"), zeros, 1},
                                                {QStringLiteral("b"), zeros, 1},
                                                {QStringLiteral("c"), zeros, 1}});
    // One package serves all three reads. The first two bring the total to 22 and 44 MiB and pass;
    // the third would make it 66 MiB and is refused, although it is no larger than the others.
    const ZipPackage package(many);
    EXPECT_EQ(package.read(QStringLiteral("a")), zeros);
    EXPECT_EQ(package.read(QStringLiteral("b")), zeros);
    EXPECT_THROW(package.read(QStringLiteral("c")), PackageError);
}

TEST(ZipTools, RebuildKeepsOrderMovesMimetypeFirstAndDropsFolders)
{
    // mimetype stands third and a folder entry lies between the files, so the rebuild has one
    // entry to move and one to drop.
    const QByteArray source = ZipTools::buildZip({{QStringLiteral("content.xml"), "<c/>"},
                                                  {QStringLiteral("Pictures/"), QByteArray()},
                                                  {QStringLiteral("mimetype"), "application/x"},
                                                  {QStringLiteral("styles.xml"), "<s/>"}});
    const ZipPackage package(source);
    // styles.xml is in the source and gets its new content at its old place; new.xml is not, and
    // goes to the end.
    const QByteArray rebuilt = ZipTools::rebuildZip(
        package, {{QStringLiteral("new.xml"), "<n/>"}, {QStringLiteral("styles.xml"), "<t/>"}});
    const std::vector<StoredEntry> entries = layout(rebuilt);
    // An ASSERT, because the lines below index the vector. The folder is gone and new.xml has come
    // in, so four in and four out.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, QStringLiteral("mimetype"));
    // ODF wants mimetype first and uncompressed, so that the type can be read at a fixed place
    // near the start of the file.
    EXPECT_TRUE(entries[0].stored);
    EXPECT_EQ(entries[1].name, QStringLiteral("content.xml"));
    EXPECT_FALSE(entries[1].stored);
    EXPECT_EQ(entries[2].name, QStringLiteral("styles.xml"));
    EXPECT_EQ(entries[3].name, QStringLiteral("new.xml"));
    EXPECT_EQ(entry(rebuilt, QStringLiteral("styles.xml")), QByteArray("<t/>"));
    EXPECT_EQ(entry(rebuilt, QStringLiteral("mimetype")), QByteArray("application/x"));

    // A DOCX has no mimetype and gets none.
    const QByteArray docxBytes = docx(QStringLiteral("<w:p/>"));
    const ZipPackage docxPackage(docxBytes);
    for (const StoredEntry& e : layout(ZipTools::rebuildZip(docxPackage, {})))
        EXPECT_NE(e.name, QStringLiteral("mimetype"));

    // The right signature is not enough to open. The length of 15 covers the four signature bytes
    // and the eleven after them.
    EXPECT_THROW(ZipPackage(QByteArray("PK\x03\x04 not really", 15)), PackageError);
    // A ZIP keeps its central directory at the end, so the first half of a file has no list of
    // entries.
    EXPECT_THROW(ZipPackage(docxBytes.left(docxBytes.size() / 2)), PackageError);
}

TEST(OdtXml, ParagraphAndBlockText)
{
    const OdtXml::XmlDoc doc = OdtXml::parse(
        (QStringLiteral("<style:header") + odfNamespaces()
         + QStringLiteral(
             ">"
             "<text:p>  </text:p>"
             "<text:p>a<text:s text:c=\"3\"/>b<text:s text:c=\"x\"/>c<text:tab/>d</text:p>"
             "<text:h>Titre<text:line-break/> suite </text:h>"
             "<text:p>Page <text:page-number>7</text:page-number><!-- n --> de "
             "<text:page-count>9</text:page-count></text:p>"
             "<text:p> <text:span><text:page-number>7</text:page-number></text:span></text:p>"
             "<text:p/>"
             "</style:header>"))
            .toUtf8());
    const pugi::xml_node header = doc->document_element();
    // Steps over the blank first paragraph to the one with the counted spaces.
    const auto [para1Field, para1]
        = OdtXml::odfParagraphText(first(header, "text:p").next_sibling());
    EXPECT_FALSE(para1Field);
    // The count of 3 gives three spaces, the unreadable count "x" falls back to one, and the tab
    // becomes one space.
    EXPECT_EQ(para1, QStringLiteral("a   b c d"));
    const auto [field, text] = OdtXml::odfBlockText(header);
    // The page number alone is the page setup's page numbers; inside text, fields stay there.
    EXPECT_TRUE(field);
    // The blank, empty and number-only paragraphs leave no line. The line break becomes a newline
    // without the space that followed it, and the XML comment between the text and the second
    // field leaves no trace.
    EXPECT_EQ(text, QStringLiteral("a   b c d\nTitre\nsuite\nPage {PAGE} de {NUMPAGES}"));
    // A null node gives no field and an empty text, so callers can pass on the result of a failed
    // lookup.
    EXPECT_EQ(OdtXml::odfBlockText(pugi::xml_node()), std::make_pair(false, QString()));
}

TEST(OdtXml, ExternalEntitiesAreNeverExpanded)
{
    TempDir dir;
    // The entity names a file that exists, so an expansion would show in the output and could not
    // fail merely for want of the file.
    dir.write(QStringLiteral("secret.txt"), "TOP-SECRET");
    const QByteArray xml = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file://"
                           + dir.file(QStringLiteral("secret.txt")).toUtf8()
                           + "\">]><r>&x;</r>";
    // Stands outside any expectation: the reference must not make the parse throw, it just must
    // not bring in the file's content.
    const OdtXml::XmlDoc doc = OdtXml::parse(xml);
    EXPECT_FALSE(OdtXml::serialize(*doc).contains("TOP-SECRET"));
    // Mismatched tags throw, so the caller gets no partial tree.
    EXPECT_THROW(OdtXml::parse("<r><unclosed></r>"), OdtXml::XmlError);
}
