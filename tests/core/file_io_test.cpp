// ReadRegularFile and WriteFileAtomically against paths that are not what a
// settings file or an image should be (FIFOs, sockets, devices, folders, links),
// a folder or file the user may not write, and a real full disk (a small tmpfs).
// Every special file is made here, in a temporary folder; nothing in /dev is used.
#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "tests/support/small_disk.h"

namespace vistrel {
namespace {

namespace fs = std::filesystem;

// The user a root test run drops to where permissions must count.
constexpr uid_t kNobody = 65534;

// This is a linear congruential step, with each byte taken from bits 16 to 23 of the state. The
// same seed gives the same bytes, and different seeds make old and new contents differ.
std::string Pattern(std::size_t size, unsigned seed = 1) {
    std::string s(size, '\0');
    unsigned x = seed;
    for (char& c : s) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 16);
    }
    return s;
}

// The stream is opened with trunc, so the file ends up holding exactly `contents`. The ASSERT
// returns only from Put, but it still marks the test as failed.
void Put(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
    ASSERT_TRUE(out.good()) << path;
}

// The whole file is read as raw bytes, with no newline translation.
std::string Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// What a folder holds, one line per entry, recursively: type, device number,
// link text, permission bits and the whole contents of regular files. Two equal
// snapshots mean nothing was changed, added (a leftover temporary file) or removed.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
    // lstat records each link itself rather than its target. The key is the path with the folder's
    // prefix removed, so snapshots can be compared entry by entry.
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        struct stat st;
        const std::string path = entry.path().string();
        // An entry that vanishes between the listing and lstat is left out rather than failing the
        // snapshot.
        if (::lstat(path.c_str(), &st) != 0) continue;
        std::string what = "mode " + std::to_string(st.st_mode);
        if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
            what += " dev " + std::to_string(st.st_rdev);
        if (S_ISLNK(st.st_mode)) what += " -> " + fs::read_symlink(entry.path()).string();
        if (S_ISREG(st.st_mode)) what += " data " + Get(path);
        entries[path.substr(dir.size())] = what;
    }
    return entries;
}

// Only the top level is listed, and the names are sorted so they can be compared with an exact
// list. Any leftover temporary file makes the list differ.
std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// stat follows links, so for a link this reports its target's bits. The mask keeps the setuid,
// setgid and sticky bits as well as the permissions.
mode_t Mode(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

class FileIoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, which is why the string's own buffer is passed,
        // and creates the folder with mode 0700.
        std::string pattern = (fs::temp_directory_path() / "vistrel-file-io-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        dir_ = pattern;
        // Reachable for the unprivileged user some tests switch to.
        ::chmod(dir_.c_str(), 0755);
    }
    // Errors are ignored so that a test which failed halfway still has its folder cleaned up.
    void TearDown() override {
        std::error_code ignored;
        // Folders a test made read-only must be writable again to be removed.
        for (const auto& entry : fs::recursive_directory_iterator(dir_, ignored))
            if (entry.is_directory(ignored)) ::chmod(entry.path().c_str(), 0755);
        fs::remove_all(dir_, ignored);
    }
    std::string At(const std::string& name) const { return dir_ + "/" + name; }
    std::string dir_;
};

// This checks the effective uid, the one the kernel uses for permission checks.
bool IsRoot() {
    return ::geteuid() == 0;
}

// A character device node of our own (the null device's numbers: harmless even
// if something did open it). Empty, with *skip set, where nodes cannot be made.
std::string MakeDevice(const std::string& path, std::string* skip) {
    // Without root, mknod for a device fails, so the case is skipped rather than failed.
    if (!IsRoot()) {
        *skip = "making a device node needs root";
        return {};
    }
    // Even root may be refused here, for example inside a container. That is reported as a skip,
    // not as a failure.
    if (::mknod(path.c_str(), S_IFCHR | 0600, ::makedev(1, 3)) != 0) {
        *skip = std::string("mknod is not allowed here: ") + std::strerror(errno);
        return {};
    }
    return path;
}

// The path is returned even if mkfifo failed, so the test still runs and shows the failed
// expectation.
std::string MakeFifo(const std::string& path) {
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
    return path;
}

// Binding a Unix-domain socket to a path creates the socket file. The address is zero-initialised,
// so strncpy with one byte spare always leaves sun_path terminated.
std::string MakeSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_GE(fd, 0) << std::strerror(errno);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    EXPECT_LT(path.size(), sizeof address.sun_path);
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
        << std::strerror(errno);
    ::close(fd);  // the socket file stays
    return path;
}

// The target is stored exactly as given, so a relative target stays relative to the link's own
// folder.
std::string MakeLink(const std::string& target, const std::string& path) {
    EXPECT_EQ(::symlink(target.c_str(), path.c_str()), 0) << std::strerror(errno);
    return path;
}

// The file inside means a write that replaced or emptied the folder would show in the snapshot.
std::string MakeFolder(const std::string& path) {
    EXPECT_EQ(::mkdir(path.c_str(), 0755), 0) << std::strerror(errno);
    Put(path + "/inside", "kept");
    return path;
}

// A path to refuse: made in dir, or empty with *skip set.
struct Hostile {
    const char* name;
    std::function<std::string(const std::string& dir, std::string* skip)> make;
    const char* error;  // the exact reason expected
};

// The link cases check that the refusal holds after links are followed. The loop case expects
// strerror's text for ELOOP rather than the regular-file message.
const Hostile kHostile[] = {
    {"fifo", [](auto& d, auto*) { return MakeFifo(d + "/fifo"); }, "not a regular file"},
    {"socket", [](auto& d, auto*) { return MakeSocket(d + "/sock"); }, "not a regular file"},
    {"folder", [](auto& d, auto*) { return MakeFolder(d + "/folder"); }, "not a regular file"},
    {"device", [](auto& d, auto* skip) { return MakeDevice(d + "/dev", skip); },
     "not a regular file"},
    {"link_to_fifo", [](auto& d, auto*) { return MakeLink(MakeFifo(d + "/fifo"), d + "/link"); },
     "not a regular file"},
    {"link_to_device",
     [](auto& d, auto* skip) {
         // If the device could not be made, the empty path and the skip reason are passed on, and
         // no link is made.
         const std::string device = MakeDevice(d + "/dev", skip);
         return device.empty() ? device : MakeLink(device, d + "/link");
     },
     "not a regular file"},
    {"link_to_folder",
     [](auto& d, auto*) { return MakeLink(MakeFolder(d + "/folder"), d + "/link"); },
     "not a regular file"},
    {"link_loop",
     [](auto& d, auto*) {
         // a points at b, and b, made next, points back at a, so resolving either never ends.
         MakeLink(d + "/b", d + "/a");
         return MakeLink(d + "/a", d + "/b");
     },
     "Too many levels of symbolic links"},
};

// gtest prints a parameter through this, so failures name the case instead of dumping its bytes.
void PrintTo(const Hostile& hostile, std::ostream* out) {
    *out << hostile.name;
}

class HostilePath : public FileIoTest, public ::testing::WithParamInterface<Hostile> {};

// Opening a FIFO for reading can wait for a writer, so the two-second bound catches a read that
// opens before it checks the file type. A failed read must leave `contents` as it was.
TEST_P(HostilePath, ReadRefusesAtOnce) {
    std::string skip;
    const std::string path = GetParam().make(dir_, &skip);
    if (!skip.empty()) GTEST_SKIP() << skip;
    std::string contents = "as before", error;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(ReadRegularFile(path, 1 << 20, contents, &error));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(error, GetParam().error);
    EXPECT_EQ(contents, "as before");
    EXPECT_LT(elapsed, std::chrono::seconds(2)) << "the read waited for something";
}

// A refused write must leave the whole folder unchanged: no replaced entry and no temporary file
// left behind.
TEST_P(HostilePath, WriteRefusesAndChangesNothing) {
    std::string skip;
    const std::string path = GetParam().make(dir_, &skip);
    if (!skip.empty()) GTEST_SKIP() << skip;
    const auto before = Snapshot(dir_);
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(WriteFileAtomically(path, "new contents", &error));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(error, GetParam().error);
    EXPECT_EQ(Snapshot(dir_), before) << "something was changed, or a temporary file was left";
    EXPECT_LT(elapsed, std::chrono::seconds(2)) << "the write waited for something";
}

// The test name suffix is the case's name, for example HostilePath.ReadRefusesAtOnce/fifo.
INSTANTIATE_TEST_SUITE_P(FileIo, HostilePath, ::testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.name); });

// A limit equal to the file size succeeds, and one byte less fails with the size in the message.
// For example, 65537 bytes with a limit of 65536 gives "larger than 65536 bytes".
TEST_F(FileIoTest, ReadGivesTheWholeFileUpToTheLimit) {
    // Around the 64 KiB the reader asks for at a time, and well past it.
    for (std::size_t size : {0, 1, 65535, 65536, 65537, 1000003}) {
        SCOPED_TRACE(size);
        const std::string data = Pattern(size, static_cast<unsigned>(size));
        Put(At("file"), data);
        std::string contents, error;
        ASSERT_TRUE(ReadRegularFile(At("file"), size, contents, &error)) << error;
        EXPECT_EQ(contents, data);

        // Size 0 has no smaller limit, since size - 1 would wrap around in size_t.
        if (size == 0) continue;
        contents = "as before";
        EXPECT_FALSE(ReadRegularFile(At("file"), size - 1, contents, &error));
        EXPECT_EQ(error, "larger than " + std::to_string(size - 1) + " bytes");
        EXPECT_EQ(contents, "as before");
    }
}

TEST_F(FileIoTest, ReadFollowsALinkToARegularFile) {
    Put(At("real"), "through the link");
    MakeLink("real", At("link"));
    std::string contents, error;
    ASSERT_TRUE(ReadRegularFile(At("link"), 100, contents, &error)) << error;
    EXPECT_EQ(contents, "through the link");
}

// The expected errors are the system's strerror texts. An empty writeError marks a path where a
// write would succeed, so the write is not tried there; the empty path fails both ways.
TEST_F(FileIoTest, MissingFilesAreReportedWithTheSystemsReason) {
    MakeLink(At("nothing"), At("dangling"));
    Put(At("plain"), "x");
    struct Case {
        std::string path, readError, writeError;
    };
    const Case cases[] = {
        {At("missing"), "No such file or directory", ""},  // a write creates it
        {At("no-folder/file"), "No such file or directory", "No such file or directory"},
        {At("plain/file"), "Not a directory", "Not a directory"},
        {At("dangling"), "No such file or directory", ""},  // a write creates its target
        {"", "No such file or directory", "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string contents, error;
        EXPECT_FALSE(ReadRegularFile(c.path, 100, contents, &error));
        EXPECT_EQ(error, c.readError);
        if (c.writeError.empty()) continue;
        const auto before = Snapshot(dir_);
        error.clear();
        EXPECT_FALSE(WriteFileAtomically(c.path, "data", &error));
        EXPECT_EQ(error, c.writeError);
        EXPECT_EQ(Snapshot(dir_), before);
    }
}

// A dangling link's target is resolved from the link's own folder and then created. The link
// itself must survive as a link, and a missing folder is reported rather than made.
TEST_F(FileIoTest, AWriteThroughALinkToNothingMakesItsTargetAndKeepsTheLink) {
    fs::create_directory(At("dotfiles"));
    struct Case {
        const char* what;
        std::string link, pointsAt;  // pointsAt as the link holds it
        std::string made;            // the file the write makes; empty: it fails
        const char* error;
    };
    const Case cases[] = {
        {"relative", At("rel"), "dotfiles/rel.ini", At("dotfiles/rel.ini"), ""},
        {"absolute", At("abs"), At("dotfiles/abs.ini"), At("dotfiles/abs.ini"), ""},
        {"a chain of two links", At("first"), "second", At("dotfiles/chain.ini"), ""},
        {"into a missing folder", At("nofolder"), "missing/x.ini", "", "No such file or directory"},
    };
    // The link "second" exists before the loop, so the case "first" resolves through it to
    // dotfiles/chain.ini.
    MakeLink("dotfiles/chain.ini", At("second"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeLink(c.pointsAt, c.link);
        std::string error;
        EXPECT_EQ(WriteFileAtomically(c.link, "data", &error), !c.made.empty());
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(fs::is_symlink(c.link)) << "the link stays a link";
        if (c.made.empty()) continue;
        std::string contents;
        ASSERT_TRUE(ReadRegularFile(c.made, 100, contents, &error)) << error;
        EXPECT_EQ(contents, "data");
        ASSERT_TRUE(ReadRegularFile(c.link, 100, contents, &error)) << error;
        EXPECT_EQ(contents, "data");
    }
    EXPECT_FALSE(fs::exists(At("missing"))) << "no folder is made";
}

// The cases shrink, grow, empty and fill the file, each with its own mode. The mode must survive,
// and only "file" may remain, which shows the temporary file was renamed or removed.
TEST_F(FileIoTest, WriteReplacesTheContentsAndKeepsThePermissionBits) {
    struct Case {
        std::size_t oldSize, newSize;
        mode_t mode;
    };
    const Case cases[] = {
        {100, 10, 0640},
        {10, 100000, 0600},
        {5000, 0, 0755},
        {0, 70000, 0604},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.oldSize << " -> " << c.newSize << " bytes, mode 0" << std::oct << c.mode);
        Put(At("file"), Pattern(c.oldSize, 7));
        ASSERT_EQ(::chmod(At("file").c_str(), c.mode), 0);
        const std::string data = Pattern(c.newSize, 9);
        std::string error;
        ASSERT_TRUE(WriteFileAtomically(At("file"), data, &error)) << error;
        EXPECT_EQ(Get(At("file")), data);
        EXPECT_EQ(Mode(At("file")), c.mode);
        EXPECT_EQ(Names(dir_), std::vector<std::string>{"file"});
    }
}

TEST_F(FileIoTest, NewFilesGet0644LessTheUmask) {
    for (mode_t mask : {022, 077, 002}) {
        SCOPED_TRACE(::testing::Message() << "umask 0" << std::oct << mask);
        // The umask is restored before any ASSERT can return, so a failure does not leak it into
        // later tests. For example, umask 077 gives 0644 & ~077 = 0600.
        const mode_t old = ::umask(mask);
        std::string error;
        const std::string path = At("new" + std::to_string(mask));
        const bool written = WriteFileAtomically(path, "fresh", &error);
        ::umask(old);
        ASSERT_TRUE(written) << error;
        EXPECT_EQ(Get(path), "fresh");
        EXPECT_EQ(Mode(path), 0644 & ~mask);
    }
}

// The target's folder must end up holding only the target, and the link's folder only the links.
// The link texts must read exactly as before.
TEST_F(FileIoTest, WriteThroughALinkReplacesItsTargetAndKeepsTheLink) {
    // The link and its target in different folders, the link relative.
    ASSERT_EQ(::mkdir(At("a").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(At("b").c_str(), 0755), 0);
    Put(At("b/real"), "old contents of the target");
    ASSERT_EQ(::chmod(At("b/real").c_str(), 0640), 0);
    MakeLink("../b/real", At("a/link"));
    MakeLink("link", At("a/link2"));  // a chain of two links

    for (const char* link : {"a/link", "a/link2"}) {
        SCOPED_TRACE(link);
        const std::string data = std::string("new via ") + link;
        std::string error;
        ASSERT_TRUE(WriteFileAtomically(At(link), data, &error)) << error;
        EXPECT_TRUE(fs::is_symlink(At(link)));
        EXPECT_EQ(Get(At("b/real")), data);
        EXPECT_EQ(Mode(At("b/real")), 0640u);
        EXPECT_EQ(Names(At("a")), (std::vector<std::string>{"link", "link2"}));
        EXPECT_EQ(Names(At("b")), std::vector<std::string>{"real"});
    }
    EXPECT_EQ(fs::read_symlink(At("a/link")), "../b/real");
    EXPECT_EQ(fs::read_symlink(At("a/link2")), "link");
}

TEST_F(FileIoTest, WriteOfANameWithoutAFolderUsesTheCurrentFolder) {
    // The current folder is restored before the expectations, so a failure does not leave later
    // tests running in dir_.
    const fs::path previous = fs::current_path();
    fs::current_path(dir_);
    std::string error;
    const bool first = WriteFileAtomically("plain", "one", &error);
    const bool second = WriteFileAtomically("plain", "two", &error);
    fs::current_path(previous);
    EXPECT_TRUE(first && second) << error;
    EXPECT_EQ(Get(At("plain")), "two");
    EXPECT_EQ(Names(dir_), std::vector<std::string>{"plain"});
}

TEST_F(FileIoTest, AVeryLongNameStillGetsATemporaryFile) {
    // A temporary name formed by adding to this one would pass the name-length limit. The write
    // must still succeed, both to create and to replace, and leave only the file itself.
    const std::string name(255, 'n');  // the longest name a folder entry may have
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(At(name), "long", &error)) << error;
    ASSERT_TRUE(WriteFileAtomically(At(name), "longer", &error)) << error;
    EXPECT_EQ(Get(At(name)), "longer");
    EXPECT_EQ(Names(dir_), std::vector<std::string>{name});
}

// Runs call as an unprivileged user: directly when the tests do not run as
// root, else in a child process that gives up root (permission bits do not bind
// root). Returns false, with *skip set, when that cannot be done here.
struct Outcome {
    // ok and error are the two results a call passes back, also across the pipe from the child.
    bool ok = false;
    std::string error;
};
// The child reports through the pipe: 'S' plus a reason if it could not drop root, otherwise '1'
// or '0' for ok followed by the error text. The parent reads until end of file, retrying on EINTR.
bool RunUnprivileged(const std::function<Outcome()>& call, Outcome& outcome, std::string* skip) {
    if (!IsRoot()) {
        outcome = call();
        return true;
    }
    int fds[2];
    if (::pipe(fds) != 0) {
        *skip = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        std::string report;
        // Supplementary groups go first, and setgid comes before setuid, because after giving up
        // uid 0 the process may no longer change its groups.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            report = std::string("S") + std::strerror(errno);
        } else {
            const Outcome result = call();
            report = (result.ok ? "1" : "0") + result.error;
        }
        // The child ends with _exit, so gtest's exit handlers and the parent's copied objects do
        // not run a second time in the child.
        [[maybe_unused]] const auto n = ::write(fds[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    // The write end was closed just above, so the read sees end of file once the child exits.
    std::string report;
    char buffer[256];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        report.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (report.empty() || report[0] == 'S') {
        *skip = "cannot switch to an unprivileged user: " +
                (report.empty() ? std::string("the child said nothing") : report.substr(1));
        return false;
    }
    outcome.ok = report[0] == '1';
    outcome.error = report.substr(1);
    return true;
}

// Files and folders that the unprivileged user owns (or, not as root, that we own).
void GiveAway(const std::string& path) {
    // lchown changes a link itself rather than its target. When not running as root, the files
    // already belong to the user running the calls.
    if (IsRoot()) {
        ASSERT_EQ(::lchown(path.c_str(), kNobody, kNobody), 0) << path;
    }
}

TEST_F(FileIoTest, AReadOnlyFolderOrFileIsRefusedAndKept) {
    struct Case {
        const char* what;
        mode_t folderMode, fileMode;
    };
    const Case cases[] = {
        {"read-only folder", 0555, 0644},
        {"read-only file in a writable folder", 0755, 0444},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is named after the file mode so that each case gets a folder of its own.
        const std::string folder = At(std::string("f") + std::to_string(c.fileMode));
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        const std::string file = folder + "/settings";
        Put(file, "old settings");
        ASSERT_EQ(::chmod(file.c_str(), c.fileMode), 0);
        GiveAway(file);
        GiveAway(folder);
        // The folder is made read-only last, after the file has been written and handed over
        // inside it.
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        const auto before = Snapshot(folder);

        Outcome written, fresh;
        std::string skip;
        if (!RunUnprivileged(
                [&] {
                    Outcome o;
                    o.ok = WriteFileAtomically(file, "new settings", &o.error);
                    return o;
                },
                written, &skip))
            GTEST_SKIP() << skip;
        EXPECT_FALSE(written.ok);
        EXPECT_EQ(written.error, "Permission denied");
        EXPECT_EQ(Snapshot(folder), before);

        // A new file in the same folder: refused only where the folder is read-only.
        ASSERT_TRUE(RunUnprivileged(
            [&] {
                Outcome o;
                o.ok = WriteFileAtomically(folder + "/other", "x", &o.error);
                return o;
            },
            fresh, &skip));
        // Only the case with a writable folder, mode 0755, may create a new file.
        EXPECT_EQ(fresh.ok, c.folderMode == 0755) << fresh.error;
        if (!fresh.ok) {
            EXPECT_EQ(fresh.error, "Permission denied");
        }
    }
}

TEST_F(FileIoTest, AnUnreadableFileIsRefused) {
    Put(At("secret"), "secret");
    ASSERT_EQ(::chmod(At("secret").c_str(), 0600), 0);
    // As root, a 0600 file owned by root is unreadable to the unprivileged user. Without root,
    // mode 0000 makes it unreadable even to its owner.
    if (!IsRoot()) {
        ASSERT_EQ(::chmod(At("secret").c_str(), 0000), 0);
    }
    Outcome read;
    std::string skip;
    if (!RunUnprivileged(
            [&] {
                Outcome o;
                std::string contents;
                o.ok = ReadRegularFile(At("secret"), 100, contents, &o.error);
                return o;
            },
            read, &skip))
        GTEST_SKIP() << skip;
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error, "Permission denied");
}

TEST_F(FileIoTest, AFullDiskKeepsTheOldFile) {
    if (!IsRoot()) GTEST_SKIP() << "mounting a small tmpfs needs root";
    const std::string disk = At("disk");
    ASSERT_EQ(::mkdir(disk.c_str(), 0755), 0);
    // SmallDisk mounts a 12k tmpfs on the folder for the life of the object.
    testing::SmallDisk mount(disk, "12k");
    if (!mount.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << mount.Error();

    // The old file takes one block; a filler leaves exactly one block free.
    const std::string file = disk + "/settings", old = Pattern(1000, 3);
    Put(file, old);
    // Free gives the number of free blocks and the block size.
    const auto [freeBlocks, block] = mount.Free();
    ASSERT_GE(freeBlocks, 2u) << "the tmpfs is smaller than asked for";
    // The filler takes all but one of the free blocks, as the next line checks.
    Put(disk + "/filler", std::string((freeBlocks - 1) * block, 'f'));
    ASSERT_EQ(mount.Free().first, 1u);
    const auto before = Snapshot(disk);

    std::string error;
    // Two blocks of new data cannot fit in the one free block, so the write must fail with ENOSPC.
    // The old file must stay intact, with no partial temporary file left.
    EXPECT_FALSE(WriteFileAtomically(file, Pattern(2 * block, 5), &error));
    EXPECT_EQ(error, "No space left on device");
    EXPECT_EQ(Get(file), old) << "the old file was changed";
    EXPECT_EQ(Snapshot(disk), before) << "a temporary file was left, or something changed";

    // The same disk takes a new file that fits in the free block.
    const std::string small = Pattern(block / 2, 6);
    // Half a block fits in the free block next to the old file. The old file's block is released
    // only once it is replaced, so the folder then holds just the filler and the settings.
    ASSERT_TRUE(WriteFileAtomically(file, small, &error)) << error;
    EXPECT_EQ(Get(file), small);
    EXPECT_EQ(Names(disk), (std::vector<std::string>{"filler", "settings"}));
}

}  // namespace
}  // namespace vistrel
