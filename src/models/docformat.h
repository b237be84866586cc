#pragma once

#include <QString>

#include <array>
#include <optional>

namespace orvel {

// The document formats the program knows, in their fixed order.
enum class DocFormat { docx, odt, doc, rtf, pdf, txt, html, orvel };

namespace DocFormats {

const std::array<DocFormat, 8>& all();
// Value name, which is also the extension without dot ("docx", …, "orvel").
QString name(DocFormat f);
std::optional<DocFormat> fromName(const QString& name);
QString extension(DocFormat f);
// Type label shown in the save dialog's filter, the same in both languages.
QString label(DocFormat f);
bool canSave(DocFormat f);
bool needsLibreOffice(DocFormat f);
// 0xAARRGGBB
quint32 colorValue(DocFormat f);
// By the path's lower-cased extension; "htm" is html; nothing for unknown or missing extensions.
std::optional<DocFormat> fromPath(const QString& path);

} // namespace DocFormats

} // namespace orvel
