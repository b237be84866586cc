#pragma once

#include <QString>

#include <optional>

// The HTML a document brings in, reduced to what a document holds. Parsed as a browser parses it
// (HTML5 rules, so what is checked is what the page would build), then written back from an
// allow list: text, formatting, lists, tables, links and pictures stay; anything that runs code,
// loads something or navigates (scripts, frames, objects, forms, meta refresh, base, event
// handlers, script addresses, remote pictures and style sheets) goes. The page sanitises again.
namespace orvel::HtmlSanitizer {

// A whole document (with <html>, <head> or <body>) comes back whole, its head reduced to its
// title and style sheets; a fragment comes back as a fragment. Nothing when the HTML nests
// deeper or holds more elements than any document does: the parser's time grows with the square
// of the nesting and its memory with the elements, so such a file could hold the program.
std::optional<QString> clean(const QString& html);

// Browsers stop nesting at 512 levels; documents stay far below.
inline constexpr int kMaxDepth = 512;
// About 220 MB of parsed tree; a 2 000-page document holds far fewer.
inline constexpr qsizetype kMaxElements = 1'000'000;

struct Shape
{
    int depth = 0;
    qsizetype elements = 0;
};
// Nesting depth and element count read off the tags, without building anything: elements whose
// end tag may be left out (p, li, td…) and void ones do not nest; raw text and comments are
// skipped.
Shape shapeOf(const QString& html);

// The parts of the rules, for tests and callers that build HTML.
// Addresses a link may keep: http, https, mailto, ftp, tel, in-document and relative ones.
bool isSafeLink(const QString& href);
// Pictures the page shows from inside the document: data URLs of picture types.
bool isSafePicture(const QString& src);
// A style attribute's declarations without those that run code or load something.
QString cleanStyle(const QString& css);

} // namespace orvel::HtmlSanitizer
