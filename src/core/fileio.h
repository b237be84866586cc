#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <filesystem>

// Every file the program writes goes through these functions: the target is replaced as a whole
// or left as it was, never half-written. File-system failures are std::filesystem::filesystem_error.
namespace orvel {

std::filesystem::path fsPath(const QString& path);

// Before writing, removes the temporary files that interrupted writes of the same target left
// beside it, once they are this old: younger ones may belong to a write still going on in
// another process.
inline constexpr std::chrono::minutes kStaleTemporaryAge{10};

// A save through a symbolic link writes the link's target; a file that existed keeps its
// permissions (and its owner where the process may set it).
void writeBytesAtomic(const QString& file, const QByteArray& bytes);
void writeStringAtomic(const QString& file, const QString& text);

// Moves source over target: rename; on failure delete the target and rename again; on failure
// again copy and delete the source.
void replaceFile(const QString& source, const QString& target);

// Reads a whole file; throws filesystem_error.
QByteArray readFileBytes(const QString& file);

// Writes bytes to a new file and flushes them to disk (not atomic: for fresh working files).
void writeFileFlushed(const QString& file, const QByteArray& bytes);

// A new uniquely named folder prefix + "-XXXXXX" in parent (created when missing), readable by
// its owner only; it stays until removed.
QString newUniqueDir(const QString& parent, const QString& prefix);

} // namespace orvel
