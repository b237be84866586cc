#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <stdexcept>
#include <vector>

namespace orvel {

// A ZIP archive that could not be written.
class ZipError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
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
