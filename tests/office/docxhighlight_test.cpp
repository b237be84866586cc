/*
 * Checks that asShading() rewrites a DOCX so that text highlights become run shading with the
 * matching fill, in the document body and in the styles part. It returns a new package only when
 * something changed; an empty result means the caller keeps its own. Small packages are built in
 * memory and the rewritten parts are compared as raw XML text.
 */
#include "docxhighlight.h"

#include "packagefixtures.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;

namespace {

QString runWith(const QString& rPr)
{
    // The property string sits alone in one run, so the expected text can include the enclosing
    // rPr tags and prove that nothing else was left inside.
    return QStringLiteral("<w:p><w:r><w:rPr>") + rPr
        + QStringLiteral("</w:rPr><w:t>x</w:t></w:r></w:p>");
}

} // namespace

// Each row: the run properties before, what they hold afterwards (empty: package unchanged).
TEST(DocxHighlight, HighlightsBecomeShadingOfTheSameColour)
{
    struct Row
    {
        const char* name;
        QString rPr;
        QByteArray expected;
    };
    // The shading takes the highlight's place among the properties and replaces any shading
    // already there. A highlight of "none" is removed without adding shading, which still counts
    // as a change.
    const Row rows[] = {
        {"named colour",
         QStringLiteral("<w:b/><w:highlight w:val=\"yellow\"/><w:u w:val=\"single\"/>"),
         "<w:rPr><w:b/><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"FFFF00\"/>"
         "<w:u w:val=\"single\"/></w:rPr>"},
        {"dark colour", QStringLiteral("<w:highlight w:val=\"darkBlue\"/>"),
         "<w:rPr><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"000080\"/></w:rPr>"},
        // Word draws the highlight over the shading.
        {"over shading",
         QStringLiteral("<w:highlight w:val=\"green\"/><w:shd w:val=\"pct10\" w:fill=\"FF0000\"/>"),
         "<w:rPr><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"00FF00\"/></w:rPr>"},
        {"none", QStringLiteral("<w:i/><w:highlight w:val=\"none\"/>"), "<w:rPr><w:i/></w:rPr>"},
        {"no highlight", QStringLiteral("<w:shd w:val=\"clear\" w:fill=\"FFE599\"/>"), {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<QByteArray> out = DocxHighlight::asShading(docx(runWith(row.rPr)));
        // An empty expected value stands for an empty result, and the check also guards the
        // dereference below.
        ASSERT_EQ(out.has_value(), !row.expected.isEmpty());
        if (out) {
            // The search is on serialised text, so the order of attributes matters as well as
            // their values.
            const QByteArray xml = entry(*out, QStringLiteral("word/document.xml"));
            EXPECT_TRUE(xml.contains(row.expected)) << xml.constData();
        }
    }
}

TEST(DocxHighlight, OtherPrefixesAndUnreadablePackages)
{
    // A writer's own prefix is kept for the new element.
    const QString body = QStringLiteral(
        "<x:p xmlns:x=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><x:r>"
        "<x:rPr><x:highlight x:val=\"cyan\"/></x:rPr><x:t>x</x:t></x:r></x:p>");
    const std::optional<QByteArray> out = DocxHighlight::asShading(docx(body));
    ASSERT_TRUE(out);
    EXPECT_TRUE(entry(*out, QStringLiteral("word/document.xml"))
                    .contains("<x:rPr><x:shd x:val=\"clear\" x:color=\"auto\" "
                              "x:fill=\"00FFFF\"/>"));
    // Character styles too: the converter writes their look out as direct formatting.
    const QByteArray styles = wordPart(
        "styles", QStringLiteral("<w:style w:type=\"character\" w:styleId=\"E\"><w:rPr>"
                                 "<w:highlight w:val=\"red\"/></w:rPr></w:style>"));
    // The body holds only bold text, so a change in the styles part alone must be enough to get a
    // package back.
    const std::optional<QByteArray> styled = DocxHighlight::asShading(
        docx(runWith(QStringLiteral("<w:b/>")), {{QStringLiteral("word/styles.xml"), styles}}));
    ASSERT_TRUE(styled);
    EXPECT_TRUE(entry(*styled, QStringLiteral("word/styles.xml"))
                    .contains("<w:rPr><w:shd w:val=\"clear\" w:color=\"auto\" "
                              "w:fill=\"FF0000\"/>"));
    // Neither bytes that are no ZIP nor a ZIP without Word parts may raise an error; both give an
    // empty result.
    EXPECT_FALSE(DocxHighlight::asShading(QByteArray("junk")));
    EXPECT_FALSE(DocxHighlight::asShading(ZipTools::buildZip({{QStringLiteral("a.txt"), "a"}})));
    // Colours come back with a leading #, unlike the fill attribute, and an unknown name gives an
    // empty string.
    EXPECT_EQ(DocxHighlight::colourOf(QStringLiteral("lightGray")), QStringLiteral("#C0C0C0"));
    EXPECT_EQ(DocxHighlight::colourOf(QStringLiteral("purple")), QString());
}
