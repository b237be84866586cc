/*
 * Extracts "document.html" from the package and passes its text to collectParagraphs; an entry
 * that cannot be read gives nothing, not an empty list.
 */
#include "thumbnail.h"

#include "ziparchive.h"

namespace orvel::thumb {

std::optional<std::vector<Paragraph>> packageParagraphs(std::span<const std::uint8_t> package,
                                                        AnsiDecoder ansi)
{
    const auto html = extractEntry(package, "document.html", kEntryLimit);
    if (!html)
        return std::nullopt;
    return collectParagraphs(*html, kMaxParagraphs, ansi);
}

} // namespace orvel::thumb
