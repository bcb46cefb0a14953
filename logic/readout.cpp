/*
 * Formats the colour read-out with snprintf and the position with to_string.
 */
#include "logic/readout.h"

#include <cstdio>

namespace vistrel {

std::string ColourText(std::uint32_t colour, bool hex) {
    // Each channel is masked to one byte, so each fits two hex digits.
    const unsigned r = colour & 0xff, g = (colour >> 8) & 0xff, b = (colour >> 16) & 0xff;
    char text[32];
    if (hex)
        std::snprintf(text, sizeof text, "#%.2X%.2X%.2X", r, g, b);
    else
        std::snprintf(text, sizeof text, "RGB: %u,%u,%u", r, g, b);
    return text;
}

std::string PositionText(Point p) {
    return std::to_string(p.x) + ", " + std::to_string(p.y);
}

}  // namespace vistrel
