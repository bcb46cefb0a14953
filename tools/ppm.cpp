#include "tools/ppm.h"

#include <sys/stat.h>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "core/file_io.h"

namespace vistrel {
namespace {

// Pixels are read from a pipe in pieces of this size, so memory grows only with
// what actually arrives, not with what the header claims.
constexpr std::size_t kStreamPiece = std::size_t{1} << 20;

bool IsSpace(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}

// Skips the rest of a comment whose '#' was just read; returns the character
// that ends it: a newline, a carriage return, or EOF.
int SkipComment(std::FILE* in) {
    int c;
    do c = std::getc(in);
    while (c != EOF && c != '\n' && c != '\r');
    return c;
}

// Skips white space and comments, then reads a decimal number and the one
// character that ends it: white space, or a comment to the end of its line.
long long ReadHeaderNumber(std::FILE* in, const std::string& name, const char* what) {
    const auto bad = [&] { return PpmError(name + ": not a binary PPM file (bad " + what + ")"); };
    int c = std::getc(in);
    for (;;) {
        if (c == '#') c = SkipComment(in);
        if (c == EOF || !IsSpace(c)) break;
        c = std::getc(in);
    }
    if (!IsDigit(c)) throw bad();
    long long value = 0;
    while (IsDigit(c)) {
        value = value * 10 + (c - '0');
        if (value > kMaxPpmSide) throw PpmError(name + ": " + what + " too large");
        c = std::getc(in);
    }
    if (c == '#') c = SkipComment(in);
    if (c == EOF || !IsSpace(c)) throw bad();
    return value;
}

std::string Size(long long width, long long height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// Bytes left in the file from where it stands, or -1 when that is not known
// (a pipe, a terminal, a stream in memory).
long long BytesLeft(std::FILE* in) {
    const int fd = fileno(in);
    struct stat st;
    // (S_IFMT rather than S_ISREG: MSVC's C library has only the former.)
    if (fd < 0 || fstat(fd, &st) != 0 || (st.st_mode & S_IFMT) != S_IFREG) return -1;
    const long at = std::ftell(in);
    if (at < 0) return -1;
    return std::max<long long>(0, static_cast<long long>(st.st_size) - at);
}

// Fills one row of the image from RGB samples.
void StoreRow(Bitmap& image, int r, const std::uint8_t* rgb) {
    std::uint8_t* out = image.ScanLine(r);
    for (int x = 0; x < image.Width(); ++x) {  // RGB in the file, BGR in memory
        out[3 * x + 0] = rgb[3 * x + 2];
        out[3 * x + 1] = rgb[3 * x + 1];
        out[3 * x + 2] = rgb[3 * x + 0];
    }
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

Bitmap ReadPpm(const std::string& path) {
#ifdef _WIN32
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) throw PpmError(path + ": cannot open for reading");
    struct _stat64 st;
    if (_fstat64(_fileno(file.get()), &st) != 0 || !(st.st_mode & _S_IFREG))
        throw PpmError(path + ": not a regular file");
#else
    // Opened without waiting (a FIFO with no writer would wait for ever), and
    // read only when it is a regular file, as the output is written.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw PpmError(path + ": cannot open for reading");
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw PpmError(path + ": not a regular file");
    }
    std::unique_ptr<std::FILE, FileCloser> file(::fdopen(fd, "rb"));
    if (!file) {
        ::close(fd);
        throw PpmError(path + ": cannot open for reading");
    }
#endif
    return ReadPpm(file.get(), path);
}

Bitmap ReadPpm(std::FILE* in, const std::string& name) {
    char magic[2] = {};
    if (std::fread(magic, 1, 2, in) != 2 || magic[0] != 'P' || magic[1] != '6')
        throw PpmError(name + ": not a binary PPM file (P6)");
    const long long width = ReadHeaderNumber(in, name, "width");
    const long long height = ReadHeaderNumber(in, name, "height");
    const long long maxval = ReadHeaderNumber(in, name, "maximum value");
    if (maxval != 255) throw PpmError(name + ": only 8-bit samples (maximum value 255) are read");
    if (width * height > kMaxPpmPixels)
        throw PpmError(name + ": " + Size(width, height) + " is too large (at most " +
                       std::to_string(kMaxPpmPixels) + " pixels)");

    const auto rowBytes = static_cast<std::size_t>(width) * 3;
    const std::size_t total = rowBytes * static_cast<std::size_t>(height);
    const PpmError shortFile(name + ": file ends before the last pixel");
    const long long left = BytesLeft(in);
    if (left >= 0 && static_cast<unsigned long long>(left) < total) throw shortFile;

    std::vector<std::uint8_t> samples;
    Bitmap image;
    try {
        // A pipe: gather the samples first, piece by piece.
        if (left < 0) {
            while (samples.size() < total) {
                const std::size_t at = samples.size();
                samples.resize(at + std::min(kStreamPiece, total - at));
                const std::size_t want = samples.size() - at;
                if (std::fread(samples.data() + at, 1, want, in) != want) throw shortFile;
            }
        }
        image = Bitmap(static_cast<int>(width), static_cast<int>(height));
    } catch (const std::bad_alloc&) {
        throw PpmError(name + ": " + Size(width, height) +
                       " is too large for the memory available");
    }
    if (left < 0) {
        for (int r = 0; r < image.Height(); ++r) StoreRow(image, r, samples.data() + r * rowBytes);
        return image;
    }
    std::vector<std::uint8_t> row(rowBytes);
    for (int r = 0; r < image.Height(); ++r) {
        // The file may have been cut short since it was measured.
        if (std::fread(row.data(), 1, rowBytes, in) != rowBytes) throw shortFile;
        StoreRow(image, r, row.data());
    }
    return image;
}

std::string EncodePpm(const Bitmap& image) {
    std::string bytes =
        "P6\n" + std::to_string(image.Width()) + " " + std::to_string(image.Height()) + "\n255\n";
    const std::size_t header = bytes.size();
    const auto rowBytes = static_cast<std::size_t>(image.Width()) * 3;
    bytes.resize(header + rowBytes * static_cast<std::size_t>(image.Height()));
    const int bpp = image.BytesPerPixel();
    for (int r = 0; r < image.Height(); ++r) {
        const std::uint8_t* in = image.ScanLine(r);
        char* out = bytes.data() + header + r * rowBytes;
        for (int x = 0; x < image.Width(); ++x) {
            out[3 * x + 0] = static_cast<char>(in[bpp * x + 2]);
            out[3 * x + 1] = static_cast<char>(in[bpp * x + 1]);
            out[3 * x + 2] = static_cast<char>(in[bpp * x + 0]);
        }
    }
    return bytes;
}

void WritePpm(const std::string& path, const Bitmap& image) {
    std::string error;
    if (!WriteFileAtomically(path, EncodePpm(image), &error)) throw PpmError(path + ": " + error);
}

}  // namespace vistrel
