#pragma once

#include <QByteArray>
#include <QFuture>
#include <QStringList>

#include <functional>
#include <mutex>
#include <optional>

namespace orvel {

// The font families installed on the system, read from the font files themselves with a small
// name-table reader, behind the families the program ships with.
class FontService final
{
public:
    static FontService& instance();

    // The catalogue: the shipped families, then every other installed family sorted without case.
    // The first call starts the scan on a worker thread; later calls share the same future. An
    // operating-system error while testing a font folder fails the future with
    // std::filesystem::filesystem_error. Thread-safe.
    QFuture<QStringList> availableFonts();

    // Scans the folders given by folderSource (called on the worker too) and builds the
    // catalogue there. A failure reaches the future's consumers with its own exception type.
    static QFuture<QStringList> load(std::function<QStringList()> folderSource);

    // The folders to scan, in order; each is read without descending further.
    static QStringList fontDirs();

    // The families named by the .ttf/.otf/.ttc files of the folders, in order of discovery and
    // without repeats. A missing folder is skipped; unreadable files and folders are reported on
    // the diagnostics and skipped. Throws std::filesystem::filesystem_error when a folder cannot be
    // tested.
    static QStringList scanFontDirs(const QStringList& folders);

    // The families named in one font file: one for a single font, several for a collection, none
    // for malformed or truncated data.
    static QStringList fontFamilies(const QByteArray& fontFileBytes);

    // The shipped families in their fixed order, followed by the scanned names that differ from
    // them and from each other without case, sorted by their lower-case forms.
    static QStringList buildCatalogue(const QStringList& scanned);

    static const QStringList& shippedFamilies();

private:
    FontService() = default;

    std::mutex m_mutex;
    std::optional<QFuture<QStringList>> m_scan;
};

} // namespace orvel
