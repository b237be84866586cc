#pragma once

#include "loadeddocument.h"
#include "pagesetup.h"
#include "pageunits.h"

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

#include <optional>
#include <utility>

namespace orvel {

// The page setup straight from a DOCX package: the body's section, its header and footer parts.
namespace DocxPageReader {

// Never fails: an unreadable package gives the default PageSetup. What the section leaves out
// (a document written without a page size or margins) is taken from converterPage, the page
// LibreOffice gave it, else A4 with 25 mm margins.
PageSetup read(const QByteArray& docx,
               const std::optional<PageUnits::Measured>& converterPage = std::nullopt);
// Sections and pictures in headers and footers; never fails (nothing found when unreadable).
DocumentLimits limits(const QByteArray& docx);
// (has a paragraph that is the page number alone, text) of a header or footer part; other
// page fields stand in the text as PageFields, their shown values left out.
std::pair<bool, QString> paragraphsText(const pugi::xml_node& part);

} // namespace DocxPageReader

namespace DocxPageWriter {

// Writes the paper, orientation and margins into every section. Throws DocumentException
// corrupt when the package or its word/document.xml cannot be read.
QByteArray apply(const QByteArray& docx, const PageSetup& page);
// Copies each picture's description into its title, so that it survives the HTML export;
// nothing when nothing changed or the package cannot be read.
std::optional<QByteArray> copyImageDescrToTitle(const QByteArray& docx);

} // namespace DocxPageWriter

} // namespace orvel
