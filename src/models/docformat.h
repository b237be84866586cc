#pragma once

#include <QString>

#include <array>
#include <optional>

namespace orvel {

// The document formats the program knows, in their fixed order.
enum class DocFormat { docx, odt, doc, rtf, pdf, txt, html, orvel };

// Where and how a document is to be written.
struct SaveTarget
{
    QString path;
    DocFormat format;
    bool operator==(const SaveTarget&) const = default;
};

namespace DocFormats {

const std::array<DocFormat, 8>& all();
// Value name, which is also the extension without dot ("docx", …, "orvel").
QString name(DocFormat f);
std::optional<DocFormat> fromName(const QString& name);
QString extension(DocFormat f);
// Type label shown in the save dialog's filter, the same in both languages.
QString label(DocFormat f);
bool canSave(DocFormat f);
// What Save as offers, in the order of its choices: the native package, Word, OpenDocument,
// PDF (an export: the document keeps its own file) and plain text.
const std::array<DocFormat, 5>& saveAsChoices();
bool needsLibreOffice(DocFormat f);
// 0xAARRGGBB
quint32 colorValue(DocFormat f);
// By the path's lower-cased extension; "htm" is html; nothing for unknown or missing extensions.
std::optional<DocFormat> fromPath(const QString& path);

} // namespace DocFormats

} // namespace orvel
