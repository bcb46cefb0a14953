// The program's help text: 14 lines separated by single carriage returns.
#pragma once

namespace vistrel {

inline constexpr char kHelpText[] =
    "Resize the window to the size you want.\r"
    "by dragging its corners or edges.\r"
    "\r"
    "Use interpolation to create higher quality\r"
    "images.  The extra processing required will\r"
    "take time.\r"
    "\r"
    "Ctrl-C to copy the magnified image to the\r"
    "clipboard, or Ctrl-U to copy the unmagnified\r"
    "image.\r"
    "\r"
    "Click on the pixel colour number (at the \r"
    "bottom) to switch it between RGB and\r"
    "Hexadecimal format.";

}  // namespace vistrel
