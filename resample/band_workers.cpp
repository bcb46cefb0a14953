/*
 * Runs the bands of one job on worker threads that wait between calls, beside the calling thread,
 * and counts the processors this process may use. Run lets one call through at a time and starts
 * any missing workers. It publishes the job under m_, bumps generation_ and wakes every worker.
 * Each worker waits for a new generation, runs its band and counts pending_ down. The caller runs
 * band 0, waits until pending_ is 0, then rethrows an error.
 */
#include "resample/band_workers.h"

#include <system_error>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif

namespace vistrel::detail {

BandWorkers& BandWorkers::Shared() {
    // Never deleted, so no joinable std::thread is destroyed at exit, which would call
    // std::terminate.
    static BandWorkers* const workers = new BandWorkers;
    return *workers;
}

bool BandWorkers::Run(Job job, void* context, int bands) {
    // try_to_lock makes a concurrent call return false at once instead of waiting.
    std::unique_lock<std::mutex> running(running_, std::try_to_lock);
    if (!running.owns_lock()) return false;
    {
        std::lock_guard<std::mutex> lock(m_);
        try {
            // Threads only grow: bands 4 starts three workers, and a later call with bands 2 still
            // wakes all three.
            while (static_cast<int>(threads_.size()) < bands - 1) {
                const int band = static_cast<int>(threads_.size()) + 1;
                // The thread starts waiting from the generation before this call's.
                threads_.emplace_back([this, band, from = generation_] { Work(band, from); });
            }
        } catch (const std::system_error&) {
            return false;  // the threads started so far stay parked
        }
        // Band 0 is the caller's, so only bands - 1 workers are counted.
        job_ = job, context_ = context, bands_ = bands, pending_ = bands - 1;
        error_ = nullptr;
        ++generation_;
    }
    wake_.notify_all();
    std::exception_ptr mine;
    try {
        job(context, 0);
    } catch (...) {
        mine = std::current_exception();
    }
    std::unique_lock<std::mutex> lock(m_);
    // Waits even when band 0 threw, since workers still read context.
    done_.wait(lock, [this] { return pending_ == 0; });
    // The caller's own exception wins over a worker's.
    if (!mine) mine = error_;
    job_ = nullptr, context_ = nullptr;
    lock.unlock();
    if (mine) std::rethrow_exception(mine);
    return true;
}

std::uint64_t BandWorkers::BandsRunByWorkers() const {
    std::lock_guard<std::mutex> lock(m_);
    return ranByWorkers_;
}

void BandWorkers::Work(int band, std::uint64_t seen) {
#ifdef __linux__
    pthread_setname_np(pthread_self(), kThreadName);
#endif
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
        // A worker started by this call captured the older generation, so it runs even if it first
        // waits after notify_all.
        wake_.wait(lock, [&] { return generation_ != seen; });
        seen = generation_;
        // Such a worker was not counted in pending_.
        if (band >= bands_) continue;  // a call with fewer bands
        const Job job = job_;
        void* const context = context_;
        lock.unlock();
        std::exception_ptr error;
        try {
            job(context, band);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        if (error && !error_) error_ = error;
        ++ranByWorkers_;
        if (--pending_ == 0) done_.notify_one();
    }
}

int AvailableProcessors() {
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
#endif
    const unsigned n = std::thread::hardware_concurrency();
    // hardware_concurrency gives 0 when unknown; at least 1 is returned.
    return n > 0 ? static_cast<int>(n) : 1;
}

}  // namespace vistrel::detail
