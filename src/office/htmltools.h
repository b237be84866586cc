#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Stateless functions on HTML text shared by the conversion pipeline and the document service.
namespace orvel::HtmlTools {

// A complete HTML document around a body, with the default font and paragraph spacing the
// converter's HTML import should use.
QString wrapDocument(const QString& body);
// Each block (paragraph, heading, list item, cell…) without a dir attribute whose own text
// begins, at its first letter, with a right-to-left script (Arabic, Hebrew…) gets dir="rtl":
// the direction dir="auto" would give it.
QString withTextDirection(const QString& html);
// LibreOffice's footnote and endnote anchors (<a class="sdfootnoteanc" href="#sdfootnote1sym">)
// whose note body (<div id="sdfootnote1">) is not in the HTML become their content: the HTML
// import would make each an empty note.
QString withoutDanglingNotes(const QString& html);
// Element-content escaping: & < > only.
QString escape(const QString& text);
// One <p> per line; a final line break makes no extra paragraph.
QString fromPlainText(const QString& text);
// Every <img src> that names a picture inside baseFolder's tree becomes a double-quoted data
// URL (see toDataUrl); any other reference stays as it is, a broken picture in the page.
QString inlineImages(const QString& html, const QString& baseFolder);
QString mimeOf(const QString& path);
// The inside of <body>…</body> (to the last </body>), or the whole text; trimmed.
QString bodyOf(const QString& html);
// Strict UTF-8, else Latin-1. A byte-order mark is kept.
QString decodeBytes(const QByteArray& bytes);

// The largest picture taken into a document, as for pictures inserted by hand.
inline constexpr qint64 kMaxPictureBytes = 15 * 1024 * 1024;
// A local picture as a data URL: only a file that resolves (links followed) inside baseFolder's
// tree, no larger than kMaxPictureBytes, whose content decodes as a picture the page shows
// (PNG, JPEG, GIF, BMP, WebP, SVG), typed by its content.
std::optional<QString> toDataUrl(const QString& reference, const QString& baseFolder);
// The MIME type of a picture the page shows, when the bytes decode as one.
std::optional<QString> pictureMime(const QByteArray& bytes);
// The local file a reference names, or nothing for remote or unusable references.
std::optional<QString> resolve(const QString& reference, const QString& baseFolder);
// Absolute by Windows rules (drive and separator, UNC) or with a leading slash or backslash.
bool isAbsoluteReference(const QString& path);

} // namespace orvel::HtmlTools
