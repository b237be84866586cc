/*
 * Checks how startsAsOverrides() moves the start number of a list's first level out of the shared
 * definition and into the list that uses it. The helpers assemble a numbering part from levels,
 * definitions and lists, and rewrite() wraps it in a package and runs the conversion. An empty
 * result means that nothing had to change.
 */
#include "docxnumbering.h"

#include "packagefixtures.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;

namespace {

QString level(int ilvl, int start)
{
    // The level text is added afterwards: arg() would fill its "%1" too.
    return QStringLiteral("<w:lvl w:ilvl=\"%1\"><w:start w:val=\"%2\"/>"
                          "<w:numFmt w:val=\"decimal\"/>")
               .arg(ilvl)
               .arg(start)
        + QStringLiteral("<w:lvlText w:val=\"%1.\"/></w:lvl>");
}

QString abstractNum(int id, const QString& levels)
{
    // The id must be filled in before the levels: they contain a literal "%1." of their own, which
    // a later arg() would overwrite.
    return QStringLiteral("<w:abstractNum w:abstractNumId=\"%1\">%2</w:abstractNum>")
        .arg(id)
        .arg(levels);
}

QString num(int id, int abstractId, const QString& overrides = {})
{
    // Overrides go last, after the reference to the definition, where the rewritten list is also
    // expected to carry them.
    return QStringLiteral("<w:num w:numId=\"%1\"><w:abstractNumId w:val=\"%2\"/>%3</w:num>")
        .arg(id)
        .arg(abstractId)
        .arg(overrides);
}

std::optional<QByteArray> rewrite(const QString& numbering)
{
    return DocxNumbering::startsAsOverrides(
        docx(QStringLiteral("<w:p/>"),
             {{QStringLiteral("word/numbering.xml"), wordPart("numbering", numbering)}}));
}

} // namespace

// Each row: numbering.xml's content, and the pieces of the rewritten one (none: unchanged).
TEST(DocxNumbering, FirstLevelStartsBecomeOverridesOfTheirOneList)
{
    struct Row
    {
        const char* name;
        QString numbering;
        std::vector<QByteArray> expected;
    };
    // Only a first level that does not start at 1 is moved, and only if exactly one list uses the
    // definition and has no start of its own. In the first row the level goes from 10 to 1 and
    // list 6 gets the 10 as its override. A start of 0 is moved as well, so zero is not mistaken
    // for a missing value.
    const Row rows[] = {
        {"list starting at 10",
         abstractNum(1, level(0, 10) + level(1, 1)) + num(6, 1),
         {"<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>",
          "<w:num w:numId=\"6\"><w:abstractNumId w:val=\"1\"/><w:lvlOverride w:ilvl=\"0\">"
          "<w:startOverride w:val=\"10\"/></w:lvlOverride></w:num>"}},
        {"start 0", abstractNum(1, level(0, 0)) + num(2, 1),
         {"<w:startOverride w:val=\"0\"/>"}},
        {"starts at 1", abstractNum(1, level(0, 1)) + num(2, 1), {}},
        // Only where the converter writes the level's start in place of the number.
        {"second level starting at 5", abstractNum(1, level(0, 1) + level(1, 5)) + num(2, 1), {}},
        // Word counts two lists of one definition on from one another.
        {"definition shared", abstractNum(1, level(0, 4)) + num(2, 1) + num(3, 1), {}},
        {"list with its own start",
         abstractNum(1, level(0, 4))
             + num(2, 1, QStringLiteral("<w:lvlOverride w:ilvl=\"0\"><w:startOverride "
                                        "w:val=\"2\"/></w:lvlOverride>")),
         {}},
        {"definition unused", abstractNum(1, level(0, 4)), {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<QByteArray> out = rewrite(row.numbering);
        // Ends the test if a package appears where none is expected, or the reverse.
        ASSERT_EQ(out.has_value(), !row.expected.empty());
        if (!out)
            continue;
        const QByteArray xml = entry(*out, QStringLiteral("word/numbering.xml"));
        for (const QByteArray& piece : row.expected)
            EXPECT_TRUE(xml.contains(piece)) << xml.constData();
        // The document part must stay byte for byte the same, since only the numbering is
        // rewritten.
        EXPECT_EQ(entry(*out, QStringLiteral("word/document.xml")),
                  docxDocument(QStringLiteral("<w:p/>")));
    }
}

TEST(DocxNumbering, PackagesWithoutNumbering)
{
    // A missing numbering part, bytes that are no package and numbering XML that breaks off all
    // give an empty result.
    EXPECT_FALSE(DocxNumbering::startsAsOverrides(docx(QStringLiteral("<w:p/>"))));
    EXPECT_FALSE(DocxNumbering::startsAsOverrides(QByteArray("junk")));
    EXPECT_FALSE(DocxNumbering::startsAsOverrides(
        docx(QStringLiteral("<w:p/>"), {{QStringLiteral("word/numbering.xml"), "<w:numbering"}})));
}
