/*
 * Implements Bitmap's row layout: each row holds width times 3 or 4 bytes, rounded up to a
 * multiple of 4, plus extraRowBytes, and RowOffset maps a logical row to its stored place for
 * top-down or bottom-up order. Resize and SetPixelFormat both build a new Bitmap, copy what
 * carries over through ScanLine, and move it into *this.
 */
#include "core/bitmap.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace vistrel {

Bitmap::Bitmap(int width, int height, PixelFormat format, RowOrder order, int extraRowBytes)
    : format_(format), order_(order), extraRowBytes_(std::max(0, extraRowBytes)) {
    // width_ and height_ are still 0 and data_ is empty here, so Resize never returns early and
    // always allocates, even for a 0 x 0 image.
    Resize(width, height);
}

std::size_t Bitmap::RowBytes(PixelFormat format, int width) const {
    const std::size_t bpp = format == PixelFormat::Bgr24 ? 3 : 4;
    const std::size_t used = bpp * static_cast<std::size_t>(width);
    // Bgr24 at width 5: 15 bytes round up to 16, then extraRowBytes_ is added.
    return ((used + 3) & ~std::size_t{3}) + static_cast<std::size_t>(extraRowBytes_);
}

std::size_t Bitmap::RowOffset(int r) const {
    // Bottom-up keeps row 0 last: with height 3, r = 0 is stored at slot 2.
    const int stored = order_ == RowOrder::TopDown ? r : height_ - 1 - r;
    return static_cast<std::size_t>(stored) * rowBytes_;
}

std::ptrdiff_t Bitmap::Stride() const {
    const auto s = static_cast<std::ptrdiff_t>(rowBytes_);
    // Negative for bottom-up, because logical row r + 1 sits one row before r in memory.
    return order_ == RowOrder::TopDown ? s : -s;
}

std::uint8_t* Bitmap::ScanLine(int r) {
    if (r < 0 || r >= height_) throw std::out_of_range("Scan line index out of range");
    return data_.data() + RowOffset(r);
}

const std::uint8_t* Bitmap::ScanLine(int r) const {
    // Delegates so both overloads share the same range check.
    return const_cast<Bitmap*>(this)->ScanLine(r);
}

void Bitmap::Clear() {
    const std::size_t bytes = static_cast<std::size_t>(width_) * BytesPerPixel();
    for (int r = 0; r < height_; ++r) std::memset(ScanLine(r), 0, bytes);
}

std::uint32_t Bitmap::ColourValue(int x, int y) const {
    const std::uint8_t* bgr = ScanLine(y) + x * BytesPerPixel();
    // Only y is range-checked. Stored bytes B = 0x01, G = 0x02, R = 0x03 give 0x010203.
    return bgr[2] | bgr[1] << 8 | bgr[0] << 16;
}

void Bitmap::Resize(int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == width_ && height == height_ && !data_.empty()) return;

    Bitmap resized;
    resized.format_ = format_;
    resized.order_ = order_;
    resized.extraRowBytes_ = extraRowBytes_;
    resized.width_ = width;
    resized.height_ = height;
    resized.rowBytes_ = RowBytes(format_, width);
    // At least one byte, so that rows of an image without columns still have an
    // address (memcpy and memset of zero bytes want a valid pointer too).
    resized.data_.assign(
        std::max<std::size_t>(1, resized.rowBytes_ * static_cast<std::size_t>(height)), 0);

    // Only the overlap is copied; the rest stays zero from assign.
    const int rows = std::min(height, height_);
    const std::size_t bytes = static_cast<std::size_t>(std::min(width, width_)) * BytesPerPixel();
    for (int r = 0; r < rows; ++r) std::memcpy(resized.ScanLine(r), ScanLine(r), bytes);
    *this = std::move(resized);
}

void Bitmap::SetPixelFormat(PixelFormat format) {
    if (format == format_) return;
    Bitmap converted(0, 0, format, order_, extraRowBytes_);
    converted.Resize(width_, height_);
    const int inBpp = BytesPerPixel();
    const int outBpp = converted.BytesPerPixel();
    for (int r = 0; r < height_; ++r) {
        const std::uint8_t* in = ScanLine(r);
        std::uint8_t* out = converted.ScanLine(r);
        // Only the three colour bytes move, so a Bgr32 result's fourth byte keeps the zero from
        // allocation.
        for (int x = 0; x < width_; ++x) std::memcpy(out + x * outBpp, in + x * inBpp, 3);
    }
    *this = std::move(converted);
}

}  // namespace vistrel
