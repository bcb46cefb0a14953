// A Windows bitmap as a BMP file (what wine puts on the X clipboard for a
// device-independent bitmap, as image/bmp) decoded to a 24-bit picture.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/bitmap.h"

namespace vistrel::e2e {

namespace bmp_detail {

inline std::uint32_t Le(const std::string& data, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(data[at + i]);
    return v;
}

}  // namespace bmp_detail

// The picture in `data`: a file header, then any info header of 40 bytes or
// more; 24 bits per pixel, or 32 with the usual blue-green-red masks. Rows are
// bottom-up for a positive height, top-down for a negative one. Anything else,
// or data too short for what the headers say, gives an empty bitmap and says
// why in `problem`.
inline Bitmap DecodeBmp(const std::string& data, std::string* problem) {
    using bmp_detail::Le;
    auto fail = [&](const std::string& why) {
        *problem = why;
        return Bitmap();
    };
    constexpr std::size_t kFileHeader = 14;
    if (data.size() < kFileHeader + 40 || data.compare(0, 2, "BM") != 0)
        return fail("no BMP file header (" + std::to_string(data.size()) + " bytes)");
    const std::size_t pixelsAt = Le(data, 10, 4);
    const std::size_t info = kFileHeader;
    const std::uint32_t infoSize = Le(data, info, 4);
    const int width = static_cast<std::int32_t>(Le(data, info + 4, 4));
    const int signedHeight = static_cast<std::int32_t>(Le(data, info + 8, 4));
    const int bits = static_cast<int>(Le(data, info + 14, 2));
    const std::uint32_t compression = Le(data, info + 16, 4);
    constexpr std::uint32_t kRgb = 0, kBitFields = 3;
    if (infoSize < 40) return fail("info header of " + std::to_string(infoSize) + " bytes");
    if (bits != 24 && bits != 32) return fail(std::to_string(bits) + " bits per pixel");
    if (compression == kBitFields) {
        // The masks follow a 40-byte header, or are part of a larger one.
        const std::size_t masks = info + 40;
        if (bits != 32 || data.size() < masks + 12) return fail("bit fields without masks");
        if (Le(data, masks, 4) != 0xff0000 || Le(data, masks + 4, 4) != 0xff00 ||
            Le(data, masks + 8, 4) != 0xff)
            return fail("bit fields other than blue, green, red");
    } else if (compression != kRgb) {
        return fail("compression " + std::to_string(compression));
    }
    const int height = std::abs(signedHeight);
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * bits / 8 + 3) / 4 * 4;
    if (width <= 0 || height == 0 || pixelsAt + rowBytes * height > data.size())
        return fail("pixels missing for " + std::to_string(width) + " x " +
                    std::to_string(signedHeight));
    Bitmap out(width, height);
    const int step = bits / 8;
    for (int y = 0; y < height; ++y) {
        const int stored = signedHeight > 0 ? height - 1 - y : y;  // bottom-up unless negative
        const char* row = data.data() + pixelsAt + rowBytes * stored;
        std::uint8_t* o = out.ScanLine(y);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) o[3 * x + c] = static_cast<std::uint8_t>(row[step * x + c]);
    }
    return out;
}

}  // namespace vistrel::e2e
