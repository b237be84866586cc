#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

struct zip;

namespace orvel {

// A ZIP archive that cannot be read; the caller maps it to its own failure.
class ZipError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Reads entries of an in-memory ZIP archive.
class ZipReader final
{
public:
    // Throws ZipError when the bytes are not a readable archive.
    explicit ZipReader(const QByteArray& bytes);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    bool contains(const QString& name) const;
    // The entry's content, nothing when absent; throws ZipError on damaged data.
    std::optional<QByteArray> read(const QString& name) const;
    QStringList names() const;

private:
    QByteArray m_bytes;
    ::zip* m_zip = nullptr;
};

struct ZipEntry
{
    QString name;
    QByteArray data;
    // 0 stores the entry; 1–9 deflate at that level.
    int level = 6;
};

// Writes entries in order into an archive in memory: deflated files, Unix mode 0644, the given
// modification time.
QByteArray writeZip(const std::vector<ZipEntry>& entries,
                    const QDateTime& modified = QDateTime::currentDateTime());

} // namespace orvel
