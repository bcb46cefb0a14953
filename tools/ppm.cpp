#include "tools/ppm.h"

#include <cctype>
#include <cstdint>
#include <fstream>
#include <limits>
#include <vector>

namespace vistrel {
namespace {

constexpr long long kMaxDimension = 1 << 16;

// Skips white space and comments, then reads a decimal number.
long long ReadHeaderNumber(std::istream& in, const std::string& path, const char* what) {
    int c = in.get();
    while (c != EOF && (std::isspace(c) || c == '#')) {
        if (c == '#')
            while (c != EOF && c != '\n') c = in.get();
        c = in.get();
    }
    if (c == EOF || !std::isdigit(c))
        throw PpmError(path + ": not a binary PPM file (bad " + what + ")");
    long long value = 0;
    while (c != EOF && std::isdigit(c)) {
        value = value * 10 + (c - '0');
        if (value > kMaxDimension) throw PpmError(path + ": " + what + " too large");
        c = in.get();
    }
    if (c == EOF || !std::isspace(c))
        throw PpmError(path + ": not a binary PPM file (bad " + what + ")");
    return value;
}

}  // namespace

Bitmap ReadPpm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw PpmError(path + ": cannot open for reading");
    char magic[2] = {};
    in.read(magic, 2);
    if (!in || magic[0] != 'P' || magic[1] != '6')
        throw PpmError(path + ": not a binary PPM file (P6)");
    const long long width = ReadHeaderNumber(in, path, "width");
    const long long height = ReadHeaderNumber(in, path, "height");
    const long long maxval = ReadHeaderNumber(in, path, "maximum value");
    if (maxval != 255) throw PpmError(path + ": only 8-bit samples (maximum value 255) are read");

    Bitmap image(static_cast<int>(width), static_cast<int>(height));
    std::vector<char> row(static_cast<std::size_t>(width) * 3);
    for (int r = 0; r < image.Height(); ++r) {
        in.read(row.data(), static_cast<std::streamsize>(row.size()));
        if (in.gcount() != static_cast<std::streamsize>(row.size()))
            throw PpmError(path + ": file ends before the last pixel");
        std::uint8_t* out = image.ScanLine(r);
        for (long long x = 0; x < width; ++x) {  // RGB in the file, BGR in memory
            out[3 * x + 0] = static_cast<std::uint8_t>(row[3 * x + 2]);
            out[3 * x + 1] = static_cast<std::uint8_t>(row[3 * x + 1]);
            out[3 * x + 2] = static_cast<std::uint8_t>(row[3 * x + 0]);
        }
    }
    return image;
}

void WritePpm(const std::string& path, const Bitmap& image) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw PpmError(path + ": cannot open for writing");
    out << "P6\n" << image.Width() << ' ' << image.Height() << "\n255\n";
    std::vector<char> row(static_cast<std::size_t>(image.Width()) * 3);
    for (int r = 0; r < image.Height(); ++r) {
        const std::uint8_t* in = image.ScanLine(r);
        const int bpp = image.BytesPerPixel();
        for (int x = 0; x < image.Width(); ++x) {
            row[3 * x + 0] = static_cast<char>(in[bpp * x + 2]);
            row[3 * x + 1] = static_cast<char>(in[bpp * x + 1]);
            row[3 * x + 2] = static_cast<char>(in[bpp * x + 0]);
        }
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
    out.flush();
    if (!out) throw PpmError(path + ": write failed");
}

}  // namespace vistrel
