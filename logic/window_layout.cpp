#include "logic/window_layout.h"

#include "logic/design_scale.h"

namespace vistrel {

ResizeLayout LayoutForOuterSize(int outerWidth, int outerHeight) {
    // Each step builds on the one before; the offsets are in pixels as they stand.
    return LayoutForOuterSize(outerWidth, outerHeight, ResizeOffsets{});
}

}  // namespace vistrel
