/*
 * Turns the editor page's JSON counts into a DocStats, overwriting the defaults with whatever can
 * be read.
 */
#include "docstats.h"

#include <cmath>

namespace orvel {

namespace {
void readInt(const Json& j, const char* key, int& out)
{
    // The object check makes any other JSON value yield plain defaults; 12.9 becomes 12.
    if (j.is_object() && j.contains(key) && j[key].is_number())
        out = int(std::trunc(j[key].get<double>()));
}
} // namespace

DocStats DocStats::fromJson(const Json& j)
{
    DocStats s;
    readInt(j, "words", s.words);
    readInt(j, "chars", s.chars);
    readInt(j, "charsNoSpaces", s.charsNoSpaces);
    readInt(j, "paragraphs", s.paragraphs);
    readInt(j, "pages", s.pages);
    readInt(j, "currentPage", s.currentPage);
    return s;
}

} // namespace orvel
