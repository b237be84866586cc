/*
 * Writes and reads ZIP packages wholly in memory through libzip. On writing, each entry with a
 * level above 0 is deflated up front and handed over through a callback source, the others are
 * stored, and the archive is produced when it is closed and then read back from its buffer. On
 * reading, entries are inflated one by one under size and ratio limits that also add up over the
 * package's life. Rebuilding joins the two: it reads what is not replaced, settles the order and
 * passes the list to the writer.
 */
#include "ziptools.h"

#include <QDateTime>

#include <libdeflate.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <set>

namespace orvel {

namespace {

// True when inflated bytes from compressed ones exceed what a real document part gives.
bool tooInflated(qsizetype inflated, qsizetype compressed)
{
    // Dividing instead of multiplying cannot overflow. From 700,000 compressed bytes, 70,000,000
    // inflated bytes pass (700,000 is not above 700,000) and 70,000,100 do not. Below the grace
    // size the ratio is not looked at.
    return inflated > ZipPackage::kRatioGrace
           && inflated / ZipPackage::kMaxRatio > std::max<qsizetype>(compressed, 1);
}

// An entry deflated beforehand with libdeflate, several times faster than zlib at the same
// level (a picture-heavy autosave spent most of its time there). Its stat gives the method,
// sizes and CRC, so libzip copies the bytes as they are.
struct Deflated
{
    QByteArray bytes;
    zip_uint64_t size = 0;
    zip_uint32_t crc = 0;
    time_t mtime = 0;
    qsizetype offset = 0;
};

// libzip drives this with one command at a time; state is the Deflated object, which the source
// owns once it has been created.
zip_int64_t deflatedSource(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
{
    auto* d = static_cast<Deflated*>(state);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        // Each opening starts again from the first byte, so the source can be read more than once.
        d->offset = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        // At the end n is 0, which libzip takes as the end of the data.
        const qsizetype n = std::min<qsizetype>(qsizetype(len), d->bytes.size() - d->offset);
        std::memcpy(data, d->bytes.constData() + d->offset, size_t(n));
        d->offset += n;
        return n;
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->size = d->size;
        st->comp_size = zip_uint64_t(d->bytes.size());
        st->crc = d->crc;
        st->comp_method = ZIP_CM_DEFLATE;
        st->mtime = d->mtime;
        // libzip believes only the fields flagged here. Without the method and compressed size it
        // would treat the bytes as plain data and deflate them a second time.
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD
                    | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(nullptr, data, len);
    case ZIP_SOURCE_FREE:
        delete d;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              -1);
    default:
        return -1;
    }
}

std::unique_ptr<Deflated> deflate(const QByteArray& data, int level, time_t mtime)
{
    std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(
        libdeflate_alloc_compressor(std::clamp(level, 1, 12)), &libdeflate_free_compressor);
    if (!compressor)
        throw PackageError("libdeflate_alloc_compressor");
    auto out = std::make_unique<Deflated>();
    // The bound is the worst case for this input, so the call below cannot run out of room; the
    // buffer is cut to the real length afterwards.
    out->bytes.resize(qsizetype(
        libdeflate_deflate_compress_bound(compressor.get(), size_t(data.size()))));
    const size_t n = libdeflate_deflate_compress(compressor.get(), data.constData(),
                                                 size_t(data.size()), out->bytes.data(),
                                                 size_t(out->bytes.size()));
    if (n == 0)
        throw PackageError("libdeflate_deflate_compress");
    out->bytes.resize(qsizetype(n));
    out->size = zip_uint64_t(data.size());
    // ZIP records the checksum and size of the uncompressed content, so both come from data and
    // not from the deflated bytes.
    out->crc = zip_uint32_t(libdeflate_crc32(0, data.constData(), size_t(data.size())));
    out->mtime = mtime;
    return out;
}

} // namespace

QByteArray ZipTools::writeZip(const std::vector<ZipEntry>& entries, const QDateTime& modified)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!target)
        throw PackageError(zip_error_strerror(&error));
    // The archive takes over one reference and drops it on closing. This second one keeps the
    // buffer alive so that the finished bytes can be read from it.
    zip_source_keep(target);
    std::unique_ptr<zip_source_t, decltype(&zip_source_free)> keep(target, &zip_source_free);
    zip_t* za = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (!za) {
        const std::string msg = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw PackageError(msg);
    }
    zip_error_fini(&error);
    const time_t mtime = time_t(modified.toSecsSinceEpoch());
    for (const ZipEntry& e : entries) {
        std::unique_ptr<Deflated> deflated = e.level > 0 ? deflate(e.data, e.level, mtime) : nullptr;
        const bool stored = !deflated;
        zip_source_t* data = nullptr;
        if (deflated) {
            zip_error_t sourceError;
            zip_error_init(&sourceError);
            data = zip_source_function_create(deflatedSource, deflated.get(), &sourceError);
            zip_error_fini(&sourceError);
            // Ownership passes only once the source exists; if creating it failed, the unique_ptr
            // still frees the object.
            if (data)
                deflated.release();  // the source frees it
        } else {
            // libzip reads the buffers at zip_close; the entries outlive it.
            data = zip_source_buffer(za, e.data.constData(), zip_uint64_t(e.data.size()), 0);
        }
        if (!data) {
            zip_discard(za);
            throw PackageError("zip_source_buffer");
        }
        // A repeated name replaces the content of the earlier entry, which keeps its place,
        // instead of adding a second one.
        const zip_int64_t idx = zip_file_add(za, e.name.toUtf8().constData(), data,
                                             ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (idx < 0) {
            // A source that could not be added still belongs to the caller. The message is copied
            // before zip_discard because it lives in the archive object.
            zip_source_free(data);
            const std::string msg = zip_strerror(za);
            zip_discard(za);
            throw PackageError(msg);
        }
        const auto i = zip_uint64_t(idx);
        // The method must agree with what the source reports: a deflated source under
        // ZIP_CM_DEFLATE is copied through, under another method it would be converted.
        if (stored)
            zip_set_file_compression(za, i, ZIP_CM_STORE, 0);
        else
            zip_set_file_compression(za, i, ZIP_CM_DEFLATE, zip_uint32_t(e.level));
        // Unix keeps the file mode in the upper 16 bits; 0100644 is a regular file (0100000) with
        // permissions 0644.
        zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_UNIX, zip_uint32_t(0100644) << 16);
        zip_file_set_mtime(za, i, mtime, 0);
    }
    // The entries are read and the archive written only here. A failed close leaves the archive
    // open, so it has to be discarded; a successful one has already freed it.
    if (zip_close(za) != 0) {
        const std::string msg = zip_strerror(za);
        zip_discard(za);
        throw PackageError(msg);
    }
    if (zip_source_open(target) != 0)
        throw PackageError("zip_source_open");
    zip_stat_t st;
    zip_stat_init(&st);
    zip_source_stat(target, &st);
    QByteArray out(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t n = zip_source_read(target, out.data(), st.size);
    zip_source_close(target);
    if (n < 0 || zip_uint64_t(n) != st.size)
        throw PackageError("zip_source_read");
    return out;
}

// The source points into m_bytes without copying, so that member must stay unchanged for as long
// as m_zip is open. The destructor's body closes the archive before the members go.
ZipPackage::ZipPackage(const QByteArray& bytes)
    : m_bytes(bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* src = zip_source_buffer_create(m_bytes.constData(), zip_uint64_t(m_bytes.size()),
                                                 0, &error);
    if (!src) {
        const std::string msg = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw PackageError(msg);
    }
    m_zip = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!m_zip) {
        // A failed open does not take the source over, so it is freed here.
        zip_source_free(src);
        const std::string msg = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw PackageError(msg);
    }
    zip_error_fini(&error);
    const zip_int64_t n = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* name = zip_get_name(m_zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!name)
            continue;
        Entry e{QString::fromUtf8(name), false};
        e.isFolder = e.name.endsWith(QLatin1Char('/'));
        m_entries.push_back(std::move(e));
    }
}

ZipPackage::~ZipPackage()
{
    if (m_zip)
        zip_discard(m_zip);
}

// Checks the declared size first and the real one while inflating. It updates the running totals
// although it is const, so one package must not be read from two threads at once.
std::optional<QByteArray> ZipPackage::read(const QString& name, qsizetype maxSize) const
{
    const zip_int64_t index = zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_ENC_UTF_8);
    if (index < 0)
        return std::nullopt;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) != 0)
        throw PackageError(zip_strerror(m_zip));
    const auto tooLarge = [&] { return PackageError("entry too large: " + name.toStdString()); };
    maxSize = std::min(maxSize, kMaxEntrySize);
    // The compressed data lies inside the archive, whatever the header says.
    const auto archiveSize = zip_uint64_t(m_bytes.size());
    // Capping at the archive's size keeps an inflated header figure from loosening the ratio
    // check; with no figure given, the whole archive counts.
    const qsizetype compressed =
        qsizetype((st.valid & ZIP_STAT_COMP_SIZE) ? std::min(st.comp_size, archiveSize)
                                                  : archiveSize);
    // Refused from its header alone, before anything is inflated.
    const bool declared = st.valid & ZIP_STAT_SIZE;
    // The size comparison comes first, so the cast to a signed type only sees values within
    // maxSize.
    if (declared
        && (st.size > zip_uint64_t(maxSize) || tooInflated(qsizetype(st.size), compressed)))
        throw tooLarge();
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(
        zip_fopen_index(m_zip, zip_uint64_t(index), 0), &zip_fclose);
    if (!file)
        throw PackageError(zip_strerror(m_zip));
    const qsizetype limit = declared ? qsizetype(st.size) : maxSize;
    QByteArray out;
    // Reserves at most 64 MiB up front, whatever size is declared; larger entries grow as data
    // arrives.
    out.reserve(std::min<qsizetype>(limit, 64 << 20));
    char buf[1 << 16];
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), buf, sizeof buf);
        if (n < 0)
            throw PackageError(zip_file_strerror(file.get()));
        if (n == 0)
            break;
        // A header that lies about the size, or a few kilobytes that inflate to gigabytes:
        // stop at once rather than after the memory is gone.
        const qsizetype size = out.size() + qsizetype(n);
        // The last test catches many modest entries: two of 60 MiB from 100,000 bytes each pass
        // alone, but the second is refused once the total goes beyond 64 MiB, since only 200,000
        // compressed bytes stand behind it.
        if (size > limit || tooInflated(size, compressed)
            || tooInflated(m_inflated + size, m_compressed + compressed))
            throw tooLarge();
        out.append(buf, qsizetype(n));
    }
    // Counted only after a complete read; reading the same entry again adds to both totals again.
    m_inflated += out.size();
    m_compressed += compressed;
    return out;
}

namespace ZipTools {

QByteArray rebuildZip(const ZipPackage& source, const Replacements& replacements)
{
    // The first match wins when a name is listed twice. The pointer leads into the caller's list,
    // which outlives this call.
    const auto replacement = [&](const QString& name) -> const QByteArray* {
        for (const auto& [n, data] : replacements) {
            if (n == name)
                return &data;
        }
        return nullptr;
    };
    std::vector<ZipEntry> out;
    std::set<QString> written;
    const QString mimetype = QStringLiteral("mimetype");
    // Handled before the loop so that it comes first and uncompressed wherever the source had it;
    // office formats such as ODT expect this.
    if (const QByteArray* r = replacement(mimetype)) {
        out.push_back({mimetype, *r, 0});
        written.insert(mimetype);
    } else if (std::optional<QByteArray> m = source.read(mimetype)) {
        out.push_back({mimetype, *m, 0});
        written.insert(mimetype);
    }
    for (const ZipPackage::Entry& e : source.entries()) {
        // Skips the entry already placed above and later duplicates of a name, so the first
        // occurrence keeps its position.
        if (e.isFolder || written.count(e.name))
            continue;
        const QByteArray* r = replacement(e.name);
        out.push_back({e.name, r ? *r : source.read(e.name).value_or(QByteArray())});
        written.insert(e.name);
    }
    for (const auto& [name, data] : replacements) {
        // The insertion succeeds only for names not yet written, so replacements already applied
        // and repeated new names are passed over.
        if (written.insert(name).second)
            out.push_back({name, data});
    }
    return writeZip(out);
}

QByteArray buildZip(const Replacements& entries)
{
    std::vector<ZipEntry> out;
    // The order is the caller's: "mimetype" is stored wherever it stands but not moved to the
    // front, unlike in rebuildZip.
    for (const auto& [name, data] : entries)
        out.push_back({name, data, name == QLatin1String("mimetype") ? 0 : 6});
    return writeZip(out);
}

} // namespace ZipTools

} // namespace orvel
