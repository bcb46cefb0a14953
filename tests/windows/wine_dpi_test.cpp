// tavorix.exe at 192 pixels per inch (LogPixels, which wine hands to a program
// that is aware of each monitor's resolution): the window, its controls and
// its view twice as large as at 96, and the view and its copy still one block
// of zoom x zoom device pixels per screen pixel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/images.h"
#include "tests/windows/wine_program_session.h"

namespace vistrel::e2e {
namespace {

// The places where the colour changes along a line of pixels.
std::vector<int> Edges(const Bitmap& line) {
    std::vector<int> edges;
    const bool across = line.Height() == 1;
    const int length = across ? line.Width() : line.Height();
    for (int i = 1; i < length; ++i)
        if (across ? Rgb(line, i, 0) != Rgb(line, i - 1, 0)
                   : Rgb(line, 0, i) != Rgb(line, 0, i - 1))
            edges.push_back(i);
    return edges;
}

// What one start shows at a resolution, in the window's device pixels.
struct Measured {
    Rect outer;  // as Windows reports it
    Rect client;
    // Edges down three columns and across one row, without those inside the
    // view (the picture); the ones in the control panel, which lies along the
    // client area's bottom, counted from that bottom (negative).
    std::vector<int> columns[3];
    std::vector<int> row;
};

constexpr int kColumns[3] = {5, 300, 430};  // at 96 ppi: the margin, the zoom row, right of it
constexpr int kRow = 100;                   // at 96 ppi: across the view

class WineDpi : public WineProgramTest {
  protected:
    void TearDown() override {
        WineProgramTest::TearDown();
        Prefix().SetLogPixels(96);  // as the other tests expect it
    }

    // Starts at `ppi` with the window at (40, 40), checks the view exactly with
    // the pointer at two places (one a corner), and measures the layout.
    Measured StartAt(int ppi) {
        const int scale = ppi / 96;
        Prefix().SetLogPixels(ppi);
        StoreSettings({{"Left", "40"}, {"Top", "40"}});
        Measured m;
        EXPECT_TRUE(Start()) << "the program's window did not appear at " << ppi << " ppi";
        if (!window_) return m;
        const Rect view = ViewRect(scale);
        const int w = view.Width(), h = view.Height();
        for (Point p : {Point{1600, 300}, Point{1919, 1079}}) {
            std::string first;
            EXPECT_EQ(PointAndCompare(p, PlainExpected(ExpectedSource(p, w, h, 6, Screen()), w, h),
                                      &first, scale),
                      0)
                << ppi << " ppi, pointer " << p.x << "," << p.y << ": " << first;
            // The swatch at (190, 37) from the panel's top-left at 96 ppi.
            const Rect c = ClientRect();
            const Point swatch{c.left + 190 * scale + 5, c.bottom - (48 - 37) * scale + 3};
            EXPECT_EQ(Rgb(x_->Grab({swatch.x, swatch.y, swatch.x + 1, swatch.y + 1}), 0, 0),
                      PatternRgb(p.x, p.y))
                << ppi << " ppi: the swatch, pointer " << p.x << "," << p.y;
        }
        // Ctrl+C copies the view as drawn, in device pixels.
        const Point last{1919, 1079};
        std::string problem, first;
        const Bitmap copy = CopyByKey("c", &problem);
        EXPECT_EQ(
            Mismatches(copy, PlainExpected(ExpectedSource(last, w, h, 6, Screen()), w, h), &first),
            0)
            << ppi << " ppi, the copy: " << problem << " " << first;
        m.outer = OuterRect();
        m.client = ClientRect();
        const Rect c = m.client;
        const int panelTop = c.Height() - 48 * scale;
        auto outsideView = [&](std::vector<int> edges, int viewFrom, int viewTo, int bottom) {
            std::vector<int> kept;
            for (int e : edges)
                if (e <= viewFrom || e >= viewTo)
                    kept.push_back(bottom && e >= bottom ? e - c.Height() : e);
            return kept;
        };
        for (int i = 0; i < 3; ++i) {
            const int x = c.left + kColumns[i] * scale;
            m.columns[i] = outsideView(Edges(x_->Grab({x, c.top, x + 1, c.bottom})),
                                       view.top - c.top, view.bottom - c.top, panelTop);
        }
        const int y = c.top + kRow * scale;
        m.row = outsideView(Edges(x_->Grab({c.left, y, c.right, y + 1})), view.left - c.left,
                            view.right - c.left, 0);
        End();
        return m;
    }
};

std::string Text(const std::vector<int>& v) {
    std::string s;
    for (int e : v) s += std::to_string(e) + " ";
    return s;
}

// Each edge at 192 ppi lies at twice its place at 96, give or take the one
// device pixel that rounding the design's sizes may cost.
void ExpectTwice(const std::vector<int>& at96, const std::vector<int>& at192, const char* where) {
    bool twice = at96.size() == at192.size();
    for (std::size_t i = 0; twice && i < at96.size(); ++i)
        twice = std::abs(at192[i] - 2 * at96[i]) <= 1;
    EXPECT_TRUE(twice) << where << ": at 96 ppi " << Text(at96) << "at 192 ppi " << Text(at192);
}

TEST_F(WineDpi, At192PpiTheWindowAndItsControlsAreTwiceAsLargeAndTheViewExact) {
    const Measured at96 = StartAt(96);
    const Measured at192 = StartAt(192);
    ASSERT_FALSE(at96.client.Empty());
    ASSERT_FALSE(at192.client.Empty());
    // The stored outer bounds (40, 40, 544 x 429) in device pixels, as Windows
    // reports the window's rectangle; wine's X window is the client area inside.
    // At 192 ppi a frame edge of an odd width in device pixels is half a unit
    // of the stored ones, and Qt places the client area on whole units: each
    // edge may lie one device pixel off (the stored values still come back
    // as they were, read the same way).
    for (const auto& [m, scale] : {std::pair{at96, 1}, std::pair{at192, 2}}) {
        const Rect want{40 * scale, 40 * scale, (40 + 544) * scale, (40 + 429) * scale};
        const int slack = scale - 1;
        EXPECT_LE(std::abs(m.outer.left - want.left), slack) << scale * 96 << " ppi";
        EXPECT_LE(std::abs(m.outer.top - want.top), slack) << scale * 96 << " ppi";
        EXPECT_LE(std::abs(m.outer.right - want.right), slack) << scale * 96 << " ppi";
        EXPECT_LE(std::abs(m.outer.bottom - want.bottom), slack) << scale * 96 << " ppi";
        EXPECT_GT(m.client.top, m.outer.top) << "a caption above the client area";
    }
    ExpectTwice(at96.columns[0], at192.columns[0], "down the left margin");
    ExpectTwice(at96.columns[1], at192.columns[1], "down through the zoom row");
    ExpectTwice(at96.columns[2], at192.columns[2], "down right of the zoom row");
    ExpectTwice(at96.row, at192.row, "across the view");
}

}  // namespace
}  // namespace vistrel::e2e
