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

ZipReader::ZipReader(const QByteArray& bytes)
    : m_bytes(bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* src = zip_source_buffer_create(m_bytes.constData(), zip_uint64_t(m_bytes.size()),
                                                 0, &error);
    if (!src) {
        const std::string msg = zipMessage(&error);
        zip_error_fini(&error);
        throw ZipError(msg);
    }
    m_zip = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!m_zip) {
        zip_source_free(src);
        const std::string msg = zipMessage(&error);
        zip_error_fini(&error);
        throw ZipError(msg);
    }
    zip_error_fini(&error);
}

ZipReader::~ZipReader()
{
    if (m_zip)
        zip_discard(m_zip);
}

bool ZipReader::contains(const QString& name) const
{
    return zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_ENC_UTF_8) >= 0;
}

QStringList ZipReader::names() const
{
    QStringList out;
    const zip_int64_t n = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        if (const char* name = zip_get_name(m_zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS))
            out << QString::fromUtf8(name);
    }
    return out;
}

std::optional<QByteArray> ZipReader::read(const QString& name) const
{
    const zip_int64_t index = zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_ENC_UTF_8);
    if (index < 0)
        return std::nullopt;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        throw ZipError(zip_strerror(m_zip));
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(
        zip_fopen_index(m_zip, zip_uint64_t(index), 0), &zip_fclose);
    if (!file)
        throw ZipError(zip_strerror(m_zip));
    // The declared size is only a hint: a damaged header must not make us allocate gigabytes.
    QByteArray out;
    out.reserve(qsizetype(std::min<zip_uint64_t>(st.size, 64u << 20)));
    char buf[1 << 16];
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), buf, sizeof buf);
        if (n < 0)
            throw ZipError(zip_file_strerror(file.get()));
        if (n == 0)
            break;
        out.append(buf, qsizetype(n));
    }
    return out;
}

QByteArray writeZip(const std::vector<ZipEntry>& entries, const QDateTime& modified)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!target)
        throw ZipError(zipMessage(&error));
    zip_source_keep(target);
    std::unique_ptr<zip_source_t, decltype(&zip_source_free)> keep(target, &zip_source_free);
    zip_t* za = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (!za) {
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
        const zip_int64_t idx = zip_file_add(za, e.name.toUtf8().constData(), data,
                                             ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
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
    if (n < 0 || zip_uint64_t(n) != st.size)
        throw ZipError("zip_source_read");
    return out;
}

} // namespace orvel
