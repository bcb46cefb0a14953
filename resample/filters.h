// Reconstruction filters for the two-pass rescale.
//
// Every kernel takes a single-precision distance (in source pixels) and returns a
// single-precision weight. The arithmetic inside runs in the x87 extended format
// (64-bit significand; core/extended.h) and rounds to single only where noted, so
// the results are the same bit for bit on every platform.
#pragma once

#include <array>
#include <cstddef>

namespace vistrel {

using FilterKernel = float (*)(float x);

struct FilterEntry {
    const char* name;
    FilterKernel kernel;
    float support;  // half-width outside which the kernel is zero
};

float BoxKernel(float x);
float TriangleKernel(float x);
float HermiteKernel(float x);
float BellKernel(float x);
float BSplineKernel(float x);
float Lanczos3Kernel(float x);
// out[k] = Lanczos3Kernel(x[k]) for k < n: the same values, several at a time.
void Lanczos3Kernels(const float* x, float* out, int n);
namespace detail {
// The vector versions Lanczos3Kernels picks from; only for processors with AVX2,
// and with AVX-512F. Built for x86 with GCC or Clang (VISTREL_BATCH_KERNELS).
void Lanczos3KernelsAvx2(const float* x, float* out, int n);
void Lanczos3KernelsAvx512(const float* x, float* out, int n);
}  // namespace detail
float MitchellKernel(float x);

// sin(pi x) / (pi x), with pi x rounded to single before the sine, and the
// quotient taken at extended precision and rounded to single.
float NormalizedSinc(float x);
// The same by the extended-precision sine in every call: NormalizedSinc gives
// exactly its values, faster (it falls back to it near rounding boundaries).
float NormalizedSincExtended(float x);

// The filters, in the order of the table's rows (the rescale tool's --filter
// takes a row's number). The magnifier's interpolated view uses Lanczos3.
enum class Filter { Box, Triangle, Hermite, Bell, BSpline, Lanczos3, Mitchell };

inline constexpr int kFilterCount = 7;
extern const std::array<FilterEntry, kFilterCount> kFilterTable;

inline const FilterEntry& FilterFor(Filter filter) {
    return kFilterTable[static_cast<std::size_t>(filter)];
}

}  // namespace vistrel
