/*
 * Puts together DOCX and ODT packages from XML fragments and takes them apart again. Building goes
 * from the inside out: a fragment is wrapped in a root element with its namespaces, turned into
 * UTF-8 and zipped with the other parts. Reading goes the other way, from package to entry to
 * parsed document to node and attribute. Fragments are inserted without escaping, so a test
 * supplies well-formed XML and can also supply broken XML on purpose.
 */
#pragma once

#include "odtxml.h"
#include "ziptools.h"

#include <QByteArray>
#include <QString>

// Tiny DOCX and ODT packages written by hand, for the rewriter tests.
namespace orvel::test {

// The root declares the prefixes used by text, drawings, pictures and shapes, so a body can use
// them without declarations of its own.
inline QByteArray docxDocument(const QString& body)
{
    return (QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                "<w:document "
                "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
                " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
                " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/"
                "wordprocessingDrawing\""
                " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
                " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
                " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
                "<w:body>")
            + body + QStringLiteral("</w:body></w:document>"))
        .toUtf8();
}

// extra adds further parts, such as headers, after the two basic ones. Names are not compared, so
// passing word/document.xml again adds a second entry instead of replacing the first.
inline QByteArray docx(const QString& body, ZipTools::Replacements extra = {})
{
    ZipTools::Replacements entries{{QStringLiteral("[Content_Types].xml"), "<Types/>"},
                                   {QStringLiteral("word/document.xml"), docxDocument(body)}};
    // extra was taken by value, so its entries can be moved without touching the caller's list.
    for (auto& e : extra)
        entries.push_back(std::move(e));
    return ZipTools::buildZip(entries);
}

// root is the local name without the prefix. inner is joined on after arg() has run, so a percent
// sign in it is not mistaken for a placeholder.
inline QByteArray wordPart(const char* root, const QString& inner)
{
    return (QStringLiteral("<w:%1 xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/"
                           "2006/main\">")
                .arg(QLatin1String(root))
            + inner + QStringLiteral("</w:%1>").arg(QLatin1String(root)))
        .toUtf8();
}

// Starts with a space so that it can follow directly after an element name.
inline QString odfNamespaces()
{
    return QStringLiteral(
        " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
        " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
        " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
        " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
        " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
        " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
        " xmlns:xlink=\"http://www.w3.org/1999/xlink\""
        " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\"");
}

// styles.xml from its automatic styles and master styles; content.xml from its automatic styles
// and the body text.
inline QByteArray odtStyles(const QString& automatic, const QString& masters,
                            const QString& styles = {})
{
    // A null automatic string leaves the element out entirely, while an empty but non-null one
    // gives an empty element. Tests pass {} to get a styles.xml that has no automatic styles.
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-styles")
            + odfNamespaces() + QStringLiteral("><office:styles>") + styles
            + QStringLiteral("</office:styles>")
            + (automatic.isNull() ? QString()
                                  : QStringLiteral("<office:automatic-styles>") + automatic
                                        + QStringLiteral("</office:automatic-styles>"))
            + QStringLiteral("<office:master-styles>") + masters
            + QStringLiteral("</office:master-styles></office:document-styles>"))
        .toUtf8();
}

inline QByteArray odtContent(const QString& automatic, const QString& text)
{
    // Unlike in odtStyles, the automatic styles element is written even for a null string.
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content")
            + odfNamespaces() + QStringLiteral("><office:automatic-styles>") + automatic
            + QStringLiteral("</office:automatic-styles><office:body><office:text>") + text
            + QStringLiteral("</office:text></office:body></office:document-content>"))
        .toUtf8();
}

inline QByteArray odt(const QByteArray& styles, const QByteArray& content)
{
    // The mimetype entry is listed first, where ODF expects it.
    return ZipTools::buildZip({{QStringLiteral("mimetype"),
                                "application/vnd.oasis.opendocument.text"},
                               {QStringLiteral("content.xml"), content},
                               {QStringLiteral("styles.xml"), styles}});
}

inline QByteArray entry(const QByteArray& package, const QString& name)
{
    const ZipPackage p(package);
    // A missing entry gives empty bytes, the same as an entry with no content.
    return p.read(name).value_or(QByteArray());
}

// Keep the returned document in a variable while using its nodes, since they point into it.
inline OdtXml::XmlDoc xmlEntry(const QByteArray& package, const QString& name)
{
    return OdtXml::parse(entry(package, name));
}

// The first element with that qualified name, anywhere.
inline pugi::xml_node first(const pugi::xml_node& root, const char* qualified)
{
    // Searches depth first, so the result is the first in document order, or a null node if there
    // is none. The prefix is compared as plain text and namespaces are not resolved.
    return root.find_node(
        [&](const pugi::xml_node& n) { return !std::strcmp(n.name(), qualified); });
}

// A missing attribute reads as an empty string, so tests that care about absence check the
// attribute itself.
inline QString attrOf(const pugi::xml_node& n, const char* qualified)
{
    return QString::fromUtf8(n.attribute(qualified).value());
}

} // namespace orvel::test
