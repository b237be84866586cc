#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

struct zip;

namespace orvel {

// A DOCX or ODT package that is not a readable ZIP archive.
class PackageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// An office package read from memory; entries are decompressed on demand.
class ZipPackage final
{
public:
    struct Entry
    {
        QString name;
        bool isFolder = false;
    };

    // Throws PackageError when the bytes are not a readable archive.
    explicit ZipPackage(const QByteArray& bytes);
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    // No part of a real document comes close; the caller may ask for less.
    static constexpr qsizetype kMaxEntrySize = qsizetype(1) << 30;
    // Past this much inflated data (per entry, and over all the entries read), the data may be
    // at most this many times its compressed size. Deflate reaches about 1000 at most; a real
    // part, even of empty paragraphs written at a low level, stays well below 100 once it
    // weighs tens of megabytes.
    static constexpr qsizetype kRatioGrace = qsizetype(64) << 20;
    static constexpr qsizetype kMaxRatio = 100;

    // In stored order.
    const std::vector<Entry>& entries() const { return m_entries; }
    // The entry's content by exact name, nothing when absent. Throws PackageError on damage,
    // and on an entry declared or found larger than maxSize (or than the archive can honestly
    // hold) before inflating more than that.
    std::optional<QByteArray> read(const QString& name, qsizetype maxSize = kMaxEntrySize) const;

private:
    QByteArray m_bytes;
    ::zip* m_zip = nullptr;
    std::vector<Entry> m_entries;
    // What the reads so far inflated and from how many compressed bytes.
    mutable qsizetype m_inflated = 0;
    mutable qsizetype m_compressed = 0;
};

struct ZipEntry
{
    QString name;
    QByteArray data;
    // 0 stores the entry; 1–9 deflate at that level.
    int level = 6;
};

namespace ZipTools {

// Writes entries in this order into an archive in memory: files with Unix mode 0644, UTF-8
// names, the given modification time. Throws PackageError.
QByteArray writeZip(const std::vector<ZipEntry>& entries,
                    const QDateTime& modified = QDateTime::currentDateTime());

// Entry name → new content, in insertion order.
using Replacements = std::vector<std::pair<QString, QByteArray>>;

// The source's entries in stored order with the replacements applied, "mimetype" first and
// stored, folders dropped, new entries appended; everything else deflated. Throws PackageError.
QByteArray rebuildZip(const ZipPackage& source, const Replacements& replacements);
// A new package with these entries in this order ("mimetype" stored, the rest deflated).
QByteArray buildZip(const Replacements& entries);

} // namespace ZipTools

} // namespace orvel
