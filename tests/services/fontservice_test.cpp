/*
 * Tests the reading of family names from font files, the merging of scanned names into a
 * catalogue, and the scan and load built on top of them. Small builders assemble font bytes by
 * hand, from integers to name table to table directory to collection, so each case can damage one
 * precise field. Folder tests write such fonts to temporary directories and compare both the names
 * found and the messages on the error stream. The load tests await a future and check that errors
 * arrive with their own type.
 */
#include "fontservice.h"

#include "testsupport.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

using orvel::FontService;
using orvel::test::CerrCapture;
using orvel::test::TempDir;

namespace {

// ---- A tiny builder of font files: just a table directory and a name table. ----

QByteArray be16(quint32 v)
{
    // Values are cut to their low 16 bits, so callers must keep counts and offsets below 65536.
    QByteArray b(2, '\0');
    qToBigEndian(quint16(v), b.data());
    return b;
}

QByteArray be32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

struct Name
{
    quint16 platform;
    quint16 language;
    quint16 nameId;
    QByteArray text;
    // Replaces the true length in the record so that it can lie about its text. Claiming 9 for the
    // 8 bytes of "Long" makes the string end one byte past the data.
    std::optional<quint16> claimedLength = {};
};

QByteArray utf16be(const QString& s)
{
    QByteArray b;
    // Works by UTF-16 code unit, so a character outside the basic plane becomes its two
    // surrogates.
    for (const QChar c : s)
        b += be16(c.unicode());
    return b;
}

Name win(quint16 nameId, quint16 language, const QString& text)
{
    return {3, language, nameId, utf16be(text)};
}

Name mac(quint16 nameId, quint16 language, const QByteArray& bytes)
{
    return {1, language, nameId, bytes};
}

QByteArray nameTable(const QList<Name>& names)
{
    QByteArray records;
    QByteArray storage;
    for (const Name& n : names) {
        // Each record takes 12 bytes: platform, encoding, language, name id, length, and the
        // offset of the text. That offset counts from the start of the storage area, so it is
        // taken before the text is appended.
        records += be16(n.platform) + be16(n.platform == 3 ? 1 : 0) + be16(n.language)
                   + be16(n.nameId) + be16(n.claimedLength.value_or(quint16(n.text.size())))
                   + be16(quint32(storage.size()));
        storage += n.text;
    }
    // The third header field tells where the storage starts: 6 header bytes plus 12 per record, so
    // 30 for two names.
    return be16(0) + be16(quint32(names.size())) + be16(6 + 12 * quint32(names.size())) + records
           + storage;
}

struct Table
{
    QByteArray tag;
    QByteArray data;
};

// One font whose table directory lies at offset `at` of the final file.
QByteArray font(const QList<Table>& tables, quint32 at = 0)
{
    const quint32 n = quint32(tables.size());
    // Version, table count and three search fields left at zero make up the 12-byte header.
    QByteArray directory = be32(0x00010000) + be16(n) + be16(0) + be16(0) + be16(0);
    QByteArray data;
    for (const Table& t : tables) {
        // An entry is tag, checksum (left at zero), offset and length, 16 bytes in all. With two
        // tables and an 8-byte cmap, the name table lands at 12 + 32 + 8 = 52.
        directory += t.tag + be32(0) + be32(at + 12 + 16 * n + quint32(data.size()))
                     + be32(quint32(t.data.size()));
        data += t.data;
    }
    return directory + data;
}

// A font with another table before its name table, so the directory search is exercised.
QByteArray named(const QList<Name>& names, quint32 at = 0)
{
    return font({{"cmap", QByteArray(8, '\0')}, {"name", nameTable(names)}}, at);
}

QByteArray family(const QString& name, quint32 at = 0)
{
    return named({win(1, 0x0409, name)}, at);
}

QByteArray collection(const QStringList& families, std::optional<quint32> claimedCount = {})
{
    // The fonts begin after a 12-byte header and one 4-byte offset per font, so at 20 for two of
    // them.
    const quint32 header = 12 + 4 * quint32(families.size());
    QByteArray offsets;
    QByteArray fonts;
    for (const QString& f : families) {
        // Table offsets inside a collection count from the start of the whole file, so each font
        // has to be built for the position it will occupy.
        const quint32 at = header + quint32(fonts.size());
        offsets += be32(at);
        fonts += family(f, at);
    }
    return QByteArray("ttcf") + be32(0x00010000)
           + be32(claimedCount.value_or(quint32(families.size()))) + offsets + fonts;
}

void patch32(QByteArray& bytes, int at, quint32 value)
{
    bytes.replace(at, 4, be32(value));
}

struct FamilyCase
{
    const char* what;
    QByteArray bytes;
    QStringList expected;
};

std::vector<FamilyCase> singleFontCases()
{
    const QByteArray valid = family("Valid");
    QByteArray nameTableAway = valid;
    // Skips the 12-byte header, the 16-byte cmap entry, and the tag and checksum of the second
    // entry, which hits the name table's offset field at byte 36.
    patch32(nameTableAway, 12 + 16 + 8, 0x7fff0000);
    // The selection cases pin down a ranking: name id 16 beats 1 even in another language, Windows
    // beats Mac, English beats other languages, and the first record wins a tie. A best candidate
    // that is blank or unreadable gives way to the next one.
    return {
        // Choosing among name records
        {"mac family first, windows english later",
         named({mac(1, 0, "Foo"), win(1, 0x0409, "Foo Pro")}), {"Foo Pro"}},
        {"typographic family in french beats family in english",
         named({win(1, 0x0409, "Foo"), win(16, 0x040C, "Foo Typo")}), {"Foo Typo"}},
        {"a later lower score does not replace",
         named({win(16, 0x040C, "Foo Typo"), win(1, 0x0409, "Foo")}), {"Foo Typo"}},
        {"equal scores: the earliest wins",
         named({win(1, 0x0409, "First"), win(1, 0x0409, "Second")}), {"First"}},
        {"mac english beats mac german", named({mac(1, 2, "Deutsch"), mac(1, 0, "English")}),
         {"English"}},
        {"windows non-english beats mac english", named({mac(1, 0, "Mac"), win(1, 0x040C, "Win")}),
         {"Win"}},
        {"unicode platform and other name ids are ignored",
         named({{0, 0, 1, utf16be("Unicode")}, win(4, 0x0409, "Full Name"), mac(1, 5, "Mac")}),
         {"Mac"}},
        {"only ignored records", named({win(4, 0x0409, "Full Name"), win(2, 0x0409, "Bold")}), {}},
        {"empty name table", named({}), {}},

        // Decoding strings
        {"mac bytes map to the same code points", named({mac(1, 0, "Caf\xE9")}), {"Café"}},
        {"odd last byte of a windows string is ignored",
         named({{3, 0x0409, 1, utf16be("AB") + "x"}}), {"AB"}},
        {"whitespace is trimmed", named({win(1, 0x0409, "  Spaced \t")}), {"Spaced"}},
        {"a blank best string falls back to the next best",
         named({win(16, 0x0409, "   "), mac(1, 0, "Fallback")}), {"Fallback"}},
        {"a string ending past the data falls back",
         named({mac(1, 0, "Short"), {3, 0x0409, 16, utf16be("Long"), 9}}), {"Short"}},

        // Malformed files
        {"no name table", font({{"cmap", QByteArray(8, '\0')}}), {}},
        {"eleven bytes", valid.left(11), {}},
        {"cut inside the table directory", valid.left(30), {}},
        // The name table starts at 52, after the directory (44 bytes) and the 8-byte cmap.
        {"cut inside the name records", valid.left(52 + 6 + 5), {}},
        {"name table offset past the data", nameTableAway, {}},
    };
}

std::vector<FamilyCase> collectionCases()
{
    QByteArray lastPastEnd = collection({"A", "B", "C"});
    // Overwrites the third offset only; a single bad offset must void the two good fonts as well.
    patch32(lastPastEnd, 12 + 8, 0x7fff0000);
    // 65 declared fonts: only 64 are read, so the 65th offset (past the data) is never used.
    QByteArray overLimit = collection(QStringList(65, QStringLiteral("Many")));
    // The 65th offset sits at byte 12 + 64 * 4 = 268. Reading it would void the file, so getting
    // "Many" back proves that it was left alone.
    patch32(overLimit, 12 + 64 * 4, 0x7fff0000);
    return {
        {"three fonts of one family", collection({"Same", "Same", "Same"}), {"Same"}},
        {"families in order without repeats", collection({"B", "A", "B"}), {"B", "A"}},
        {"a font without name table adds nothing",
         [] {
             QByteArray c = collection({"A", "B"});
             // Rename the second font's "name" tag so it has no name table.
             c.replace(c.lastIndexOf("name"), 4, "nome");
             // The replacement tag has the same length, so every offset after it remains right.
             return c;
         }(),
         {"A"}},
        {"an offset past the data voids the whole file", lastPastEnd, {}},
        {"a count beyond the offset table voids the whole file",
         collection({"A"}, 0xffffffff), {}},
        {"at most 64 fonts are read", overLimit, {"Many"}},
    };
}

void expectFamilies(const std::vector<FamilyCase>& cases)
{
    for (const FamilyCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FontService::fontFamilies(c.bytes), c.expected);
    }
}

QString longNamePath()
{
    // A component longer than any file name: testing it fails with an error other than
    // "not found", whoever runs the test.
    return QDir::tempPath() + QLatin1Char('/') + QString(300, QLatin1Char('a')) + "/fonts";
}

QStringList awaitFonts(const QFuture<QStringList>& future)
{
    return QCoro::waitFor(qCoro(future).waitForFinished());
}

// What a coroutine awaiting the future catches. QCoro's waitFor never returns when the awaited
// task throws, so the exception is caught inside the coroutine.
QCoro::Task<std::string> awaitFailure(QFuture<QStringList> future)
{
    try {
        // The exception type is reported as text, so a wrapped or replaced exception gives a
        // different word and not a hang.
        co_await future;
    } catch (const std::filesystem::filesystem_error&) {
        co_return "filesystem_error";
    } catch (...) {
        co_return "other exception";
    }
    co_return "no exception";
}

} // namespace

TEST(FontFamilies, SingleFonts)
{
    expectFamilies(singleFontCases());
}

TEST(FontFamilies, Collections)
{
    expectFamilies(collectionCases());
}

TEST(FontFamilies, RealSystemFont)
{
    QFile file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(FontService::fontFamilies(file.readAll()), QStringList{"DejaVu Sans"});
}

TEST(BuildCatalogue, ShippedFirstThenOthersDedupedAndSortedWithoutCase)
{
    // Three spellings of Arial reduce to the first one met, "ARIAL". "liberation sans" and
    // "CAVEAT" vanish because the shipped list already has them in its own spelling.
    const QStringList scanned = {"liberation sans", "ARIAL", "Calibri", "Bahnschrift", "Arial",
                                 "arial", "CAVEAT", "Zapf", "\u00C4rial"};
    // "Ä" sorts after "z" in code-unit order, whatever the locale says.
    EXPECT_EQ(FontService::buildCatalogue(scanned),
              FontService::shippedFamilies()
                  + QStringList({"ARIAL", "Bahnschrift", "Calibri", "Zapf", "\u00C4rial"}));
    // Skips the eight shipped names. Plain code-unit order would put "arial" after "Bahnschrift",
    // so this shows that case is ignored when sorting.
    EXPECT_EQ(FontService::buildCatalogue({"arial", "Bahnschrift", "Calibri"}).mid(8),
              (QStringList{"arial", "Bahnschrift", "Calibri"}));
    EXPECT_EQ(FontService::buildCatalogue({}), FontService::shippedFamilies());
}

TEST(ScanFontDirs, FoldersInOrderFirstOccurrenceKept)
{
    TempDir a;
    TempDir b;
    TempDir outside;
    // Written out of order on purpose: files are read by name, so a.TTF comes before b.ttf and
    // "ARIAL" before "Foo".
    a.write("b.ttf", family("Foo"));
    a.write("a.TTF", family("ARIAL"));
    a.write("c.otf", collection({"Foo", "Bar"}));
    a.write("fonts.txt", family("Not A Font File Name"));
    a.write("sub/deep.ttf", family("Too Deep"));
    // Forty bytes end inside the 44-byte table directory. Such a file yields no family and no
    // message.
    a.write("truncated.ttf", family("Truncated").left(40));
    ASSERT_TRUE(QDir(a.path()).mkdir("folder.ttf"));
    // Opening a pipe for reading blocks until something writes to it, so the scan would hang here
    // if it did not pass over anything but regular files.
    ASSERT_EQ(::mkfifo(QFile::encodeName(a.file("pipe.ttf")).constData(), 0600), 0);
    outside.write("target.bin", family("Linked"));
    // The extension of the link counts, not that of its target.
    ASSERT_TRUE(QFile::link(outside.file("target.bin"), a.file("d.ttc")));
    b.write("x.TTC", collection({"Arial", "Baz", "Arial"}));

    CerrCapture err;
    const QStringList found =
        FontService::scanFontDirs({a.path(), a.file("missing"), b.path(), a.path()});
    // Repeats are dropped by exact spelling only, so "ARIAL" and "Arial" both stay at this stage;
    // case is dealt with when the catalogue is built. The missing folder and the repeated one add
    // nothing.
    EXPECT_EQ(found, (QStringList{"ARIAL", "Foo", "Bar", "Linked", "Arial", "Baz"}));
    EXPECT_EQ(err.text(), QString());
}

TEST(ScanFontDirs, UnreadableFileIsReportedAndSkipped)
{
    TempDir dir;
    dir.write("a.ttf", family("Before"));
    // A link to nothing has a font's name but cannot be opened. Unlike a missing folder, it is
    // reported, and the scan goes on to the next file.
    ASSERT_TRUE(QFile::link(dir.file("nowhere.ttf"), dir.file("broken.ttf")));
    dir.write("c.ttf", family("After"));

    CerrCapture err;
    EXPECT_EQ(FontService::scanFontDirs({dir.path()}), (QStringList{"Before", "After"}));
    EXPECT_EQ(err.text(),
              "Police illisible : " + dir.file("broken.ttf") + " (No such file or directory)\n");
}

TEST(ScanFontDirs, UnlistableFolderIsReportedAndSkipped)
{
    TempDir locked;
    TempDir open;
    locked.write("a.ttf", family("Hidden"));
    open.write("a.ttf", family("Shown"));
    ASSERT_EQ(::chmod(QFile::encodeName(locked.path()).constData(), 0), 0);
    // Some users, root among them, can read the folder whatever its mode, and the case could not
    // be provoked for them.
    const bool bypassed = ::access(QFile::encodeName(locked.path()).constData(), R_OK) == 0;
    if (bypassed) {
        ::chmod(QFile::encodeName(locked.path()).constData(), 0700);
        GTEST_SKIP() << "permissions do not apply to this user";
    }

    CerrCapture err;
    // The permissions are restored right after the scan, ahead of the checks, so that the
    // temporary folder can be cleaned up.
    const QStringList found = FontService::scanFontDirs({locked.path(), open.path()});
    ::chmod(QFile::encodeName(locked.path()).constData(), 0700);
    EXPECT_EQ(found, QStringList{"Shown"});
    EXPECT_EQ(err.text(),
              "Dossier de polices illisible : " + locked.path() + " (Permission denied)\n");
}

TEST(ScanFontDirs, FolderThatCannotBeTestedFailsTheScan)
{
    TempDir dir;
    dir.write("a.ttf", family("Never"));
    // A folder that is merely absent is skipped, but one whose existence cannot be determined ends
    // the whole scan, and the names already found in the first folder are lost with it.
    EXPECT_THROW(FontService::scanFontDirs({dir.path(), longNamePath()}),
                 std::filesystem::filesystem_error);
}

TEST(FontServiceLoad, BuildsTheCatalogueOnAWorker)
{
    TempDir dir;
    dir.write("a.ttf", family("zeta"));
    dir.write("b.ttf", family("Alpha"));
    dir.write("c.ttf", family("Liberation Serif"));
    // The path is copied into the lambda, which is run on another thread. The temporary folder
    // itself stays in place until the result has been awaited.
    const QString folder = dir.path();
    const QStringList fonts =
        awaitFonts(FontService::load([folder] { return QStringList{folder}; }));
    // "Liberation Serif" is already among the shipped names and is not listed again; the other two
    // are sorted after them.
    EXPECT_EQ(fonts, FontService::shippedFamilies() + QStringList({"Alpha", "zeta"}));
}

TEST(FontServiceLoad, FilesystemErrorReachesTheAwaiterUnwrapped)
{
    QFuture<QStringList> future = FontService::load([] { return QStringList{longNamePath()}; });
    EXPECT_EQ(QCoro::waitFor(awaitFailure(future)), "filesystem_error");
    // The same exception type must also come out of the future directly, for callers that do not
    // use coroutines.
    EXPECT_THROW(future.result(), std::filesystem::filesystem_error);
}

TEST(FontServiceAvailableFonts, OneScanOfTheSystemFolders)
{
    FontService& service = FontService::instance();
    QFuture<QStringList> first = service.availableFonts();
    // Requested before the first result is awaited, so both calls have to share one scan even
    // while it is in progress.
    QFuture<QStringList> second = service.availableFonts();
    const QStringList fonts = awaitFonts(first);
    // A second scan could still be running; the shared one has finished.
    EXPECT_TRUE(second.isFinished());
    EXPECT_EQ(second.result(), fonts);

    EXPECT_EQ(fonts.mid(0, 8), FontService::shippedFamilies());
    EXPECT_TRUE(fonts.contains("DejaVu Sans"));
    // Debian installs Liberation Sans and Carlito too; they are listed once, as shipped.
    EXPECT_EQ(fonts.count("Liberation Sans"), 1);
    // Filtering without regard to case catches a second entry that differs only in spelling, which
    // an exact count would miss.
    EXPECT_EQ(fonts.filter("carlito", Qt::CaseInsensitive), QStringList{"Carlito"});
}
