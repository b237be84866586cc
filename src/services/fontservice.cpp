/*
 * Builds the font catalogue by reading family names straight out of the font files. availableFonts
 * starts one scan through load, which runs on a worker: scanFontDirs lists and reads the files,
 * fontFamilies parses each one, and buildCatalogue merges the result behind the shipped families.
 * Parsing goes through BigEndianReader, whose PastEnd exception is caught in fontFamilies, so a
 * damaged file costs only its own names. The future in m_scan, guarded by m_mutex, is the only
 * state the scan leaves behind.
 */
#include "fontservice.h"

#include "diagnostics.h"
#include "fileio.h"
#include "platform.h"

#include <QDir>
#include <QFile>
#include <QPromise>
#include <QSet>
#include <QtConcurrent>

#include <algorithm>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace orvel {

namespace {

// Fonts read from one collection file at most, so a corrupt count cannot make us loop for long.
constexpr quint32 kMaxCollectionFonts = 64;

// Thrown by the reader when an offset points past the data; the whole file then has no family.
struct PastEnd
{
};

// Reads the big-endian numbers of a font file by absolute offset. It keeps a reference to the
// bytes, so the array must outlive the reader.
class BigEndianReader
{
public:
    explicit BigEndianReader(const QByteArray& data)
        : m_data(data)
    {
    }

    quint64 size() const { return quint64(m_data.size()); }

    quint32 u16(quint64 at) const
    {
        need(at, 2);
        return quint32(byte(at)) << 8 | byte(at + 1);
    }

    quint32 u32(quint64 at) const
    {
        need(at, 4);
        return quint32(byte(at)) << 24 | quint32(byte(at + 1)) << 16 | quint32(byte(at + 2)) << 8
               | byte(at + 3);
    }

    // The array holds four characters and the terminator; the comparison stops before the
    // terminator.
    bool tagIs(quint64 at, const char (&tag)[5]) const
    {
        need(at, 4);
        return std::equal(tag, tag + 4, m_data.constData() + at);
    }

    // Makes no need() check of its own: callers must have established that the offset lies inside
    // the data.
    uchar byte(quint64 at) const { return uchar(m_data.at(qsizetype(at))); }

private:
    // Offsets are 64-bit while the file's own values have at most 32 bits, so the sums built from
    // them cannot wrap round and pass this test.
    void need(quint64 at, quint64 count) const
    {
        if (at + count > size())
            throw PastEnd{};
    }

    const QByteArray& m_data;
};

// Family id 16 (typographic) beats id 1, Windows beats Macintosh, English breaks the tie.
int nameScore(quint32 platform, quint32 language, quint32 nameId)
{
    // Id 16 gives at least 4 and id 1 at most 3, so the name id decides first. Windows English
    // with id 16 scores 7, Macintosh English with id 16 scores 5, and Windows English with id 1
    // scores 3.
    int score = nameId == 16 ? 4 : 0;
    if (platform == 3) {
        score += 2;
        if (language == 0x0409)
            score += 1;
    } else if (language == 0) {
        score += 1;
    }
    return score;
}

// The caller must have checked that start + length lies within the data, since byte() does not.
// Macintosh names are taken as one character per byte, which is exact for ASCII names.
QString decodeName(const BigEndianReader& in, quint32 platform, quint64 start, quint32 length)
{
    QString text;
    if (platform == 3) {
        // UTF-16 big-endian; an odd last byte is not part of any code unit.
        text.reserve(length / 2);
        for (quint32 i = 0; i + 1 < length; i += 2)
            text.append(QChar(char16_t(in.byte(start + i) << 8 | in.byte(start + i + 1))));
    } else {
        text.reserve(length);
        for (quint32 i = 0; i < length; ++i)
            text.append(QChar(char16_t(in.byte(start + i))));
    }
    return text.trimmed();
}

QString readNameTable(const BigEndianReader& in, quint64 table)
{
    // The table has a 6-byte header followed by 12-byte records; string offsets in the records
    // count from the storage area, not from the table or the file.
    const quint32 count = in.u16(table + 2);
    const quint64 storage = table + in.u16(table + 4);
    // Starts below zero so that a record scoring 0, a non-English Macintosh name with id 1, can
    // still be chosen.
    int bestScore = -1;
    QString best;
    for (quint32 i = 0; i < count; ++i) {
        const quint64 rec = table + 6 + quint64(i) * 12;
        const quint32 platform = in.u16(rec);
        const quint32 language = in.u16(rec + 4);
        const quint32 nameId = in.u16(rec + 6);
        const quint32 length = in.u16(rec + 8);
        const quint32 offset = in.u16(rec + 10);
        if ((nameId != 1 && nameId != 16) || (platform != 1 && platform != 3))
            continue;
        const int score = nameScore(platform, language, nameId);
        // On equal scores the earlier record stays.
        if (score <= bestScore)
            continue;
        const quint64 start = storage + offset;
        // A string reaching past the file rules out this record only, and the others can still
        // supply a name; a cut-off record list, by contrast, throws PastEnd from u16.
        if (start + length > in.size())
            continue;
        const QString name = decodeName(in, platform, start, length);
        // A blank name leaves bestScore alone, so a lower-scoring record with real text can still
        // win.
        if (name.isEmpty())
            continue;
        bestScore = score;
        best = name;
    }
    return best;
}

QString familyAt(const BigEndianReader& in, quint64 directory)
{
    const quint32 tables = in.u16(directory + 4);
    for (quint32 i = 0; i < tables; ++i) {
        // The directory has a 12-byte header and 16-byte records. The table offset at byte 8 of a
        // record counts from the start of the file, also for a font inside a collection.
        const quint64 rec = directory + 12 + quint64(i) * 16;
        if (in.tagIs(rec, "name"))
            return readNameTable(in, in.u32(rec + 8));
    }
    return {};
}

void report(const std::string& line)
{
    diag(QString::fromStdString(line));
}

bool isFontFileName(const QString& name)
{
    const QString lower = name.toLower();
    return lower.endsWith(QLatin1String(".ttf")) || lower.endsWith(QLatin1String(".otf"))
           || lower.endsWith(QLatin1String(".ttc"));
}

// Directories and special files are left alone: opening a FIFO would block the scan. Anything
// else is read, so a dangling link shows up as an unreadable font.
bool worthReading(const fs::directory_entry& entry)
{
    // The error_code overload does not throw. It follows links, so a link to a directory is left
    // out as well, while a failed status falls to the default case.
    std::error_code ec;
    switch (entry.status(ec).type()) {
    case fs::file_type::directory:
    case fs::file_type::fifo:
    case fs::file_type::socket:
    case fs::file_type::block:
    case fs::file_type::character:
        return false;
    default:
        return true;
    }
}

// The font file names of a folder in code-unit order (the system's listing order is arbitrary),
// or nothing after reporting a folder that cannot be listed.
std::optional<QStringList> listFontFiles(const QString& folder)
{
    QStringList names;
    std::error_code ec;
    fs::directory_iterator it(fsPath(folder), ec);
    // The error is tested before the iterator is used, at the start and after each step. A failure
    // halfway ends the loop, and the names gathered so far are dropped below.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const QString name = QFile::decodeName(it->path().filename().c_str());
        if (isFontFileName(name) && worthReading(*it))
            names << name;
    }
    if (ec) {
        report("Dossier de polices illisible : " + folder.toStdString() + " (" + ec.message()
               + ")");
        return std::nullopt;
    }
    names.sort();
    return names;
}

std::optional<QByteArray> readFontFile(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray bytes = file.readAll();
        // readAll can return partial data when reading fails, so the file's error state decides
        // whether the bytes count.
        if (file.error() == QFileDevice::NoError)
            return bytes;
    }
    report("Police illisible : " + path.toStdString() + " (" + file.errorString().toStdString()
           + ")");
    return std::nullopt;
}

} // namespace

FontService& FontService::instance()
{
    static FontService service;
    return service;
}

const QStringList& FontService::shippedFamilies()
{
    static const QStringList families = {
        QStringLiteral("Dancing Script"),   QStringLiteral("Pacifico"),
        QStringLiteral("Great Vibes"),      QStringLiteral("Satisfy"),
        QStringLiteral("Caveat"),           QStringLiteral("Carlito"),
        QStringLiteral("Liberation Serif"), QStringLiteral("Liberation Sans"),
    };
    return families;
}

QFuture<QStringList> FontService::availableFonts()
{
    // Held while the scan is started, so two simultaneous first callers cannot launch two. A
    // failed future is kept as well: later callers get the same failure, not a new scan.
    std::lock_guard lock(m_mutex);
    if (!m_scan)
        m_scan = load(&FontService::fontDirs);
    return *m_scan;
}

QFuture<QStringList> FontService::load(std::function<QStringList()> folderSource)
{
    return QtConcurrent::run(
        [](QPromise<QStringList>& promise, const std::function<QStringList()>& folders) {
            // Stored as is, so awaiting callers catch the filesystem_error itself rather than
            // the QUnhandledException that wraps what escapes a QtConcurrent task.
            try {
                promise.addResult(buildCatalogue(scanFontDirs(folders())));
            } catch (...) {
                promise.setException(std::current_exception());
            }
        },
        std::move(folderSource));
}

QStringList FontService::fontDirs()
{
    return platform::fontDirectories();
}

QStringList FontService::scanFontDirs(const QStringList& folders)
{
    QStringList found;
    // Compares names exactly, so "Foo" and "FOO" both pass here; buildCatalogue reduces them to
    // one.
    QSet<QString> seen;
    for (const QString& folder : folders) {
        // Throws for anything but "not found": an undecidable folder fails the whole scan.
        if (!fs::is_directory(fsPath(folder)))
            continue;
        const std::optional<QStringList> names = listFontFiles(folder);
        if (!names)
            continue;
        const QDir dir(folder);
        for (const QString& name : *names) {
            const std::optional<QByteArray> bytes = readFontFile(dir.filePath(name));
            if (!bytes)
                continue;
            for (const QString& family : fontFamilies(*bytes)) {
                if (!seen.contains(family)) {
                    seen.insert(family);
                    found << family;
                }
            }
        }
    }
    return found;
}

QStringList FontService::fontFamilies(const QByteArray& fontFileBytes)
{
    // Both layouts begin with 12 bytes: a collection's font count occupies bytes 8 to 11, and a
    // single font's table records start at byte 12.
    if (fontFileBytes.size() <= 11)
        return {};
    const BigEndianReader in(fontFileBytes);
    try {
        if (!in.tagIs(0, "ttcf")) {
            const QString family = familyAt(in, 0);
            return family.isEmpty() ? QStringList() : QStringList{family};
        }
        QStringList families;
        const quint32 count = std::min(in.u32(8), kMaxCollectionFonts);
        for (quint32 i = 0; i < count; ++i) {
            // The collection's offset list starts at byte 12 with four bytes per font, so the
            // third font's directory offset is read at byte 20.
            const QString family = familyAt(in, in.u32(12 + quint64(i) * 4));
            // The fonts of a collection often share a family, such as its regular and bold faces;
            // it is listed once.
            if (!family.isEmpty() && !families.contains(family))
                families << family;
        }
        return families;
    } catch (const PastEnd&) {
        return {};
    }
}

QStringList FontService::buildCatalogue(const QStringList& scanned)
{
    // Seeded with the shipped names, so an installed "carlito" is not listed beside the shipped
    // "Carlito". Among scanned names differing only in case, the first one found keeps its
    // spelling.
    QSet<QString> taken;
    for (const QString& name : shippedFamilies())
        taken.insert(name.toLower());
    QStringList others;
    for (const QString& name : scanned) {
        const QString lower = name.toLower();
        if (!taken.contains(lower)) {
            taken.insert(lower);
            others << name;
        }
    }
    // Names are unique without case here, so the lower-case forms give a total order.
    std::sort(others.begin(), others.end(), [](const QString& a, const QString& b) {
        return a.toLower() < b.toLower();
    });
    return shippedFamilies() + others;
}

} // namespace orvel
