/*
 * Checks that HtmlSanitizer removes scripts and remote content from HTML while ordinary document
 * markup comes through unchanged. Most tests run a string through cleaned and compare the text;
 * others call the link, picture, style and shape functions directly. clean returns an optional
 * that is empty when the input is nested too deeply or has too many elements. Below those limits
 * the input is not refused as a whole: single elements, attributes or style declarations are
 * dropped and the rest is kept.
 */
#include "htmlsanitizer.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

struct Hostile
{
    const char* html;
    // Text that must not survive, compared without case.
    const char* gone;
};

// Turns a refusal into visible text, so it cannot be mistaken for an empty document, which comes
// back as an empty string.
QString cleaned(const QString& html)
{
    return HtmlSanitizer::clean(html).value_or(QStringLiteral("<refused>"));
}

QString nested(const QString& open, const QString& close, int depth, const QString& inside)
{
    return open.repeated(depth) + inside + close.repeated(depth);
}

} // namespace

TEST(HtmlSanitizer, NothingThatRunsCodeOrLoadsSomethingSurvives)
{
    // Several inputs hide a word behind a second reading. Browsers decode character references and
    // drop tabs and leading control characters in a URL, so a tab inside the scheme still leaves
    // javascript:. In CSS the escape \78 is the letter x, and cutting out a comment can join the
    // two halves of "expression". The same cut inside a style element could join a broken end tag
    // into a real one and bring the script behind it to life. noscript content is raw text or
    // elements depending on whether scripting is on.
    const Hostile cases[] = {
        {"<p>a</p><script>alert(1)</script>", "alert"},
        {"<p>a<script src=\"x.js\"></script></p>", "x.js"},
        {"<iframe src=\"javascript:alert(1)\"></iframe>", "iframe"},
        {"<iframe srcdoc=\"&lt;script&gt;alert(1)&lt;/script&gt;\"></iframe>", "alert"},
        {"<img src=x onerror=\"alert(1)\">", "onerror"},
        {"<p onclick=\"alert(1)\" ONMOUSEOVER=\"alert(2)\">a</p>", "alert"},
        {"<a href=\"javascript:alert(1)\">x</a>", "javascript"},
        {"<a href=\"jav&#x09;ascript:alert(1)\">x</a>", "alert"},
        {"<a href=\" &#14; javascript:alert(1)\">x</a>", "alert"},
        {"<a href=\"JaVaScRiPt:alert(1)\">x</a>", "alert"},
        {"<a href=\"vbscript:msgbox(1)\">x</a>", "msgbox"},
        {"<a href=\"data:text/html,&lt;script&gt;alert(1)&lt;/script&gt;\">x</a>", "data:"},
        {"<html><head><meta http-equiv=\"refresh\" content=\"0;url=http://evil\"></head>"
         "<body><p>a</p></body></html>", "refresh"},
        {"<html><head><base href=\"http://evil/\"></head><body><p>a</p></body></html>", "evil"},
        {"<html><head><link rel=stylesheet href=\"http://evil/x.css\"></head><body></body></html>",
         "evil"},
        {"<img src=\"http://tracker.example/pixel.gif\">", "tracker"},
        {"<img src=\"file:///etc/passwd\">", "passwd"},
        {"<img src=\"data:text/html;base64,PHNjcmlwdD4=\">", "text/html"},
        {"<p style=\"background:url(http://tracker.example/p.gif)\">a</p>", "tracker"},
        {"<p style=\"width: expression(alert(1))\">a</p>", "alert"},
        {"<p style=\"width: expr/**/ession(alert(1))\">a</p>", "alert"},
        {"<p style=\"width: e\\78pression(alert(1))\">a</p>", "alert"},
        {"<p style=\"behavior: url(x.htc)\">a</p>", "htc"},
        {"<style>@import url(http://evil/x.css); p{color:red}</style><p>a</p>", "evil"},
        {"<style>p{background:url('http://tracker.example/x')}</style><p>a</p>", "tracker"},
        {"<style>p{}</st/**/yle><script>alert(1)</script></style><p>a</p>", "alert"},
        {"<object data=\"x.swf\"></object><embed src=\"x.swf\">", "swf"},
        {"<form action=\"http://evil\"><input name=q><button formaction=\"http://evil\">go</button>"
         "</form>",
         "evil"},
        {"<svg><script>alert(1)</script></svg>", "alert"},
        {"<svg><a xlink:href=\"javascript:alert(1)\"><text>x</text></a></svg>", "javascript"},
        {"<math><mtext><img src=x onerror=alert(1)></mtext></math>", "alert"},
        {"<template><script>alert(1)</script></template>", "alert"},
        {"<noscript><p title=\"</noscript><img src=x onerror=alert(1)>\"></noscript>", "<img"},
        {"<table><tr><td background=\"http://tracker.example/x.gif\">a</td></tr></table>",
         "tracker"},
        {"<video poster=\"http://tracker.example/p.jpg\"></video>", "tracker"},
        {"<img srcset=\"http://tracker.example/a.png 2x\" src=\"data:image/png;base64,AA==\">",
         "tracker"},
        {"<!--[if IE]><script>alert(1)</script><![endif]--><p>a</p>", "alert"},
        {"<frameset><frame src=\"http://evil\"></frameset>", "evil"},
    };
    for (const Hostile& c : cases) {
        const QString out = cleaned(QString::fromUtf8(c.html));
        EXPECT_FALSE(out.contains(QLatin1String(c.gone), Qt::CaseInsensitive))
            << c.html << "\n-> " << out.toStdString();
        // Asked of every case, because most of the gone texts would not notice a script element
        // that was left without its content.
        EXPECT_FALSE(out.contains(QLatin1String("<script"), Qt::CaseInsensitive)) << c.html;
    }
}

TEST(HtmlSanitizer, WhatTheDocumentHoldsStaysAsItIs)
{
    // Forms LibreOffice writes and the page reads or writes back, each unchanged.
    const char* kept[] = {
        "<p align=\"center\" style=\"margin-bottom: 0cm; line-height: 100%\"><font color=\"#c9211e\" "
        "face=\"Liberation Serif, serif\" size=\"4\">Titre</font></p>",
        "<p><span style=\"background: #ffff00\">surligné</span> et <b>gras</b>, <i>italique</i>, "
        "<u>souligné</u>, <s>barré</s>, x<sup>2</sup>, H<sub>2</sub>O</p>",
        "<p><a href=\"https://example.org/a?b=1&amp;c=2\">lien</a> <a href=\"mailto:a@b.fr\">m</a> "
        "<a href=\"#chapitre\">renvoi</a> <a name=\"chapitre\"></a></p>",
        "<p>Texte<a class=\"sdfootnoteanc\" name=\"sdfootnote1anc\" href=\"#sdfootnote1sym\">"
        "<sup>1</sup></a></p><div id=\"sdfootnote1\"><p>Note</p></div>",
        "<ol start=\"12\" type=\"a\"><li value=\"12\"><p>douze</p></li></ol><ul><li>puce</li></ul>",
        "<table width=\"100%\" cellpadding=\"4\" cellspacing=\"0\" data-ov-borders=\"none\"><tbody>"
        "<tr valign=\"top\"><td bgcolor=\"#000080\" colspan=\"2\" style=\"border: 1px solid #000000\">"
        "<p><font color=\"#ffffff\">bandeau</font></p></td></tr></tbody></table>",
        "<p dir=\"rtl\" lang=\"ar-SA\">مرحبا</p><h2 class=\"western\">Chapitre</h2><hr>",
        "<p><img src=\"data:image/png;base64,iVBORw0KGgo=\" alt=\"logo\" width=\"120\" height=\"40\" "
        "data-ov-wrap=\"square\" data-ov-x=\"12\" style=\"float: left\"></p>",
        "<p><img src=\"data:image/svg+xml;base64,PHN2Zy8+\"></p>",
        "<p>a&nbsp;b &amp; c &lt;d&gt; «&nbsp;é&nbsp;»<br>e</p>",
        "<p style=\"background-image: url(data:image/png;base64,iVBORw0KGgo=)\">fond</p>",
        "<div title=\"footer\"><p>Page <sdfield type=\"PAGE\">1</sdfield></p></div>",
    };
    // Except for the sdfield tags the output must equal the input, which also fixes the order of
    // attributes, the quoting and the way &nbsp; and &amp; are written. Pictures that carry their
    // own data stay, SVG in an img and an image in a style included, and so do links to web, mail
    // and anchors.
    for (const char* html : kept) {
        QString expected = QString::fromUtf8(html);
        // Unknown elements give up their tags and keep their text.
        expected.replace(QLatin1String("<sdfield type=\"PAGE\">1</sdfield>"), QLatin1String("1"));
        EXPECT_EQ(cleaned(QString::fromUtf8(html)), expected);
    }
}

TEST(HtmlSanitizer, AWholeDocumentKeepsItsTitleAndStyleSheets)
{
    const QString html = QStringLiteral(
        "<!DOCTYPE html>\n<html lang=\"fr\"><head><meta charset=\"utf-8\"><title>Lettre</title>"
        "<style type=\"text/css\">@page { size: 21cm 29.7cm; margin: 2cm }\n"
        "p { font-family: \"Liberation Serif\", serif; background: transparent }</style>"
        "<script>alert(1)</script></head><body lang=\"fr-FR\" dir=\"ltr\"><p>Bonjour</p></body></html>");
    // The line break after the doctype, the meta element and the script are gone, the rest is
    // unchanged. A style sheet is raw text in HTML, so its quotes and line break have to come out
    // unescaped.
    EXPECT_EQ(cleaned(html).toStdString(),
              "<!DOCTYPE html><html lang=\"fr\"><head><title>Lettre</title><style type=\"text/css\">"
              "@page { size: 21cm 29.7cm; margin: 2cm }\n"
              "p { font-family: \"Liberation Serif\", serif; background: transparent }</style>"
              "</head><body lang=\"fr-FR\" dir=\"ltr\"><p>Bonjour</p></body></html>");
    // A fragment stays a fragment, its leading style sheet with it.
    EXPECT_EQ(cleaned(QStringLiteral("<style>p{color:red}</style><p>a</p>")),
              QStringLiteral("<style>p{color:red}</style><p>a</p>"));
    // Empty input is an empty document and not a refusal, which would have given the text from
    // cleaned.
    EXPECT_EQ(cleaned(QString()), QString());
}

TEST(HtmlSanitizer, LinksPicturesAndStyles)
{
    // A target without a scheme is relative or an anchor and passes, and so does the empty one.
    // With a scheme, letter case does not matter, and a leading space or a tab inside the word
    // does not hide it: the entry with "java", a tab and "script" is refused.
    const struct
    {
        const char* href;
        bool safe;
    } links[] = {{"https://a.fr", true},     {"HTTP://a.fr", true},   {"mailto:a@b.fr", true},
                 {"#x", true},               {"doc.html#x", true},    {"../a.pdf", true},
                 {"tel:+33100", true},       {"", true},              {"javascript:x", false},
                 {" java\tscript:x", false}, {"data:text/html,x", false}, {"file:///etc", false},
                 {"vbscript:x", false},      {"blob:https://a/1", false}};
    for (const auto& l : links)
        EXPECT_EQ(HtmlSanitizer::isSafeLink(QString::fromUtf8(l.href)), l.safe) << l.href;

    EXPECT_TRUE(HtmlSanitizer::isSafePicture(QStringLiteral("data:image/jpeg;base64,AA")));
    EXPECT_TRUE(HtmlSanitizer::isSafePicture(QStringLiteral("DATA:image/webp,AA")));
    // Only image/svg+xml is the type name for SVG; this shorter one is refused although the data
    // form is right.
    EXPECT_FALSE(HtmlSanitizer::isSafePicture(QStringLiteral("data:image/svg;base64,AA")));
    EXPECT_FALSE(HtmlSanitizer::isSafePicture(QStringLiteral("https://a/b.png")));
    // Stricter than for links: a relative name passes as a link but not as a picture, since
    // showing it would load something from outside the document.
    EXPECT_FALSE(HtmlSanitizer::isSafePicture(QStringLiteral("pic.png")));

    EXPECT_EQ(HtmlSanitizer::cleanStyle(QStringLiteral("color: red; width: 3cm")),
              QStringLiteral("color: red; width: 3cm"));
    // Only the declaration with the url goes. Its neighbours stay in order and are joined again
    // with a semicolon and a space; if none is left, the result is empty.
    EXPECT_EQ(HtmlSanitizer::cleanStyle(
                  QStringLiteral("color: red; background: url('http://t/x'); font-size: 12pt")),
              QStringLiteral("color: red; font-size: 12pt"));
    EXPECT_EQ(HtmlSanitizer::cleanStyle(QStringLiteral("x: expression(1)")), QString());
}

// The parser's time grows with the square of the nesting: what no document does is refused
// before it is parsed, and what a document does is walked without recursion.
TEST(HtmlSanitizer, NestingAndSizeBeyondAnyDocumentAreRefused)
{
    const struct
    {
        QString html;
        // p, li, tr and td add no depth, as their end tags may be left out and the next one closes
        // the last. In the first shape div is closed before ul opens, so the depth is 1.
        int depth;
        // Counts start tags, void elements such as br included. The first shape has div, p, p, ul,
        // li and li, which makes 6.
        qsizetype elements;
    } shapes[] = {
        {QStringLiteral("<div><p>a<p>b</div><ul><li>c<li>d</ul>"), 1, 6},
        {QStringLiteral("<table><tr><td>a<td>b<tr><td>c</table>"), 1, 6},
        {QStringLiteral("<p>a<br>b<img src=x><hr></p>"), 0, 4},
        {QStringLiteral("<div title=\"<div><div>\"><!-- <div><div> --></div>"), 1, 1},
        {QStringLiteral("<script>if (a<b) { '<div><div>' }</script><div></div>"), 1, 2},
        {QStringLiteral("<div/><div/><div/>"), 3, 3},
        {QStringLiteral("<b><i><u>a</u></i></b><b>c</b>"), 3, 4},
    };
    // Tags inside a quoted attribute, a comment or a script are text and count for nothing. HTML
    // ignores the slash in a self-closed div, so three of them nest three deep. The last shape
    // goes down to 3, back up, then to 1, so depth is the greatest value reached and not the final
    // one.
    for (const auto& s : shapes) {
        const HtmlSanitizer::Shape shape = HtmlSanitizer::shapeOf(s.html);
        EXPECT_EQ(shape.depth, s.depth) << s.html.toStdString();
        EXPECT_EQ(shape.elements, s.elements) << s.html.toStdString();
    }

    // The limit itself is still accepted, with no level lost on the way; one level more is refused
    // below.
    const int deepest = HtmlSanitizer::kMaxDepth;
    const QString kept = cleaned(nested(QStringLiteral("<div>"), QStringLiteral("</div>"),
                                        deepest, QStringLiteral("fond")));
    EXPECT_TRUE(kept.contains(QLatin1String("<div><div>fond</div></div>")));
    EXPECT_EQ(kept.count(QLatin1String("<div>")), deepest);

    for (const QString& open : {QStringLiteral("<div>"), QStringLiteral("<b>"),
                                QStringLiteral("<span style=\"x\">"), QStringLiteral("<div/>")}) {
        // Nothing is closed here, so each input reaches one level beyond the limit. Block and
        // inline tags, tags with attributes and the self-closed div all have to count, or one form
        // could get past the check to the parser.
        EXPECT_FALSE(HtmlSanitizer::clean(open.repeated(deepest + 1) + QStringLiteral("x")))
            << open.toStdString();
    }
    // Unclosed paragraphs are siblings, not a nest.
    EXPECT_TRUE(HtmlSanitizer::clean(QStringLiteral("<p>a").repeated(100'000)));
    // Paragraphs add no depth, so it is the number of elements alone that refuses this one. The
    // 100,000 paragraphs accepted above mean the limit is at least that high.
    EXPECT_FALSE(HtmlSanitizer::clean(
        QStringLiteral("<p>").repeated(HtmlSanitizer::kMaxElements + 1)));
}

// Large pictures skip the parser and come back byte for byte, in pictures and styles alike;
// the rest of the document is cleaned as ever.
TEST(HtmlSanitizer, LargePicturesComeBackWhole)
{
    // The eight characters cycle through upper and lower case, digits, plus and slash, so a change
    // of case or an escaping anywhere in the 200,000 would show in the comparison.
    QString data;
    for (int i = 0; i < 200'000; ++i)
        data += QLatin1Char("AbZz09+/"[i % 8]);
    data += QStringLiteral("==");
    // The same data stands in a picture inside the paragraph, in a style and in a picture after
    // it, each with its own image type, so swapped places would be noticed. The onerror beside the
    // first picture still has to go. The word ovpicture0x0x is plain text of the document here and
    // must come back as typed.
    const QString html =
        QStringLiteral("<p>ovpicture0x0x <img src=\"data:image/png;base64,%1\" onerror=\"x()\">"
                       "<span style=\"background: url(data:image/jpeg;base64,%1)\">b</span></p>"
                       "<img src=\"data:image/gif;base64,%1\">")
            .arg(data);
    EXPECT_EQ(cleaned(html),
              QStringLiteral("<p>ovpicture0x0x <img src=\"data:image/png;base64,%1\">"
                             "<span style=\"background: url(data:image/jpeg;base64,%1)\">b</span>"
                             "</p><img src=\"data:image/gif;base64,%1\">")
                  .arg(data));
}
