/*
 * Encodes a Raster as a PNG in memory and stores bytes in a file. encodePng compresses all rows in
 * one go and wraps header, pixels and end mark with chunk; writeFileAtomically knows nothing of
 * the format and replaces the target only after the data has been written and flushed. Both report
 * failure by throwing std::runtime_error.
 */
#include "pngwriter.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvel::thumb {

namespace {

// Most significant byte first, as PNG requires: 256 becomes 00 00 01 00.
void put32(std::string& out, std::uint32_t v)
{
    out.push_back(char(v >> 24));
    out.push_back(char(v >> 16));
    out.push_back(char(v >> 8));
    out.push_back(char(v));
}

void chunk(std::string& out, const char* type, const std::string& data)
{
    put32(out, std::uint32_t(data.size()));
    // The CRC covers type and data but not the length, so its start is taken after the length is
    // written.
    const std::size_t start = out.size();
    out.append(type, 4);
    out += data;
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(out.data() + start),
                           uInt(out.size() - start));
    put32(out, std::uint32_t(crc));
}

} // namespace

std::string encodePng(const Raster& r)
{
    std::string header;
    put32(header, std::uint32_t(r.width));
    put32(header, std::uint32_t(r.height));
    // The explicit length is needed because the zero bytes would end a C string early.
    header += std::string("\x08\x06\x00\x00\x00", 5); // 8-bit RGBA, no interlace

    std::string raw;
    raw.reserve(std::size_t(r.height) * (std::size_t(r.width) * 4 + 1));
    for (int y = 0; y < r.height; ++y) {
        // Filter type 0, no filtering, opens each row; a row of 2 pixels takes 9 bytes.
        raw.push_back(0);
        for (int x = 0; x < r.width; ++x) {
            const std::uint32_t p = r.at(x, y);
            raw.push_back(char(p >> 16));
            raw.push_back(char(p >> 8));
            raw.push_back(char(p));
            raw.push_back(char(p >> 24));
        }
    }
    // Worst-case size; compress2 replaces it with the real one.
    uLongf size = compressBound(uLong(raw.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                  reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 6) != Z_OK)
        throw std::runtime_error("zlib");
    packed.resize(size);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", {});
    return png;
}

void writeFileAtomically(const std::string& path, const std::string& bytes)
{
    namespace fs = std::filesystem;
    const fs::path target(path);
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // mkstemp fills in the X's in place, so temp then holds the real name.
    std::string temp = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        throw std::runtime_error(std::strerror(errno));
    std::size_t done = 0;
    // write may take only part of the data, so the loop goes on from what is done.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Saved first, since close and unlink can change errno.
            const int e = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            throw std::runtime_error(std::strerror(e));
        }
        done += std::size_t(n);
    }
    // mkstemp makes the file 0600; a thumbnail is readable like any other.
    ::fchmod(fd, 0644);
    // The first error is kept, the descriptor is closed in either case, and the rename happens
    // only when both steps succeeded.
    int e = ::fsync(fd) == 0 ? 0 : errno;
    if (::close(fd) != 0 && e == 0)
        e = errno;
    if (e == 0 && std::rename(temp.c_str(), path.c_str()) != 0)
        e = errno;
    if (e != 0) {
        ::unlink(temp.c_str());
        throw std::runtime_error(std::strerror(e));
    }
}

} // namespace orvel::thumb
