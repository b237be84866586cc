/*
 * Checks how font files are assigned to families by file name and then registered with Qt. The
 * matching rule is tested on bare names first, then the built font folder is checked against it,
 * so that file names, the family names inside the files and the shipped list all agree. Small
 * temporary folders cover a refused file, a folder without fonts and a missing one, with the error
 * stream captured to compare the exact messages.
 */
#include "embeddedfonts.h"
#include "fontservice.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>

#include <gtest/gtest.h>

using orvel::EmbeddedFonts;
using orvel::FontService;
using orvel::test::CerrCapture;
using orvel::test::TempDir;

namespace {

// The build folder is a string literal supplied at compile time and joined to the rest by the
// preprocessor.
const QString kBuiltFonts = QStringLiteral(ORVEL_BIN_DIR "/data/app/assets/editor/fonts");

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened yields an empty array, the same as an empty file, so callers
    // check for emptiness where it matters.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray dejaVuSans()
{
    return readAll(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
}

} // namespace

TEST(EmbeddedFonts, FilesBelongToTheFamilyTheirKeyBeginsWith)
{
    // Includes near misses: "Script-Dancing" has the words swapped, and "Liberation" is only the
    // beginning of two family names.
    const QStringList files = {
        "DancingScript-Bold.ttf", "dancing_script.ttf", "Script-Dancing.ttf",
        "GreatVibes-latin-ext-400.ttf", "Great-Vibes.ttf", "Caveat-latin-700.ttf",
        "Carlito-Regular.ttf", "LiberationSerif-Italic.ttf", "LiberationSans-Bold.ttf",
        "satisfy/Pacifico-latin-400.ttf", "Liberation.ttf",
    };
    const struct
    {
        const char* family;
        QStringList expected;
    } cases[] = {
        {"Dancing Script", {"DancingScript-Bold.ttf", "dancing_script.ttf"}},
        {"Great Vibes", {"GreatVibes-latin-ext-400.ttf", "Great-Vibes.ttf"}},
        // Only the last path component counts.
        {"Pacifico", {"satisfy/Pacifico-latin-400.ttf"}},
        {"Satisfy", {}},
        {"Caveat", {"Caveat-latin-700.ttf"}},
        {"Carlito", {"Carlito-Regular.ttf"}},
        {"Liberation Serif", {"LiberationSerif-Italic.ttf"}},
        {"Liberation Sans", {"LiberationSans-Bold.ttf"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        // Matches come back in the order of the input list. Case, underscores and hyphens do not
        // matter, so "dancing_script.ttf" fits Dancing Script.
        EXPECT_EQ(EmbeddedFonts::filesOf(c.family, files), c.expected);
    }
}

TEST(EmbeddedFonts, ShippedFontsRegisterUnderTheirFamilies)
{
    const QStringList files = QDir(kBuiltFonts).entryList({"*.ttf"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty()) << "no fonts in " << kBuiltFonts.toStdString();

    // Each built file names, inside, the family its file name assigns it to.
    QStringList assigned;
    for (const QString& family : FontService::shippedFamilies()) {
        SCOPED_TRACE(family.toStdString());
        const QStringList own = EmbeddedFonts::filesOf(family, files);
        EXPECT_FALSE(own.isEmpty());
        for (const QString& name : own) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(FontService::fontFamilies(readAll(kBuiltFonts + "/" + name)),
                      QStringList{family});
        }
        assigned += own;
    }
    assigned.sort();
    // Equal lists rule out both an unassigned file and one claimed by two families, which would
    // appear twice.
    EXPECT_EQ(assigned, files) << "a built file belongs to no shipped family";

    CerrCapture err;
    EXPECT_TRUE(EmbeddedFonts::loadFrom(kBuiltFonts));
    EXPECT_EQ(err.text(), QString());
    EXPECT_EQ(EmbeddedFonts::registeredFamilies(), FontService::shippedFamilies());
    const QStringList known = QFontDatabase::families();
    for (const QString& family : FontService::shippedFamilies())
        EXPECT_TRUE(known.contains(family)) << family.toStdString();
    // Families alone would not reveal a missing variant, so a bold and a bold italic style are
    // looked up too.
    EXPECT_TRUE(QFontDatabase::styles("Caveat").contains("Bold"));
    EXPECT_TRUE(QFontDatabase::styles("Liberation Serif").contains("Bold Italic"));
}

TEST(EmbeddedFonts, RefusedFileIsReportedAndStopsTheRegistration)
{
    TempDir dir;
    const QByteArray aFont = dejaVuSans();
    ASSERT_FALSE(aFont.isEmpty());
    // The same DejaVu bytes serve under several names, and the upper-case extension must be
    // accepted as well. The family is reported by file name, not by the name inside the font.
    dir.write("DancingScript-Test.TTF", aFont);
    dir.write("Pacifico-broken.ttf", "not a font at all");
    dir.write("Satisfy-Test.ttf", aFont);
    dir.write("Readme.ttf", aFont);

    CerrCapture err;
    EXPECT_FALSE(EmbeddedFonts::loadFrom(dir.path()));
    // Dancing Script precedes the broken Pacifico file and stays registered. Satisfy comes after
    // it and is never reached, while Readme matches no family and goes unmentioned.
    EXPECT_EQ(EmbeddedFonts::registeredFamilies(), QStringList{"Dancing Script"});
    EXPECT_EQ(err.text(), "Polices embarquées non chargées : " + dir.file("Pacifico-broken.ttf")
                              + " (format de police non reconnu)\n");
}

TEST(EmbeddedFonts, FolderWithoutFontsRegistersNothing)
{
    TempDir dir;
    // Real font data under a .txt name shows that the extension decides what is loaded.
    dir.write("notes.txt", dejaVuSans());
    CerrCapture err;
    EXPECT_TRUE(EmbeddedFonts::loadFrom(dir.path()));
    EXPECT_TRUE(EmbeddedFonts::loadFrom(dir.file("missing")));
    // If an earlier test in the same process registered fonts, this holds only when each load
    // replaces the previous list.
    EXPECT_EQ(EmbeddedFonts::registeredFamilies(), QStringList());
    EXPECT_EQ(err.text(), QString());
}
