#pragma once

#include <QByteArray>

#include <optional>

namespace orvel {

// LibreOffice's HTML export writes a list that goes on after other paragraphs with the first
// number of its list level, not with its own number, when that level does not start at 1: a
// Word list that starts at 10 and goes on at 12 after a paragraph comes back at 10. A level
// that starts at 1 and a start given as an override (which the converter takes as "this item
// restarts at") are written with the real numbers.
namespace DocxNumbering {

// The package with each first-level start other than 1 moved into the one list that uses it, as
// a start override; nothing when no list needed it or the package cannot be read. Lists sharing
// a definition are left alone: in Word they count on from one another, overrides would restart
// each.
std::optional<QByteArray> startsAsOverrides(const QByteArray& docx);

} // namespace DocxNumbering

} // namespace orvel
