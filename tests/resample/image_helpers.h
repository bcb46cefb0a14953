// Small image fixtures for the rescale tests.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "core/bitmap.h"

namespace vistrel::testing {

using GrayRows = std::vector<std::vector<int>>;

// An image whose pixels have all three bytes equal to the given values.
inline Bitmap Gray(const GrayRows& rows, RowOrder order = RowOrder::TopDown, int extra = 0) {
    const int h = static_cast<int>(rows.size());
    const int w = h ? static_cast<int>(rows[0].size()) : 0;
    Bitmap image(w, h, PixelFormat::Bgr24, order, extra);
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x)
            for (int ch = 0; ch < 3; ++ch)
                image.ScanLine(r)[3 * x + ch] = static_cast<std::uint8_t>(rows[r][x]);
    return image;
}

// The blue bytes of every pixel; the test fails elsewhere if green or red differ.
inline GrayRows GrayOf(const Bitmap& image, bool* channelsAgree = nullptr) {
    GrayRows rows(image.Height(), std::vector<int>(image.Width()));
    bool agree = true;
    for (int r = 0; r < image.Height(); ++r)
        for (int x = 0; x < image.Width(); ++x) {
            const std::uint8_t* p = image.ScanLine(r) + 3 * x;
            rows[r][x] = p[0];
            agree = agree && p[1] == p[0] && p[2] == p[0];
        }
    if (channelsAgree) *channelsAgree = agree;
    return rows;
}

inline GrayRows Filled(int w, int h, int value) {
    return GrayRows(h, std::vector<int>(w, value));
}

inline Bitmap RandomImage(std::mt19937& rng, int w, int h, RowOrder order = RowOrder::TopDown) {
    Bitmap image(w, h, PixelFormat::Bgr24, order, static_cast<int>(rng() % 9));
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < 3 * w; ++x) {
            const int k = kind(rng);  // plenty of the extremes, where clamping happens
            image.ScanLine(r)[x] = static_cast<std::uint8_t>(k == 0 ? 0 : k == 1 ? 255 : byte(rng));
        }
    return image;
}

inline std::vector<std::uint8_t> Pixels(const Bitmap& image) {
    std::vector<std::uint8_t> bytes;
    for (int r = 0; r < image.Height(); ++r)
        bytes.insert(bytes.end(), image.ScanLine(r), image.ScanLine(r) + 3 * image.Width());
    return bytes;
}

}  // namespace vistrel::testing
