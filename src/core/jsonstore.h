#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>

// Every file the program writes goes through these functions: the target is replaced as a whole
// or left as it was, never half-written. File-system failures are std::filesystem::filesystem_error.
namespace orvel {

using Json = nlohmann::ordered_json;

std::filesystem::path fsPath(const QString& path);

void writeBytesAtomic(const QString& file, const QByteArray& bytes);
void writeStringAtomic(const QString& file, const QString& text);
// Two-space indent, UTF-8 without byte-order mark.
void writeJsonAtomic(const QString& file, const Json& value);

// Moves source over target: rename; on failure delete the target and rename again; on failure
// again copy and delete the source.
void replaceFile(const QString& source, const QString& target);

// The decoded value, or nothing when the file is missing, unreadable or not valid JSON. A file
// that is not valid JSON is set aside as <file>.corrompu.
std::optional<Json> readJsonTolerant(const QString& file);

// Reads a whole file; throws filesystem_error.
QByteArray readFileBytes(const QString& file);

// Writes bytes to a new file and flushes them to disk (not atomic: for fresh working files).
void writeFileFlushed(const QString& file, const QByteArray& bytes);

// Microseconds since the epoch, for unique temporary names.
qint64 nowMicros();

} // namespace orvel
