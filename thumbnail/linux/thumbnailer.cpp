/*
 * Loads a package file into memory up to a limit and renders its page into a Raster. The bytes
 * from readLimited go to renderThumbnail, which works out the geometry, extracts the paragraphs
 * and has a FreeTypePainter draw them.
 */
#include "thumbnailer.h"

#include "thumbnail.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace orvel::thumb {

std::optional<std::vector<std::uint8_t>> readLimited(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::vector<std::uint8_t> data;
    // Sized once from the file's length: growing by doubling would hold up to three times a
    // large file at once.
    struct stat st{};
    // The extra chunk leaves room for the last read, the one that finds the end of the file,
    // without a reallocation.
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        data.reserve(std::min<std::size_t>(std::size_t(st.st_size), kReadLimit) + kReadChunk);
    bool failed = false;
    while (data.size() <= kReadLimit) {
        const std::size_t at = data.size();
        data.resize(at + kReadChunk);
        const ssize_t n = ::read(fd, data.data() + at, kReadChunk);
        if (n < 0 && errno == EINTR) {
            // Takes back the growth made for the interrupted read before trying again.
            data.resize(at);
            continue;
        }
        data.resize(at + std::size_t(std::max<ssize_t>(n, 0)));
        if (n < 0)
            failed = true;
        if (n <= 0)
            break;
    }
    ::close(fd);
    // Bytes read before an error are dropped rather than passed on as a shorter package.
    if (failed)
        return std::nullopt;
    return data;
}

std::optional<Raster> renderThumbnail(const std::vector<std::uint8_t>& package, int cx,
                                      const FontFiles& fonts)
{
    const auto geometry = geometryFor(cx);
    if (!geometry)
        return std::nullopt;
    const auto paragraphs = packageParagraphs(package);
    if (!paragraphs)
        return std::nullopt;
    Raster raster(geometry->width, geometry->height);
    FreeTypePainter painter(raster, fonts);
    drawPage(*paragraphs, *geometry, painter);
    // fillRect writes alpha 0 and encodePng keeps alpha, so this has to come after the drawing.
    makeOpaque(raster.pixels.data(), raster.pixels.size());
    return raster;
}

} // namespace orvel::thumb
