// Texts of the colour and position read-outs.
#pragma once

#include <cstdint>
#include <string>

#include "core/geometry.h"

namespace vistrel {

// colour: red in the low byte, then green, then blue; the high byte is ignored.
// "RGB: 255,128,0", or with hex "#FF8000".
std::string ColourText(std::uint32_t colour, bool hex);
// "x, y", e.g. "-5, 100".
std::string PositionText(Point p);

}  // namespace vistrel
