// Where the window opens at its first start, and what it starts with: the
// stored values over the defaults, checked against the monitors.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "settings/stored_values.h"
#include "settings/stored_window.h"
#include "settings/window_placement.h"

namespace vistrel {
namespace {

TEST(FirstStart, FitsTheDesignedBoundsInsideTheArea) {
    const Rect designed{338, 138, 882, 567};
    struct Case {
        const char* what;
        Rect area, want;
    } const cases[] = {
        {"large enough: as designed", {0, 0, 1920, 1080}, designed},
        {"exactly large enough", {0, 0, 882, 567}, designed},
        {"200 % of 1920 x 1080: moved up", {0, 0, 960, 540}, {338, 111, 882, 540}},
        {"a panel along the top", {0, 40, 960, 540}, {338, 111, 882, 540}},
        {"narrow: moved left", {0, 0, 800, 600}, {256, 138, 800, 567}},
        {"smaller than the window: shrunk", {0, 0, 400, 300}, {0, 0, 400, 300}},
        {"smaller than the minimum", {0, 0, 100, 120}, {0, 0, 150, 150}},
        {"primary monitor on the right", {1920, 0, 2880, 540}, {1920, 111, 2464, 540}},
        {"no area known", {}, designed},
    };
    for (const Case& c : cases) EXPECT_EQ(FitInside(designed, c.area, 150), c.want) << c.what;
}

class MapStore : public SettingsStore {
  public:
    std::map<std::string, std::string> values;
    bool Open(Access) override { return true; }
    std::string Read(const std::string& name) override {
        const auto it = values.find(name);
        return it == values.end() ? std::string() : it->second;
    }
    void Write(const std::string& name, const std::string& value) override { values[name] = value; }
    void Close() override {}
};

TEST(FirstStart, OnlyWhenNoBoundIsStored) {
    const std::vector<Rect> small{{0, 0, 960, 540}};
    std::string error;
    MapStore store;
    StoredWindow w = StartupWindow(store, small, small.front(), error);
    EXPECT_EQ(w.top, 111) << "nothing stored: moved onto the screen";
    EXPECT_EQ(w.height, 429);
    store.values = {{"Magnification", "4"}, {"OnTop", "1"}};
    w = StartupWindow(store, small, small.front(), error);
    EXPECT_EQ(w.top, 111) << "other values stored, no bounds";
    for (StoredValueId id : {kLeft, kTop, kWidth, kHeight}) {
        const char* name = kStoredValueTable[id].name;
        store.values = {{name, std::to_string(DefaultValue(id))}};  // the designed value, stored
        w = StartupWindow(store, small, small.front(), error);
        EXPECT_EQ(w.top, 138) << name << " stored: never moved";
        EXPECT_EQ(w.left, 338) << name;
    }
    const std::vector<Rect> large{{0, 0, 1920, 1080}};
    store.values.clear();
    w = StartupWindow(store, large, large.front(), error);
    EXPECT_EQ((Rect{w.left, w.top, w.width, w.height}), (Rect{338, 138, 544, 429}));
}

// Stored coordinates beyond the window system's 16 bits are cut to its range
// before the position check, instead of wrapping around to another place.
TEST(StartupWindow, CoordinatesAreCutToTheWindowSystemsRange) {
    // A primary monitor and one at the window system's far left.
    const std::vector<Rect> monitor{{0, 0, 1920, 1080}, {-32768, 0, -30848, 1080}};
    const struct {
        const char* left;
        const char* top;
        int wantLeft, wantTop;
    } cases[] = {
        {"-2147483000", "100", -32768, 100},  // on the far left monitor, not wrapped around
        {"-32768", "100", -32768, 100},
        {"100", "-2147483000", 0, 0},  // above the monitor: back to 0, 0
        {"2147483000", "100", 0, 0},   // beyond the right edge
        {"1000", "1000", 1000, 1000},
    };
    MapStore store;
    std::string error;
    for (const auto& c : cases) {
        store.values = {{"Left", c.left}, {"Top", c.top}};
        const StoredWindow w = StartupWindow(store, monitor, monitor.front(), error);
        EXPECT_EQ((Point{w.left, w.top}), (Point{c.wantLeft, c.wantTop}))
            << c.left << ", " << c.top;
    }
    EXPECT_EQ(WithinWindowSystem({40000, -40000}), (Point{32767, -32768}));
}

// A window stored wholly left of every monitor cannot be reached: it comes back
// at 0, 0. One that still reaches onto a monitor stays, judged at the width it
// opens with (never below the least size).
TEST(StartupWindow, AWindowOnNoMonitorComesBackAtTheOrigin) {
    const std::vector<Rect> monitor{{0, 0, 1024, 768}};
    const struct {
        const char* left;
        const char* width;
        int wantLeft, wantTop;
    } cases[] = {
        {"-600", "544", 0, 0},
        {"-300", "544", -300, 150},
        {"-100", "100", -100, 150},  // opens 150 wide: 50 columns on the monitor
        {"-150", "100", 0, 0},
    };
    MapStore store;
    std::string error;
    for (const auto& c : cases) {
        store.values = {{"Left", c.left}, {"Top", "150"}, {"Width", c.width}};
        const StoredWindow w = StartupWindow(store, monitor, monitor.front(), error);
        EXPECT_EQ((Point{w.left, w.top}), (Point{c.wantLeft, c.wantTop}))
            << "Left " << c.left << ", Width " << c.width;
    }
}

}  // namespace
}  // namespace vistrel
