#pragma once

#include "pagesetup.h"

#include <QByteArray>

#include <pugixml.hpp>

#include <optional>

namespace orvel {

// Page frames in an ODT: the editor's one-cell "OV-CADRE:" tables become as-character frames
// with a text box, and back.
namespace CadreOdt {

// The same bytes when no frame was made; throws PackageError or XmlError on an unreadable package.
QByteArray applyToOdt(const QByteArray& odt, const PageSetup& page);
// The number of frames made in the parsed content.xml.
int apply(pugi::xml_document& content, const PageSetup& page);
// Nothing when there is no frame or the package cannot be read.
std::optional<QByteArray> restore(const QByteArray& odt);

} // namespace CadreOdt

} // namespace orvel
