// Two-pass filtered rescale of 24-bit images: a horizontal pass into a work image
// as wide as the destination and as high as the source, then a vertical pass into
// the destination. The result is exact: the same bytes on every machine (x86-64
// with the x87 unit, aarch64 and others with the software extended type of
// core/extended.h), whichever implementation runs.
#pragma once

#include "core/bitmap.h"
#include "resample/filters.h"
#include "resample/rescale_error.h"

namespace vistrel {

enum class RescalePath {
    Automatic,  // the fastest implementation this processor runs
    Reference,  // the plain scalar implementation
    Fast,       // the vector implementation; RescaleError if the processor lacks it
};

// Rescales `source` to `destination`'s current size with the given kernel and
// its support. Both images end up in the 24-bit layout.
// Throws RescaleError("Source bitmap too small") for a source without pixels
// (nothing touched) and DivisionByZeroError for a destination one sample wide
// (or high) with a wider (or higher) source (no destination pixel written).
// A destination without pixels is left as it is.
void FilteredRescale(Bitmap& source, Bitmap& destination, FilterKernel kernel, float support,
                     RescalePath path = RescalePath::Automatic);

// Name of the vector implementation this processor runs ("avx512", "avx2"), or
// nullptr when only the reference runs here.
const char* FastRescaleName();

}  // namespace vistrel
