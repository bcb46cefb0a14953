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

// One zoom button: its control name, caption, magnification code (twice the
// factor), the factor as text, and its place on the control panel.
struct ZoomEntry {
    std::string_view name;
    std::string_view caption;
    int code;
    std::string_view factor;
    Place place;
};

// The zoom row, x1 to x15, in tab order.
inline constexpr std::array<ZoomEntry, 9> kZoomTable = {{
    {"rbx1", "x1", 2, "1", {120, 19, 41, 17}},
    {"rbx1_5", "x1.5", 3, "1.5", {162, 19, 49, 17}},
    {"rbx2", "x2", 4, "2", {216, 19, 49, 17}},
    {"rbx3", "x3", 6, "3", {258, 19, 47, 17}},
    {"rbx4", "x4", 8, "4", {299, 19, 41, 17}},
    {"rbx6", "x6", 12, "6", {341, 19, 41, 17}},
    {"rbx9", "x9", 18, "9", {383, 19, 41, 17}},
    {"rbx12", "x12", 24, "12", {425, 19, 49, 17}},
    {"rbx15", "x15", 30, "15", {472, 19, 41, 17}},
}};

// The row of a magnification code in kZoomTable, or -1 for a code that has none.
constexpr int ZoomIndex(int code) {
    for (std::size_t i = 0; i < kZoomTable.size(); ++i)
        if (kZoomTable[i].code == code) return static_cast<int>(i);
    return -1;
}
constexpr bool IsMagCode(int code) {
    return ZoomIndex(code) >= 0;
}

// The other controls' designed places.
namespace design {
inline constexpr Place kPanel1{7, 8, 522, 321};
inline constexpr Place kImage1{7, 8, 506, 305};  // within Panel1
inline constexpr Place kPanel2{0, 333, 534, 60};
inline constexpr Place kCbOnTop{13, 6, 97, 17};
inline constexpr Place kCbInterpolate{13, 23, 84, 17};
inline constexpr Place kRadioGroup1{112, 2, 417, 41};
inline constexpr Place kButton1{517, 40, 17, 22};
inline constexpr Place kCursorCheckBox{13, 40, 97, 17};
inline constexpr Place kColPanel{232, 43, 33, 16};
inline constexpr Place kRgbLabel{112, 42, 50, 16};
inline constexpr Place kXyLabel{416, 42, 87, 16};
inline constexpr int kFontPixels = 13;
}  // namespace design

// What a change of the window's outer size moves: the view panel and the view
// keep their corners, the "?" button and the position read-out follow the right
// edge.
struct ResizeLayout {
    int panel1Width, panel1Height;
    int image1Width, image1Height;
    int button1Left;
    int xyLabelLeft;
    bool operator==(const ResizeLayout&) const = default;
};
ResizeLayout LayoutForOuterSize(int outerWidth, int outerHeight);

}  // namespace vistrel
