// One capture pass: reads the screen around the pointer, zooms it into the view
// bitmap and reads the colour under the pointer. Owns the pictures of the pass:
// the source area, the view and the picture last shown.
#pragma once

#include <cstdint>
#include <optional>

#include "core/bitmap.h"
#include "mag/logic/magnifier_state.h"
#include "mag/view_renderer.h"
#include "platform/screen_services.h"

namespace vistrel {

class CapturePass {
  public:
    explicit CapturePass(ScreenServices& screen) : screen_(screen) {}

    struct Result {
        RenderResult outcome;
        std::uint32_t colour;  // under the pointer, red in the low byte
        bool viewChanged;      // the view differs from the picture last shown
    };
    // A pass for a view of width x height around `pointer`, as `state` asks.
    Result Run(Point pointer, int width, int height, const MagnifierState& state);

    // The view bitmap: what the view shows and Ctrl+C copies.
    const Bitmap& View() const { return view_; }
    // Keeps the view bitmap at the view's size (an empty one when memory runs out).
    void ResizeView(int width, int height);
    // Paints the whole view in one colour (red in the low byte).
    void FillView(std::uint32_t colour);
    // The unmagnified source area a pass would read around `pointer` now.
    Bitmap Unmagnified(Point pointer, int width, int height, int magCode);
    // Why the last pass failed: the screen cannot be read, or there was not memory
    // enough for its pictures.
    std::string Problem() const { return outOfMemory_ ? kOutOfMemory : screen_.Problem(); }
    static constexpr const char* kOutOfMemory = "There is not enough memory for a view this large.";

  private:
    PassGeometry Geometry(Point pointer, int width, int height, int magCode);

    Result RunOrThrow(Point pointer, int width, int height, const MagnifierState& state);
    void ReleasePictures();

    // What a pass was asked for; a pass asked the same over an unchanged screen
    // gives the same picture.
    struct Inputs {
        Point pointer;
        int width, height, magCode;
        bool interpolate, cursor;
        bool operator==(const Inputs&) const = default;
    };

    ScreenServices& screen_;
    bool outOfMemory_ = false;
    std::optional<Inputs> lastDrawn_;  // the last pass drawn in full, if it can be repeated
    std::uint32_t lastColour_ = 0;
    Bitmap source_;  // the screen area of the current pass
    Bitmap view_;    // kept at the view's size
    Bitmap shown_;   // the picture the view last showed
};

}  // namespace vistrel
