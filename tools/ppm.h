// Binary PPM (P6) files with 8-bit samples, to and from 24-bit bitmaps.
#pragma once

#include <stdexcept>
#include <string>

#include "core/bitmap.h"

namespace vistrel {

class PpmError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Reads a P6 file with maxval 255. A width or height of 0 is allowed.
// Throws PpmError with a message naming the file on anything else.
Bitmap ReadPpm(const std::string& path);
void WritePpm(const std::string& path, const Bitmap& image);

}  // namespace vistrel
