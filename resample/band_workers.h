// A few threads that run the bands of one large rescale beside the calling thread.
// They are started on first use and then park on a condition variable: between
// calls nothing runs and nothing wakes.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace vistrel::detail {

class BandWorkers {
  public:
    using Job = void (*)(void* context, int band);

    // The workers of the process (never destroyed: parked threads need no ending).
    static BandWorkers& Shared();

    // Runs job(context, b) for b = 0 .. bands - 1 and returns when all have
    // returned: band 0 on the calling thread, each other band on a worker of its
    // own. Rethrows the first exception a band threw. Returns false, having run
    // nothing, while another call is under way or when no worker can be started;
    // the caller then runs the bands itself.
    bool Run(Job job, void* context, int bands);

    // What the workers are called where threads have names (Linux: at most 15 bytes).
    static constexpr const char* kThreadName = "rescale-band";

    // Bands the workers (not the callers) have run so far.
    std::uint64_t BandsRunByWorkers() const;

  private:
    void Work(int band, std::uint64_t seen);

    std::mutex running_;  // held by the one call under way
    mutable std::mutex m_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> threads_;
    std::uint64_t generation_ = 0, ranByWorkers_ = 0;
    Job job_ = nullptr;
    void* context_ = nullptr;
    int bands_ = 0, pending_ = 0;
    std::exception_ptr error_;
};

// Processors this process may run on (its affinity where the system tells it).
int AvailableProcessors();

}  // namespace vistrel::detail
