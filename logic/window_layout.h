// The main window's designed layout: where every control sits, the nine zoom
// factors, and how the view follows the window's outer size. Plain numbers, in
// pixels of the design.
#pragma once

#include <array>
#include <string_view>

namespace vistrel {

// A control's place within its parent: left, top, width, height.
struct Place {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Place&) const = default;
};

// One zoom button: its object name, caption, zoom code (twice the factor, so
// that x1.5 is a whole number), the factor as text, and its place on the
// control panel.
struct ZoomEntry {
    std::string_view name;
    std::string_view caption;
    int code;
    std::string_view factor;
    Place place;
};

// The zoom row, x1 to x15, in tab order.
inline constexpr std::array<ZoomEntry, 9> kZoomTable = {{
    {"zoomX1", "x1", 2, "1", {120, 19, 41, 17}},
    {"zoomX1_5", "x1.5", 3, "1.5", {162, 19, 49, 17}},
    {"zoomX2", "x2", 4, "2", {216, 19, 49, 17}},
    {"zoomX3", "x3", 6, "3", {258, 19, 47, 17}},
    {"zoomX4", "x4", 8, "4", {299, 19, 41, 17}},
    {"zoomX6", "x6", 12, "6", {341, 19, 41, 17}},
    {"zoomX9", "x9", 18, "9", {383, 19, 41, 17}},
    {"zoomX12", "x12", 24, "12", {425, 19, 49, 17}},
    {"zoomX15", "x15", 30, "15", {472, 19, 41, 17}},
}};

// The zoom a first start shows: x3.
inline constexpr int kDefaultZoomCode = 6;

// The row of a zoom code in kZoomTable, or -1 for a code that has none.
constexpr int ZoomIndex(int code) {
    for (std::size_t i = 0; i < kZoomTable.size(); ++i)
        if (kZoomTable[i].code == code) return static_cast<int>(i);
    return -1;
}
constexpr bool IsZoomCode(int code) {
    return ZoomIndex(code) >= 0;
}

// The window's outer size never goes below this, in either direction.
inline constexpr int kMinimumOuterSize = 150;

// The other controls' designed places.
namespace design {
inline constexpr Place kViewPanel{7, 8, 522, 321};
inline constexpr Place kView{7, 8, 506, 305};  // within the view panel
inline constexpr Place kControlPanel{0, 333, 534, 60};
inline constexpr Place kStayOnTopBox{13, 6, 97, 17};  // the rest within the control panel
inline constexpr Place kInterpolateBox{13, 23, 84, 17};
inline constexpr Place kZoomGroup{112, 2, 417, 41};
inline constexpr Place kAboutButton{517, 40, 17, 22};
inline constexpr Place kShowCursorBox{13, 40, 97, 17};
inline constexpr Place kColourSwatch{232, 43, 33, 16};
inline constexpr Place kColourReadout{112, 42, 50, 16};
inline constexpr Place kPositionReadout{416, 42, 87, 16};
inline constexpr int kFontPixels = 13;
}  // namespace design

// What a change of the window's outer size moves: the view panel and the view
// keep their corners, the "?" button and the position read-out follow the right
// edge.
struct ResizeLayout {
    int viewPanelWidth, viewPanelHeight;
    int viewWidth, viewHeight;
    int aboutButtonLeft;
    int positionReadoutLeft;
    bool operator==(const ResizeLayout&) const = default;
};
// LayoutForOuterSize (logic/design_scale.h) places them.

}  // namespace vistrel
