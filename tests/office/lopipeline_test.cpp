/*
 * Feeds hand-written HTML and CSS strings to the text functions of LoPipeline and compares what
 * comes back. Each test is a table of inputs with expected results, run in a loop that reports the
 * row's name or its input on failure. The three rewriting functions are compared character by
 * character, so the expected strings also pin the markup that has to pass through unchanged. The
 * page rule is parsed instead, into millimetres, and compared with a tolerance.
 */
#include "lopipeline.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

using namespace orvel;

// What styles give reaches the page as the head's style blocks; nothing from the body.
TEST(LoPipeline, HeadStyles)
{
    // The expected styles are the blocks in document order with nothing between them; tags,
    // attributes and letter case stay as they were in the input.
    struct Row
    {
        const char* name;
        QString document;
        QString styles;
    };
    // The line breaks and tabs are part of the expected text: a block is returned with its inner
    // whitespace.
    const QString rule = QStringLiteral("<style type=\"text/css\">\n\t\th1 { color: #2f5496 }\n"
                                        "\t</style>");
    // Tag names match in either case, and an end tag may have a space before its '>'. The title
    // between two blocks is dropped. A style with no head around it gives an empty result, just
    // like one that comes after the body tag.
    const Row rows[] = {
        {"the converter's head",
         QStringLiteral("<html><head><meta charset=\"utf-8\"/>%1</head><body><p>x</p></body>")
             .arg(rule),
         rule},
        {"two blocks, upper case",
         QStringLiteral("<HEAD><STYLE>p { }</STYLE><title>t</title><style media=\"x\">a { }"
                        "</style ></HEAD><BODY lang=\"fr\">"),
         QStringLiteral("<STYLE>p { }</STYLE><style media=\"x\">a { }</style >")},
        {"a style inside the body is not the head's",
         QStringLiteral("<head></head><body><style>p { }</style></body>"), QString()},
        {"no body at all", QStringLiteral("<style>p { }</style><p>x</p>"), QString()},
        {"no style", QStringLiteral("<head><title>t</title></head><body></body>"), QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A null QString converts to an empty std::string, so QString() in a row simply means that
        // no style is expected.
        EXPECT_EQ(LoPipeline::headStyles(row.document).toStdString(), row.styles.toStdString());
    }
}

// Pictures the converter would only link to (or take in from any local file) go; pictures that
// carry their data stay, and nothing else changes.
TEST(LoPipeline, WithoutLinkedPictures)
{
    const QString png = QStringLiteral("data:image/png;base64,iVBORw0KGgo=");
    // The alt text has a '>' inside its quotes; a scan that took it for the end of the tag would
    // cut the picture in two. The row below uses this string as both input and expected output.
    const QString kept = QStringLiteral("<p>a</p><img src=\"%1\" alt=\"x > y\"><p>b</p>").arg(png);
    // A link is removed in one of three ways. An img tag goes as a whole, a background attribute
    // goes alone and leaves its element in place, and a CSS url(...) turns into none while the
    // rest of the declaration stays. A style attribute that is rewritten comes back in double
    // quotes, as the single-quoted td shows, while one holding a data URL keeps its exact text.
    // Escaped text and comments are not markup and stay.
    struct Row
    {
        const char* name;
        QString html;
        QString expected;
    } rows[] = {
        {"pictures with their data and text", kept, kept},
        {"absolute path", QStringLiteral("<p>a<img src=\"/etc/hostname\" width=\"20\">b</p>"),
         QStringLiteral("<p>ab</p>")},
        {"file URL, upper case, single quotes",
         QStringLiteral("<P><IMG ALT='p' SRC='file:///home/u/p.png'></P>"),
         QStringLiteral("<P></P>")},
        {"relative, unquoted, self-closed", QStringLiteral("<img src=img/p.png/><p>x</p>"),
         QStringLiteral("<p>x</p>")},
        {"slash between attributes", QStringLiteral("<img/src=\"../p.png\"/>"), QString()},
        {"remote", QStringLiteral("<img src=\"https://example.com/t.png\">"), QString()},
        {"a quoted '>' before the source",
         QStringLiteral("<img alt=\"a > b\" src=\"/p.png\"><p>c</p>"), QStringLiteral("<p>c</p>")},
        {"background attribute",
         QStringLiteral("<table background=\"/p.png\" class=\"t\"><tr><td>x</td></tr></table>"),
         QStringLiteral("<table class=\"t\"><tr><td>x</td></tr></table>")},
        {"background attribute with data",
         QStringLiteral("<td background=\"%1\">x</td>").arg(png),
         QStringLiteral("<td background=\"%1\">x</td>").arg(png)},
        {"style urls",
         QStringLiteral("<p style=\"color:red; background:url('file:///p.png') no-repeat\">x</p>"
                        "<td style='background-image: url(&quot;/p.png&quot;)'>y</td>"),
         QStringLiteral("<p style=\"color:red; background:none no-repeat\">x</p>"
                        "<td style=\"background-image: none\">y</td>")},
        {"style url with data",
         QStringLiteral("<p style=\"background:url(&quot;%1&quot;)\">x</p>").arg(png),
         QStringLiteral("<p style=\"background:url(&quot;%1&quot;)\">x</p>").arg(png)},
        {"style block", QStringLiteral("<style>p { background: url(/p.png) }</style><p>x</p>"),
         QStringLiteral("<style>p { background: none }</style><p>x</p>")},
        {"text that looks like markup",
         QStringLiteral("<p>&lt;img src=\"/p.png\"&gt; url(/p.png)</p><!-- <img src=/p.png> -->"),
         QStringLiteral("<p>&lt;img src=\"/p.png\"&gt; url(/p.png)</p><!-- <img src=/p.png> -->")},
        {"a picture without source", QStringLiteral("<img alt=\"x\">"),
         QStringLiteral("<img alt=\"x\">")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(LoPipeline::withoutLinkedPictures(row.html).toStdString(),
                  row.expected.toStdString());
    }
}

// One line break directly after an img tag is dropped, whether it is \n or \r\n, so a word that
// was split around a picture joins up again: S, picture, break, "ubmit" becomes S, picture,
// "ubmit".
TEST(LoPipeline, WithoutBreakAfterPictures)
{
    // Input first, expected output second. The last pair shows the limits: a break inside ordinary
    // text stays, and a tag whose name merely begins with "im", such as image, does not count as a
    // picture.
    const QString cases[][2] = {
        {QStringLiteral("S<img src=\"a\" name=\"i\"/>\nubmit"), QStringLiteral("S<img src=\"a\" name=\"i\"/>ubmit")},
        {QStringLiteral("С<IMG SRC=a>\r\nхема"), QStringLiteral("С<IMG SRC=a>хема")},
        // A space after the picture is a line end of its own: one is left.
        {QStringLiteral("X<img/>\n\nspaced"), QStringLiteral("X<img/>\nspaced")},
        {QStringLiteral("<p>a\nb</p><image>\nc"), QStringLiteral("<p>a\nb</p><image>\nc")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoPipeline::withoutBreakAfterPictures(c[0]), c[1]) << c[0].toStdString();
}

// The converter's @page rule: its size and margins in millimetres, whatever the unit; nothing
// without a size.
TEST(LoPipeline, PageRule)
{
    // Margins follow the CSS shorthand: "2cm 1.5cm" gives 20 for top and bottom and 15 for right
    // and left. It also comes after "margin-top: 0" in that row, so the later declaration wins and
    // the top is 20.
    struct Row
    {
        const char* html;
        // Empty when no size can be measured: margins alone, a keyword such as landscape, or an
        // @page outside a style block.
        std::optional<std::array<double, 6>> page; // width, height, top, right, bottom, left
    } rows[] = {
        {"<style>@page { size: 8.5in 11in; margin: 1in }</style>",
         std::array<double, 6>{215.9, 279.4, 25.4, 25.4, 25.4, 25.4}},
        {"<style>p { color: red } @page { size: 21cm 29.7cm; margin-top: 0; margin: 2cm 1.5cm "
         "}</style>",
         std::array<double, 6>{210, 297, 20, 15, 20, 15}},
        {"<style>@page { margin: 1cm 2cm 3cm 4cm; size: 595.3pt 841.9pt }</style>",
         std::array<double, 6>{210, 297, 10, 20, 30, 40}},
        {"<style>@page { margin: 1in }</style>", std::nullopt},
        {"<style>@page { size: landscape }</style>", std::nullopt},
        {"<p>@page is only text</p>", std::nullopt},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.html);
        const std::optional<PageUnits::Measured> m
            = LoPipeline::pageRule(QString::fromUtf8(r.html));
        // A mismatch ends the whole test here. Past this line both optionals are filled or both
        // are empty, so testing m is enough before *r.page is read.
        ASSERT_EQ(m.has_value(), r.page.has_value());
        if (!m)
            continue;
        // Same order as Row::page; the two lists have to change together.
        const std::array<double, 6> got{m->width, m->height, m->top, m->right, m->bottom, m->left};
        // The tolerance absorbs rounded points: 595.3pt is 595.3 / 72 * 25.4 = 210.008 mm, where
        // the row says 210.
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], (*r.page)[i], 0.1) << i;
    }
}
