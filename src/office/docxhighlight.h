#pragma once

#include <QByteArray>

#include <optional>

namespace orvel {

// LibreOffice's HTML export drops Word's text highlighting (w:highlight) but writes a run's
// shading (w:shd) as a background: before a DOCX is converted for the page, each highlight
// becomes the shading of the same colour.
namespace DocxHighlight {

// The package with every run highlight in word/document.xml and word/styles.xml turned into
// shading; nothing when there was none or the package cannot be read.
std::optional<QByteArray> asShading(const QByteArray& docx);

// #RRGGBB of a highlight value ("yellow", "darkBlue"); empty for "none" and unknown values.
QString colourOf(const QString& value);

} // namespace DocxHighlight

} // namespace orvel
