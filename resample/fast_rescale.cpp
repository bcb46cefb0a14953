#include "resample/fast_rescale.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "resample/band_workers.h"
#include "resample/scalar_sum.h"

namespace vistrel::detail {
namespace {

int RoundUp(int n, int m) {
    return (n + m - 1) / m * m;
}

// Buffers the vector kernels read and write: each starts on a cache line, so no
// whole-register access at a multiple of 16 floats from its start splits two lines.
// (Through plain operator new, which allocation counters see on every platform:
// the block's own address is kept just before the aligned start.)
template <typename T>
struct CacheLineAllocator {
    using value_type = T;
    static constexpr std::size_t kLine = 64;
    CacheLineAllocator() = default;
    template <typename U>
    CacheLineAllocator(const CacheLineAllocator<U>&) {}
    T* allocate(std::size_t n) {
        void* block = ::operator new(n * sizeof(T) + kLine);
        const auto start = (reinterpret_cast<std::uintptr_t>(block) + kLine) & ~(kLine - 1);
        reinterpret_cast<void**>(start)[-1] = block;
        return reinterpret_cast<T*>(start);
    }
    void deallocate(T* p, std::size_t) { ::operator delete(reinterpret_cast<void**>(p)[-1]); }
    bool operator==(const CacheLineAllocator&) const { return true; }
};
template <typename T>
using LineVector = std::vector<T, CacheLineAllocator<T>>;

// Grows v to at least n elements and never shrinks it, so buffers kept from call
// to call stop allocating once they have met the largest size.
template <typename V>
typename V::value_type* Room(V& v, std::size_t n) {
    if (v.size() < n) v.resize(n);
    return v.data();
}

// How the vector kernels make the work rows of one horizontal tap list.
// Rows mode: groups of `lanes` destination columns whose taps fit one vector
// window are filtered one source row at a time. Strips mode, when some group's
// taps spread wider (reductions) or some column has more than kMostRowTaps taps:
// every column is filtered for `lanes` rows at once. Rows mode picks each tap's
// samples out of a register with a lane lookup, which runs at half the rate of
// the multiply-adds or less; strips load them instead, and cost more only where
// their fixed per-sample transposition outweighs a few lookups.
// Either way, columns whose sums are not exact at extended precision are left
// to the scalar code (scalarColumns).
struct HorizontalPlan {
    static constexpr int kMostRowTaps = 2;
    std::uint64_t listsId = 0;
    int lanes = 0;
    std::uint64_t lastUse = 0;
    bool strips = false;
    std::vector<std::int32_t> base, taps;
    std::vector<std::uint8_t> kind;
    std::vector<std::size_t> offset;
    // Read a whole vector per tap by the rows kernels.
    LineVector<std::int32_t> indices;
    LineVector<float> weights;
    std::vector<std::int32_t> first, reach;
    std::vector<std::int32_t> sharedFirst, sharedLength, sharedOffsets;
    std::vector<float> sharedWeights;
    std::vector<int> scalarColumns;
    simd::HorizontalPlan rows{};
    simd::StripPlan stripPlan{};

    // Whether every column i of first .. last - 1 reads consecutive samples from
    // less than a vector past lo, so tap t of all of them is one vector loaded at
    // lo + t, reordered the same way for every tap.
    bool SlidesByOne(const TapLists& lists, int first, int last, int lo) const {
        for (int i = first; i < last; ++i) {
            const Tap* list = lists.List(i);
            if (lists.Count(i) == 0 || list[0].SourceIndex - lo >= lanes) return false;
            for (int t = 1; t < lists.Count(i); ++t)
                if (list[t].SourceIndex != list[0].SourceIndex + t) return false;
        }
        return true;
    }

    static bool Ascends(const TapLists& lists, int i) {
        for (int t = 1; t < lists.Count(i); ++t)
            if (lists.List(i)[t].SourceIndex <= lists.List(i)[t - 1].SourceIndex) return false;
        return lists.Count(i) > 0;
    }

    // Neighbouring columns whose taps ascend share each sample they read; where
    // one has no tap on a sample it adds it with weight 0, which changes no sum.
    // Worth it only while they overlap.
    void BuildShared(const TapLists& lists, int ring, int g) {
        sharedFirst.clear(), sharedLength.clear(), sharedOffsets.clear(), sharedWeights.clear();
        for (int i = 0; i + g <= lists.Size(); i += g) {
            sharedFirst.push_back(static_cast<std::int32_t>(sharedOffsets.size()));
            int lo = 0, hi = 0, taps = 0;
            bool ascend = true;
            for (int k = 0; k < g; ++k) {
                ascend = Ascends(lists, i + k);
                if (!ascend) break;
                const int n = lists.Count(i + k);
                const int first = lists.List(i + k)[0].SourceIndex;
                const int last = lists.List(i + k)[n - 1].SourceIndex;
                lo = k == 0 ? first : std::min(lo, first);
                hi = k == 0 ? last : std::max(hi, last);
                taps += n;
            }
            if (!ascend || hi - lo + 1 >= taps) {
                sharedLength.push_back(-1);
                continue;
            }
            sharedLength.push_back(hi - lo + 1);
            const std::size_t at = sharedOffsets.size();
            for (int j = lo; j <= hi; ++j) sharedOffsets.push_back(3 * lanes * (j % ring));
            sharedWeights.resize(g * sharedOffsets.size(), 0.0f);
            for (int k = 0; k < g; ++k)
                for (int t = 0; t < lists.Count(i + k); ++t) {
                    const Tap& tap = lists.List(i + k)[t];
                    sharedWeights[g * (at + tap.SourceIndex - lo) + k] = tap.Weight;
                }
        }
        // Never empty, so the plan's pointers are valid with no groups at all.
        sharedFirst.push_back(static_cast<std::int32_t>(sharedOffsets.size()));
        sharedLength.push_back(-1);
    }

    // `enlarging`: more destination columns than source samples.
    void Build(const TapLists& lists, int laneCount, bool enlarging) {
        listsId = lists.Id();
        lanes = laneCount;
        base.clear(), taps.clear(), kind.clear(), offset.clear(), indices.clear();
        weights.clear(), first.clear(), reach.clear(), scalarColumns.clear();
        const int columns = lists.Size();
        const int groups = (columns + lanes - 1) / lanes;
        strips = false;
        for (int g = 0; g < groups; ++g) {
            const int firstColumn = g * lanes;
            const int last = std::min(columns, firstColumn + lanes);
            int lo = 0, hi = 0, count = 0;
            bool any = false;
            for (int i = firstColumn; i < last; ++i) {
                count = std::max(count, lists.Count(i));
                for (int t = 0; t < lists.Count(i); ++t) {
                    const int j = lists.List(i)[t].SourceIndex;
                    lo = any ? std::min(lo, j) : j;
                    hi = any ? std::max(hi, j) : j;
                    any = true;
                }
            }
            base.push_back(lo);
            offset.push_back(indices.size());
            const bool fits = hi - lo < 2 * lanes;
            strips = strips || !fits || count > kMostRowTaps;
            taps.push_back(count);
            kind.push_back(hi - lo < lanes                             ? simd::kNarrowGroup
                           : SlidesByOne(lists, firstColumn, last, lo) ? simd::kSlidingGroup
                                                                       : simd::kWideGroup);
            for (int t = 0; t < count; ++t)
                for (int lane = 0; lane < lanes; ++lane) {
                    const int i = firstColumn + lane;
                    const bool real = i < last && t < lists.Count(i);
                    indices.push_back(real ? lists.List(i)[t].SourceIndex - lo : 0);
                    weights.push_back(real ? lists.List(i)[t].Weight : 0.0f);
                }
        }
        for (int i = 0; i < columns; ++i)
            if (!lists.ExactInExtended(i)) scalarColumns.push_back(i);
        if (strips) {
            indices.clear(), weights.clear();
            // The tiles live in a ring just big enough for the samples one block
            // reads (from its lowest tile up to all tiles loaded for it), so they
            // stay in the first-level cache.
            std::int32_t reached = 0, lowest = 0;
            int ring = lanes;
            for (int i = 0; i < columns; ++i) {
                if (i % lanes == 0) lowest = std::numeric_limits<int>::max();
                for (int t = 0; t < lists.Count(i); ++t) {
                    const int j = lists.List(i)[t].SourceIndex;
                    reached = std::max(reached, j + 1);
                    lowest = std::min(lowest, j);
                }
                if (i % lanes == lanes - 1 || i == columns - 1) {
                    reach.push_back(reached);
                    ring = std::max(ring, RoundUp(reached, lanes) - lowest / lanes * lanes);
                }
            }
            for (int i = 0; i < columns; ++i) {
                first.push_back(static_cast<std::int32_t>(indices.size()));
                for (int t = 0; t < lists.Count(i); ++t) {
                    const Tap& tap = lists.List(i)[t];
                    indices.push_back(3 * lanes * (tap.SourceIndex % ring));
                    weights.push_back(tap.Weight);
                }
            }
            first.push_back(static_cast<std::int32_t>(indices.size()));
            const int g = simd::SharedColumns(lanes, enlarging);
            BuildShared(lists, ring, g);
            stripPlan = {columns,
                         first.data(),
                         indices.data(),
                         weights.data(),
                         reach.data(),
                         ring,
                         sharedFirst.data(),
                         sharedLength.data(),
                         sharedOffsets.data(),
                         sharedWeights.data(),
                         g};
        } else {
            rows = {groups,        base.data(),    kind.data(),   taps.data(),
                    offset.data(), indices.data(), weights.data()};
        }
    }
};

// Work rows (horizontal results) kept while the vertical taps need them.
class WorkRowCache {
  public:
    // Empties the cache for a pass; its memory stays from pass to pass.
    void Reset(int sourceRows, int slots, std::size_t floatsPerRow) {
        std::fill_n(Room(rowOfSlot_, slots), slots, -1);
        std::fill_n(Room(lastUse_, slots), slots, -1);
        std::fill_n(Room(slotOfRow_, sourceRows), sourceRows, -1);
        Room(data_, floatsPerRow * slots);
        slots_ = slots;
        floatsPerRow_ = floatsPerRow;
        next_ = 0;
    }

    bool Holds(int row) const { return slotOfRow_[row] >= 0; }

    // The slot holding `row` for destination row `user`; when the row must be made
    // first, `*fresh` is the slot to make it in (else nullptr).
    const float* Find(int row, int user, float** fresh) {
        int slot = slotOfRow_[row];
        if (slot < 0) {
            // First-in first-out, skipping slots the current destination row still uses.
            while (lastUse_[next_] == user) next_ = (next_ + 1) % slots_;
            slot = next_;
            next_ = (next_ + 1) % slots_;
            if (rowOfSlot_[slot] >= 0) slotOfRow_[rowOfSlot_[slot]] = -1;
            rowOfSlot_[slot] = row;
            slotOfRow_[row] = slot;
            *fresh = Slot(slot);
        } else {
            *fresh = nullptr;
        }
        lastUse_[slot] = user;
        return Slot(slot);
    }

  private:
    float* Slot(int s) { return data_.data() + floatsPerRow_ * s; }

    std::vector<int> rowOfSlot_, lastUse_, slotOfRow_;
    LineVector<float> data_;
    int slots_ = 0;
    std::size_t floatsPerRow_ = 0;
    int next_ = 0;
};

// Everything a pass needs besides its images, kept per thread from call to call
// and only ever grown: a steady pass allocates nothing.
struct Scratch {
    static constexpr int kPlans = 4;
    HorizontalPlan plans[kPlans];
    std::uint64_t uses = 0;
    LineVector<float> planes, tiles, results, weights;
    std::vector<const float*> rows;
    WorkRowCache cache;

    const HorizontalPlan& PlanFor(const TapLists& lists, int lanes, int sourceWidth) {
        HorizontalPlan* oldest = &plans[0];
        for (HorizontalPlan& p : plans) {
            if (p.listsId == lists.Id() && p.lanes == lanes) {
                p.lastUse = ++uses;
                return p;
            }
            if (p.lastUse < oldest->lastUse) oldest = &p;
        }
        oldest->Build(lists, lanes, lists.Size() > sourceWidth);
        oldest->lastUse = ++uses;
        return *oldest;
    }
};

thread_local Scratch scratch;

}  // namespace

const simd::Kernels* BestKernels() {
#ifdef VISTREL_X86_KERNELS
    if (const simd::Kernels* k = simd::Avx512Kernels()) return k;
    return simd::Avx2Kernels();
#else
    return nullptr;
#endif
}

namespace {

// Destination rows rowBegin .. rowEnd - 1 of FastPasses, with this thread's scratch.
void FastBand(const Bitmap& source, Bitmap& destination, const TapLists& horizontal,
              const TapLists& vertical, const simd::Kernels& kernels, int rowBegin, int rowEnd) {
    const int lanes = kernels.lanes;
    const int sw = source.Width(), sh = source.Height();
    const int dw = destination.Width();

    Scratch& s = scratch;
    const HorizontalPlan& plan = s.PlanFor(horizontal, lanes, sw);
    // Source rows are filtered a few at a time, so each group's taps are read from
    // memory once for all of them; strips take a whole vector of rows.
    constexpr int kRowsPerBatch = 4;
    constexpr int kMaxBatch = 16;
    const int batchRows = plan.strips ? lanes : kRowsPerBatch;
    // Source planes with room for a full vector window at any base.
    const std::ptrdiff_t sourcePlane = RoundUp(sw, 16) + 2 * lanes;
    float* planes = plan.strips ? nullptr : Room(s.planes, kRowsPerBatch * 3 * sourcePlane);
    float* tiles =
        plan.strips ? Room(s.tiles, static_cast<std::size_t>(plan.stripPlan.ringPixels) * 3 * lanes)
                    : nullptr;
    // Work rows as three planes of whole numbers.
    const int workPlane = RoundUp(std::max(dw, 1), 32);
    const std::size_t workFloats = 3 * static_cast<std::size_t>(workPlane);
    // Up to four destination rows at once, over a window of up to eight work rows;
    // when a row has more taps (reductions), up to a sixth more, which lets two
    // neighbouring rows of a Lanczos3 reduction share their loads. A wider window
    // adds more zero-weighted multiply-adds than the loads it saves.
    constexpr int kRowsAtOnce = 4;
    const int capacity = vertical.Capacity();
    const int unionRows = capacity > 8 ? capacity + capacity / 6 : 8;
    WorkRowCache& cache = s.cache;
    cache.Reset(sh, unionRows + batchRows + 2, workFloats);
    // Vertical sums the scalar code makes, as three planes of whole numbers.
    float* results = Room(s.results, workFloats);

    // Makes work row k, and the next rows not made yet, for destination row `user`.
    auto makeWorkRows = [&](int k, int user, float* first) {
        int batch[kMaxBatch] = {k};
        float* out[kMaxBatch] = {first};
        int n = 1;
        for (int next = k + 1; n < batchRows && next < sh && !cache.Holds(next); ++next, ++n) {
            batch[n] = next;
            cache.Find(next, user, &out[n]);
        }
        if (plan.strips) {
            const std::uint8_t* in[kMaxBatch];
            for (int r = 0; r < lanes; ++r) in[r] = source.ScanLine(batch[std::min(r, n - 1)]);
            kernels.strips(plan.stripPlan, in, sw, tiles, out, workPlane, n);
        } else {
            const float* in[kRowsPerBatch];
            for (int r = 0; r < n; ++r) {
                float* p = planes + r * 3 * sourcePlane;
                kernels.deinterleave(source.ScanLine(batch[r]), sw, p, sourcePlane);
                in[r] = p;
            }
            kernels.horizontal(plan.rows, in, sourcePlane, out, workPlane, n);
        }
        for (int r = 0; r < n; ++r) {
            const std::uint8_t* row = source.ScanLine(batch[r]);
            for (int i : plan.scalarColumns) {
                const Tap* taps = horizontal.List(i);
                for (int ch = 0; ch < 3; ++ch)
                    out[r][ch * workPlane + i] =
                        FilterByte(taps, horizontal.Count(i), horizontal.ExactInExtended(i),
                                   [&](int j, int) { return row[3 * j + ch]; });
            }
        }
    };
    // Whether list i reads one ascending run of rows (no fold), and where it starts.
    auto runStart = [&](int i, int* first) {
        const int count = vertical.Count(i);
        if (count == 0) return false;
        *first = vertical.List(i)[0].SourceIndex;
        for (int t = 1; t < count; ++t)
            if (vertical.List(i)[t].SourceIndex != *first + t) return false;
        return true;
    };
    auto fetch = [&](int k, int user) {
        float* fresh = nullptr;
        const float* row = cache.Find(k, user, &fresh);
        if (fresh) makeWorkRows(k, user, fresh);
        return row;
    };

    const std::size_t room = static_cast<std::size_t>(unionRows) + 1;
    const float** rows = Room(s.rows, room);
    float* weights = Room(s.weights, kRowsAtOnce * room);
    const float* weightRows[kRowsAtOnce];
    for (int r = 0; r < kRowsAtOnce; ++r) weightRows[r] = weights + r * room;
    for (int i = rowBegin; i < rowEnd;) {
        std::uint8_t* outRows[kRowsAtOnce];
        for (int r = 0; r < kRowsAtOnce && i + r < rowEnd; ++r)
            outRows[r] = destination.ScanLine(i + r);
        const int count = vertical.Count(i);
        const Tap* taps = vertical.List(i);
        int together = 1, first = 0;
        if (vertical.ExactInExtended(i) && runStart(i, &first)) {
            // Neighbouring destination rows over runs that fit one window of work rows
            // share its loads; a row's missing taps weigh 0, which adds exactly nothing.
            int lo = first, hi = first + count - 1, next = 0;
            while (together < kRowsAtOnce && i + together < rowEnd &&
                   vertical.ExactInExtended(i + together) && runStart(i + together, &next)) {
                const int nlo = std::min(lo, next);
                const int nhi = std::max(hi, next + vertical.Count(i + together) - 1);
                if (nhi - nlo + 1 > unionRows) break;
                lo = nlo, hi = nhi, ++together;
            }
            const int window = hi - lo + 1;
            for (int t = 0; t < window; ++t) rows[t] = fetch(lo + t, i);
            for (int r = 0; r < together; ++r) {
                float* w = weights + r * room;
                std::fill(w, w + window, 0.0f);
                for (int t = 0; t < vertical.Count(i + r); ++t)
                    w[vertical.List(i + r)[t].SourceIndex - lo] = vertical.List(i + r)[t].Weight;
            }
            kernels.vertical(rows, weightRows, together, window, workPlane, dw, outRows);
        } else {
            // A folded list reads its rows out of order. They are made in ascending
            // order first, so that each batch starts where the last one ended: a
            // strip filters a whole vector of rows however few of them are new.
            int lowest = sh, highest = -1;
            for (int t = 0; t < count; ++t) {
                lowest = std::min(lowest, taps[t].SourceIndex);
                highest = std::max(highest, taps[t].SourceIndex);
            }
            for (int j = lowest; j <= highest; ++j)
                if (std::any_of(taps, taps + count,
                                [j](const Tap& tap) { return tap.SourceIndex == j; }))
                    fetch(j, i);
            for (int t = 0; t < count; ++t) rows[t] = fetch(taps[t].SourceIndex, i);
            if (vertical.ExactInExtended(i)) {
                for (int t = 0; t < count; ++t) weights[t] = taps[t].Weight;
                kernels.vertical(rows, weightRows, 1, count, workPlane, dw, outRows);
            } else {
                for (std::size_t x = 0; x < workFloats; ++x)
                    results[x] = FilterByte(taps, count, false, [&](int, int t) {
                        return static_cast<std::uint8_t>(rows[t][x]);
                    });
                kernels.interleave(results, workPlane, dw, outRows[0]);
            }
        }
        i += together;
    }
}

// One band of a banded call: rows band * dh / bands .. (band + 1) * dh / bands - 1.
struct BandJob {
    const Bitmap* source;
    Bitmap* destination;
    const TapLists* horizontal;
    const TapLists* vertical;
    const simd::Kernels* kernels;
    int bands;

    static void Run(void* context, int band) {
        const BandJob& job = *static_cast<const BandJob*>(context);
        const std::int64_t dh = job.destination->Height();
        FastBand(*job.source, *job.destination, *job.horizontal, *job.vertical, *job.kernels,
                 static_cast<int>(dh * band / job.bands),
                 static_cast<int>(dh * (band + 1) / job.bands));
    }
};

}  // namespace

int RescaleBands(int width, int height) {
    if (static_cast<std::int64_t>(width) * height < kBandedPixels) return 1;
    static const int processors = AvailableProcessors();
    return std::max(1, std::min({kMaxBands, processors, height / kMinBandRows}));
}

void FastPassesInBands(const Bitmap& source, Bitmap& destination, const TapLists& horizontal,
                       const TapLists& vertical, const simd::Kernels& kernels, int bands) {
    const int dh = destination.Height();
    bands = std::max(1, std::min(bands, dh));
    BandJob job{&source, &destination, &horizontal, &vertical, &kernels, bands};
    if (bands > 1 && BandWorkers::Shared().Run(&BandJob::Run, &job, bands)) return;
    FastBand(source, destination, horizontal, vertical, kernels, 0, dh);
}

void FastPasses(const Bitmap& source, Bitmap& destination, const TapLists& horizontal,
                const TapLists& vertical, const simd::Kernels& kernels) {
    FastPassesInBands(source, destination, horizontal, vertical, kernels,
                      RescaleBands(destination.Width(), destination.Height()));
}

}  // namespace vistrel::detail
