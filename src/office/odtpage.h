#pragma once

#include "loadeddocument.h"
#include "pagesetup.h"

#include <QByteArray>

#include <pugixml.hpp>

namespace orvel {

// The page setup of an ODT: the body's master page, its page layout and header/footer blocks.
namespace OdtPageReader {

// Never fails: an unreadable package gives the default PageSetup.
PageSetup read(const QByteArray& odt);
// Sections (page styles the text uses) and pictures in their headers and footers; never fails.
DocumentLimits limits(const QByteArray& odt);

} // namespace OdtPageReader

namespace OdtPageWriter {

// Throws DocumentException corrupt when the package or its styles.xml cannot be read.
QByteArray apply(const QByteArray& odt, const PageSetup& page);
// Rewrites every used page layout and every master page of a parsed styles.xml.
void applyToStyles(pugi::xml_document& styles, const PageSetup& page);

} // namespace OdtPageWriter

} // namespace orvel
