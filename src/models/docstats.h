#pragma once

#include "json.h"

namespace orvel {

// Counts reported by the editor page.
struct DocStats
{
    int words = 0;
    int chars = 0;
    int charsNoSpaces = 0;
    int paragraphs = 0;
    int pages = 1;
    int currentPage = 1;

    // Each key read as a number and truncated; missing or non-numeric keys keep the defaults.
    static DocStats fromJson(const Json& json);
    bool operator==(const DocStats&) const = default;
};

} // namespace orvel
