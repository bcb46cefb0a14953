#include "mag/logic/form_layout.h"

namespace vistrel {

ResizeLayout LayoutForOuterSize(int outerWidth, int outerHeight) {
    // Each step builds on the one before; the offsets are in pixels as they stand.
    ResizeLayout l{};
    l.panel1Width = outerWidth - 22;
    l.panel1Height = outerHeight - 105;
    l.image1Width = l.panel1Width - 15;
    l.image1Height = l.panel1Height - 16;
    l.button1Left = l.panel1Width - 7;
    l.xyLabelLeft = l.button1Left - 96;
    return l;
}

}  // namespace vistrel
