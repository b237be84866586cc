#pragma once

#include <QPainterPath>

#include <string_view>

namespace orvel {

// The path of SVG path data ("M5 12h14", "a2 2 0 0 1-2 2" ...): commands M, L, H, V, C, S, Q,
// T, A and Z, absolute and relative. Arcs become cubic curves the way Qt SVG draws them.
// Parsing stops at the first malformed command.
QPainterPath svgPath(std::string_view data);

} // namespace orvel
