#pragma once

#include <QString>

namespace orvel {

// Writes one diagnostic line to stderr (std::cerr). Lines from several threads never
// interleave.
void diag(const QString& line);

} // namespace orvel
