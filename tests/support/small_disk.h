// A small tmpfs mounted on a folder for the life of the object: a real disk
// that fills up. Mounting needs root; Mounted() says whether it worked.
#pragma once

#include <sys/mount.h>
#include <sys/statvfs.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace vistrel::testing {

class SmallDisk {
  public:
    SmallDisk(const std::string& dir, const char* size) : dir_(dir) {
        const std::string options = std::string("size=") + size + ",mode=0755";
        if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0)
            mounted_ = true;
        else
            error_ = std::strerror(errno);
    }
    ~SmallDisk() {
        if (mounted_ && ::umount2(dir_.c_str(), 0) != 0) ::umount2(dir_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool Mounted() const { return mounted_; }
    const std::string& Error() const { return error_; }
    // Free blocks and their size.
    std::pair<std::size_t, std::size_t> Free() const {
        struct statvfs st {};
        EXPECT_EQ(::statvfs(dir_.c_str(), &st), 0);
        return {static_cast<std::size_t>(st.f_bavail), static_cast<std::size_t>(st.f_bsize)};
    }

  private:
    std::string dir_;
    bool mounted_ = false;
    std::string error_;
};

}  // namespace vistrel::testing
