#pragma once

#include "freetypepainter.h"

#include <string>

namespace orvel::thumb {

// The raster as an RGBA PNG (alpha kept).
std::string encodePng(const Raster& raster);

// Writes bytes to path through a temporary file in the same folder and a rename, so a reader
// never sees half a file. Throws std::runtime_error with the system's reason.
void writeFileAtomically(const std::string& path, const std::string& bytes);

} // namespace orvel::thumb
