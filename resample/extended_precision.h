// The exact rescale computes kernel values, weights and sums in the x87 80-bit
// extended type and rounds to single precision once; with any other long double
// its results differ in the last bit. Compilers that have it: GCC and Clang for
// x86 and x86-64 on Linux, and on Windows MinGW-w64 GCC or Clang for MinGW.
// MSVC and clang-cl make long double the 64-bit double.
#pragma once

#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64,
              "the exact rescale needs long double to be the x87 80-bit extended type "
              "(64-bit mantissa): build with GCC or Clang for x86/x86-64 (on Windows: "
              "MinGW-w64 GCC or Clang for MinGW); MSVC and clang-cl cannot build it");
