// What the soaks measure and judge: the program's resident memory and CPU
// sampled every few seconds, and what it said on its standard error.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/process_stats.h"

namespace vistrel::testing {

class SoakMeter {
  public:
    explicit SoakMeter(int pid) : pid_(pid), firstTicks_(CpuTicks(pid)) {}

    // Samples the program `elapsed` seconds into the run and prints the figures,
    // noting when it was found not updating. False when memory ran away.
    bool Sample(double elapsed, bool live) {
        const long rss = ResidentKb(pid_);
        const double cpu = 100.0 * (CpuTicks(pid_) - firstTicks_) / kTicks / elapsed;
        peak_ = std::max(peak_, rss);
        ++samples_;
        if (elapsed >= 60) settled_.push_back(rss);
        std::printf("t=%4.0fs rss=%ld kB cpu(avg)=%.1f%%%s\n", elapsed, rss, cpu,
                    live ? "" : " NOT UPDATING");
        std::fflush(stdout);
        if (settled_.size() >= kWindow && rss > Median(0) + 20 * 1024) {
            std::printf("FAIL memory ran away: %ld kB\n", rss);
            return false;
        }
        return true;
    }

    // After the run: false when memory grew by more than 2 MB after the first
    // minute. Single samples swing by a few MB with what was just done (a
    // dialog, a large copy), so growth is judged on medians.
    bool Verdict() {
        if (settled_.size() < 2 * kWindow) {
            std::puts("(too short a run to judge memory growth: it needs two minutes)");
            return true;
        }
        const long early = Median(0), late = Median(settled_.size() - kWindow);
        std::printf("rss after the first minute: median %ld kB, at the end: median %ld kB\n", early,
                    late);
        if (late <= early + 2048) return true;
        std::printf("FAIL memory grew by %ld kB after the first minute\n", late - early);
        return false;
    }

    long Peak() const { return peak_; }
    int Samples() const { return samples_; }

  private:
    static constexpr std::size_t kWindow = 6;
    inline static const double kTicks = static_cast<double>(sysconf(_SC_CLK_TCK));

    // Median of kWindow-or-fewer settled samples from `from`.
    long Median(std::size_t from) const {
        std::vector<long> part(settled_.begin() + from,
                               settled_.begin() + std::min(settled_.size(), from + kWindow));
        std::sort(part.begin(), part.end());
        return part[part.size() / 2];
    }

    int pid_;
    long firstTicks_;
    long peak_ = 0;
    int samples_ = 0;
    std::vector<long> settled_;  // resident memory after the first minute
};

// Prints the program's standard error, saved in `file`, indented.
inline void PrintLastWords(const std::string& file) {
    std::ifstream err(file);
    for (std::string line; std::getline(err, line);) std::printf("  %s\n", line.c_str());
}

// X errors the program reported in `file`, printing the first few.
inline int XErrorsIn(const std::string& file) {
    std::ifstream err(file);
    int count = 0;
    for (std::string line; std::getline(err, line);)
        if (line.find("X Error") != std::string::npos ||
            line.find("XCB error") != std::string::npos) {
            if (count++ < 5) std::printf("X error: %s\n", line.c_str());
        }
    return count;
}

}  // namespace vistrel::testing
