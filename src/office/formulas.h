#pragma once

#include <QByteArray>
#include <QString>

#include <map>

// Equations. LibreOffice's HTML writer gives formula objects (Word's equations among them, with
// its Math module installed) as pictures of the formula; each picture keeps the formula's
// MathML, read from the converter's ODT, beside it (data-ov-mathml), so the equation is never
// lost and can be edited once the page edits equations.
namespace orvel::Formulas {

// Word's equations (m:oMath) in the main document part.
bool docxHasEquations(const QByteArray& docx);

// The MathML of each formula object of an ODT, by the name of the frame that holds it (the name
// LibreOffice gives the picture in its HTML). Never fails: an unreadable package gives none.
std::map<QString, QString> byFrameName(const QByteArray& odt);

// Each <img name="…"> of LibreOffice's HTML whose name is a formula's frame gets its MathML.
QString annotate(const QString& html, const std::map<QString, QString>& formulas);

} // namespace orvel::Formulas
