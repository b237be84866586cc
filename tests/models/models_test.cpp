/*
 * Pins down the value types of the document model: formats, page setup, editor state, statistics,
 * loaded documents and exceptions. Much of it feeds JSON to the fromJson() readers and checks
 * three things: missing keys take defaults, fractions are cut where a whole number is wanted, and
 * a value of the wrong type either falls back or throws std::invalid_argument, depending on the
 * field. The tests build their own values and can run in any order. The exception test alone
 * changes shared state, the SettingsService, and resets it before and after.
 */
#include "docformat.h"
#include "docstats.h"
#include "documentexception.h"
#include "editorstate.h"
#include "loadeddocument.h"
#include "pagesetup.h"
#include "settingsservice.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

using namespace orvel;

TEST(DocFormat, FromPath)
{
    // The text after the last dot of the file name decides, whatever its case: archive.docx.orvel
    // is orvel, not docx. A dot in a folder name, as in /home/u.v/file, does not count, and an
    // unknown or absent extension gives nullopt.
    struct Row
    {
        const char* path;
        std::optional<DocFormat> format;
    } rows[] = {
        {"/home/u/Rapport.DOCX", DocFormat::docx},
        {"page.HTM", DocFormat::html},
        {"page.html", DocFormat::html},
        {"notes.md", std::nullopt},
        {"/home/u/README", std::nullopt},
        {"archive.docx.orvel", DocFormat::orvel},
        {"/home/u.v/file", std::nullopt},
        {"lettre.rtf", DocFormat::rtf},
    };
    for (const Row& r : rows)
        EXPECT_EQ(DocFormats::fromPath(QString::fromUtf8(r.path)), r.format) << r.path;
}

TEST(DocFormat, Table)
{
    QStringList savable;
    for (DocFormat f : DocFormats::all()) {
        if (DocFormats::canSave(f))
            savable << DocFormats::extension(f);
    }
    // Lists compare in order, so this fixes the order of DocFormats::all() as well as which
    // formats can be saved.
    EXPECT_EQ(savable, (QStringList{"docx", "odt", "pdf", "txt", "orvel"}));
    EXPECT_FALSE(DocFormats::needsLibreOffice(DocFormat::orvel));
    EXPECT_TRUE(DocFormats::needsLibreOffice(DocFormat::pdf));
    EXPECT_EQ(DocFormats::colorValue(DocFormat::orvel), 0xFF1E4FD8u);
    EXPECT_EQ(DocFormats::label(DocFormat::doc), QStringLiteral("Document Word 97-2003"));
}

TEST(PageSetup, OrientationSwapsTheSize)
{
    // Starts from the default page, A4 portrait with 25 mm margins. Landscape swaps 210 × 297 to
    // 297 × 210.
    const PageSetup landscape = PageSetup().copyWith({.orientation = PageOrientation::landscape});
    EXPECT_EQ(landscape.widthMm(), 297);
    EXPECT_EQ(landscape.heightMm(), 210);
    const Json args = landscape.toPageArgs();
    // The comparison is on text, so key order counts, and so does the type: a size stored as an
    // integer would print 297 instead of 297.0.
    EXPECT_EQ(args.dump(), R"({"widthMm":297.0,"heightMm":210.0,"marginTopMm":25.0,)"
                           R"("marginRightMm":25.0,"marginBottomMm":25.0,"marginLeftMm":25.0})");
    const PageSetup letter = PageSetup().copyWith({.paper = PaperSize::letter});
    EXPECT_DOUBLE_EQ(letter.widthMm(), 215.9);
}

TEST(PageSetup, Json)
{
    EXPECT_EQ(PageSetup::fromJson(Json::object()), PageSetup());
    // Unknown names for paper and orientation quietly give the defaults; a value of the wrong JSON
    // type, further down, throws instead.
    EXPECT_EQ(PageSetup::fromJson(Json::parse(R"({"paper":"b5","orientation":"sideways"})")),
              PageSetup());
    // Whole numbers are accepted for margins, and a side left out keeps its default of 25.
    const PageSetup ints = PageSetup::fromJson(Json::parse(R"({"marginTopMm":20,"marginLeftMm":12.5})"));
    EXPECT_EQ(ints.marginTopMm, 20.0);
    EXPECT_EQ(ints.marginLeftMm, 12.5);
    EXPECT_EQ(ints.marginRightMm, 25.0);

    // The four margins follow the order top, right, bottom, left. Their values differ so that two
    // swapped sides would show in the dump.
    const PageSetup full{PaperSize::a5, PageOrientation::landscape, 15, 20, 25, 30,
                         QStringLiteral("Ligne 1\nLigne 2"), QStringLiteral("Pied « é »"), true};
    EXPECT_EQ(full.toJson().dump(),
              R"({"paper":"a5","orientation":"landscape","marginTopMm":15.0,"marginRightMm":20.0,)"
              R"("marginBottomMm":25.0,"marginLeftMm":30.0,"header":"Ligne 1\nLigne 2",)"
              R"("footer":"Pied « é »","pageNumbers":true})");
    EXPECT_EQ(PageSetup::fromJson(full.toJson()), full);
    EXPECT_EQ(full.toHeaderFooterArgs().dump(),
              R"({"header":"Ligne 1\nLigne 2","footer":"Pied « é »","pageNumbers":true})");

    // None of these is converted or ignored: a number in quotes, 1 for a boolean and an array in
    // place of the object are each refused.
    for (const char* bad : {R"({"marginTopMm":"20"})", R"({"header":3})", R"({"pageNumbers":1})",
                            R"({"paper":4})", "[]"}) {
        EXPECT_THROW(PageSetup::fromJson(Json::parse(bad)), std::invalid_argument) << bad;
    }
}

// Page setups read from files keep to what the margins dialog allows.
TEST(PageSetup, WithinLimits)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        PaperSize paper;
        std::array<double, 4> margins;  // top, right, bottom, left
        std::array<double, 4> kept;
    };
    // A margin is first brought into 0 to 100 mm, and one that is not finite becomes 25. If two
    // opposite margins then leave less than 30 mm of text, both shrink by the same factor. A5 is
    // 148 mm wide, so 118 mm are free for side margins: 100 + 100 is scaled by 118/200 to 59 + 59.
    // Its height of 210 mm leaves 180, hence 90 + 90. On A4, 90 + 90 leaves exactly 30 and stays
    // as it is.
    const Case cases[] = {
        {"ordinary", PaperSize::a4, {25, 20, 25, 20}, {25, 20, 25, 20}},
        {"9 + 9 cm across A4 leave 3 cm", PaperSize::a4, {20, 90, 20, 90}, {20, 90, 20, 90}},
        {"huge, negative, not numbers", PaperSize::a4, {1e9, -5, nan, inf}, {100, 0, 25, 25}},
        {"10 + 10 cm across A5 shrink in proportion", PaperSize::a5, {10, 100, 10, 100},
         {10, 59, 10, 59}},
        {"a text area too short", PaperSize::a5, {100, 10, 100, 10}, {90, 10, 90, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageSetup page;
        page.paper = c.paper;
        page.marginTopMm = c.margins[0];
        page.marginRightMm = c.margins[1];
        page.marginBottomMm = c.margins[2];
        page.marginLeftMm = c.margins[3];
        const PageSetup kept = page.withinLimits();
        EXPECT_DOUBLE_EQ(kept.marginTopMm, c.kept[0]);
        EXPECT_DOUBLE_EQ(kept.marginRightMm, c.kept[1]);
        EXPECT_DOUBLE_EQ(kept.marginBottomMm, c.kept[2]);
        EXPECT_DOUBLE_EQ(kept.marginLeftMm, c.kept[3]);
        // The slack of 1e-9 absorbs rounding from the scaling.
        EXPECT_GE(kept.widthMm() - kept.marginLeftMm - kept.marginRightMm, 30 - 1e-9);
    }
    // The native package's record goes through it.
    const PageSetup read = PageSetup::fromJson(Json::parse(R"({"marginLeftMm": 1e9, "marginTopMm": -3})"));
    // 100 + 25 leaves 85 mm of the 210 across A4, so the left margin is capped but not scaled
    // down.
    EXPECT_DOUBLE_EQ(read.marginLeftMm, 100);
    EXPECT_DOUBLE_EQ(read.marginTopMm, 0);
}

TEST(PageSetup, EqualityAndHash)
{
    const PageSetup a = PageSetup().copyWith({.footer = QStringLiteral("a")});
    const PageSetup b = PageSetup().copyWith({.footer = QStringLiteral("b")});
    EXPECT_NE(a, b);
    const PageSetup a2 = PageSetup().copyWith({.footer = QStringLiteral("a")});
    EXPECT_EQ(a, a2);
    // Equal pages must hash alike in both Qt and standard containers. Nothing is asked of the
    // hashes of a and b, since unequal values may collide.
    EXPECT_EQ(qHash(a), qHash(a2));
    EXPECT_EQ(std::hash<PageSetup>()(a), std::hash<PageSetup>()(a2));
}

TEST(EditorState, FromJson)
{
    // The string "true" does not count as true and leaves bold off, without an error. The heading
    // level 2.9 is cut to 2, not rounded to 3, and the missing alignment becomes left.
    const EditorState s = EditorState::fromJson(Json::parse(
        R"({"bold":"true","italic":true,"heading":2.9,"fontSize":11,"fontFamily":"Carlito",
            "link":"https://a.b","inTable":true,"inCadre":true,"cadre":{"style":"dashed"},
            "canUndo":true})"));
    EXPECT_FALSE(s.text.bold);
    EXPECT_TRUE(s.text.italic);
    EXPECT_EQ(s.paragraph.heading, 2);
    EXPECT_EQ(s.paragraph.align, QStringLiteral("left"));
    EXPECT_EQ(s.text.fontSize, 11.0);
    EXPECT_EQ(s.text.fontFamily, QStringLiteral("Carlito"));
    EXPECT_EQ(s.text.link, QStringLiteral("https://a.b"));
    EXPECT_TRUE(s.table.inTable);
    EXPECT_TRUE(s.inCadre);
    ASSERT_TRUE(s.cadre.has_value());
    EXPECT_EQ((*s.cadre)["style"], "dashed");
    EXPECT_TRUE(s.canUndo);
    EXPECT_FALSE(s.canRedo);
    EXPECT_FALSE(s.object.has_value());
    EXPECT_FALSE(EditorState::fromJson(Json::parse(R"({})")).text.link.has_value());

    // Unlike a flag such as bold, these fields reject a value of the wrong type.
    for (const char* bad : {R"({"fontFamily":3})", R"({"fontSize":"11"})", R"({"cadre":[1]})",
                            R"({"align":true})", R"([])"})
        EXPECT_THROW(EditorState::fromJson(Json::parse(bad)), std::invalid_argument) << bad;
}

TEST(EditorState, SelectedObject)
{
    // The stacking value z is a whole number, so 3.7 becomes 3, while x, y and the width keep
    // their fractions.
    const EditorState image = EditorState::fromJson(Json::parse(
        R"({"object":{"kind":"image","wrap":"squareLeft","widthCm":4.5,"x":1.25,"y":-2,
                      "z":3.7,"src":"data:"}})"));
    ASSERT_TRUE(image.object.has_value());
    const ObjectState& o = *image.object;
    EXPECT_EQ(o.kind, "image");
    EXPECT_EQ(o.wrap, "squareLeft");
    EXPECT_EQ(o.widthCm, 4.5);
    EXPECT_EQ(o.x, 1.25);
    EXPECT_EQ(o.y, -2);
    EXPECT_EQ(o.z, 3);
    // Members of one kind only are kept as sent.
    EXPECT_EQ(o.json["src"], "data:");
    EXPECT_TRUE(image.isObject("image"));
    EXPECT_FALSE(image.isObject("shape"));

    // Placement defaults: inline, no width, at the origin.
    const ObjectState shape =
        *EditorState::fromJson(Json::parse(R"({"object":{"kind":"shape"}})")).object;
    EXPECT_EQ(shape.wrap, "inline");
    EXPECT_FALSE(shape.widthCm.has_value());
    EXPECT_EQ(shape.x, 0);
    EXPECT_EQ(shape.z, 0);
    // A null object means that nothing is selected, the same as leaving the key out.
    EXPECT_FALSE(EditorState::fromJson(Json::parse(R"({"object":null})")).object.has_value());
    // Equality reaches into the selected object, so a move from x 1 to x 2 makes a different
    // state.
    EXPECT_NE(EditorState::fromJson(Json::parse(R"({"object":{"kind":"shape","x":1}})")),
              EditorState::fromJson(Json::parse(R"({"object":{"kind":"shape","x":2}})")));

    // Once an object is given it must be a JSON object with a string kind, so {} throws as well;
    // its placement fields may be absent but not of the wrong type.
    for (const char* bad :
         {R"({"object":true})", R"({"object":{}})", R"({"object":{"kind":1}})",
          R"({"object":{"kind":"image","wrap":2}})", R"({"object":{"kind":"image","x":"1"}})",
          R"({"object":{"kind":"image","widthCm":"4"}})", R"({"object":{"kind":"image","z":[]}})"})
        EXPECT_THROW(EditorState::fromJson(Json::parse(bad)), std::invalid_argument) << bad;
}

TEST(DocStats, FromJson)
{
    const DocStats empty = DocStats::fromJson(Json::object());
    EXPECT_EQ(empty.words, 0);
    EXPECT_EQ(empty.pages, 1);
    EXPECT_EQ(empty.currentPage, 1);
    // This reader is lenient: 12.7 words are cut to 12, and the page number sent as a string falls
    // back to 1 instead of throwing.
    const DocStats s = DocStats::fromJson(
        Json::parse(R"({"words":12.7,"chars":80,"pages":3,"currentPage":"2"})"));
    EXPECT_EQ(s.words, 12);
    EXPECT_EQ(s.chars, 80);
    EXPECT_EQ(s.pages, 3);
    EXPECT_EQ(s.currentPage, 1);
}

TEST(LoadedDocument, Title)
{
    LoadedDocument d;
    EXPECT_FALSE(d.title().has_value());
    // Just the last extension goes, so ".v2" stays in the title. A stored title, set next, wins
    // over the file name.
    d.path = QStringLiteral("/home/u/Lettre à Paul.v2.docx");
    EXPECT_EQ(d.title(), QStringLiteral("Lettre à Paul.v2"));
    d.storedTitle = QStringLiteral("Modèle");
    EXPECT_EQ(d.title(), QStringLiteral("Modèle"));
}

TEST(DocumentException, DefaultMessagesFollowTheLanguage)
{
    test::TempDir dir;
    // Clears settings that an earlier test in the same process may have left; without them the
    // default message is in French.
    SettingsService::reset();
    EXPECT_EQ(DocumentException(DocumentErrorCode::corrupt).message(),
              QStringLiteral("Le document est endommagé ou illisible."));
    SettingsService& s = SettingsService::init(dir.file(QStringLiteral("settings.json")));
    s.update([](const AppSettings& a) { return a.copyWith({.language = QStringLiteral("en")}); });
    const DocumentException e(DocumentErrorCode::notFound);
    EXPECT_EQ(e.code(), DocumentErrorCode::notFound);
    EXPECT_EQ(e.message(), QStringLiteral("The file was not found."));
    EXPECT_STREQ(e.what(), "The file was not found.");
    // A message given by the caller replaces the default text for the code.
    EXPECT_EQ(DocumentException(DocumentErrorCode::conversionFailed, QStringLiteral("soffice: 1")).message(),
              QStringLiteral("soffice: 1"));
    // Keeps the English setting from leaking into tests that run later.
    SettingsService::reset();
}
