// The PPM reader's header rules, the same from a regular file and from a stream
// whose size is not known, and the writer's bytes read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "tools/ppm.h"

namespace vistrel {
namespace {

// Lets unique_ptr close the fmemopen stream when Read returns.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// What reading gives: "W x H: B G R B G R ..." or "error: MESSAGE".
std::string Describe(const std::function<Bitmap()>& read) {
    try {
        const Bitmap image = read();
        std::string text = std::to_string(image.Width()) + " x " + std::to_string(image.Height());
        for (int r = 0; r < image.Height(); ++r)
            for (int i = 0; i < 3 * image.Width(); ++i)
                text += (i || r ? " " : ": ") + std::to_string(image.ScanLine(r)[i]);
        return text;
    } catch (const PpmError& e) {
        return std::string("error: ") + e.what();
    }
}

class PpmTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X's to make a fresh folder for each test; TearDown removes it with
        // everything in it.
        std::string pattern = (std::filesystem::temp_directory_path() / "vistrel-ppm-XXXXXX");
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Reads bytes from a regular file named "in" and from a stream in memory
    // (size unknown) also named "in"; the two must agree.
    std::string Read(const std::string& bytes) {
        const std::string path = dir_ + "/in";
        std::ofstream(path, std::ios::binary) << bytes;
        const std::string fromFile = Describe([&] { return ReadPpm(path); });
        if (bytes.empty()) return fromFile;  // fmemopen takes no empty buffer
        std::string copy = bytes;
        // The stream reads its own copy of the bytes. ReadPpm is given the file's path as the
        // name, so errors from the stream and from the file read alike.
        std::unique_ptr<std::FILE, FileCloser> stream(fmemopen(copy.data(), copy.size(), "rb"));
        EXPECT_TRUE(stream);
        if (!stream) return fromFile;
        EXPECT_EQ(Describe([&] { return ReadPpm(stream.get(), path); }), fromFile)
            << "a stream and a file of the same bytes differ";
        return fromFile;
    }
    std::string Error(const std::string& message) const {
        // Expected errors begin with the path of this test's own folder, as ReadPpm names the
        // file.
        return "error: " + dir_ + "/in: " + message;
    }
    std::string dir_;
};

TEST_F(PpmTest, HeaderRules) {
    // Written in file order red, green, blue; each pixel reads back with its bytes reversed, as
    // BGR.
    const std::string px = "\x01\x02\x03\x04\x05\x06";   // two pixels, RGB
    const std::string twoPixels = "2 x 1: 3 2 1 6 5 4";  // as read: BGR
    struct Case {
        const char* what;
        std::string bytes, expected;
    };
    // The limits, e.g. 65536 × 4097 is 268,500,992 pixels, over the 268,435,456 (16384 × 16384)
    // limit though each side alone is allowed. 16384 × 16384 sits exactly at the limit, so it
    // passes the size checks and fails only for lack of pixel bytes.
    const Case cases[] = {
        {"plain", "P6\n2 1\n255\n" + px, twoPixels},
        {"blanks and tabs", "P6 \t2  1\t255 " + px, twoPixels},
        {"carriage returns", "P6\r2\r1\r255\r" + px, twoPixels},
        {"comment lines", "P6\n# one\n#two\n2 1\n# three\n255\n" + px, twoPixels},
        {"comments right after numbers", "P6#a\n2#b\n1#c\n255#d\n" + px, twoPixels},
        {"comment ended by a carriage return", "P6\n2 1\n255#d\r" + px, twoPixels},
        {"comment right after the maximum value ends the header", "P6\n2 1\n255#\n" + px + "extra",
         twoPixels},
        {"no pixels: 0 x 3", "P6\n0 3\n255\n", "0 x 3"},
        {"largest side", "P6\n65536 0\n255\n", "65536 x 0"},
        {"not P6", "P5\n2 1\n255\n" + px, Error("not a binary PPM file (P6)")},
        {"empty", "", Error("not a binary PPM file (P6)")},
        {"letter in the width", "P6\n2x 1\n255\n" + px, Error("not a binary PPM file (bad width)")},
        {"negative width", "P6\n-2 1\n255\n" + px, Error("not a binary PPM file (bad width)")},
        {"missing height", "P6\n2", Error("not a binary PPM file (bad width)")},
        {"no white space after the maximum value", "P6\n2 1\n255",
         Error("not a binary PPM file (bad maximum value)")},
        {"comment after the maximum value without an end", "P6\n2 1\n255# no end",
         Error("not a binary PPM file (bad maximum value)")},
        {"16-bit samples", "P6\n2 1\n65535\n" + px + px,
         Error("only 8-bit samples (maximum value 255) are read")},
        {"side too large", "P6\n65537 1\n255\n", Error("width too large")},
        {"height too large", "P6\n1 99999999\n255\n", Error("height too large")},
        {"too many pixels, each side allowed", "P6\n65536 4097\n255\n" + px,
         Error("65536 x 4097 is too large (at most 268435456 pixels)")},
        {"at the pixel limit, no pixels there", "P6\n16384 16384\n255\n" + px,
         Error("file ends before the last pixel")},
        {"one byte short", "P6\n2 1\n255\n" + px.substr(1),
         Error("file ends before the last pixel")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Read(c.bytes), c.expected);
    }
}

// Every byte gets 50·y + 10·x + channel, e.g. pixel (2,1) channel 1 gets 71, so a swapped row,
// column or channel would differ when read back, in each pixel format and row order.
TEST_F(PpmTest, WrittenImagesReadBackInEveryLayout) {
    struct Layout {
        PixelFormat format;
        RowOrder order;
        int extra;
    };
    const Layout layouts[] = {{PixelFormat::Bgr24, RowOrder::TopDown, 0},
                              {PixelFormat::Bgr24, RowOrder::BottomUp, 5},
                              {PixelFormat::Bgr32, RowOrder::TopDown, 0},
                              {PixelFormat::Bgr32, RowOrder::BottomUp, 3}};
    for (const Layout& l : layouts) {
        SCOPED_TRACE(testing::Message() << "32-bit " << (l.format == PixelFormat::Bgr32)
                                        << ", bottom-up " << (l.order == RowOrder::BottomUp));
        Bitmap image(5, 3, l.format, l.order, l.extra);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                for (int ch = 0; ch < image.BytesPerPixel(); ++ch)
                    image.ScanLine(y)[image.BytesPerPixel() * x + ch] =
                        static_cast<std::uint8_t>(50 * y + 10 * x + ch);
        const std::string path = dir_ + "/out.ppm";
        WritePpm(path, image);
        const Bitmap back = ReadPpm(path);
        ASSERT_EQ(back.Width(), 5);
        ASSERT_EQ(back.Height(), 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(back.ColourValue(x, y), image.ColourValue(x, y)) << x << "," << y;
        // The header is the first 11 bytes: P6, the width and height, and the maximum value, each
        // ended by a newline, whatever the image's layout.
        EXPECT_EQ(EncodePpm(image).substr(0, 11), "P6\n5 3\n255\n");
    }
}

TEST_F(PpmTest, AFailedWriteNamesTheFileAndTheReason) {
    // Writing onto an existing folder must throw a PpmError that names the path and the reason,
    // and must leave the folder in place.
    std::filesystem::create_directory(dir_ + "/folder");
    try {
        WritePpm(dir_ + "/folder", Bitmap(1, 1));
        ADD_FAILURE() << "a folder was written over";
    } catch (const PpmError& e) {
        EXPECT_EQ(std::string(e.what()), dir_ + "/folder: not a regular file");
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/folder"));
}

}  // namespace
}  // namespace vistrel
