/*
 * Parses package entries into pugixml trees, finds and edits their elements and attributes by
 * namespace URI, and writes the trees back as UTF-8. A lookup compares the local name first, then
 * resolves the prefix through the xmlns declarations around the node, so documents may choose
 * their own prefixes. The paragraph functions build on this to flatten ODF text into plain strings
 * with page field marks. Returned nodes are handles into the document and must not outlive it.
 */
#include "odtxml.h"

#include "pagesetup.h"

#include <QStringList>

#include <cstring>
#include <sstream>

namespace orvel::OdtXml {

namespace {

// Keeps what pugixml drops by default (declaration, comments, processing instructions, document
// type, text of white space alone), so that serialize can write it back.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration
                                   | pugi::parse_ws_pcdata | pugi::parse_comments | pugi::parse_pi
                                   | pugi::parse_doctype;

std::string_view prefixOf(const char* qualified)
{
    const char* colon = std::strchr(qualified, ':');
    return colon ? std::string_view(qualified, size_t(colon - qualified)) : std::string_view();
}

bool isSpace(QChar c)
{
    return c.isSpace() || c == QChar(0xFEFF);
}

// Appends the text below node to out, recursing into elements it does not know. The known ones
// match by local name in any namespace and are not entered, so text inside a page-number element
// gives way to the field mark.
void walkParagraph(const pugi::xml_node& node, QString& out)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        switch (c.type()) {
        case pugi::node_pcdata:
            out += QString::fromUtf8(c.value());
            break;
        case pugi::node_element: {
            const char* local = localName(c);
            if (!std::strcmp(local, "page-number")) {
                out += PageFields::page;
            } else if (!std::strcmp(local, "page-count")) {
                out += PageFields::count;
            } else if (!std::strcmp(local, "s")) {
                bool ok = false;
                const int n = attrText(c, Ns::text, "c").toInt(&ok);
                // A count of "3" gives three spaces, "0" or a negative number none, and a missing
                // or unreadable count one.
                out += QString(ok && n > 0 ? n : (ok ? 0 : 1), QLatin1Char(' '));
            } else if (!std::strcmp(local, "tab")) {
                out += QLatin1Char(' ');
            } else if (!std::strcmp(local, "line-break")) {
                out += QLatin1Char('\n');
            } else {
                walkParagraph(c, out);
            }
            break;
        }
        default:
            break;
        }
    }
}

} // namespace

XmlDoc parse(const QByteArray& bytes)
{
    const QByteArray clean = QString::fromUtf8(bytes).toUtf8();
    auto doc = std::make_unique<pugi::xml_document>();
    // load_buffer copies its input, so clean may go out of scope. The error offset counts bytes of
    // clean, which can differ from the input once a malformed sequence was replaced.
    const pugi::xml_parse_result result = doc->load_buffer(clean.constData(), size_t(clean.size()),
                                                           kParseOptions, pugi::encoding_utf8);
    if (!result)
        throw XmlError(std::string(result.description()) + " at "
                       + std::to_string(result.offset));
    return doc;
}

XmlDoc readXmlEntry(const ZipPackage& package, const QString& name)
{
    const std::optional<QByteArray> bytes = package.read(name);
    // A missing entry is no error, but an empty one throws in parse, having no document element.
    if (!bytes)
        return nullptr;
    return parse(*bytes);
}

QByteArray serialize(const pugi::xml_document& doc)
{
    std::ostringstream out;
    // format_no_declaration only stops pugixml from adding a declaration of its own; one that
    // parse kept is still written.
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    const std::string s = out.str();
    return QByteArray(s.data(), qsizetype(s.size()));
}

const char* localName(const char* qualified)
{
    const char* colon = std::strchr(qualified, ':');
    return colon ? colon + 1 : qualified;
}

bool hasLocalName(const pugi::xml_node& n, const char* local)
{
    return n.type() == pugi::node_element && !std::strcmp(localName(n), local);
}

// Walks outward, so the nearest declaration wins. An empty one counts too: xmlns="" on an inner
// element ends the search with "", whatever its ancestors declare.
const char* namespaceOf(const pugi::xml_node& node, std::string_view prefix)
{
    std::string attrName = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
    for (pugi::xml_node n = node; n && n.type() == pugi::node_element; n = n.parent()) {
        if (pugi::xml_attribute a = n.attribute(attrName.c_str()))
            return a.value();
    }
    if (prefix == "xml")
        return "http://www.w3.org/XML/1998/namespace";
    return "";
}

const char* elementNamespace(const pugi::xml_node& node)
{
    return namespaceOf(node, prefixOf(node.name()));
}

bool is(const pugi::xml_node& node, const char* uri, const char* local)
{
    return hasLocalName(node, local) && !std::strcmp(elementNamespace(node), uri);
}

pugi::xml_attribute attr(const pugi::xml_node& node, const char* uri, const char* local)
{
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        const char* name = a.name();
        if (std::strcmp(localName(name), local))
            continue;
        const std::string_view prefix = prefixOf(name);
        // An unprefixed attribute is in no namespace, even under a default xmlns, so a non-empty
        // uri can only match a prefixed one.
        if (!*uri ? prefix.empty()
                  : (!prefix.empty() && prefix != "xmlns"
                     && !std::strcmp(namespaceOf(node, prefix), uri)))
            return a;
    }
    return {};
}

QString attrText(const pugi::xml_node& node, const char* uri, const char* local)
{
    const pugi::xml_attribute a = attr(node, uri, local);
    return a ? QString::fromUtf8(a.value()) : QString();
}

void removeAttr(pugi::xml_node node, const char* uri, const char* local)
{
    // Two prefixes may be bound to the same URI, so several attributes can match.
    while (pugi::xml_attribute a = attr(node, uri, local))
        node.remove_attribute(a);
}

void setAttr(pugi::xml_node node, const char* uri, const char* qualified, const QString& value)
{
    // Removal goes by URI, but the new attribute carries the prefix in qualified. Unless that
    // prefix is bound to uri at this node, attr will not find the attribute again.
    removeAttr(node, uri, localName(qualified));
    node.append_attribute(qualified).set_value(utf8(value).c_str());
}

pugi::xml_node child(const pugi::xml_node& node, const char* uri, const char* local)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (is(c, uri, local))
            return c;
    }
    return {};
}

std::vector<pugi::xml_node> descendants(const pugi::xml_node& node, const char* uri,
                                        const char* local)
{
    std::vector<pugi::xml_node> out;
    struct Walker : pugi::xml_tree_walker
    {
        const char* uri;
        const char* local;
        std::vector<pugi::xml_node>* out;
        bool for_each(pugi::xml_node& n) override
        {
            if (hasLocalName(n, local) && (!uri || !std::strcmp(elementNamespace(n), uri)))
                out->push_back(n);
            return true;
        }
    } walker;
    walker.uri = uri;
    walker.local = local;
    walker.out = &out;
    // The cast is needed because traverse is not const. It begins with the children, so node
    // itself is never in the result, while a match nested inside another match is.
    const_cast<pugi::xml_node&>(node).traverse(walker);
    return out;
}

QString textOf(const pugi::xml_node& node)
{
    return QString::fromUtf8(node.text().get());
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

QString trimmed(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isSpace(text[start]))
        ++start;
    while (end > start && isSpace(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// Blanks around a lone page number are ignored, but other text is returned untrimmed, with the
// field mark in place.
std::pair<bool, QString> odfParagraphText(const pugi::xml_node& paragraph)
{
    QString out;
    walkParagraph(paragraph, out);
    // Nothing but the page number: the page setup's page numbers.
    if (trimmed(out) == PageFields::page)
        return {true, QString()};
    return {false, out};
}

// A lone page number sets the flag and leaves an empty line: paragraphs "A", page number, "B" give
// true and a text of "A", a blank line and "B". A null block gives false and no text.
std::pair<bool, QString> odfBlockText(const pugi::xml_node& block)
{
    if (!block)
        return {false, QString()};
    bool pageField = false;
    QStringList lines;
    // p and h together, in document order.
    std::vector<pugi::xml_node> paragraphs;
    struct Walker : pugi::xml_tree_walker
    {
        std::vector<pugi::xml_node>* out;
        bool for_each(pugi::xml_node& n) override
        {
            if ((hasLocalName(n, "p") || hasLocalName(n, "h"))
                && !std::strcmp(elementNamespace(n), Ns::text))
                out->push_back(n);
            return true;
        }
    } walker;
    walker.out = &paragraphs;
    const_cast<pugi::xml_node&>(block).traverse(walker);
    for (const pugi::xml_node& p : paragraphs) {
        const auto [field, text] = odfParagraphText(p);
        pageField = pageField || field;
        for (const QString& piece : text.split(QLatin1Char('\n')))
            lines << trimmed(piece);
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    while (!lines.isEmpty() && lines.first().isEmpty())
        lines.removeFirst();
    return {pageField, lines.join(QLatin1Char('\n'))};
}

} // namespace orvel::OdtXml
