#pragma once

#include <QByteArray>

#include <pugixml.hpp>

// Run and paragraph properties of the converter's DOCX put the way the schema and Word want
// them: each property once (w:rPr and w:pPr hold a sequence where every child occurs at most
// once) and in the schema's order.
namespace orvel::DocxTidy {

// Tidies every w:rPr and w:pPr under root; the number of them that changed.
int tidyProperties(pugi::xml_node root);
// The package with its word/*.xml parts tidied; the same bytes when nothing needed it or the
// package cannot be read.
QByteArray apply(const QByteArray& docx);

} // namespace orvel::DocxTidy
