/*
 * Packs BGRA pixels into a complete PNG held in memory. fromBgra filters the rows into one RGB
 * buffer, compresses it with libdeflate and has chunk frame each part with its length, type and
 * checksum. No state is kept between calls, and failures are reported by exceptions.
 */
#include "pngencoder.h"

#include <libdeflate.h>

#include <memory>
#include <stdexcept>

namespace orvel {

namespace {

void appendBigEndian(QByteArray& out, uint32_t value)
{
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    out.append(bytes, 4);
}

// Lets unique_ptr free the compressor on the throwing paths as well as on return.
struct CompressorDeleter
{
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

} // namespace

uint32_t PngEncoder::crc32(QByteArrayView bytes)
{
    return libdeflate_crc32(0, bytes.data(), size_t(bytes.size()));
}

QByteArray PngEncoder::chunk(const char type[4], QByteArrayView data)
{
    QByteArray out;
    // The 12 bytes are length, type and CRC, 4 each; the length field counts the data alone.
    out.reserve(12 + data.size());
    appendBigEndian(out, uint32_t(data.size()));
    out.append(type, 4);
    out.append(data.data(), data.size());
    // The CRC covers the type and the data, which stand together in out.
    appendBigEndian(out, libdeflate_crc32(0, out.constData() + 4, size_t(4 + data.size())));
    return out;
}

QByteArray PngEncoder::fromBgra(const uchar* pixels, int width, int height,
                                qsizetype bytesPerLine)
{
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("PNG sans pixels");
    if (bytesPerLine == 0)
        bytesPerLine = qsizetype(width) * 4;

    // One filter byte, then three per pixel: 100 pixels take 301 bytes.
    const qsizetype rowBytes = 1 + qsizetype(width) * 3;
    QByteArray raw(rowBytes * height, Qt::Uninitialized);
    uchar* out = reinterpret_cast<uchar*>(raw.data());
    for (int y = 0; y < height; ++y) {
        const uchar* src = pixels + y * bytesPerLine;
        *out++ = 1; // Sub
        // Reset for each row, because Sub takes the pixel left of the first as zero. Differences
        // wrap modulo 256: 5 after 250 is stored as 11.
        uchar r0 = 0, g0 = 0, b0 = 0;
        for (int x = 0; x < width; ++x, src += 4) {
            const uchar r = src[2], g = src[1], b = src[0];
            *out++ = uchar(r - r0);
            *out++ = uchar(g - g0);
            *out++ = uchar(b - b0);
            r0 = r;
            g0 = g;
            b0 = b;
        }
    }

    const std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
        libdeflate_alloc_compressor(6));
    if (!compressor)
        throw std::bad_alloc();
    QByteArray idat(qsizetype(libdeflate_zlib_compress_bound(compressor.get(), raw.size())),
                    Qt::Uninitialized);
    const size_t packed = libdeflate_zlib_compress(compressor.get(), raw.constData(),
                                                   size_t(raw.size()), idat.data(),
                                                   size_t(idat.size()));
    if (packed == 0)
        throw std::runtime_error("compression PNG impossible");
    idat.truncate(qsizetype(packed));
    // Releases the unpacked pixels before the final buffer is allocated.
    raw = QByteArray();

    QByteArray header;
    appendBigEndian(header, uint32_t(width));
    appendBigEndian(header, uint32_t(height));
    // The explicit length is needed because the literal contains zero bytes.
    header.append("\x08\x02\x00\x00\x00", 5);

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png.reserve(8 + 25 + 12 + idat.size() + 12);
    png += chunk("IHDR", header);
    png += chunk("IDAT", idat);
    png += chunk("IEND", {});
    return png;
}

} // namespace orvel
