// The tests' BMP reader on files made here byte by byte: the layouts a Windows
// clipboard may hand over, and the ones it must refuse rather than misread.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/bmp_image.h"
#include "tests/support/pattern.h"

namespace vistrel::e2e {
namespace {

using testing::Rgb;

void PutLe(std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(v >> (8 * i) & 0xff);
}

struct Layout {
    int bits;           // 24 or 32
    bool topDown;       // a negative height
    bool bitFields;     // compression 3 with masks after the header
    int infoSize = 40;  // 40, or 124 for a version 5 header
};

// A 3 x 2 picture whose pixel (x, y) is 0xRRGGBB = (x + 1) << 16 | (y + 1) << 8 | 0x80.
std::string MakeBmp(const Layout& l, std::uint32_t redMask = 0xff0000) {
    const int width = 3, height = 2;
    const int rowBytes = (width * l.bits / 8 + 3) / 4 * 4;
    const int masks = l.bitFields && l.infoSize == 40 ? 12 : 0;
    const int pixelsAt = 14 + l.infoSize + masks;
    std::string out = "BM";
    PutLe(out, pixelsAt + rowBytes * height, 4);
    PutLe(out, 0, 4);
    PutLe(out, pixelsAt, 4);
    std::string info;
    PutLe(info, l.infoSize, 4);
    PutLe(info, width, 4);
    PutLe(info, static_cast<std::uint32_t>(l.topDown ? -height : height), 4);
    PutLe(info, 1, 2);
    PutLe(info, l.bits, 2);
    PutLe(info, l.bitFields ? 3 : 0, 4);
    PutLe(info, rowBytes * height, 4);
    info.resize(40, '\0');
    std::string maskBytes;
    PutLe(maskBytes, redMask, 4);
    PutLe(maskBytes, 0xff00, 4);
    PutLe(maskBytes, 0xff, 4);
    if (l.bitFields) info += maskBytes;  // a larger header holds them at the same place
    info.resize(static_cast<std::size_t>(l.infoSize + masks), '\0');
    out += info;
    for (int stored = 0; stored < height; ++stored) {
        const int y = l.topDown ? stored : height - 1 - stored;
        std::string row;
        for (int x = 0; x < width; ++x) {
            row +=
                {'\x80', static_cast<char>(y + 1), static_cast<char>(x + 1)};  // blue, green, red
            if (l.bits == 32) row += '\x7f';  // unused, left for the reader to skip
        }
        row.resize(rowBytes, '\x55');  // padding the reader must skip too
        out += row;
    }
    return out;
}

TEST(BmpImage, ReadsEveryLayoutAClipboardGives) {
    const Layout layouts[] = {
        {24, false, false}, {24, true, false}, {32, false, false},     {32, true, false},
        {32, false, true},  {32, true, true},  {32, false, true, 124},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(std::to_string(l.bits) + " bits" + (l.topDown ? ", top-down" : "") +
                     (l.bitFields ? ", bit fields" : "") + ", header " +
                     std::to_string(l.infoSize));
        std::string problem;
        const Bitmap image = DecodeBmp(MakeBmp(l), &problem);
        ASSERT_EQ(image.Width(), 3) << problem;
        ASSERT_EQ(image.Height(), 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(Rgb(image, x, y), std::uint32_t((x + 1) << 16 | (y + 1) << 8 | 0x80))
                    << x << "," << y;
    }
}

TEST(BmpImage, RefusesWhatItWouldMisread) {
    std::string truncated = MakeBmp({24, false, false});
    truncated.resize(truncated.size() - 1);
    std::string sixteenBits = MakeBmp({24, false, false});
    sixteenBits[14 + 14] = 16;
    const std::pair<const char*, std::string> cases[] = {
        {"text", "empty"},
        {"a pixel short", truncated},
        {"16 bits per pixel", sixteenBits},
        {"red and blue swapped in the masks", MakeBmp({32, false, true}, 0xff)},
    };
    for (const auto& [what, data] : cases) {
        std::string problem;
        EXPECT_EQ(DecodeBmp(data, &problem).Width(), 0) << what;
        EXPECT_FALSE(problem.empty()) << what;
    }
}

}  // namespace
}  // namespace vistrel::e2e
