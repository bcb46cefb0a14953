// Counts every allocation of the program by replacing the global operator new
// (and delete, to match). Include it in exactly one source file of a program
// (the steady-rescale test, the rescale benchmark); AllocationCount() reads the
// count so far.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace vistrel::testing {

inline std::atomic<long> allocationCount{0};

inline long AllocationCount() {
    return allocationCount.load(std::memory_order_relaxed);
}

}  // namespace vistrel::testing

// GCC 12 mistakes the malloc/free pairs below for mismatched ones.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t n) {
    vistrel::testing::allocationCount.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    vistrel::testing::allocationCount.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept {
    return operator new(n, tag);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
