#pragma once

#include <QByteArray>

#include <optional>

namespace orvel {

// Page frames in a DOCX: the converter's text-box shapes named ov-cadre-…
namespace CadreDocx {

// Completes each frame shape: rounded geometry, dashes, double line, shadow, growth with its
// text. The same bytes when there is no frame or the package cannot be read.
QByteArray finish(const QByteArray& docx);
// Turns each frame shape back into the editor's one-cell "OV-CADRE:" table; nothing when there
// is no frame or the package cannot be read.
std::optional<QByteArray> restore(const QByteArray& docx);

} // namespace CadreDocx

} // namespace orvel
