#include "resample/tap_lists.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <list>

#include "core/extended.h"
#include "resample/rescale_error.h"

namespace vistrel {
namespace {

// Exponent of the lowest set bit of a nonzero finite float: w is a multiple of
// 2^LowestBitExponent(w).
int LowestBitExponent(float w) {
    const auto bits = std::bit_cast<std::uint32_t>(w);
    const int biased = static_cast<int>(bits >> 23 & 0xFF);
    const std::uint32_t fraction = bits & 0x7FFFFF;
    if (biased == 0) return -149 + std::countr_zero(fraction);  // subnormal
    return biased - 150 + std::countr_zero(fraction | 0x800000);
}

std::uint64_t NewId() {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::int64_t CeilToInt64(Extended v) {
    return -FloorToInt64(-v);
}

}  // namespace

TapLists::TapLists(int lists, int capacity)
    : id_(NewId()),
      capacity_(std::max(0, capacity)),
      taps_(static_cast<std::size_t>(std::max(0, lists)) * capacity_),
      counts_(std::max(0, lists), 0),
      exact_(std::max(0, lists), 0) {}

void TapLists::Append(int i, Tap tap) {
    std::int32_t& count = counts_[i];
    if (count >= capacity_) return;  // a kernel wider than its support: stop at the room
    taps_[static_cast<std::size_t>(i) * capacity_ + count] = tap;
    ++count;
}

void TapLists::Certify() {
    id_ = NewId();
    // Every product byte * w is a multiple of the lowest set bit g of w, and every
    // running sum, rounded to single, stays a multiple of the smallest such g.
    // If all sums stay below 2^63 g they are exact in a 64-bit significand.
    for (int i = 0; i < Size(); ++i) {
        const Tap* taps = List(i);
        int grain = 0;  // exponent of the smallest lowest bit
        Extended magnitude = 0;
        for (int t = 0; t < counts_[i]; ++t) {
            const int g = LowestBitExponent(taps[t].Weight);
            grain = t == 0 ? g : std::min(grain, g);
            magnitude += Abs(Extended{taps[t].Weight});
        }
        const Extended bound = 256 * magnitude * (1 + counts_[i] * Extended(0x1p-22));
        // 2^(grain + 63), grain + 63 in -86 .. 190: a double's exponent field
        const auto limit =
            std::bit_cast<double>(static_cast<std::uint64_t>(grain + 63 + 1023) << 52);
        exact_[i] = counts_[i] == 0 || bound < limit;
    }
}

float ScaleFactor(int sourceExtent, int destinationExtent) {
    const Extended s = sourceExtent;
    const Extended d = destinationExtent;
    return sourceExtent == 1 ? ToSingle(d / s) : ToSingle((d - 1) / (s - 1));
}

std::int32_t FoldIndex(std::int64_t j, int sourceExtent) {
    const std::int64_t s = sourceExtent;
    if (j < 0)
        j = -j;
    else if (j >= s)
        j = 2 * s - 1 - j;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(j, 0, s - 1));
}

TapLists BuildTapLists(int destinationExtent, int sourceExtent, float factor, FilterKernel kernel,
                       float support) {
    const bool enlarging = factor >= 1.0f;
    if (!enlarging && factor == 0.0f) throw DivisionByZeroError();

    const float radius = enlarging ? support : ToSingle(Extended{support} / factor);
    const float step = enlarging ? 1.0f : ToSingle(1 / Extended{factor});
    const auto capacity = static_cast<int>(FloorToInt64(2 * Extended{radius} + 1));

    TapLists lists(destinationExtent, capacity);
    // Every kernel argument first, then the kernel over all of them at once.
    std::vector<std::int64_t> lefts(static_cast<std::size_t>(std::max(0, destinationExtent)));
    std::vector<std::int32_t> spans(lefts.size());
    std::vector<float> xs;
    xs.reserve(lefts.size() * static_cast<std::size_t>(capacity + 2));
    for (int i = 0; i < destinationExtent; ++i) {
        const float centre = ToSingle(Extended(i) / factor);
        const std::int64_t left = FloorToInt64(Extended{centre} - radius);
        const std::int64_t right = CeilToInt64(Extended{centre} + radius);
        lefts[i] = left;
        spans[i] = static_cast<std::int32_t>(right - left + 1);
        for (std::int64_t j = left; j <= right; ++j)
            xs.push_back(enlarging ? ToSingle(Extended{centre} - j)
                                   : ToSingle((Extended{centre} - j) / step));
    }
    std::vector<float> values(xs.size());
    if (kernel == Lanczos3Kernel)
        Lanczos3Kernels(xs.data(), values.data(), static_cast<int>(xs.size()));
    else
        for (std::size_t k = 0; k < xs.size(); ++k) values[k] = kernel(xs[k]);
    std::size_t k = 0;
    for (int i = 0; i < destinationExtent; ++i)
        for (std::int32_t t = 0; t < spans[i]; ++t, ++k) {
            const float weight = enlarging ? values[k] : ToSingle(Extended{values[k]} / step);
            if (weight != 0.0f) lists.Append(i, {FoldIndex(lefts[i] + t, sourceExtent), weight});
        }
    lists.Certify();
    return lists;
}

namespace {

struct CacheKey {
    int destinationExtent, sourceExtent;
    float factor;
    FilterKernel kernel;
    float support;
    bool operator==(const CacheKey& o) const {
        // Compare the factor and support bit for bit: they decide every weight.
        return destinationExtent == o.destinationExtent && sourceExtent == o.sourceExtent &&
               kernel == o.kernel && std::memcmp(&factor, &o.factor, sizeof factor) == 0 &&
               std::memcmp(&support, &o.support, sizeof support) == 0;
    }
};

constexpr std::size_t kCachedLists = 8;
thread_local std::list<std::pair<CacheKey, std::shared_ptr<const TapLists>>> cache;

}  // namespace

std::shared_ptr<const TapLists> CachedTapLists(int destinationExtent, int sourceExtent,
                                               float factor, FilterKernel kernel, float support) {
    const CacheKey key{destinationExtent, sourceExtent, factor, kernel, support};
    for (auto it = cache.begin(); it != cache.end(); ++it)
        if (it->first == key) {
            cache.splice(cache.begin(), cache, it);  // most recently used first
            return it->second;
        }
    auto lists = std::make_shared<const TapLists>(
        BuildTapLists(destinationExtent, sourceExtent, factor, kernel, support));
    cache.emplace_front(key, lists);
    if (cache.size() > kCachedLists) cache.pop_back();
    return lists;
}

void ClearTapListCache() {
    cache.clear();
}

}  // namespace vistrel
