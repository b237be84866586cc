#pragma once

#include "paragraphs.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orvel::thumb {

// Reading stops once more than this many bytes have come in; a larger file loses its end
// record and gets no thumbnail.
inline constexpr std::size_t kReadLimit = 64u * 1024 * 1024;
inline constexpr std::size_t kReadChunk = 64u * 1024;

// The paragraphs a thumbnail of a native package shows; nothing when the bytes are not a
// package with a readable "document.html".
std::optional<std::vector<Paragraph>> packageParagraphs(std::span<const std::uint8_t> package,
                                                        AnsiDecoder ansi = nullptr);

} // namespace orvel::thumb
