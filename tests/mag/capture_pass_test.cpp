// The capture pass keeps the view it zoomed and reports only the rows that
// changed: whatever it reuses, a pass must show what a fresh pass shows.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "mag/capture_pass.h"
#include "tests/support/fake_services.h"

namespace vistrel {
namespace {

// Rows of one colour each, so a pointer moving sideways reads the same pixels,
// and a spot that can be painted white.
class StripedScreen : public testing::FakeScreen {
  public:
    Rect spot;
    std::uint32_t PixelColour(Point p) override {
        if (!OnScreen(p)) return 0;
        return spot.Contains(p) ? 0xffffffu : (p.y * 0x030507u) & 0xffffffu;
    }
};

bool SameRow(const Bitmap& a, const Bitmap& b, int r) {
    return std::memcmp(a.ScanLine(r), b.ScanLine(r), 3 * std::size_t(a.Width())) == 0;
}

bool SamePicture(const Bitmap& a, const Bitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int r = 0; r < a.Height(); ++r)
        if (!SameRow(a, b, r)) return false;
    return true;
}

struct Pass {
    Point pointer{512, 384};
    int width = 300, height = 200;
    MagnifierState state;
};

TEST(CapturePassReuse, EveryPassShowsWhatAFreshPassShowsAndReportsTheRowsThatChanged) {
    StripedScreen screen;
    const struct {
        const char* what;
        std::function<void(Pass&, StripedScreen&, CapturePass&)> change;
        bool whole;  // the whole view is reported, whatever changed
    } changes[] = {
        {"nothing", [](Pass&, StripedScreen&, CapturePass&) {}, false},
        {"the pointer moves sideways",
         [](Pass& p, StripedScreen&, CapturePass&) { p.pointer.x += 7; }, false},
        // The source is held at the edge, and the marker follows the pointer there.
        {"the pointer moves sideways to the display's edge",
         [](Pass& p, StripedScreen&, CapturePass&) { p.pointer.x = 5; }, false},
        {"the marker flips",
         [](Pass& p, StripedScreen&, CapturePass&) { p.state.showCursor = !p.state.showCursor; },
         false},
        {"the pointer moves down", [](Pass& p, StripedScreen&, CapturePass&) { p.pointer.y += 3; },
         false},
        {"a spot is drawn under the still pointer",
         [](Pass&, StripedScreen& s, CapturePass&) {
             s.spot = {500, 390, 520, 394};
         },
         false},
        {"interpolation flips",
         [](Pass& p, StripedScreen&, CapturePass&) { p.state.interpolate = !p.state.interpolate; },
         false},
        {"the zoom", [](Pass& p, StripedScreen&, CapturePass&) { p.state.zoomCode = 8; }, false},
        {"the view grows",
         [](Pass& p, StripedScreen&, CapturePass& c) {
             p.width += 10;
             c.ResizeView(p.width, p.height);
         },
         true},
        {"the view is shrunk and grown back",
         [](Pass& p, StripedScreen&, CapturePass& c) {
             c.ResizeView(p.width - 40, p.height);
             c.ResizeView(p.width, p.height);
         },
         true},
        {"the view was filled", [](Pass&, StripedScreen&, CapturePass& c) { c.FillView(0x123456); },
         true},
    };
    for (const bool interpolate : {false, true})
        for (const bool marker : {false, true})
            for (const auto& c : changes) {
                SCOPED_TRACE(std::string(c.what) + (interpolate ? ", interpolated" : ", plain") +
                             (marker ? ", marker" : ""));
                screen.spot = {};
                Pass p;
                p.state.interpolate = interpolate;
                p.state.showCursor = marker;
                CapturePass pass(screen);
                pass.Run(p.pointer, p.width, p.height, p.state);
                c.change(p, screen, pass);
                const Bitmap before = pass.View();
                const CapturePass::Result r = pass.Run(p.pointer, p.width, p.height, p.state);
                ASSERT_EQ(r.outcome, RenderResult::Drawn);

                CapturePass fresh(screen);
                fresh.Run(p.pointer, p.width, p.height, p.state);
                const Bitmap& after = pass.View();
                ASSERT_TRUE(SamePicture(after, fresh.View()));

                if (c.whole) {
                    EXPECT_EQ(r.changed, (Rect{0, 0, p.width, p.height}));
                    continue;
                }
                ASSERT_EQ(before.Width(), after.Width());
                ASSERT_EQ(before.Height(), after.Height());
                if (r.changed.Empty()) {
                    EXPECT_TRUE(SamePicture(before, after)) << "a change left unreported";
                    continue;
                }
                // Full rows, from the first that differs to the last.
                EXPECT_EQ(r.changed.left, 0);
                EXPECT_EQ(r.changed.right, after.Width());
                EXPECT_FALSE(SameRow(before, after, r.changed.top));
                EXPECT_FALSE(SameRow(before, after, r.changed.bottom - 1));
                for (int y = 0; y < after.Height(); ++y) {
                    if (y >= r.changed.top && y < r.changed.bottom) continue;
                    ASSERT_TRUE(SameRow(before, after, y)) << "row " << y << " left unreported";
                }
            }
}

// The cases above that reuse a view only work if the striped screen really
// gives the same pixels to a sideways move, and a spot only some rows.
TEST(CapturePassReuse, TheStripesHideASidewaysMoveAndASpotChangesABand) {
    StripedScreen screen;
    MagnifierState state;
    state.interpolate = true;
    CapturePass pass(screen);
    pass.Run({512, 384}, 300, 200, state);
    EXPECT_TRUE(pass.Run({519, 384}, 300, 200, state).changed.Empty());
    screen.spot = {500, 390, 520, 394};
    const Rect band = pass.Run({519, 384}, 300, 200, state).changed;
    EXPECT_FALSE(band.Empty());
    EXPECT_LT(band.Height(), 60) << "a 4-row spot at x3 changes a band, not the view";
}

}  // namespace
}  // namespace vistrel
