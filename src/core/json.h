#pragma once

#include <nlohmann/json.hpp>

namespace orvel {

// Insertion-ordered JSON: settings, page setups and package records keep their keys in the
// order they were written, so equal records serialise to equal texts.
using Json = nlohmann::ordered_json;

} // namespace orvel
