#include "resample/fast_rescale.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "resample/scalar_sum.h"

namespace vistrel::detail {
namespace {

int RoundUp(int n, int m) {
    return (n + m - 1) / m * m;
}

// Groups of destination columns whose taps fit one vector window.
struct HorizontalGroups {
    std::vector<std::int32_t> base, taps;
    std::vector<std::uint8_t> narrow;
    std::vector<std::size_t> offset;
    std::vector<std::int32_t> indices;
    std::vector<float> weights;
    std::vector<int> scalarColumns;  // columns the vectors do not produce exactly
    simd::HorizontalPlan plan{};

    HorizontalGroups(const TapLists& lists, int lanes) {
        const int columns = lists.Size();
        const int groups = (columns + lanes - 1) / lanes;
        for (int g = 0; g < groups; ++g) {
            const int first = g * lanes;
            const int last = std::min(columns, first + lanes);
            int lo = 0, hi = 0, count = 0;
            bool any = false;
            for (int i = first; i < last; ++i) {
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
            taps.push_back(fits ? count : -1);
            narrow.push_back(hi - lo < lanes);
            for (int i = first; i < last; ++i)
                if (!fits || !lists.ExactInExtended(i)) scalarColumns.push_back(i);
            if (!fits) continue;
            for (int t = 0; t < count; ++t)
                for (int lane = 0; lane < lanes; ++lane) {
                    const int i = first + lane;
                    const bool real = i < last && t < lists.Count(i);
                    indices.push_back(real ? lists.List(i)[t].SourceIndex - lo : 0);
                    weights.push_back(real ? lists.List(i)[t].Weight : 0.0f);
                }
        }
        plan = {groups,        base.data(),    narrow.data(), taps.data(),
                offset.data(), indices.data(), weights.data()};
    }
};

// Work rows (horizontal results) kept while the vertical taps need them.
class WorkRowCache {
  public:
    WorkRowCache(int sourceRows, int slots, std::size_t floatsPerRow)
        : rowOfSlot_(slots, -1),
          lastUse_(slots, -1),
          slotOfRow_(sourceRows, -1),
          floatsPerRow_(floatsPerRow),
          data_(floatsPerRow * slots, 0.0f) {}

    bool Holds(int row) const { return slotOfRow_[row] >= 0; }

    // The slot holding `row` for destination row `user`; when the row must be made
    // first, `*fresh` is the slot to make it in (else nullptr).
    const float* Find(int row, int user, float** fresh) {
        int slot = slotOfRow_[row];
        if (slot < 0) {
            // First-in first-out, skipping slots the current destination row still uses.
            while (lastUse_[next_] == user) next_ = (next_ + 1) % Slots();
            slot = next_;
            next_ = (next_ + 1) % Slots();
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
    int Slots() const { return static_cast<int>(rowOfSlot_.size()); }
    float* Slot(int s) { return data_.data() + floatsPerRow_ * s; }

    std::vector<int> rowOfSlot_, lastUse_, slotOfRow_;
    std::size_t floatsPerRow_;
    std::vector<float> data_;
    int next_ = 0;
};

}  // namespace

const simd::Kernels* BestKernels() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx2") &&
        __builtin_cpu_supports("fma"))
        return simd::Avx512Kernels();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return simd::Avx2Kernels();
    return nullptr;
}

void FastPasses(const Bitmap& source, Bitmap& destination, const TapLists& horizontal,
                const TapLists& vertical, const simd::Kernels& kernels) {
    const int lanes = kernels.lanes;
    const int sw = source.Width(), sh = source.Height();
    const int dw = destination.Width(), dh = destination.Height();

    const HorizontalGroups groups(horizontal, lanes);
    // Source rows are filtered a few at a time, so each group's taps are read from
    // memory once for all of them.
    constexpr int kRowsPerBatch = 4;
    // Source planes with room for a full vector window at any base.
    const std::ptrdiff_t sourcePlane = RoundUp(sw, 16) + 2 * lanes;
    std::vector<float> planes(kRowsPerBatch * 3 * sourcePlane, 0.0f);
    // Work rows and vertical results as three planes of whole numbers.
    const int workPlane = RoundUp(std::max(dw, 1), 32);
    const std::size_t workFloats = 3 * static_cast<std::size_t>(workPlane);
    // Up to four destination rows at once, over a window of up to eight work rows.
    constexpr int kRowsAtOnce = 4;
    constexpr int kUnionRows = 8;
    WorkRowCache cache(sh, std::max(vertical.Capacity(), kUnionRows) + kRowsPerBatch + 2,
                       workFloats);
    std::vector<float> results(kRowsAtOnce * workFloats);

    // Makes work row k, and the next rows not made yet, for destination row `user`.
    auto makeWorkRows = [&](int k, int user, float* first) {
        int batch[kRowsPerBatch] = {k};
        float* out[kRowsPerBatch] = {first};
        const float* in[kRowsPerBatch];
        int n = 1;
        for (int next = k + 1; n < kRowsPerBatch && next < sh && !cache.Holds(next); ++next, ++n) {
            batch[n] = next;
            cache.Find(next, user, &out[n]);
        }
        for (int r = 0; r < n; ++r) {
            float* p = planes.data() + r * 3 * sourcePlane;
            kernels.deinterleave(source.ScanLine(batch[r]), sw, p, sourcePlane);
            in[r] = p;
        }
        kernels.horizontal(groups.plan, in, sourcePlane, out, workPlane, n);
        for (int r = 0; r < n; ++r) {
            const std::uint8_t* row = source.ScanLine(batch[r]);
            for (int i : groups.scalarColumns) {
                const Tap* taps = horizontal.List(i);
                for (int ch = 0; ch < 3; ++ch)
                    out[r][ch * workPlane + i] = FilterByte(
                        taps, horizontal.Count(i), [&](int j, int) { return row[3 * j + ch]; });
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

    const std::size_t room =
        static_cast<std::size_t>(std::max(vertical.Capacity(), kUnionRows)) + 1;
    std::vector<const float*> rows(room);
    std::vector<float> weights(kRowsAtOnce * room);
    const float* weightRows[kRowsAtOnce];
    float* outRows[kRowsAtOnce];
    for (int r = 0; r < kRowsAtOnce; ++r) {
        weightRows[r] = weights.data() + r * room;
        outRows[r] = results.data() + r * workFloats;
    }
    for (int i = 0; i < dh;) {
        const int count = vertical.Count(i);
        const Tap* taps = vertical.List(i);
        int together = 1, first = 0;
        if (vertical.ExactInExtended(i) && runStart(i, &first)) {
            // Neighbouring destination rows over runs that fit one window of work rows
            // share its loads; a row's missing taps weigh 0, which adds exactly nothing.
            int lo = first, hi = first + count - 1, next = 0;
            while (together < kRowsAtOnce && i + together < dh &&
                   vertical.ExactInExtended(i + together) && runStart(i + together, &next)) {
                const int nlo = std::min(lo, next);
                const int nhi = std::max(hi, next + vertical.Count(i + together) - 1);
                if (nhi - nlo + 1 > kUnionRows) break;
                lo = nlo, hi = nhi, ++together;
            }
            const int window = hi - lo + 1;
            for (int t = 0; t < window; ++t) rows[t] = fetch(lo + t, i);
            for (int r = 0; r < together; ++r) {
                float* w = weights.data() + r * room;
                std::fill(w, w + window, 0.0f);
                for (int t = 0; t < vertical.Count(i + r); ++t)
                    w[vertical.List(i + r)[t].SourceIndex - lo] = vertical.List(i + r)[t].Weight;
            }
            kernels.vertical(rows.data(), weightRows, together, window, 3 * workPlane, outRows);
        } else {
            for (int t = 0; t < count; ++t) rows[t] = fetch(taps[t].SourceIndex, i);
            if (vertical.ExactInExtended(i)) {
                for (int t = 0; t < count; ++t) weights[t] = taps[t].Weight;
                kernels.vertical(rows.data(), weightRows, 1, count, 3 * workPlane, outRows);
            } else {
                for (std::size_t x = 0; x < workFloats; ++x)
                    results[x] = FilterByte(taps, count, [&](int, int t) {
                        return static_cast<std::uint8_t>(rows[t][x]);
                    });
            }
        }
        for (int r = 0; r < together; ++r)
            kernels.interleave(outRows[r], workPlane, dw, destination.ScanLine(i + r));
        i += together;
    }
}

}  // namespace vistrel::detail
