#pragma once

#include "freetypepainter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvel::thumb {

// At most kReadLimit bytes (plus one chunk) of a file, read in chunks as the Windows provider
// reads its stream; nothing when the file cannot be opened or read.
std::optional<std::vector<std::uint8_t>> readLimited(const std::string& path);

// The thumbnail of a native package for size cx; nothing when the package has no readable
// "document.html" or cx gives no page. Throws std::runtime_error when no font can be loaded.
std::optional<Raster> renderThumbnail(const std::vector<std::uint8_t>& package, int cx,
                                      const FontFiles& fonts);

} // namespace orvel::thumb
