// The Windows half of the file functions, against the real Win32 file API (on
// Linux: under wine). The POSIX tests make FIFOs, devices and tmpfs mounts;
// here the things that are not plain files are a folder and a named pipe of
// our own.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/file_io.h"

namespace vistrel {
namespace {

namespace fs = std::filesystem;

class FileIoWindows : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("vistrel-file-io-" + std::to_string(GetCurrentProcessId()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A path in the test folder as the functions take it: UTF-8.
    std::string Utf8(const fs::path& p) const {
        const std::u8string text = p.u8string();
        return {text.begin(), text.end()};
    }
    // (Joined as UTF-8: a narrow string in a path means the ANSI code page.)
    std::string In(const std::string& name) const { return Utf8(dir_) + "\\" + name; }
    static std::string Contents(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void Put(const fs::path& p, const std::string& data) {
        std::ofstream(p, std::ios::binary) << data;
    }
    // Names in the folder other than `keep`: left-over temporary files.
    int OthersThan(const std::string& keep) const {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(dir_))
            if (entry.path().filename() != keep) ++n;
        return n;
    }

    fs::path dir_;
};

TEST_F(FileIoWindows, ReadGivesTheWholeFileUpToTheLimit) {
    const std::string data = std::string("a\0b\r\nc", 6) + std::string(200000, 'x');
    Put(dir_ / "f", data);
    struct Case {
        std::size_t limit;
        bool ok;
    };
    for (const Case c : {Case{data.size(), true}, Case{data.size() + 1, true},
                         Case{data.size() - 1, false}, Case{0, false}}) {
        std::string contents = "before", error;
        EXPECT_EQ(ReadRegularFile(In("f"), c.limit, contents, &error), c.ok) << c.limit;
        if (c.ok) {
            EXPECT_EQ(contents, data) << "the bytes as they are: no text-mode translation";
        } else {
            EXPECT_EQ(error, "larger than " + std::to_string(c.limit) + " bytes");
            EXPECT_EQ(contents, "before") << "kept on failure";
        }
    }
    Put(dir_ / "empty", "");
    std::string contents = "before", error;
    EXPECT_TRUE(ReadRegularFile(In("empty"), 0, contents, &error)) << error;
    EXPECT_EQ(contents, "");
}

TEST_F(FileIoWindows, ReadRefusesWhatIsNotAPlainFile) {
    fs::create_directory(dir_ / "folder");
    const std::string pipe =
        "\\\\.\\pipe\\vistrel-file-io-" + std::to_string(GetCurrentProcessId());
    const HANDLE server = CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1,
                                           4096, 4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    struct Case {
        std::string path;
        std::string reason;  // empty: the system's own text
    };
    // The pipe has no data and no writer: a read that opened it would wait for
    // ever (the test's time limit ends that). Which reason Windows gives for its
    // name differs between systems (wine: "Bad device type").
    for (const Case& c : {Case{In("folder"), "not a regular file"}, Case{pipe, ""},
                          Case{In("missing"), ""}, Case{In("no-folder/f"), ""}}) {
        std::string contents = "before", error;
        EXPECT_FALSE(ReadRegularFile(c.path, 1000, contents, &error)) << c.path;
        if (c.reason.empty())
            EXPECT_FALSE(error.empty()) << c.path;
        else
            EXPECT_EQ(error, c.reason) << c.path;
        EXPECT_EQ(contents, "before");
    }
    CloseHandle(server);
}

TEST_F(FileIoWindows, WriteCreatesAndReplacesAndLeavesNothingBehind) {
    const std::string big(3 * 1024 * 1024 + 17, 'b');
    for (const std::string& data :
         {std::string("first\r\n"), std::string(), big, std::string("last\0line", 9)}) {
        std::string error;
        ASSERT_TRUE(WriteFileAtomically(In("settings.ini"), data, &error)) << error;
        EXPECT_EQ(Contents(dir_ / "settings.ini"), data);
        EXPECT_EQ(OthersThan("settings.ini"), 0) << "no temporary file left";
    }
}

TEST_F(FileIoWindows, NamesAreUtf8) {
    const std::string name =
        "\xc3\x9c"
        "bersicht-\xe6\x97\xa5\xe6\x9c\xac.ini";  // Übersicht-日本
    std::string error, contents;
    ASSERT_TRUE(WriteFileAtomically(In(name), "ok", &error)) << error;
    const fs::path wide = dir_ / fs::path(std::u8string(name.begin(), name.end()));
    EXPECT_TRUE(fs::is_regular_file(wide));
    EXPECT_EQ(Contents(wide), "ok");
    EXPECT_TRUE(ReadRegularFile(In(name), 100, contents, &error)) << error;
    EXPECT_EQ(contents, "ok");
}

TEST_F(FileIoWindows, WriteRefusesAndChangesNothing) {
    fs::create_directory(dir_ / "folder");
    Put(dir_ / "folder" / "inside", "kept");
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(In("folder"), "new", &error));
    EXPECT_EQ(error, "not a regular file");
    EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
    EXPECT_EQ(Contents(dir_ / "folder" / "inside"), "kept");

    error.clear();
    EXPECT_FALSE(WriteFileAtomically(In("no-folder/f"), "new", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(dir_ / "no-folder"));
    EXPECT_EQ(OthersThan("folder"), 0) << "no temporary file left";
}

}  // namespace
}  // namespace vistrel
