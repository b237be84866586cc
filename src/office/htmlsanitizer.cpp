/*
 * Reduces HTML to an allowed subset by parsing it with gumbo and writing the tree out again. clean
 * drives the work: long base64 pictures are swapped for tokens, shapeOf measures the markup, and
 * HTML within the limits is parsed, serialised and given its pictures back. serialise walks the
 * tree, with fateOf deciding on elements, appendAttributes on attributes and cleanSheet on style
 * sheets. The measuring has to come before the parse, since it is what bounds the parser's work.
 * The pictures return last, after the address checks have seen their prefixes.
 */
#include "htmlsanitizer.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace orvel::HtmlSanitizer {

namespace {

using Names = std::unordered_set<std::string_view>;

// Written with their tag and the attributes they may carry.
const Names& keptElements()
{
    static const Names names{
        "a",      "abbr",   "address", "article",    "aside",   "b",     "bdi",     "bdo",
        "big",    "blockquote", "body", "br",        "caption", "center", "cite",   "code",
        "col",    "colgroup", "dd",    "del",        "dfn",     "div",   "dl",      "dt",
        "em",     "figcaption", "figure", "font",    "footer",  "h1",    "h2",      "h3",
        "h4",     "h5",     "h6",      "head",       "header",  "hr",    "html",    "i",
        "img",    "ins",    "kbd",     "li",         "main",    "mark",  "nav",     "ol",
        "p",      "pre",    "q",       "rp",         "rt",      "ruby",  "s",       "samp",
        "section", "small", "span",    "strike",     "strong",  "style", "sub",     "sup",
        "table",  "tbody",  "td",      "tfoot",      "th",      "thead", "time",    "title",
        "tr",     "tt",     "u",       "ul",         "var",     "wbr"};
    return names;
}

// Gone with everything inside: they run code, load something, or are controls, not text.
const Names& droppedElements()
{
    static const Names names{
        "script", "noscript", "iframe", "frame",  "frameset", "object",   "embed",  "applet",
        "template", "svg",    "math",   "meta",   "link",     "base",     "textarea", "select",
        "option", "optgroup", "button", "input",  "canvas",   "video",    "audio",  "source",
        "track",  "param",    "noembed", "noframes", "map",   "area",     "datalist", "keygen",
        "output", "progress", "meter",  "portal", "isindex",  "bgsound",  "image"};
    return names;
}

// Elements written without an end tag. Just the void elements that are also in keptElements matter
// here, because serialise asks after fateOf has already turned the others away.
const Names& voidElements()
{
    static const Names names{"br", "col", "hr", "img", "wbr"};
    return names;
}

// Attributes with no address in them; href and src are checked on their own elements.
const Names& keptAttributes()
{
    static const Names names{
        "class",   "id",       "style",   "title",   "lang",     "dir",     "align",   "valign",
        "width",   "height",   "border",  "cellpadding", "cellspacing", "bgcolor", "color", "face",
        "size",    "colspan",  "rowspan", "start",   "type",     "value",   "reversed", "alt",
        "hspace",  "vspace",   "span",    "nowrap",  "summary",  "headers", "scope",   "clear",
        "noshade", "frame",    "rules",   "char",    "charoff",  "abbr",    "axis",    "datetime",
        "xml:lang"};
    return names;
}

// Attribute names are written back unescaped, so one holding a quote, "<" or "=" could change the
// markup around it. Capitals fail too: the parser hands names over in lower case.
bool isAttributeName(std::string_view name)
{
    if (name.empty() || !(name[0] >= 'a' && name[0] <= 'z'))
        return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
                        || c == '.' || c == ':';
        if (!ok)
            return false;
    }
    return true;
}

// Browsers skip control characters and white space anywhere in an address's scheme.
QString compact(const QString& address)
{
    // "Java\tScript:x" gives "javascript:x", so a scheme cannot hide behind white space or
    // capitals. The result is for testing; callers write out the address as it came.
    QString out;
    out.reserve(address.size());
    for (QChar c : address) {
        const ushort u = c.unicode();
        if (u <= 0x20 || (u >= 0x7f && u <= 0x9f))
            continue;
        out += c;
    }
    return out.toLower();
}

QString withoutComments(const QString& css, bool* changed)
{
    QString out;
    qsizetype i = 0;
    while (i < css.size()) {
        const qsizetype start = css.indexOf(QLatin1String("/*"), i);
        if (start < 0) {
            out += QStringView(css).mid(i);
            break;
        }
        *changed = true;
        out += QStringView(css).mid(i, start - i);
        const qsizetype end = css.indexOf(QLatin1String("*/"), start + 2);
        if (end < 0)
            break;
        i = end + 2;
    }
    return out;
}

QString unquoted(const QString& text)
{
    const bool quoted = text.size() >= 2
                        && (text.front() == QLatin1Char('"') || text.front() == QLatin1Char('\''));
    return quoted ? text.mid(1, text.size() - 2) : text;
}

// The argument of each url( in lower-case CSS, quotes and white space removed.
bool urlsAreSafe(const QString& lower)
{
    qsizetype at = 0;
    while ((at = lower.indexOf(QLatin1String("url("), at)) >= 0) {
        const qsizetype close = lower.indexOf(QLatin1Char(')'), at + 4);
        // Without a closing parenthesis the argument runs to the end of the text, so an unfinished
        // url( is still tested.
        QString arg = lower.mid(at + 4, close < 0 ? -1 : close - at - 4).trimmed();
        arg = unquoted(arg);
        if (!isSafePicture(arg))
            return false;
        // Steps past "url(" alone and not past the whole argument, so another url( inside the
        // argument is tested as well.
        at += 4;
    }
    return true;
}

// Expects lower-case text. The words match anywhere, so the check leans towards refusal:
// "overscroll-behavior" is caught by "behavior". Refusing "<" matters most for style sheets, which
// serialise writes unescaped: a sheet holding "</style>" could otherwise end its own element
// early.
bool isHostileCss(const QString& lower)
{
    // A backslash may spell any of the words below as a CSS escape.
    static const char* const words[] = {"expression", "javascript:", "vbscript:", "behavior",
                                        "-moz-binding", "@import", "\\", "<"};
    for (const char* w : words) {
        if (lower.contains(QLatin1String(w)))
            return true;
    }
    return false;
}

// Declarations split at semicolons outside parentheses and quotes (data URLs hold ';').
std::vector<QString> declarations(const QString& css)
{
    // "background:url(data:image/png;base64,AA);color:red" gives two pieces: the first semicolon
    // is met at depth 1 and skipped, the second at depth 0 and splits. A stray ")" leaves the
    // depth at 0, while an unclosed parenthesis or quote makes the remainder one piece. The last
    // piece may be empty, and cleanStyle skips it.
    std::vector<QString> out;
    int depth = 0;
    QChar quote;
    qsizetype start = 0;
    for (qsizetype i = 0; i < css.size(); ++i) {
        const QChar c = css[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')') && depth > 0) {
            --depth;
        } else if (c == QLatin1Char(';') && depth == 0) {
            out.push_back(css.mid(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(css.mid(start));
    return out;
}

// A style sheet keeps its rules; addresses that are not inline pictures become none, and a
// sheet that could hide code in escapes or behaviours is dropped whole.
QString cleanSheet(const QString& css)
{
    bool changed = false;
    QString text = withoutComments(css, &changed);
    static const QRegularExpression import(QStringLiteral("@import[^;]*;?"),
                                           QRegularExpression::CaseInsensitiveOption);
    text.remove(import);
    static const QRegularExpression url(QStringLiteral("url\\s*\\(([^)]*)\\)?"),
                                        QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype last = 0;
    for (auto it = url.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString arg = m.captured(1).trimmed();
        arg = unquoted(arg);
        out += QStringView(text).mid(last, m.capturedStart() - last);
        // "background:url(a.png)" becomes "background:none", while an inline picture is copied as
        // written.
        out += isSafePicture(arg) ? m.captured(0) : QStringLiteral("none");
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    // Tested after the removals because these can join text into a new word: taking "@import x;"
    // out of "@im@import x;port" leaves "@import", and the sheet is then dropped.
    if (isHostileCss(out.toLower()))
        return {};
    return out;
}

// The parser has decoded character references, so they must be encoded again or "&lt;b&gt;" in the
// text would come back as a tag. Quotes are escaped in attributes only. Working byte by byte is
// sound in UTF-8, where the bytes of a longer character never equal an ASCII one.
void appendEscaped(std::string& out, std::string_view text, bool attribute)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '&') {
            out += "&amp;";
        } else if (c == '"' && attribute) {
            out += "&quot;";
        } else if (c == '<') {
            // In attributes too: a value that reads as a tag stays text whatever parses it next.
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
            // U+00A0 as the page's own serialiser writes it.
            out += "&nbsp;";
            // U+00A0 is two bytes in UTF-8, C2 A0; this passes over the second.
            ++i;
        } else {
            out += c;
        }
    }
}

// Gumbo has no name for tags it does not know, so theirs is cut out of the source text that
// original_tag points into. That buffer must still be alive. The name is put in lower case to
// match the lists.
std::string tagName(const GumboElement& e)
{
    if (e.tag != GUMBO_TAG_UNKNOWN)
        return gumbo_normalized_tagname(e.tag);
    GumboStringPiece piece = e.original_tag;
    gumbo_tag_from_original_text(&piece);
    std::string name(piece.data ? piece.data : "", piece.length);
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// keep writes the tag and goes on to the content, unwrap writes the content without the tag, drop
// writes neither.
enum class Fate { keep, unwrap, drop };

Fate fateOf(const GumboElement& e, const std::string& name)
{
    // Asked before the name, since SVG and MathML have elements such as title and style whose
    // names are also in keptElements.
    if (e.tag_namespace != GUMBO_NAMESPACE_HTML)
        return Fate::drop;
    if (droppedElements().contains(name))
        return Fate::drop;
    if (keptElements().contains(name))
        return Fate::keep;
    // An element in neither list, such as form or label, loses its tag but not its text.
    return Fate::unwrap;
}

void appendAttributes(std::string& out, const GumboElement& e, const std::string& tag)
{
    for (unsigned i = 0; i < e.attributes.length; ++i) {
        const auto* a = static_cast<const GumboAttribute*>(e.attributes.data[i]);
        // Attributes such as xlink:href on foreign elements carry a namespace. Their plain name
        // would read as "href" below.
        if (a->attr_namespace != GUMBO_ATTR_NAMESPACE_NONE)
            continue;
        const std::string_view name(a->name);
        if (!isAttributeName(name))
            continue;
        const QString value = QString::fromUtf8(a->value);
        std::string kept;
        if (name == "href") {
            // A refused address costs the link its href; the element and its text stay.
            if (tag != "a" || !isSafeLink(value))
                continue;
            kept = a->value;
        } else if (name == "src") {
            if (tag != "img" || !isSafePicture(value))
                continue;
            kept = a->value;
        } else if (name == "name") {
            if (tag != "a")
                continue;
            kept = a->value;
        } else if (name == "style") {
            kept = cleanStyle(value).toStdString();
            // A style of which nothing survived is left out, while one that was blank to begin
            // with is kept as it was.
            if (kept.empty() && !value.trimmed().isEmpty())
                continue;
        } else if (name.starts_with("data-") || keptAttributes().contains(name)) {
            // Attributes starting with data- pass whatever their value, data-ov-mathml among them.
            kept = a->value;
        } else {
            continue;
        }
        out += ' ';
        out += name;
        out += "=\"";
        appendEscaped(out, kept, true);
        out += '"';
    }
}

// Reads direct children only, which is enough for style, whose content the parser gives as text.
// The node must be an element, since its element fields are read without a check.
std::string textOf(const GumboNode* node)
{
    std::string text;
    const GumboVector& children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(children.data[i]);
        if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE
            || child->type == GUMBO_NODE_CDATA)
            text += child->v.text.text;
    }
    return text;
}

// Depth-first without recursion: a hostile file may nest elements without end.
void serialise(std::string& out, const GumboNode* root, bool withRoot)
{
    struct Frame
    {
        const GumboNode* node;
        // Index of the next child to visit, so the walk can resume here once a child's subtree is
        // finished.
        unsigned next;
        // End tag written when the children run out; empty for an unwrapped element and for a root
        // written without its tag.
        std::string closing;
    };
    std::vector<Frame> stack;
    const auto enter = [&](const GumboNode* node) {
        switch (node->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA:
            appendEscaped(out, node->v.text.text, false);
            return;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE:
            break;
        default:
            return; // comments and the document node
        }
        const GumboElement& e = node->v.element;
        const std::string name = tagName(e);
        const Fate fate = fateOf(e, name);
        if (fate == Fate::drop)
            return;
        if (fate == Fate::unwrap) {
            // The empty closing text lets the children be visited with no trace of the element
            // itself.
            stack.push_back({node, 0, {}});
            return;
        }
        out += '<';
        out += name;
        appendAttributes(out, e, name);
        out += '>';
        // Browsers do not decode character references inside style, so the sheet is written
        // unescaped and relies on cleanSheet having refused any "<". No frame is pushed, as the
        // text has been dealt with here.
        if (name == "style") {
            out += cleanSheet(QString::fromUtf8(textOf(node))).toStdString();
            out += "</style>";
            return;
        }
        if (voidElements().contains(name))
            return;
        stack.push_back({node, 0, "</" + name + ">"});
    };
    if (withRoot) {
        enter(root);
    } else {
        // Pushing the root directly skips fateOf and the tag, so only its content is written.
        stack.push_back({root, 0, {}});
    }
    while (!stack.empty()) {
        Frame& top = stack.back();
        const GumboVector& children = top.node->v.element.children;
        if (top.next >= children.length) {
            out += top.closing;
            stack.pop_back();
            continue;
        }
        // The index moves on before enter runs, because enter may push a frame and reallocate the
        // stack, after which top no longer refers to anything valid.
        const auto* child = static_cast<const GumboNode*>(children.data[top.next++]);
        enter(child);
    }
}

const GumboNode* childElement(const GumboNode* parent, GumboTag tag)
{
    const GumboVector& children = parent->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(children.data[i]);
        if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == tag)
            return child;
    }
    return nullptr;
}

// Owns the parse tree. Nodes taken from output are valid only while this object lives, and the
// tree must be freed with the same options it was built with.
struct Parsed
{
    GumboOptions options = kGumboDefaultOptions;
    GumboOutput* output = nullptr;
    ~Parsed()
    {
        if (output)
            gumbo_destroy_output(&options, output);
    }
};

const Names& unnestedElements()
{
    // Void, or closed by the next of their kind or by their parent's end.
    static const Names names{
        "area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param",
        "source", "track", "wbr", "keygen", "image", "isindex", "p", "li", "dt", "dd", "td",
        "th", "tr", "tbody", "thead", "tfoot", "colgroup", "option", "optgroup", "rb", "rt",
        "rp", "rtc", "html", "head", "body", "caption"};
    return names;
}

const Names& rawTextElements()
{
    static const Names names{"script", "style", "textarea", "title", "xmp", "iframe",
                             "noembed", "noframes", "noscript"};
    return names;
}

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
           || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

} // namespace

// A single pass over the tags. "<div><p>a<p>b</div>" gives 3 elements and depth 1: the div raises
// the depth, the two p elements are counted without nesting, and the end tag brings the depth back
// to 0.
Shape shapeOf(const QString& html)
{
    Shape shape;
    int depth = 0;
    const qsizetype n = html.size();
    qsizetype i = 0;
    std::string name;
    while ((i = html.indexOf(QLatin1Char('<'), i)) >= 0 && i + 1 < n) {
        const QChar next = html[i + 1];
        if (next == QLatin1Char('!')) {
            // A comment may contain ">", so it ends at "-->"; a doctype or other declaration ends
            // at the first ">".
            const bool comment = QStringView(html).mid(i, 4) == QLatin1String("<!--");
            const qsizetype end = comment ? html.indexOf(QLatin1String("-->"), i + 4)
                                          : html.indexOf(QLatin1Char('>'), i + 2);
            if (end < 0)
                break;
            i = end + 1;
            continue;
        }
        const bool closing = next == QLatin1Char('/');
        qsizetype at = i + (closing ? 2 : 1);
        // A tag name starts with an ASCII letter; "< 3" or "<5" is text and is not counted.
        if (at >= n || !isAsciiLetter(html[at])) {
            i = at;
            continue;
        }
        name.clear();
        while (at < n && !html[at].isSpace() && html[at] != QLatin1Char('>')
               && html[at] != QLatin1Char('/'))
            name += static_cast<char>(
                std::tolower(static_cast<unsigned char>(html[at++].toLatin1())));
        // The end of the tag, past quoted attribute values.
        QChar quote;
        // A ">" inside quotes does not end the tag: in <a title="x>y"> the scan stops at the last
        // character.
        qsizetype end = at;
        for (; end < n; ++end) {
            const QChar c = html[end];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
            } else if (c == QLatin1Char('>')) {
                break;
            }
        }
        // A tag still open at the end of the input yields no element, so there is nothing more to
        // count.
        if (end >= n)
            break;
        const bool nests = !unnestedElements().contains(name);
        if (closing) {
            // Stray end tags cannot take the depth below 0, which would hide nesting that comes
            // later.
            if (nests && depth > 0)
                --depth;
        } else {
            ++shape.elements;
            if (rawTextElements().contains(name)) {
                const qsizetype close = html.indexOf(
                    QLatin1String("</") + QString::fromLatin1(name), end, Qt::CaseInsensitive);
                if (close < 0)
                    break;
                // Lands on the last letter of the end tag's name, so the scan resumes at its ">"
                // and does not see the end tag. Seen, it would lower a depth that the opening tag
                // never raised. In "<style>a</style>" close is 8 and end is 14, the final "e".
                end = close + 1 + qsizetype(name.size());
            } else if (nests) { // "<div/>" opens a div all the same
                shape.depth = std::max(shape.depth, ++depth);
            }
        }
        i = end + 1;
    }
    return shape;
}

// The scheme is read from the compacted address. "C:/a.doc" has the scheme "c" and is refused,
// while "a/b:c" is relative because the slash comes before the colon. Empty addresses and "#part"
// pass without a scheme.
bool isSafeLink(const QString& href)
{
    const QString v = compact(href);
    if (v.isEmpty() || v.startsWith(QLatin1Char('#')))
        return true;
    static const QRegularExpression scheme(QStringLiteral("^([a-z][a-z0-9+.-]*):"));
    const QRegularExpressionMatch m = scheme.match(v);
    if (!m.hasMatch())
        return true; // relative: it cannot leave the document's own place
    static const QStringList allowed{QStringLiteral("http"), QStringLiteral("https"),
                                     QStringLiteral("mailto"), QStringLiteral("ftp"),
                                     QStringLiteral("tel")};
    return allowed.contains(m.captured(1));
}

bool isSafePicture(const QString& src)
{
    // The match is tied to the start, and the ";" or "," must follow the type directly, so
    // "data:image/pngx," fails. Lower case is enough here because compact has already folded the
    // address.
    static const QRegularExpression picture(
        QStringLiteral("^data:image/(png|jpe?g|gif|bmp|webp|svg\\+xml)[;,]"));
    return picture.match(compact(src)).hasMatch();
}

QString cleanStyle(const QString& css)
{
    bool changed = false;
    const QString text = withoutComments(css, &changed);
    QStringList kept;
    for (const QString& d : declarations(text)) {
        const QString lower = d.toLower();
        // Judged one declaration at a time, so the others survive: "color:red;
        // background:url(a.png)" becomes "color:red". cleanSheet, by contrast, gives up the whole
        // sheet over a hostile word.
        if (isHostileCss(lower) || !urlsAreSafe(lower)) {
            changed = true;
            continue;
        }
        if (!d.trimmed().isEmpty())
            kept.push_back(d.trimmed());
    }
    // When nothing was removed the text is returned exactly as it came, with its own spacing;
    // otherwise the remaining declarations are joined anew.
    return changed ? kept.join(QStringLiteral("; ")) : css;
}

namespace {

// Picture data is most of a document's bytes and needs no parsing (the parser reads attribute
// values a character at a time: a second for 15 MB). It is set aside before the parse, behind
// a token no document holds, and put back after; the address's checked prefix stays in place.
struct SetAside
{
    QString html;
    QString token;
    // In order of appearance; the number after a token is the index into this list.
    QStringList payloads;
};

SetAside setAside(const QString& html)
{
    // Only runs of 4096 or more base64 characters are taken; shorter ones cost the parser little.
    // The group covers the data alone, so "data:image/png;base64," stays in the HTML for
    // isSafePicture to check.
    static const QRegularExpression payload(
        QStringLiteral("data:image/[A-Za-z0-9.+-]+;base64,([A-Za-z0-9+/=]{4096,})"),
        QRegularExpression::CaseInsensitiveOption);
    SetAside out;
    // 64 random bits in base 36 make a clash with the document's own text practically impossible.
    // Letters and digits alone also mean that escaping leaves the token unchanged.
    out.token = QStringLiteral("ovpicture%1x")
                    .arg(QRandomGenerator::global()->generate64(), 0, 36);
    qsizetype last = 0;
    for (auto it = payload.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out.html += QStringView(html).mid(last, m.capturedStart(1) - last);
        // The closing "x" marks where the number ends, so picture 1 followed by a digit in the
        // text is not read as picture 12 or the like.
        out.html += out.token + QString::number(out.payloads.size()) + QLatin1Char('x');
        out.payloads.append(m.captured(1));
        last = m.capturedEnd(1);
    }
    if (out.payloads.isEmpty()) {
        out.html = html;
        return out;
    }
    out.html += QStringView(html).mid(last);
    return out;
}

// Goes by the index in each token and not by order, so pictures whose elements were dropped on the
// way are simply never asked for.
QString putBack(const QString& html, const SetAside& aside)
{
    if (aside.payloads.isEmpty())
        return html;
    QString out;
    qsizetype last = 0;
    qsizetype at = 0;
    while ((at = html.indexOf(aside.token, last)) >= 0) {
        const qsizetype digits = at + aside.token.size();
        const qsizetype end = html.indexOf(QLatin1Char('x'), digits);
        bool ok = false;
        const qsizetype index = end < 0 ? -1 : html.mid(digits, end - digits).toLongLong(&ok);
        // A token without a valid number after it is copied as ordinary text, and the search goes
        // on behind it.
        if (!ok || index < 0 || index >= aside.payloads.size()) {
            out += QStringView(html).mid(last, digits - last);
            last = digits;
            continue;
        }
        out += QStringView(html).mid(last, at - last);
        out += aside.payloads[index];
        last = end + 1;
    }
    out += QStringView(html).mid(last);
    return out;
}

} // namespace

std::optional<QString> clean(const QString& original)
{
    const SetAside aside = setAside(original);
    const QString& html = aside.html;
    const Shape shape = shapeOf(html);
    if (shape.depth > kMaxDepth || shape.elements > kMaxElements)
        return std::nullopt;
    // The parsed nodes point back into these bytes, and tagName reads unknown tag names from them,
    // so they must outlive serialise.
    const QByteArray bytes = html.toUtf8();
    Parsed parsed;
    // Keeps gumbo from recording parse errors, which nothing here reads and which malformed HTML
    // could produce in great numbers.
    parsed.options.max_errors = 0;
    parsed.output = gumbo_parse_with_options(&parsed.options, bytes.constData(),
                                             static_cast<size_t>(bytes.size()));
    const GumboNode* root = parsed.output->root;
    // Gumbo builds html, head and body for any input, so the tree cannot tell a document from a
    // fragment and the source has to be asked. The character after the name keeps "<header>" from
    // counting as "<head>".
    static const QRegularExpression whole(QStringLiteral("<(?:html|head|body)[\\s>/]"),
                                          QRegularExpression::CaseInsensitiveOption);
    std::string out;
    out.reserve(static_cast<size_t>(bytes.size()));
    if (whole.match(html).hasMatch()) {
        // Whatever doctype the document had, the short HTML5 one is written.
        if (parsed.output->document->v.document.has_doctype)
            out += "<!DOCTYPE html>";
        serialise(out, root, true);
    } else {
        // A fragment: gumbo puts leading style sheets in the head; they belong to the text.
        if (const GumboNode* head = childElement(root, GUMBO_TAG_HEAD)) {
            const GumboVector& children = head->v.element.children;
            for (unsigned i = 0; i < children.length; ++i) {
                const auto* child = static_cast<const GumboNode*>(children.data[i]);
                if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == GUMBO_TAG_STYLE)
                    serialise(out, child, true);
            }
        }
        // Only the body's content is written, leaving out the body tag that the parser added by
        // itself.
        if (const GumboNode* body = childElement(root, GUMBO_TAG_BODY))
            serialise(out, body, false);
    }
    return putBack(QString::fromStdString(out), aside);
}

} // namespace orvel::HtmlSanitizer
