#include "fast_rescale.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "scalar_sum.h"

namespace vistrel::detail {
namespace {

int RoundUp(int n, int m) { return (n + m - 1) / m * m; }

// Groups of destination columns whose taps fit one vector window.
struct HorizontalGroups {
    std::vector<std::int32_t> base, taps;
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
        plan = {groups, base.data(), taps.data(), offset.data(), indices.data(), weights.data()};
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

    // The slot holding `row` for destination row `user`, or nullptr if it must be made
    // first: then `*fresh` is the slot to make it in.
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
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        return simd::Avx2Kernels();
    return nullptr;
}

void FastPasses(const Bitmap& source, Bitmap& destination, const TapLists& horizontal,
                const TapLists& vertical, const simd::Kernels& kernels) {
    const int lanes = kernels.lanes;
    const int sw = source.Width(), sh = source.Height();
    const int dw = destination.Width(), dh = destination.Height();

    const HorizontalGroups groups(horizontal, lanes);
    // Source planes with room for a full vector window at any base.
    const std::ptrdiff_t sourcePlane = RoundUp(sw, 16) + 2 * lanes;
    std::vector<float> planes(3 * sourcePlane, 0.0f);
    // Work rows and vertical results as three planes of whole numbers.
    const int workPlane = RoundUp(std::max(dw, 1), 32);
    const std::size_t workFloats = 3 * static_cast<std::size_t>(workPlane);
    WorkRowCache cache(sh, vertical.Capacity() + 2, workFloats);
    constexpr int kRowsAtOnce = 4;
    std::vector<float> results(kRowsAtOnce * workFloats);
    std::vector<std::uint8_t> bytes(workFloats);

    auto makeWorkRow = [&](int k, float* out) {
        const std::uint8_t* row = source.ScanLine(k);
        kernels.deinterleave(row, sw, planes.data(), sourcePlane);
        kernels.horizontal(groups.plan, planes.data(), sourcePlane, out, workPlane);
        for (int i : groups.scalarColumns) {
            const Tap* taps = horizontal.List(i);
            for (int ch = 0; ch < 3; ++ch) {
                float sum = 0.0f;
                for (int t = 0; t < horizontal.Count(i); ++t)
                    sum = AddTap(sum, row[3 * taps[t].SourceIndex + ch], taps[t].Weight);
                out[ch * workPlane + i] = ToByte(sum);
            }
        }
    };
    auto sameRows = [&](int a, int b) {
        if (vertical.Count(a) != vertical.Count(b)) return false;
        for (int t = 0; t < vertical.Count(a); ++t)
            if (vertical.List(a)[t].SourceIndex != vertical.List(b)[t].SourceIndex) return false;
        return true;
    };

    const std::size_t room = static_cast<std::size_t>(vertical.Capacity()) + 1;
    std::vector<const float*> rows(room);
    std::vector<float> weights(kRowsAtOnce * room);
    const float* weightRows[kRowsAtOnce];
    float* outRows[kRowsAtOnce];
    for (int i = 0; i < dh;) {
        const int count = vertical.Count(i);
        for (int t = 0; t < count; ++t) {
            const int k = vertical.List(i)[t].SourceIndex;
            float* fresh = nullptr;
            rows[t] = cache.Find(k, i, &fresh);
            if (fresh) makeWorkRow(k, fresh);
        }
        int together = 1;
        if (vertical.ExactInExtended(i)) {
            while (together < kRowsAtOnce && i + together < dh &&
                   vertical.ExactInExtended(i + together) && sameRows(i, i + together))
                ++together;
            for (int r = 0; r < together; ++r) {
                float* w = weights.data() + r * room;
                for (int t = 0; t < count; ++t) w[t] = vertical.List(i + r)[t].Weight;
                weightRows[r] = w;
                outRows[r] = results.data() + r * workFloats;
            }
            kernels.vertical(rows.data(), weightRows, together, count, 3 * workPlane, outRows);
        } else {
            const Tap* taps = vertical.List(i);
            for (std::size_t x = 0; x < workFloats; ++x) {
                float sum = 0.0f;
                for (int t = 0; t < count; ++t)
                    sum = AddTap(sum, static_cast<std::uint8_t>(rows[t][x]), taps[t].Weight);
                results[x] = ToByte(sum);
            }
        }
        for (int r = 0; r < together; ++r) {
            kernels.interleave(results.data() + r * workFloats, workPlane, dw, bytes.data());
            std::memcpy(destination.ScanLine(i + r), bytes.data(), 3 * static_cast<std::size_t>(dw));
        }
        i += together;
    }
}

}  // namespace vistrel::detail
