// pi in parts for reducing a sine's argument by whole multiples of pi: the
// extended sine, its double-precision shortcut and the vector kernels' sine all
// take p - k pi as ((p - k P1) - k P2) - k P3. P1 (34 bits) and P2 (32 bits) are
// the leading bits of pi, so k P1 and k P2 are exact for the small k the kernels
// need, and p - k P1 is exact; r keeps its relative accuracy even next to a
// multiple of pi. P3 is the rest of pi, rounded to the type the reduction runs in.
// Plain constants only: the vector kernels' translation units include this too.
#pragma once

#include <cstdint>

namespace vistrel::detail {

inline constexpr double kPiPart1 = 0x1.921fb544p+1;   // 0x3.243F6A88
inline constexpr double kPiPart2 = 0x1.0b4611a6p-33;  // 0x85A308D3 * 2^-64
inline constexpr double kPiPart3 = 0x1.3198a2e037073p-68;
// The rest of pi to 64 bits, for the extended reduction: kPiPart3Significand * 2^-131.
inline constexpr std::uint64_t kPiPart3Significand = 0x98CC51701B839A25u;
inline constexpr int kPiPart3Exponent = -131;
// pi itself to 64 bits, rounded to nearest: kPiSignificand * 2^-62.
inline constexpr std::uint64_t kPiSignificand = 0xC90FDAA22168C235u;
inline constexpr int kPiExponent = -62;
// 1 / pi as a double: only picks the multiple k.
inline constexpr double kInversePi = 0.318309886183790671538;

}  // namespace vistrel::detail
