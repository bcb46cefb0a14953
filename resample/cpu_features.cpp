#include "resample/cpu_features.h"

#if defined(_MSC_VER) && !defined(__clang__) && (defined(_M_X64) || defined(_M_IX86))
#include <intrin.h>
#endif

namespace vistrel::cpu {
namespace {

struct Features {
    bool avx2Fma = false;
    bool avx512 = false;
};

Features Ask() {
    Features f;
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    // GCC's and Clang's checks include the system's support for the registers.
    __builtin_cpu_init();
    f.avx2Fma = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    f.avx512 = f.avx2Fma && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
#elif defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
    int r[4];
    __cpuid(r, 0);
    if (r[0] < 7) return f;
    __cpuid(r, 1);
    const bool fma = r[2] >> 12 & 1, osxsave = r[2] >> 27 & 1, avx = r[2] >> 28 & 1;
    if (!osxsave || !avx) return f;
    // The system saves the vector registers: XMM and YMM, and for AVX-512 the
    // mask and upper ZMM registers too.
    const unsigned long long saved = _xgetbv(0);
    const bool ymm = (saved & 0x6) == 0x6, zmm = (saved & 0xE6) == 0xE6;
    __cpuidex(r, 7, 0);
    const bool avx2 = r[1] >> 5 & 1, avx512f = r[1] >> 16 & 1, avx512bw = r[1] >> 30 & 1;
    f.avx2Fma = ymm && avx2 && fma;
    f.avx512 = f.avx2Fma && zmm && avx512f && avx512bw;
#endif
    return f;
}

const Features& Get() {
    static const Features features = Ask();
    return features;
}

}  // namespace

bool HasAvx2Fma() {
    return Get().avx2Fma;
}

bool HasAvx512() {
    return Get().avx512;
}

}  // namespace vistrel::cpu
