/*
 * Builds a ZIP archive in memory with libzip and returns its bytes. Entries are queued on an
 * archive backed by a buffer source, closing the archive writes them, and the same source is then
 * reopened and read back. Checked libzip failures become ZipError.
 */
#include "zipbytes.h"

#include <zip.h>

#include <memory>

namespace orvel {

namespace {

std::string zipMessage(zip_error_t* error)
{
    return zip_error_strerror(error);
}

} // namespace

QByteArray writeZip(const std::vector<ZipEntry>& entries, const QDateTime& modified)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!target)
        throw ZipError(zipMessage(&error));
    // The archive gives up its own reference to the source when it closes; this second one,
    // released by keep, lets the finished bytes be read afterwards.
    zip_source_keep(target);
    std::unique_ptr<zip_source_t, decltype(&zip_source_free)> keep(target, &zip_source_free);
    zip_t* za = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (!za) {
        // The text is copied first because zip_error_fini frees the string it may point to.
        const std::string msg = zipMessage(&error);
        zip_error_fini(&error);
        throw ZipError(msg);
    }
    zip_error_fini(&error);
    const time_t mtime = time_t(modified.toSecsSinceEpoch());
    for (const ZipEntry& e : entries) {
        // The buffers stay alive until zip_close, which is when libzip reads them.
        zip_source_t* data = zip_source_buffer(za, e.data.constData(), zip_uint64_t(e.data.size()), 0);
        if (!data) {
            zip_discard(za);
            throw ZipError("zip_source_buffer");
        }
        // With ZIP_FL_OVERWRITE a repeated name replaces the earlier entry.
        const zip_int64_t idx = zip_file_add(za, e.name.toUtf8().constData(), data,
                                             ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        // Only a successful zip_file_add takes ownership of data, so a failure has to free it
        // here.
        if (idx < 0) {
            zip_source_free(data);
            const std::string msg = zip_strerror(za);
            zip_discard(za);
            throw ZipError(msg);
        }
        const auto i = zip_uint64_t(idx);
        if (e.level == 0)
            zip_set_file_compression(za, i, ZIP_CM_STORE, 0);
        else
            zip_set_file_compression(za, i, ZIP_CM_DEFLATE, zip_uint32_t(e.level));
        // The upper 16 bits hold the Unix mode; 0100644 is a regular file with permissions 0644.
        zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_UNIX, zip_uint32_t(0100644) << 16);
        zip_file_set_mtime(za, i, mtime, 0);
    }
    if (zip_close(za) != 0) {
        const std::string msg = zip_strerror(za);
        zip_discard(za);
        throw ZipError(msg);
    }
    if (zip_source_open(target) != 0)
        throw ZipError("zip_source_open");
    zip_stat_t st;
    zip_stat_init(&st);
    zip_source_stat(target, &st);
    QByteArray out(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t n = zip_source_read(target, out.data(), st.size);
    zip_source_close(target);
    // A short read is a failure too: out is uninitialized beyond n bytes.
    if (n < 0 || zip_uint64_t(n) != st.size)
        throw ZipError("zip_source_read");
    return out;
}

} // namespace orvel
