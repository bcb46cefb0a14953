// libFuzzer target: the PPM reader over arbitrary bytes, once from a regular
// file (whose size is known) and once from a stream in memory (read in pieces).
// Both give the same image or the same PpmError; nothing else may come out.
// An image read is written out again and must read back unchanged. Run with a
// small -malloc_limit_mb: inputs are small, so a large allocation means memory
// was taken for what a header claims rather than for bytes that are there.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "tools/ppm.h"

using namespace vistrel;

namespace {

// "W x H: bytes" of an image, or "error: MESSAGE".
std::string Describe(const Bitmap& image) {
    std::string text = std::to_string(image.Width()) + " x " + std::to_string(image.Height()) + ":";
    for (int r = 0; r < image.Height(); ++r)
        text.append(reinterpret_cast<const char*>(image.ScanLine(r)),
                    3 * static_cast<std::size_t>(image.Width()));
    return text;
}

template <typename Read>
std::string Outcome(Read read) {
    try {
        return Describe(read());
    } catch (const PpmError& e) {
        return std::string("error: ") + e.what();
    }
}

// Reads bytes (not empty: fmemopen takes no empty buffer) through a stream in memory.
std::string FromStream(std::string bytes, const std::string& name) {
    FILE* stream = ::fmemopen(bytes.data(), bytes.size(), "rb");
    if (!stream) std::abort();
    std::string result = Outcome([&] { return ReadPpm(stream, name); });
    std::fclose(stream);
    return result;
}

const std::string& InputPath() {
    static const std::string path = [] {
        std::string dir = (std::filesystem::temp_directory_path() / "fuzz-ppm-XXXXXX").string();
        if (!::mkdtemp(dir.data())) std::abort();
        static const std::string removed = dir;
        std::atexit([] { std::filesystem::remove_all(removed); });
        return dir + "/in.ppm";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string& path = InputPath();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
        std::fclose(file) != 0)
        std::abort();

    const std::string fromFile = Outcome([&] { return ReadPpm(path); });
    if (size > 0 && FromStream(bytes, path) != fromFile) std::abort();
    if (fromFile.rfind("error: " + path + ": ", 0) == 0) return 0;

    // Read: write it out and read it back.
    const Bitmap image = ReadPpm(path);
    const std::string encoded = EncodePpm(image);
    if (FromStream(encoded, path) != fromFile) std::abort();
    return 0;
}
