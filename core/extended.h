// The extended type the exact rescale and the marker's placement compute in: the
// x87 unit's 80-bit format (sign, 15-bit exponent, 64-bit significand with its
// leading bit stored), every operation rounded to nearest with ties to even, as
// that unit does in its default extended-precision mode. Results depend on that
// format bit for bit, so every build computes in it:
//   - where long double is that format (GCC and Clang for x86 and x86-64, on
//     Linux and with MinGW on Windows), Extended is long double;
//   - elsewhere (aarch64's 128-bit long double, MSVC's 64-bit one), and when
//     VISTREL_SOFT_EXTENDED is defined, it is SoftExtended: the same arithmetic
//     in 64-bit integers, giving the same bits.
// SoftExtended does +, -, *, / (gradual underflow included), comparisons,
// conversions from integers, float and double and back, truncation, floor and
// rounding to a whole number. Not-a-number results are not-a-number, but their
// sign and payload are not the unit's.
//
// Code written for either type uses the helpers below (Abs, ToSingle,
// FloorToInt64, NearestInt64, NearbyInt, ExtendedFromParts) and builds its
// constants from integers, never from long double literals.
#pragma once

#include <bit>
#include <cfloat>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <type_traits>
#include <utility>

#if defined(_MSC_VER) && defined(_M_X64) && !defined(__clang__)
#include <intrin.h>
#endif

namespace vistrel {

namespace extended_detail {

struct Wide {
    std::uint64_t high, low;
};

// a * b as 128 bits, by 32-bit halves: compilers without a 128-bit integer.
constexpr Wide MulWidePortable(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t kHalf = 0xFFFFFFFFu;
    const std::uint64_t a0 = a & kHalf, a1 = a >> 32, b0 = b & kHalf, b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const std::uint64_t middle = (p00 >> 32) + (p01 & kHalf) + (p10 & kHalf);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & kHalf)};
}

// (high:low) / d and its remainder, for high < d (so the quotient fits 64 bits):
// long division by 32-bit digits with the divisor normalized (Knuth's algorithm D
// as "divlu" in Hacker's Delight).
constexpr std::uint64_t DivWidePortable(std::uint64_t high, std::uint64_t low, std::uint64_t d,
                                        std::uint64_t* remainder) {
    constexpr std::uint64_t kBase = std::uint64_t{1} << 32, kHalf = kBase - 1;
    const int s = std::countl_zero(d);
    d <<= s;
    const std::uint64_t d1 = d >> 32, d0 = d & kHalf;
    const std::uint64_t n32 = s == 0 ? high : (high << s) | (low >> (64 - s));
    const std::uint64_t n10 = low << s;
    const std::uint64_t n1 = n10 >> 32, n0 = n10 & kHalf;
    std::uint64_t q1 = n32 / d1, r = n32 - q1 * d1;
    while (q1 >= kBase || q1 * d0 > ((r << 32) | n1)) {
        --q1;
        r += d1;
        if (r >= kBase) break;
    }
    const std::uint64_t n21 = (n32 << 32) + n1 - q1 * d;
    std::uint64_t q0 = n21 / d1;
    r = n21 - q0 * d1;
    while (q0 >= kBase || q0 * d0 > ((r << 32) | n0)) {
        --q0;
        r += d1;
        if (r >= kBase) break;
    }
    *remainder = ((n21 << 32) + n0 - q0 * d) >> s;
    return (q1 << 32) | q0;
}

constexpr Wide MulWide(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__) && !defined(VISTREL_EXTENDED_PORTABLE)
    const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
    return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
#elif defined(_MSC_VER) && defined(_M_X64) && !defined(__clang__) && \
    !defined(VISTREL_EXTENDED_PORTABLE)
    if (std::is_constant_evaluated()) return MulWidePortable(a, b);
    std::uint64_t high = 0;
    const std::uint64_t low = _umul128(a, b, &high);
    return {high, low};
#else
    return MulWidePortable(a, b);
#endif
}

constexpr std::uint64_t DivWide(std::uint64_t high, std::uint64_t low, std::uint64_t d,
                                std::uint64_t* remainder) {
#if defined(__SIZEOF_INT128__) && !defined(VISTREL_EXTENDED_PORTABLE)
    const unsigned __int128 n = (static_cast<unsigned __int128>(high) << 64) | low;
    *remainder = static_cast<std::uint64_t>(n % d);
    return static_cast<std::uint64_t>(n / d);
#elif defined(_MSC_VER) && defined(_M_X64) && !defined(__clang__) && \
    !defined(VISTREL_EXTENDED_PORTABLE)
    if (std::is_constant_evaluated()) return DivWidePortable(high, low, d, remainder);
    return _udiv128(high, low, d, remainder);
#else
    return DivWidePortable(high, low, d, remainder);
#endif
}

// (high:low) >> n, with every bit shifted out ORed into the lowest bit ("jammed"),
// so that rounding still sees that something was there.
constexpr Wide ShiftRightJam(Wide v, int n) {
    if (n <= 0) return v;
    if (n < 64)
        return {v.high >> n, (v.high << (64 - n)) | (v.low >> n) | ((v.low << (64 - n)) != 0)};
    if (n == 64) return {0, v.high | (v.low != 0)};
    if (n < 128) return {0, (v.high >> (n - 64)) | (((v.high << (128 - n)) | v.low) != 0)};
    return {0, (v.high | v.low) != 0};
}

// A finite nonzero value taken apart: (-1)^negative * significand * 2^(exponent -
// kBias - 63), the significand's top bit set. The exponent is that of the stored
// format, and below 1 for values under the normal range.
struct Parts {
    bool negative;
    std::int32_t exponent;
    std::uint64_t significand;
};

}  // namespace extended_detail

class SoftExtended {
  public:
    static constexpr int kBias = 16383;
    static constexpr std::uint16_t kMaxExponent = 0x7FFF;

    constexpr SoftExtended() = default;  // +0

    // Every integer of up to 64 bits is exact.
    template <std::integral I>
    constexpr SoftExtended(I v) {
        if (v == 0) return;
        const bool negative = v < 0;
        std::uint64_t magnitude = static_cast<std::uint64_t>(v);
        if (negative) magnitude = ~magnitude + 1;
        const int s = std::countl_zero(magnitude);
        *this = Pack(negative, kBias + 63 - s, magnitude << s);
    }
    // Every float and double is exact.
    constexpr SoftExtended(float v)
        : SoftExtended(FromBinary<24, 8>(std::bit_cast<std::uint32_t>(v))) {}
    constexpr SoftExtended(double v)
        : SoftExtended(FromBinary<53, 11>(std::bit_cast<std::uint64_t>(v))) {}
    // long double is never silently taken for this type (or it for long double).
    SoftExtended(long double) = delete;

    // The stored format: sign and exponent in 16 bits, the significand with its
    // leading bit.
    static constexpr SoftExtended FromBits(std::uint16_t signExponent, std::uint64_t significand) {
        SoftExtended v;
        v.signExponent_ = signExponent;
        v.significand_ = significand;
        return v;
    }
    constexpr std::uint16_t SignExponent() const { return signExponent_; }
    constexpr std::uint64_t Significand() const { return significand_; }

    // Rounded to nearest with ties to even, below the normal range to fewer bits;
    // too large: infinity.
    explicit constexpr operator float() const { return ToBinary<float, 24, 8>(); }
    explicit constexpr operator double() const { return ToBinary<double, 53, 11>(); }
    // Towards zero; out of range or not a number gives the smallest int64, as the
    // x87 unit's "integer indefinite".
    explicit constexpr operator std::int64_t() const {
        const int e = Exponent() - kBias;
        if (e < 0 || IsNan()) return IsNan() ? kIndefinite : 0;
        if (e > 62) return kIndefinite;
        const auto magnitude = static_cast<std::int64_t>(significand_ >> (63 - e));
        return Negative() ? -magnitude : magnitude;
    }

    constexpr bool IsNan() const { return Exponent() == kMaxExponent && (significand_ << 1) != 0; }

    friend constexpr SoftExtended operator-(SoftExtended a) {
        a.signExponent_ ^= 0x8000;
        return a;
    }
    friend constexpr SoftExtended operator+(SoftExtended a, SoftExtended b) {
        return a.Negative() == b.Negative() ? AddMagnitudes(a, b, a.Negative())
                                            : SubtractMagnitudes(a, b, a.Negative());
    }
    friend constexpr SoftExtended operator-(SoftExtended a, SoftExtended b) { return a + -b; }
    friend constexpr SoftExtended operator*(SoftExtended a, SoftExtended b) {
        const bool negative = a.Negative() != b.Negative();
        if (a.IsNan() || b.IsNan()) return QuietNan(a, b);
        if (a.IsInfinite() || b.IsInfinite())
            return a.IsZero() || b.IsZero() ? DefaultNan() : Infinity(negative);
        if (a.IsZero() || b.IsZero()) return Zero(negative);
        const extended_detail::Parts x = a.Unpack(), y = b.Unpack();
        extended_detail::Wide p = extended_detail::MulWide(x.significand, y.significand);
        std::int32_t e = x.exponent + y.exponent - kBias + 1;
        if (!(p.high >> 63)) {  // the product of two values in [1, 2) is below 2
            p = {(p.high << 1) | (p.low >> 63), p.low << 1};
            --e;
        }
        return RoundPack(negative, e, p.high, p.low);
    }
    friend constexpr SoftExtended operator/(SoftExtended a, SoftExtended b) {
        const bool negative = a.Negative() != b.Negative();
        if (a.IsNan() || b.IsNan()) return QuietNan(a, b);
        if (a.IsInfinite()) return b.IsInfinite() ? DefaultNan() : Infinity(negative);
        if (b.IsInfinite()) return Zero(negative);
        if (b.IsZero()) return a.IsZero() ? DefaultNan() : Infinity(negative);
        if (a.IsZero()) return Zero(negative);
        const extended_detail::Parts x = a.Unpack(), y = b.Unpack();
        // The quotient of the significands to 64 bits: x * 2^63 / y when x >= y,
        // else x * 2^64 / y; then where the remainder lies against half of y.
        std::int32_t e = x.exponent - y.exponent + kBias;
        std::uint64_t high = x.significand >> 1, low = x.significand << 63;
        if (x.significand < y.significand) {
            high = x.significand, low = 0;
            --e;
        }
        std::uint64_t r = 0;
        const std::uint64_t q = extended_detail::DivWide(high, low, y.significand, &r);
        const std::uint64_t rest = y.significand - r;
        const std::uint64_t extra = r == 0 ? 0 : r > rest ? kHalf | 1 : r == rest ? kHalf : 1;
        return RoundPack(negative, e, q, extra);
    }
    constexpr SoftExtended& operator+=(SoftExtended b) { return *this = *this + b; }
    constexpr SoftExtended& operator-=(SoftExtended b) { return *this = *this - b; }
    constexpr SoftExtended& operator*=(SoftExtended b) { return *this = *this * b; }
    constexpr SoftExtended& operator/=(SoftExtended b) { return *this = *this / b; }

    // Not a number is unordered (every comparison false but !=); -0 == +0.
    friend constexpr bool operator==(SoftExtended a, SoftExtended b) {
        return !a.IsNan() && !b.IsNan() && Compare(a, b) == 0;
    }
    friend constexpr bool operator<(SoftExtended a, SoftExtended b) {
        return !a.IsNan() && !b.IsNan() && Compare(a, b) < 0;
    }
    friend constexpr bool operator>(SoftExtended a, SoftExtended b) { return b < a; }
    friend constexpr bool operator<=(SoftExtended a, SoftExtended b) { return a < b || a == b; }
    friend constexpr bool operator>=(SoftExtended a, SoftExtended b) { return b <= a; }

    friend constexpr SoftExtended Abs(SoftExtended v) {
        v.signExponent_ &= 0x7FFF;
        return v;
    }
    friend constexpr float ToSingle(SoftExtended v) { return static_cast<float>(v); }

    // The nearest whole number, ties to even, keeping the sign (of a zero too).
    friend constexpr SoftExtended NearbyInt(SoftExtended v) {
        const int e = v.Exponent() - kBias;
        if (e >= 63 || v.IsZero()) return v;  // whole already, or infinite or not a number
        if (e < -1) return Zero(v.Negative());
        if (e == -1)  // 0.5 <= |v| < 1: 0.5 ties to 0
            return v.significand_ == kHalf ? Zero(v.Negative()) : v.Negative() ? -1 : 1;
        const int fraction = 63 - e;  // 1 .. 63
        std::uint64_t whole = v.significand_ >> fraction;
        const std::uint64_t rest = v.significand_ << (64 - fraction);
        whole += rest > kHalf || (rest == kHalf && (whole & 1));
        const SoftExtended r = whole;
        return v.Negative() ? -r : r;
    }
    friend constexpr std::int64_t NearestInt64(SoftExtended v) {
        return static_cast<std::int64_t>(NearbyInt(v));
    }
    // The greatest whole number not above v; out of range as the conversion.
    friend constexpr std::int64_t FloorToInt64(SoftExtended v) {
        const std::int64_t t = static_cast<std::int64_t>(v);
        if (!v.Negative() || t == kIndefinite) return t;
        const int e = v.Exponent() - kBias;
        const bool fraction = e < 0 ? !v.IsZero() : (v.significand_ << (e + 1)) != 0;
        return fraction ? t - 1 : t;
    }

    // significand * 2^exponent (negated if asked), exact while it stays in range.
    static constexpr SoftExtended FromParts(bool negative, std::uint64_t significand,
                                            int exponent) {
        if (significand == 0) return Zero(negative);
        const int s = std::countl_zero(significand);
        return RoundPack(negative, kBias + 63 - s + exponent, significand << s, 0);
    }

  private:
    static constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
    static constexpr std::int64_t kIndefinite = INT64_MIN;

    std::uint64_t significand_ = 0;
    std::uint16_t signExponent_ = 0;

    constexpr bool Negative() const { return signExponent_ >> 15; }
    constexpr int Exponent() const { return signExponent_ & 0x7FFF; }
    constexpr bool IsZero() const { return Exponent() == 0 && significand_ == 0; }
    constexpr bool IsInfinite() const {
        return Exponent() == kMaxExponent && (significand_ << 1) == 0;
    }

    static constexpr SoftExtended Pack(bool negative, int exponent, std::uint64_t significand) {
        return FromBits(static_cast<std::uint16_t>((negative ? 0x8000 : 0) | exponent),
                        significand);
    }
    static constexpr SoftExtended Zero(bool negative) { return Pack(negative, 0, 0); }
    static constexpr SoftExtended Infinity(bool negative) {
        return Pack(negative, kMaxExponent, kHalf);
    }
    // What the unit gives for an invalid operation (0/0, inf - inf, 0 * inf).
    static constexpr SoftExtended DefaultNan() {
        return Pack(true, kMaxExponent, kHalf | (kHalf >> 1));
    }
    static constexpr SoftExtended QuietNan(SoftExtended a, SoftExtended b) {
        SoftExtended n = a.IsNan() ? a : b;
        n.significand_ |= kHalf | (kHalf >> 1);
        return n;
    }

    // Finite and nonzero only.
    constexpr extended_detail::Parts Unpack() const {
        if (Exponent() == 0) {  // below the normal range: normalized here
            const int s = std::countl_zero(significand_);
            return {Negative(), 1 - s, significand_ << s};
        }
        return {Negative(), Exponent(), significand_};
    }

    // -1, 0 or 1 as a is below, equal to or above b; neither is not a number.
    static constexpr int Compare(SoftExtended a, SoftExtended b) {
        const int sa = a.IsZero() ? 0 : a.Negative() ? -1 : 1;
        const int sb = b.IsZero() ? 0 : b.Negative() ? -1 : 1;
        if (sa != sb) return sa < sb ? -1 : 1;
        // Same sign: the stored bits order the magnitudes.
        const int m = a.Exponent() != b.Exponent() ? (a.Exponent() < b.Exponent() ? -1 : 1)
                      : a.significand_ != b.significand_
                          ? (a.significand_ < b.significand_ ? -1 : 1)
                          : 0;
        return sa < 0 ? -m : m;
    }

    // Rounds sign, exponent (possibly out of range), a significand with its top
    // bit set, and the bits after it in `extra` (bit 63 worth half a unit in the
    // last place, the others only telling that more is there) to the format.
    static constexpr SoftExtended RoundPack(bool negative, std::int32_t e,
                                            std::uint64_t significand, std::uint64_t extra) {
        if (e <= 0) {
            // Under the normal range: the significand loses 1 - e bits, the
            // exponent field is 0, and rounding up into the top bit makes the
            // smallest normal exponent, 1.
            const extended_detail::Wide v =
                extended_detail::ShiftRightJam({significand, extra}, 1 - e);
            significand = v.high;
            if (v.low > kHalf || (v.low == kHalf && (significand & 1))) ++significand;
            return Pack(negative, significand >> 63, significand);
        }
        if (extra > kHalf || (extra == kHalf && (significand & 1))) {
            if (++significand == 0) {
                significand = kHalf;
                ++e;
            }
        }
        if (e >= kMaxExponent) return Infinity(negative);
        return Pack(negative, e, significand);
    }

    static constexpr SoftExtended AddMagnitudes(SoftExtended a, SoftExtended b, bool negative) {
        if (a.IsNan() || b.IsNan()) return QuietNan(a, b);
        if (a.IsInfinite()) return a;
        if (b.IsInfinite()) return b;
        if (b.IsZero()) return a;  // -0 + -0 = -0, and a + 0 is a
        if (a.IsZero()) return b;
        extended_detail::Parts x = a.Unpack(), y = b.Unpack();
        if (x.exponent < y.exponent) std::swap(x, y);
        const extended_detail::Wide shifted =
            extended_detail::ShiftRightJam({y.significand, 0}, x.exponent - y.exponent);
        std::uint64_t sum = x.significand + shifted.high, extra = shifted.low;
        std::int32_t e = x.exponent;
        if (sum < x.significand) {  // carried out: one bit to the right
            extra = (sum << 63) | (extra >> 1) | (extra & 1);
            sum = (sum >> 1) | kHalf;
            ++e;
        }
        return RoundPack(negative, e, sum, extra);
    }

    // a + b for operands of opposite signs, `negative` a's.
    static constexpr SoftExtended SubtractMagnitudes(SoftExtended a, SoftExtended b,
                                                     bool negative) {
        if (a.IsNan() || b.IsNan()) return QuietNan(a, b);
        if (a.IsInfinite()) return b.IsInfinite() ? DefaultNan() : a;
        if (b.IsInfinite()) return b;
        if (b.IsZero()) return a.IsZero() ? Zero(false) : a;  // +0 + -0 = +0
        if (a.IsZero()) return b;
        extended_detail::Parts x = a.Unpack(), y = b.Unpack();
        if (x.exponent < y.exponent ||
            (x.exponent == y.exponent && x.significand < y.significand)) {
            std::swap(x, y);
            negative = !negative;
        }
        if (x.exponent == y.exponent && x.significand == y.significand) return Zero(false);
        // (x : 0) - (y shifted, jammed): when bits were jammed the difference is
        // within one unit of bit 0 and never on a tie, so it rounds as the exact one.
        const extended_detail::Wide shifted =
            extended_detail::ShiftRightJam({y.significand, 0}, x.exponent - y.exponent);
        std::uint64_t low = 0 - shifted.low;
        std::uint64_t high = x.significand - shifted.high - (shifted.low != 0);
        std::int32_t e = x.exponent;
        if (high == 0) {  // only after a shift of at most one bit: nothing was jammed
            high = low, low = 0;
            e -= 64;
        }
        const int s = std::countl_zero(high);
        if (s > 0) {
            high = (high << s) | (low >> (64 - s));
            low <<= s;
            e -= s;
        }
        return RoundPack(negative, e, high, low);
    }

    // Binary interchange formats (P significand bits with the hidden one, W
    // exponent bits) to this one, exactly.
    template <int P, int W, typename Bits>
    static constexpr SoftExtended FromBinary(Bits bits) {
        constexpr int kFraction = P - 1, kMax = (1 << W) - 1, kFormatBias = kMax / 2;
        const bool negative = bits >> (kFraction + W);
        const int e = static_cast<int>(bits >> kFraction) & kMax;
        const std::uint64_t fraction = bits & ((Bits{1} << kFraction) - 1);
        if (e == kMax) {
            if (fraction == 0) return Infinity(negative);
            return Pack(negative, kMaxExponent,
                        kHalf | (kHalf >> 1) | (fraction << (63 - kFraction)));
        }
        if (e == 0) {
            if (fraction == 0) return Zero(negative);
            const int s = std::countl_zero(fraction);
            return Pack(negative, kBias - kFormatBias + 1 - kFraction + 63 - s, fraction << s);
        }
        return Pack(negative, e - kFormatBias + kBias, kHalf | (fraction << (63 - kFraction)));
    }

    // This one to a binary interchange format, rounded once.
    template <typename Float, int P, int W>
    constexpr Float ToBinary() const {
        using Bits = std::conditional_t<sizeof(Float) == 4, std::uint32_t, std::uint64_t>;
        constexpr int kMax = (1 << W) - 1, kFormatBias = kMax / 2, kMinExponent = 1 - kFormatBias;
        const Bits sign = static_cast<Bits>(Negative()) << (P - 1 + W);
        const Bits infinity = static_cast<Bits>(kMax) << (P - 1);
        if (IsNan())
            return std::bit_cast<Float>(sign | infinity | (Bits{1} << (P - 2)) |
                                        static_cast<Bits>((significand_ << 2) >> (66 - P)));
        if (IsInfinite()) return std::bit_cast<Float>(sign | infinity);
        if (IsZero()) return std::bit_cast<Float>(sign);
        const extended_detail::Parts x = Unpack();
        const int e = x.exponent - kBias;  // of the top bit
        if (e > kFormatBias) return std::bit_cast<Float>(sign | infinity);
        // Bits dropped: 64 - P for a normal result, more below the normal range,
        // where the exponent field is 0.
        int shift = 64 - P;
        Bits base = 0;
        if (e >= kMinExponent)
            base = static_cast<Bits>(e - kMinExponent);
        else
            shift += kMinExponent - e;
        std::uint64_t kept = 0, dropped = 0;
        if (shift < 64) {
            kept = x.significand >> shift;
            dropped = x.significand << (64 - shift);
        } else if (shift == 64) {
            dropped = x.significand;
        } else {
            dropped = 1;  // below half of the smallest step
        }
        kept += dropped > kHalf || (dropped == kHalf && (kept & 1));
        // The kept significand's top bit adds one to the exponent field; rounding
        // up to the next power of two carries into it.
        const Bits magnitude = (base << (P - 1)) + static_cast<Bits>(kept);
        if (magnitude >= infinity) return std::bit_cast<Float>(sign | infinity);
        return std::bit_cast<Float>(sign | magnitude);
    }
};

// The type of every extended-precision computation.
#if !defined(VISTREL_SOFT_EXTENDED) && LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384 && \
    (defined(__x86_64__) || defined(__i386__))
using Extended = long double;
inline constexpr bool kExtendedIsNative = true;
#else
using Extended = SoftExtended;
inline constexpr bool kExtendedIsNative = false;
#endif

// The same helpers for long double (only where it is taken for this type: they
// accept no float or double).
template <std::same_as<long double> T>
inline T Abs(T v) {
    return std::fabs(v);
}
template <std::same_as<long double> T>
inline float ToSingle(T v) {
    return static_cast<float>(v);
}
template <std::same_as<long double> T>
inline T NearbyInt(T v) {
    return std::nearbyint(v);
}
template <std::same_as<long double> T>
inline std::int64_t NearestInt64(T v) {
    return static_cast<std::int64_t>(std::nearbyint(v));
}
// Truncation is one instruction where the runtime's floor switches the x87
// rounding mode each time; the result is the same wherever the integer holds v.
template <std::same_as<long double> T>
inline std::int64_t FloorToInt64(T v) {
    if (!(std::fabs(v) < 0x1p62L)) return static_cast<std::int64_t>(std::floor(v));
    const auto t = static_cast<std::int64_t>(v);  // towards zero
    return static_cast<T>(t) > v ? t - 1 : t;
}

// significand * 2^exponent in the extended type, exact (constants are made so).
template <typename T = Extended>
constexpr T ExtendedFromParts(std::uint64_t significand, int exponent) {
    if constexpr (std::is_same_v<T, SoftExtended>) {
        return SoftExtended::FromParts(false, significand, exponent);
    } else {
        T v = static_cast<T>(significand);
        for (; exponent > 0; --exponent) v *= 2;
        for (; exponent < 0; ++exponent) v *= static_cast<T>(0.5);
        return v;
    }
}

}  // namespace vistrel
