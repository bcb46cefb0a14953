/*
 * Tests how the view's source rectangle and marker are placed around the pointer, and which
 * display is used. ComputePassGeometry takes the pointer, the view size, a code and one display.
 * It returns the rectangle of the screen to read and the marker's place in the view.
 * DisplayUnderPointer chooses that display first. Rects are left, top, right, bottom: {428, 334,
 * 596, 434} is 168 wide.
 */
#include <gtest/gtest.h>

#include "logic/pass_geometry.h"

namespace vistrel {
namespace {

const Rect kPrimary{0, 0, 1024, 768};
const Rect kRightOfPrimary{1024, 0, 2048, 768};

// The view is w by h. The source should be 2*(w/code) by 2*(h/code), centred on the pointer and
// clamped to the display. For example, 506/6 = 84 and 305/6 = 50. The centre case then gives
// 512-84 = 428 to 512+84 = 596, and 384-50 = 334 to 434.
struct Case {
    const char* what;
    Point pointer;
    int w, h, code;
    std::vector<Rect> displays;
    Rect source;
    Point marker;
};

TEST(PassGeometry, Examples) {
    const std::vector<Rect> one = {kPrimary};
    const std::vector<Rect> two = {kPrimary, kRightOfPrimary};
    const Case cases[] = {
        {"centre, no clamp", {512, 384}, 506, 305, 6, one, {428, 334, 596, 434}, {253, 152}},
        {"top-left corner: tips raised to 1", {0, 0}, 506, 305, 6, one, {0, 0, 168, 100}, {1, 1}},
        {"bottom-right corner", {1023, 767}, 506, 305, 6, one, {856, 668, 1024, 768}, {503, 302}},
        {"left clamp, 126.5 rounds to even 126",
         {42, 200},
         506,
         305,
         6,
         one,
         {0, 150, 168, 250},
         {126, 152}},
        {"right clamp", {1000, 384}, 506, 305, 6, one, {856, 334, 1024, 434}, {434, 152}},
        {"pointer on no display: the primary's clamp, tip beyond the view",
         {1100, 384},
         506,
         305,
         6,
         one,
         {856, 334, 1024, 434},
         {735, 152}},
        {"left of the primary", {-300, 400}, 506, 305, 6, one, {0, 350, 168, 450}, {1, 152}},
        {"view wider than the screen: the far edge wins",
         {100, 384},
         1100,
         305,
         2,
         one,
         {-76, 232, 1024, 536},
         {176, 152}},
        {"x1, odd height loses a row",
         {512, 384},
         506,
         305,
         2,
         one,
         {259, 232, 765, 536},
         {253, 152}},
        {"smallest view at x12", {512, 384}, 113, 29, 24, one, {508, 383, 516, 385}, {56, 14}},
        {"smallest view at x15: empty source, marker left alone",
         {512, 384},
         113,
         29,
         30,
         one,
         {509, 384, 515, 384},
         {56, 14}},
        {"empty source above the top edge: no division by zero",
         {5, -3},
         113,
         29,
         30,
         one,
         {2, 0, 8, 0},
         {56, 14}},
        {"second display: clamped to its own left edge",
         {1100, 384},
         506,
         305,
         6,
         two,
         {1024, 334, 1192, 434},
         {229, 152}},
        {"second display: its right edge",
         {2047, 10},
         506,
         305,
         6,
         two,
         {1880, 0, 2048, 100},
         {503, 30}},
        {"on no display of two: the primary",
         {-5, 100},
         506,
         305,
         6,
         two,
         {0, 50, 168, 150},
         {1, 152}},
    };
    // Each case runs through DisplayUnderPointer, so picking the display and clamping to it are
    // checked together.
    for (const Case& c : cases) {
        const Rect display = DisplayUnderPointer(c.pointer, c.displays);
        const PassGeometry g = ComputePassGeometry(c.pointer, c.w, c.h, c.code, display);
        EXPECT_EQ(g.sourceRect, c.source) << c.what;
        EXPECT_EQ(g.markerPos, c.marker) << c.what;
    }
}

// Integer division drops the remainder before doubling. At code 6, 507/6 = 84 gives 168 wide and
// 308/6 = 51 gives 102 high, not 507 or 308.
TEST(PassGeometry, SourceIsTwiceTheHalfSizes) {
    for (int code : {2, 3, 4, 6, 8, 12, 18, 24, 30}) {
        const PassGeometry g = ComputePassGeometry({500, 400}, 507, 308, code, kPrimary);
        EXPECT_EQ(g.sourceRect.Width(), 2 * (507 / code));
        EXPECT_EQ(g.sourceRect.Height(), 2 * (308 / code));
    }
}

// A display holds its left and top edges but not its right: (1024, 0) is on the second display and
// (1023, 767) on the primary. A pointer on no display falls back to the first display, and an
// empty list gives an empty Rect.
TEST(PassGeometry, DisplayUnderPointer) {
    const std::vector<Rect> two = {kPrimary, kRightOfPrimary};
    EXPECT_EQ(DisplayUnderPointer({1024, 0}, two), kRightOfPrimary);
    EXPECT_EQ(DisplayUnderPointer({1023, 767}, two), kPrimary);
    EXPECT_EQ(DisplayUnderPointer({3000, 0}, two), kPrimary);
    EXPECT_EQ(DisplayUnderPointer({0, 0}, {}), Rect{});
}

}  // namespace
}  // namespace vistrel
