// A small 24-bit (or 32-bit) image with the row access the rescale needs.
//
// Rows are reached through ScanLine(r); the distance between two rows (Stride)
// is the same for every row, may be negative (rows stored bottom-up) and may be
// larger than the pixels need (rows padded to a multiple of 4 bytes, or more).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vistrel {

enum class PixelFormat {
    Bgr24,  // blue, green, red
    Bgr32,  // blue, green, red, unused
};

enum class RowOrder { TopDown, BottomUp };

class Bitmap {
  public:
    Bitmap() = default;
    Bitmap(int width, int height, PixelFormat format = PixelFormat::Bgr24,
           RowOrder order = RowOrder::TopDown, int extraRowBytes = 0);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Resizing keeps the pixels where old and new sizes overlap; new pixels are black.
    void SetWidth(int width) { Resize(width, height_); }
    void SetHeight(int height) { Resize(width_, height); }
    void SetSize(int width, int height) { Resize(width, height); }

    PixelFormat GetPixelFormat() const { return format_; }
    // Converts the pixels in place to the new layout, keeping the size.
    void SetPixelFormat(PixelFormat format);
    int BytesPerPixel() const { return format_ == PixelFormat::Bgr24 ? 3 : 4; }

    // Makes every pixel black; bytes beyond a row's pixels stay as they are.
    void Clear();
    // A pixel as a colour value: red in the low byte, then green, then blue.
    std::uint32_t ColourValue(int x, int y) const;

    RowOrder Order() const { return order_; }
    // Bytes from the start of row r to the start of row r + 1.
    std::ptrdiff_t Stride() const;
    // Address of row r, 0 <= r < Height(); throws std::out_of_range otherwise.
    std::uint8_t* ScanLine(int r);
    const std::uint8_t* ScanLine(int r) const;

  private:
    void Resize(int width, int height);
    std::size_t RowBytes(PixelFormat format, int width) const;
    std::size_t RowOffset(int r) const;

    int width_ = 0;
    int height_ = 0;
    PixelFormat format_ = PixelFormat::Bgr24;
    RowOrder order_ = RowOrder::TopDown;
    int extraRowBytes_ = 0;
    std::size_t rowBytes_ = 0;
    std::vector<std::uint8_t> data_;
};

}  // namespace vistrel
