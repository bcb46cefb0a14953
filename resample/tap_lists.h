// Source positions and weights of each destination column (or row) of one pass.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "resample/filters.h"

namespace vistrel {

struct Tap {
    std::int32_t SourceIndex;  // already brought into the image
    float Weight;              // never exactly 0
};

// All lists of one axis in one block: list i holds Count(i) taps starting at
// List(i); every list has room for Capacity() taps and never grows past it.
class TapLists {
  public:
    TapLists(int lists, int capacity);

    int Size() const { return static_cast<int>(counts_.size()); }
    int Capacity() const { return capacity_; }
    int Count(int i) const { return counts_[i]; }
    const Tap* List(int i) const { return taps_.data() + static_cast<std::size_t>(i) * capacity_; }

    // True when every running sum over list i is exact at extended precision,
    // so summing with one rounding per tap (fused multiply-add) and summing at
    // extended precision then rounding give the same single-precision result.
    bool ExactInExtended(int i) const { return exact_[i] != 0; }

    // Names this content: a new number for every list built and every Certify, so a
    // plan made from the lists can be kept and found again by it.
    std::uint64_t Id() const { return id_; }

    void Append(int i, Tap tap);
    void Certify();

  private:
    std::uint64_t id_;
    int capacity_;
    std::vector<Tap> taps_;
    std::vector<std::int32_t> counts_;
    std::vector<std::uint8_t> exact_;
};

// The scale factor of an axis: D / S for a single source sample, else
// (D - 1) / (S - 1), so both ends of the axis stay aligned. Rounded to single.
float ScaleFactor(int sourceExtent, int destinationExtent);

// Builds the lists of an axis. Throws DivisionByZeroError for a zero factor.
TapLists BuildTapLists(int destinationExtent, int sourceExtent, float factor, FilterKernel kernel,
                       float support);

// BuildTapLists through a small per-thread cache of the lists last built: the
// magnifier rescales to the same sizes pass after pass.
std::shared_ptr<const TapLists> CachedTapLists(int destinationExtent, int sourceExtent,
                                               float factor, FilterKernel kernel, float support);
void ClearTapListCache();

// Mirrors an index once into range (about sample 0 on the left, about the border
// behind the last sample on the right), then clamps what is still outside.
std::int32_t FoldIndex(std::int64_t j, int sourceExtent);

}  // namespace vistrel
