// Binary PPM (P6) files with 8-bit samples, to and from 24-bit bitmaps.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>

#include "core/bitmap.h"

namespace vistrel {

class PpmError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The largest image read: at most this many pixels on a side, and at most this
// many pixels in all (16384 x 16384; 768 MiB of samples).
inline constexpr int kMaxPpmSide = 1 << 16;
inline constexpr long long kMaxPpmPixels = 1LL << 28;

// Reads a P6 file with maxval 255. A width or height of 0 is allowed. A comment
// ('#' to the end of its line) may stand wherever white space may, also right
// after a number. The size in the header is checked against the limits above
// and against what the file holds before memory is taken for the pixels (a file
// that is not a regular file, such as a pipe, is read in pieces as it comes).
// Throws PpmError with a message naming the file on anything else.
Bitmap ReadPpm(const std::string& path);
// The same from an open stream, read from where it stands; name is the name
// used in messages.
Bitmap ReadPpm(std::FILE* file, const std::string& name);

// The bytes of the image as a P6 file.
std::string EncodePpm(const Bitmap& image);
// Replaces the file at path with the image all or nothing (a temporary file
// beside it, renamed over it): on failure the old file is still there as it
// was, and PpmError says why ("OUT.ppm: No space left on device").
void WritePpm(const std::string& path, const Bitmap& image);

}  // namespace vistrel
