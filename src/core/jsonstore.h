#pragma once

#include "json.h"

#include <QString>

#include <optional>

// The JSON files of the program: written atomically, read tolerantly.
namespace orvel {

// Two-space indent, UTF-8 without byte-order mark; throws std::filesystem::filesystem_error.
void writeJsonAtomic(const QString& file, const Json& value);

// The decoded value, or nothing when the file is missing, unreadable or not valid JSON. A file
// that is not valid JSON is set aside as <file>.corrompu.
std::optional<Json> readJsonTolerant(const QString& file);
// Renames a damaged file to <file>.corrompu (<file>-2.corrompu, … when taken): kept for the
// user, never overwritten. Gives the new name; throws std::filesystem::filesystem_error.
QString setAsideAsDamaged(const QString& file);

} // namespace orvel
