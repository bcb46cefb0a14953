// One capture pass: reads the screen around the pointer, zooms it into the view
// bitmap and reads the colour under the pointer. Owns the pictures of the pass:
// the source area, the one the view was zoomed from, the view and the next view.
#pragma once

#include <cstdint>
#include <optional>

#include "core/bitmap.h"
#include "logic/magnifier_state.h"
#include "mag/view_renderer.h"
#include "platform/screen/screen_services.h"

namespace vistrel {

class CapturePass {
  public:
    explicit CapturePass(ScreenServices& screen) : screen_(screen) {}

    struct Result {
        RenderResult outcome;
        std::uint32_t colour;  // under the pointer, red in the low byte
        Rect changed;          // the view pixels that differ from the picture last shown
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
    Bitmap Unmagnified(Point pointer, int width, int height, int zoomCode);
    // Why the last pass failed: the screen cannot be read, or there was not memory
    // enough for its pictures.
    std::string Problem() const { return outOfMemory_ ? kOutOfMemory : screen_.Problem(); }
    static constexpr const char* kOutOfMemory = "There is not enough memory for a view this large.";

  private:
    PassGeometry Geometry(Point pointer, int width, int height, int zoomCode);

    Result RunOrThrow(Point pointer, int width, int height, const MagnifierState& state);
    // Sizes the view bitmap, which then no longer holds a zoomed picture.
    void SizeView(int width, int height);
    // Zooms source_ into the view; returns the view pixels that changed.
    Rect Zoom(int width, int height, const MagnifierState& state, Point tip);
    void ReleasePictures();

    // What a pass was asked for; a pass asked the same over an unchanged screen
    // gives the same picture.
    struct Inputs {
        Point pointer;
        int width, height, zoomCode;
        bool interpolate, cursor;
        bool operator==(const Inputs&) const = default;
    };

    // What the view was zoomed from, besides the source's pixels; the same again
    // gives the same view.
    struct ZoomInputs {
        int width, height;
        bool interpolate, marker;
        Point tip;  // only with the marker
        bool operator==(const ZoomInputs&) const = default;
    };

    ScreenServices& screen_;
    bool outOfMemory_ = false;
    std::optional<Inputs> lastDrawn_;  // the last pass drawn in full, if it can be repeated
    std::uint32_t lastColour_ = 0;
    Bitmap source_;  // the screen area of the current pass
    // The view's picture came from zoomedSource_ as zoomed_ says; none when the view
    // was painted otherwise (filled, resized, released) since.
    std::optional<ZoomInputs> zoomed_;
    Bitmap zoomedSource_;
    Bitmap view_;  // kept at the view's size; what the widget paints
    Bitmap next_;  // a pass zooms here, and it becomes the view when it differs
};

}  // namespace vistrel
