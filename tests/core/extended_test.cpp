// The software extended type, operation by operation, against the x87 unit.
//
// Each table draws its operands from a fixed random sequence: values of every
// magnitude (under the normal range, near one, near overflow), pairs whose
// exponents differ by up to 70 (alignment, cancellation), significands with
// few bits set (exact results, ties to even), constructed ties, and every pair
// of the special values. Where long double is the x87 format, every result is
// compared with the unit's, bit for bit (not-a-number results only as such).
// Every build also compares a digest of all the results with the one the x87
// unit gives, so a build without the unit (aarch64) is held to the same bits.
// VISTREL_EXTENDED_CASES=N draws N cases per table instead (no digest then).
#include <gtest/gtest.h>

#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/extended.h"

namespace vistrel {
namespace {

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
constexpr int kBias = SoftExtended::kBias;

#if LDBL_MANT_DIG == 64 && (defined(__x86_64__) || defined(__i386__))
#define VISTREL_HAVE_X87 1
constexpr bool kHaveX87 = true;
// The first ten bytes of an x87 long double are the 80-bit format.
long double Native(SoftExtended v) {
    long double n = 0;
    std::uint8_t bytes[sizeof n] = {};
    const std::uint64_t significand = v.Significand();
    const std::uint16_t signExponent = v.SignExponent();
    std::memcpy(bytes, &significand, 8);
    std::memcpy(bytes + 8, &signExponent, 2);
    std::memcpy(&n, bytes, sizeof n);
    return n;
}
SoftExtended Soft(long double n) {
    std::uint8_t bytes[sizeof n];
    std::memcpy(bytes, &n, sizeof n);
    std::uint64_t significand = 0;
    std::uint16_t signExponent = 0;
    std::memcpy(&significand, bytes, 8);
    std::memcpy(&signExponent, bytes + 8, 2);
    return SoftExtended::FromBits(signExponent, significand);
}

std::string Hex(SoftExtended v) {
    char text[40];
    std::snprintf(text, sizeof text, "%04x:%016" PRIx64, v.SignExponent(), v.Significand());
    return text;
}

// The same bits, or both not a number.
bool SameBits(SoftExtended a, SoftExtended b) {
    return a.IsNan() ? b.IsNan()
                     : a.SignExponent() == b.SignExponent() && a.Significand() == b.Significand();
}
#else
#define VISTREL_HAVE_X87 0
constexpr bool kHaveX87 = false;
#endif

// Draws operands from a fixed sequence: raw engine output only, and never two
// draws in the arguments of one call (whose order differs between platforms).
class Draw {
  public:
    explicit Draw(std::uint64_t seed) : rng_(seed) {}
    std::uint64_t Bits() { return rng_(); }
    int Below(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }
    bool Coin() { return rng_() & 1; }

    // A significand with its top bit set: random, with few bits set, or with a
    // long run of ones (carries).
    std::uint64_t Significand() {
        switch (Below(4)) {
            case 0:
            case 1:
                return Bits() | kTop;
            case 2: {
                std::uint64_t s = kTop;
                for (int n = Below(4); n > 0; --n) s |= std::uint64_t{1} << Below(64);
                return s;
            }
            default: {
                // A run of ones from the top, then random bits, zeros, or ones
                // from some place on (all ones among them).
                const int run = 1 + Below(63);
                const std::uint64_t top = ~(~std::uint64_t{0} >> run);
                switch (Below(3)) {
                    case 0:
                        return top | Bits() >> run;
                    case 1:
                        return top;
                    default:
                        return top | ~std::uint64_t{0} >> Below(64);
                }
            }
        }
    }

    // A finite value: near one, anywhere, near overflow, or at the bottom of the
    // range (exponent field 0: under the normal range).
    SoftExtended Value() {
        const bool negative = Coin();
        int e = 0;
        switch (Below(8)) {
            case 0:
                e = 1 + Below(0x7FFE);
                break;
            case 1:
                e = 0x7FFE - Below(70);
                break;
            case 2:
                e = Below(70);
                break;
            default:
                e = kBias - 40 + Below(80);
                break;
        }
        std::uint64_t s = Significand();
        if (e == 0) s >>= 1 + Below(63);
        return Make(negative, e, s);
    }

    // A value within 70 binary places below a, of either sign: shifts of every
    // size, and cancellation when the exponents are equal.
    SoftExtended Near(SoftExtended a) {
        const int e = std::max(0, (a.SignExponent() & 0x7FFF) - Below(71));
        std::uint64_t s = Below(4) == 0 ? a.Significand() ^ (Bits() >> Below(64)) : Significand();
        s = e == 0 ? s & ~kTop : s | kTop;
        return Make(Coin(), e, s);
    }

    // significand * 2^e, e drawn from low .. low + span - 1, of a drawn sign.
    SoftExtended Scaled(std::uint64_t significand, int low, int span) {
        const bool negative = Coin();
        const int e = low + Below(span);
        return SoftExtended::FromParts(negative, significand, e);
    }

    static SoftExtended Make(bool negative, int exponent, std::uint64_t significand) {
        return SoftExtended::FromBits(
            static_cast<std::uint16_t>((negative ? 0x8000 : 0) | exponent), significand);
    }

  private:
    std::mt19937_64 rng_;
};

std::vector<SoftExtended> Specials() {
    const SoftExtended nan = SoftExtended::FromBits(0x7FFF, 0xC000000000000000u);
    std::vector<SoftExtended> v = {
        0,
        -SoftExtended(0),
        SoftExtended::FromBits(0x7FFF, kTop),  // infinity
        SoftExtended::FromBits(0xFFFF, kTop),
        nan,
        SoftExtended::FromBits(0x7FFE, ~std::uint64_t{0}),  // largest
        SoftExtended::FromBits(0xFFFE, ~std::uint64_t{0}),
        SoftExtended::FromBits(1, kTop),  // smallest normal
        SoftExtended::FromBits(0, 1),     // smallest of all
        SoftExtended::FromBits(0x8000, 1),
        SoftExtended::FromBits(0, kTop - 1),  // largest under the normal range
        1,
        -1,
        0.5,
        3,
        SoftExtended::FromBits(kBias, ~std::uint64_t{0}),  // just under 2
    };
    return v;
}

// How many random cases each table draws: VISTREL_EXTENDED_CASES, else the
// default, for which the digests below were taken.
constexpr long kDefaultCases = 60000;
long Cases() {
    const char* text = std::getenv("VISTREL_EXTENDED_CASES");
    return text ? std::atol(text) : kDefaultCases;
}

// FNV-1a over the results, not-a-number results all alike.
class Digest {
  public:
    void Add(std::uint64_t v, int bytes = 8) {
        for (int i = 0; i < bytes; ++i) {
            value_ ^= (v >> (8 * i)) & 0xFF;
            value_ *= 0x100000001B3u;
        }
    }
    void Add(SoftExtended v) {
        if (v.IsNan()) v = SoftExtended::FromBits(0x7FFF, 0xC000000000000000u);
        Add(v.SignExponent(), 2);
        Add(v.Significand());
    }
    std::uint64_t Value() const { return value_; }

  private:
    std::uint64_t value_ = 0xCBF29CE484222325u;
};

std::uint64_t SeedOf(const char* name) {
    Digest d;
    for (; *name; ++name) d.Add(static_cast<unsigned char>(*name), 1);
    return d.Value();
}

// Counts a table's cases and the unit's disagreements, naming the first few.
class Tally {
  public:
    Tally(const char* name, std::uint64_t recorded) : name_(name), recorded_(recorded) {}
    ~Tally() {
        EXPECT_EQ(mismatches_, 0) << name_ << ": of " << cases_ << " cases";
        if (Cases() == kDefaultCases) {
            EXPECT_EQ(digest_.Value(), recorded_)
                << name_ << ": the digest is 0x" << std::hex << digest_.Value()
                << (kHaveX87 ? " (the unit's, where no case failed)" : "");
        }
    }
    Digest& Results() {
        ++cases_;
        return digest_;
    }
    // Records a disagreement, described by `what` (called only then).
    template <typename What>
    void Mismatch(What what) {
        if (++mismatches_ <= 5) ADD_FAILURE() << name_ << " " << what();
    }

  private:
    const char* name_;
    std::uint64_t recorded_;
    Digest digest_;
    long cases_ = 0, mismatches_ = 0;
};

using Pair = std::pair<SoftExtended, SoftExtended>;

// a op b over the specials, random values, near pairs and the op's own
// constructed cases (`made`).
template <typename Op>
void BinaryTable(const char* name, std::uint64_t recorded, Op op, Pair (*made)(Draw&)) {
    Tally tally(name, recorded);
    Draw draw(SeedOf(name));
    auto one = [&](SoftExtended a, SoftExtended b) {
        const SoftExtended r = op(a, b);
        tally.Results().Add(r);
#if VISTREL_HAVE_X87
        const SoftExtended want = Soft(op(Native(a), Native(b)));
        if (!SameBits(r, want))
            tally.Mismatch(
                [&] { return Hex(a) + ", " + Hex(b) + ": " + Hex(r) + ", the unit " + Hex(want); });
#endif
    };
    const auto specials = Specials();
    for (SoftExtended a : specials)
        for (SoftExtended b : specials) one(a, b);
    for (long n = Cases(); n > 0; --n) {
        const SoftExtended a = draw.Value();
        switch (draw.Below(3)) {
            case 0:
                one(a, draw.Value());
                break;
            case 1:
                one(a, draw.Near(a));
                break;
            default: {
                const auto [x, y] = made(draw);
                one(x, y);
                one(y, x);
                break;
            }
        }
    }
}

// A normal value near one and (2k + 1) halves (or, after a carry, whole units)
// of its last place: the exact sum lies on a tie.
Pair HalfPlaces(Draw& draw) {
    const bool negative = draw.Coin();
    const int e = kBias - 20 + draw.Below(40);
    const SoftExtended a = Draw::Make(negative, e, draw.Significand());
    const std::uint64_t odd = 2 * static_cast<std::uint64_t>(draw.Below(1 << 20)) + 1;
    return {a, draw.Scaled(odd, e - kBias - 64, 2)};
}

// An odd number of exactly `bits` bits (1 .. 64).
std::uint64_t OddOfLength(Draw& draw, int bits) {
    if (bits >= 64) return draw.Bits() | kTop | 1;
    return (draw.Bits() & ((std::uint64_t{1} << bits) - 1)) | (std::uint64_t{1} << (bits - 1)) | 1;
}

// Two factors whose odd parts have 65 or 66 bits between them: often the exact
// product has 65 significant bits, the last one on the half place, a tie.
Pair TieFactors(Draw& draw) {
    const int bits = 2 + draw.Below(63);
    const std::uint64_t a = OddOfLength(draw, bits);
    const std::uint64_t b = OddOfLength(draw, std::min(64, 66 - bits - draw.Below(2)));
    return {draw.Scaled(a, -100, 200), draw.Scaled(b, -100, 200)};
}

// A dividend that is an exact multiple of the divisor (32 bits each), or one
// unit of its last place beside one: quotients exact, or just beside exact.
Pair ExactQuotients(Draw& draw) {
    const SoftExtended b = draw.Scaled(draw.Bits() >> 32 | 1, -40, 80);
    const SoftExtended c = draw.Scaled(draw.Bits() >> 32 | 1, -40, 80);
    const SoftExtended a = b * c;
    const int step = a.Significand() == kTop ? 0 : draw.Below(3) - 1;
    return {SoftExtended::FromBits(a.SignExponent(), a.Significand() + step), b};
}

TEST(SoftExtended, Addition) {
    BinaryTable(
        "add", 0xe904983769ba702a, [](auto a, auto b) { return a + b; }, HalfPlaces);
}

TEST(SoftExtended, Subtraction) {
    BinaryTable(
        "sub", 0x9ea586b8d7806b29, [](auto a, auto b) { return a - b; }, HalfPlaces);
}

TEST(SoftExtended, Multiplication) {
    BinaryTable(
        "mul", 0x21a7a82d2af8c053, [](auto a, auto b) { return a * b; }, TieFactors);
}

TEST(SoftExtended, Division) {
    BinaryTable(
        "div", 0xcbbaa01531e02b44, [](auto a, auto b) { return a / b; }, ExactQuotients);
}

// Every comparison, as one bit each.
TEST(SoftExtended, Comparisons) {
    auto bits = [](auto a, auto b) {
        return (a < b) | (a <= b) << 1 | (a == b) << 2 | (a != b) << 3 | (a > b) << 4 |
               (a >= b) << 5;
    };
    Tally tally("compare", 0x83798c33a39f3025);
    Draw draw(SeedOf("compare"));
    auto one = [&](SoftExtended a, SoftExtended b) {
        const int r = bits(a, b);
        tally.Results().Add(static_cast<std::uint64_t>(r), 1);
#if VISTREL_HAVE_X87
        const int want = bits(Native(a), Native(b));
        if (r != want)
            tally.Mismatch([&] {
                return Hex(a) + ", " + Hex(b) + ": " + std::to_string(r) + ", the unit " +
                       std::to_string(want);
            });
#endif
    };
    const auto specials = Specials();
    for (SoftExtended a : specials)
        for (SoftExtended b : specials) one(a, b);
    for (long n = Cases(); n > 0; --n) {
        const SoftExtended a = draw.Value();
        one(a, draw.Below(4) == 0 ? a : draw.Below(2) ? draw.Near(a) : -a);
    }
}

// Integers of every length to the extended type (all exact), and back by
// truncation, floor and rounding to nearest (ties to even), over values with
// fractions of every kind: halves, just off halves, tiny, negative, -0.
TEST(SoftExtended, Integers) {
    Tally tally("integers", 0xba507c4a6d9975ba);
    Draw draw(SeedOf("integers"));
    auto from = [&](std::int64_t i, std::uint64_t u) {
        const SoftExtended a = i, b = u;
        tally.Results().Add(a);
        tally.Results().Add(b);
#if VISTREL_HAVE_X87
        if (!SameBits(a, Soft(static_cast<long double>(i))) ||
            !SameBits(b, Soft(static_cast<long double>(u))))
            tally.Mismatch([&] { return std::to_string(i) + " or " + std::to_string(u); });
#endif
    };
    auto to = [&](SoftExtended v) {
        const std::int64_t t = static_cast<std::int64_t>(v), f = FloorToInt64(v);
        const std::int64_t r = NearestInt64(v);
        const SoftExtended whole = NearbyInt(v);
        for (std::int64_t x : {t, f, r}) tally.Results().Add(static_cast<std::uint64_t>(x));
        tally.Results().Add(whole);
#if VISTREL_HAVE_X87
        const long double n = Native(v);
        if (t != static_cast<std::int64_t>(n) || f != FloorToInt64(n) || r != NearestInt64(n) ||
            !SameBits(whole, Soft(NearbyInt(n))))
            tally.Mismatch([&] {
                return Hex(v) + ": " + std::to_string(t) + " " + std::to_string(f) + " " +
                       std::to_string(r) + " " + Hex(whole) + ", the unit " +
                       std::to_string(static_cast<std::int64_t>(n)) + " " +
                       std::to_string(FloorToInt64(n)) + " " + std::to_string(NearestInt64(n)) +
                       " " + Hex(Soft(NearbyInt(n)));
            });
#endif
    };
    for (std::int64_t i :
         {std::int64_t{0}, std::int64_t{1}, std::int64_t{-1}, INT64_MAX, INT64_MIN, INT64_MIN + 1})
        from(i, static_cast<std::uint64_t>(i));
    for (SoftExtended v :
         {SoftExtended(0), -SoftExtended(0), SoftExtended(0.5), SoftExtended(-0.5),
          SoftExtended(1.5), SoftExtended(-1.5), SoftExtended(2.5), SoftExtended(-2.5),
          SoftExtended::FromBits(0x8000, 1), SoftExtended::FromBits(0, 1), SoftExtended(-0x1p62),
          SoftExtended(0x1p62), SoftExtended(-0x1p63)})
        to(v);
    for (long n = Cases(); n > 0; --n) {
        const std::uint64_t u = draw.Bits() >> draw.Below(64);
        from(static_cast<std::int64_t>(draw.Coin() ? u : ~u + 1), u);
        // Whole numbers below 2^62 plus a fraction: a half, a half with one bit
        // more or less, random, or tiny.
        const int length = 1 + draw.Below(61);  // bits of the whole part
        const std::uint64_t whole = draw.Bits() >> (64 - length);
        SoftExtended fraction = 0.5;
        switch (draw.Below(4)) {
            case 0:
                fraction =
                    SoftExtended(0.5) + SoftExtended::FromParts(draw.Coin(), 1, -64 + length);
                break;
            case 1:
                fraction = SoftExtended::FromParts(false, draw.Bits() >> 1, -63);
                break;
            case 2:
                fraction = SoftExtended::FromParts(false, 1, -draw.Below(100));
                break;
            default:
                break;
        }
        const SoftExtended v = SoftExtended(whole) + fraction;
        to(draw.Coin() ? -v : v);
    }
}

// Values of every magnitude to float and double, rounded once: ties (the
// dropped bits exactly a half) both ways, results under the normal range, and
// values too large. And every float and double back, exactly.
TEST(SoftExtended, FloatAndDouble) {
    Tally tally("binary", 0xe6333ed349f24538);
    Draw draw(SeedOf("binary"));
    auto to = [&](SoftExtended v) {
        const float f = static_cast<float>(v);
        const double d = static_cast<double>(v);
        const auto fb = std::bit_cast<std::uint32_t>(f);
        const auto db = std::bit_cast<std::uint64_t>(d);
        tally.Results().Add(std::isnan(f) ? 0x7FC00000u : fb, 4);
        tally.Results().Add(std::isnan(d) ? 0x7FF8000000000000u : db);
#if VISTREL_HAVE_X87
        const long double n = Native(v);
        const float nf = static_cast<float>(n);
        const double nd = static_cast<double>(n);
        const bool same =
            (std::isnan(f) ? std::isnan(nf) : fb == std::bit_cast<std::uint32_t>(nf)) &&
            (std::isnan(d) ? std::isnan(nd) : db == std::bit_cast<std::uint64_t>(nd));
        if (!same)
            tally.Mismatch([&] {
                char text[160];
                std::snprintf(text, sizeof text, "%a %a, the unit %a %a", f, d, nf, nd);
                return Hex(v) + ": " + text;
            });
#endif
    };
    auto from = [&](float f, double d) {
        const SoftExtended a = f, b = d;
        tally.Results().Add(a);
        tally.Results().Add(b);
#if VISTREL_HAVE_X87
        if (!SameBits(a, Soft(static_cast<long double>(f))) ||
            !SameBits(b, Soft(static_cast<long double>(d))))
            tally.Mismatch([&] {
                char text[80];
                std::snprintf(text, sizeof text, "%a or %a", f, d);
                return std::string(text);
            });
#endif
    };
    for (SoftExtended v : Specials()) to(v);
    for (long n = Cases(); n > 0; --n) {
        // Exponents around float's and double's ranges, their tops and bottoms.
        const int centres[] = {0, 127, -126, -149, 1023, -1022, -1074};
        const int centre = centres[draw.Below(7)];
        const int e = kBias + centre + draw.Below(60) - 30;
        std::uint64_t s = draw.Significand();
        switch (draw.Below(4)) {
            case 0:  // a tie for float, or one bit beside it
                s = (s & ~((std::uint64_t{1} << 40) - 1)) | std::uint64_t{1} << 39;
                s += draw.Below(3) - 1;
                break;
            case 1:  // for double
                s = (s & ~std::uint64_t{0x7FF}) | 0x400;
                s += draw.Below(3) - 1;
                break;
            default:
                break;
        }
        to(Draw::Make(draw.Coin(), std::max(1, e), s | kTop));
        const std::uint64_t bits = draw.Bits();
        from(std::bit_cast<float>(static_cast<std::uint32_t>(bits)), std::bit_cast<double>(bits));
    }
}

// offset / size * extent rounded to the nearest whole number, ties to even: the
// placement of a marker at `offset` of `size` source pixels in a view `extent`
// wide. Every offset of many sizes, over views of every parity: many exact ties,
// where the two roundings decide.
TEST(SoftExtended, ScaledRoundingOfEveryOffset) {
    Tally tally("scaled", 0x7f02bee023d6e37f);
    for (int size = 1; size <= 300; ++size)
        for (int extent : {size, 2 * size + 1, 3 * size, 507, 308, 1000, 1920, 1080, 113, 29})
            for (int offset = 0; offset <= size; ++offset) {
                const SoftExtended q = SoftExtended(offset) / size;
                const std::int64_t r = NearestInt64(q * extent);
                tally.Results().Add(static_cast<std::uint64_t>(r), 4);
#if VISTREL_HAVE_X87
                const long double nq = static_cast<long double>(offset) / size;
                const std::int64_t want = NearestInt64(nq * extent);
                if (r != want)
                    tally.Mismatch([&] {
                        return std::to_string(offset) + " / " + std::to_string(size) + " * " +
                               std::to_string(extent) + ": " + std::to_string(r) + ", the unit " +
                               std::to_string(want);
                    });
#endif
            }
}

// The long division's portable form (compilers without a 128-bit integer) against
// that integer, for divisors of every length and the largest quotients.
#ifdef __SIZEOF_INT128__
TEST(SoftExtended, PortableWideArithmetic) {
    Draw draw(SeedOf("wide"));
    int wrong = 0;
    for (int n = 0; n < 200000; ++n) {
        const std::uint64_t a = draw.Bits() >> draw.Below(64), b = draw.Bits() >> draw.Below(64);
        const auto p = extended_detail::MulWidePortable(a, b);
        const unsigned __int128 want = static_cast<unsigned __int128>(a) * b;
        wrong += p.high != static_cast<std::uint64_t>(want >> 64) ||
                 p.low != static_cast<std::uint64_t>(want);
        const std::uint64_t d = (draw.Bits() >> draw.Below(64)) | 1;
        const std::uint64_t high = draw.Coin() ? d - 1 : draw.Bits() % d, low = draw.Bits();
        std::uint64_t r = 0;
        const std::uint64_t q = extended_detail::DivWidePortable(high, low, d, &r);
        const unsigned __int128 num = static_cast<unsigned __int128>(high) << 64 | low;
        if (q != static_cast<std::uint64_t>(num / d) || r != static_cast<std::uint64_t>(num % d))
            if (++wrong <= 5)
                ADD_FAILURE() << std::hex << high << ":" << low << " / " << d << " = " << q
                              << " rest " << r;
    }
    EXPECT_EQ(wrong, 0);
}
#endif

// Constants are built from their exact parts: the same bits as the x87 unit's
// own rounding of the long literals.
TEST(SoftExtended, ConstantsFromParts) {
    constexpr SoftExtended pi = ExtendedFromParts<SoftExtended>(0xC90FDAA22168C235u, -62);
    constexpr SoftExtended third = SoftExtended(1) / 3;
    static_assert(third.Significand() == 0xAAAAAAAAAAAAAAABu && third.SignExponent() == kBias - 2);
    static_assert(pi.SignExponent() == kBias + 1);
#if VISTREL_HAVE_X87
    EXPECT_TRUE(SameBits(pi, Soft(3.141592653589793238462643383279502884L)));
    EXPECT_TRUE(SameBits(third, Soft(1.0L / 3.0L)));
    EXPECT_EQ(ExtendedFromParts<long double>(0xC90FDAA22168C235u, -62),
              3.141592653589793238462643383279502884L);
#endif
}

}  // namespace
}  // namespace vistrel
