#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orvel::thumb {

// Largest decompressed "document.html" the thumbnail looks at.
inline constexpr std::size_t kEntryLimit = 512 * 1024;

// The bytes of the entry `name` (exact, case-sensitive) of a ZIP archive held in memory, at
// most `limit` of them. Stored and deflated entries only; nothing when the archive is not
// readable, the entry is missing or not a single byte comes out. Sizes come from the central
// directory; flags and ZIP64 are not looked at.
std::optional<std::string> extractEntry(std::span<const std::uint8_t> zip, std::string_view name,
                                        std::size_t limit = kEntryLimit);

} // namespace orvel::thumb
