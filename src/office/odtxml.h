#pragma once

#include "ziptools.h"

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

// XML helpers shared by the package rewriters: parsing and writing entries, names matched by
// namespace URI (the prefix is resolved through the xmlns declarations in scope) and the ODF
// paragraph text.
namespace orvel::OdtXml {

namespace Ns {
inline constexpr const char* office = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
inline constexpr const char* style = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
inline constexpr const char* text = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
inline constexpr const char* table = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
inline constexpr const char* fo = "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0";
inline constexpr const char* svg = "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0";
inline constexpr const char* draw = "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0";
inline constexpr const char* w = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr const char* r =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* wp =
    "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
inline constexpr const char* a = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr const char* pic = "http://schemas.openxmlformats.org/drawingml/2006/picture";
inline constexpr const char* wps
    = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";
} // namespace Ns

// Malformed XML in a package entry.
class XmlError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

using XmlDoc = std::unique_ptr<pugi::xml_document>;

// Decodes the bytes as UTF-8 (malformed sequences replaced) and parses them. The document type
// is kept as written: entities are never expanded, external ones never fetched.
XmlDoc parse(const QByteArray& bytes);
// The entry parsed, or nothing when the package has no such entry. Throws XmlError.
XmlDoc readXmlEntry(const ZipPackage& package, const QString& name);
// UTF-8, no indentation added.
QByteArray serialize(const pugi::xml_document& doc);

const char* localName(const char* qualified);
inline const char* localName(const pugi::xml_node& n)
{
    return localName(n.name());
}
bool hasLocalName(const pugi::xml_node& n, const char* local);
// The namespace URI bound to prefix (empty for the default namespace) where node stands.
const char* namespaceOf(const pugi::xml_node& node, std::string_view prefix);
// The element's own namespace URI ("" when none).
const char* elementNamespace(const pugi::xml_node& node);
bool is(const pugi::xml_node& node, const char* uri, const char* local);

// The attribute of that local name in that namespace ("" uri: an unprefixed attribute).
pugi::xml_attribute attr(const pugi::xml_node& node, const char* uri, const char* local);
QString attrText(const pugi::xml_node& node, const char* uri, const char* local);
// Removes every attribute of that local name in uri, then appends qualified = value.
void setAttr(pugi::xml_node node, const char* uri, const char* qualified, const QString& value);
void removeAttr(pugi::xml_node node, const char* uri, const char* local);

pugi::xml_node child(const pugi::xml_node& node, const char* uri, const char* local);
// Every descendant element (document order) that matches; uri nullptr matches any namespace.
std::vector<pugi::xml_node> descendants(const pugi::xml_node& node, const char* uri,
                                        const char* local);

// The element's text content.
QString textOf(const pugi::xml_node& node);
std::string utf8(const QString& text);

// (is the page number alone, text) of an ODF paragraph: s → spaces, tab → one space,
// line-break → LF, page number and count → PageFields. A paragraph holding nothing but the page
// number gives no text.
std::pair<bool, QString> odfParagraphText(const pugi::xml_node& paragraph);
// (has a page number alone, text) of a block such as style:header; outer blank lines dropped.
std::pair<bool, QString> odfBlockText(const pugi::xml_node& block);

// Leading and trailing Unicode white space and U+FEFF removed.
QString trimmed(const QString& text);

} // namespace orvel::OdtXml
