#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace orvel::thumb {

// Raw DEFLATE (no zlib or gzip wrapper). Never fails: a damaged stream, a distance before the
// start or reaching `limit` ends decoding and the bytes decoded so far are returned.
std::string inflateRaw(std::span<const std::uint8_t> in, std::size_t limit);

} // namespace orvel::thumb
