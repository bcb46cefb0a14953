#include "mag/capture_pass.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "core/release_memory.h"

namespace vistrel {
namespace {

// A shrink by this many pixels or more gives the freed memory back at once.
constexpr std::size_t kTrimPixels = 1 << 20;

bool SameRow(const Bitmap& a, const Bitmap& b, int r) {
    return std::memcmp(a.ScanLine(r), b.ScanLine(r), 3 * static_cast<std::size_t>(a.Width())) == 0;
}

bool SamePixels(const Bitmap& a, const Bitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int r = 0; r < a.Height(); ++r)
        if (!SameRow(a, b, r)) return false;
    return true;
}

// The band of full rows from the first to the last row where the two pictures
// differ (empty when none): all of `a` for pictures of different sizes.
Rect DifferingRows(const Bitmap& a, const Bitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return {0, 0, a.Width(), a.Height()};
    int top = 0, bottom = a.Height();
    while (top < bottom && SameRow(a, b, top)) ++top;
    while (bottom > top && SameRow(a, b, bottom - 1)) --bottom;
    return top < bottom ? Rect{0, top, a.Width(), bottom} : Rect{};
}

}  // namespace

PassGeometry CapturePass::Geometry(Point pointer, int width, int height, int zoomCode) {
    const Rect display = DisplayUnderPointer(pointer, screen_.Displays());
    return ComputePassGeometry(pointer, width, height, zoomCode, display);
}

CapturePass::Result CapturePass::Run(Point pointer, int width, int height,
                                     const MagnifierState& state) {
    // A view the memory cannot hold says so in the view; the program goes on, and
    // a smaller view works again.
    try {
        Result r = RunOrThrow(pointer, width, height, state);
        outOfMemory_ = false;
        return r;
    } catch (const std::bad_alloc&) {
        ReleasePictures();
        outOfMemory_ = true;
        return {RenderResult::CaptureFailed, screen_.PixelColour(pointer), {}};
    }
}

void CapturePass::ResizeView(int width, int height) {
    const std::size_t before = std::size_t(view_.Width()) * std::size_t(view_.Height());
    const std::size_t after = std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0));
    if (after < before) {
        // The other pictures would keep the larger storage: let them go, and give a
        // large shrink's memory back to the system.
        next_ = Bitmap();
        source_ = Bitmap();
        zoomedSource_ = Bitmap();
        zoomed_.reset();
        if (before - after > kTrimPixels) ReleaseFreeMemory();
    }
    try {
        SizeView(width, height);
    } catch (const std::bad_alloc&) {
        ReleasePictures();
        outOfMemory_ = true;
    }
}

void CapturePass::SizeView(int width, int height) {
    // Cropped or padded, the view is no longer what it was zoomed to.
    if (view_.Width() != std::max(width, 0) || view_.Height() != std::max(height, 0))
        zoomed_.reset();
    view_.SetSize(width, height);
}

void CapturePass::ReleasePictures() {
    lastDrawn_.reset();
    zoomed_.reset();
    source_ = Bitmap();
    zoomedSource_ = Bitmap();
    view_ = Bitmap();
    next_ = Bitmap();
}

CapturePass::Result CapturePass::RunOrThrow(Point pointer, int width, int height,
                                            const MagnifierState& state) {
    const PassGeometry g = Geometry(pointer, width, height, state.zoomCode);
    // The same pass over a screen area the display says is unchanged would draw
    // the same picture and read the same colour: it is skipped.
    const Inputs inputs{pointer,           width,           height, state.zoomCode,
                        state.interpolate, state.showCursor};
    if (lastDrawn_ == inputs && screen_.Unchanged(g.sourceRect))
        return {RenderResult::Drawn, lastColour_, {}};
    lastDrawn_.reset();
    Result r{CaptureSource(screen_, g, source_), 0, {}};
    // The read-out, before anything is zoomed.
    r.colour = r.outcome == RenderResult::Drawn ? ColourAt(screen_, source_, g.sourceRect, pointer)
                                                : screen_.PixelColour(pointer);
    SizeView(width, height);
    if (r.outcome != RenderResult::Drawn) return r;
    r.changed = Zoom(width, height, state, g.markerPos);
    // Only a colour read from the pass's own picture is as fresh as the picture.
    if (g.sourceRect.Contains(pointer)) lastDrawn_ = inputs, lastColour_ = r.colour;
    return r;
}

Rect CapturePass::Zoom(int width, int height, const MagnifierState& state, Point tip) {
    const ZoomInputs inputs{width, height, state.interpolate, state.showCursor,
                            state.showCursor ? tip : Point{}};
    // The pointer moving over an area of one colour, or a screen redrawn the same,
    // gives the source already zoomed: the view would come out the same.
    if (zoomed_ == inputs && SamePixels(source_, zoomedSource_)) return {};
    next_.SetSize(width, height);
    ZoomInto(source_, next_, state.interpolate, state.showCursor, tip);
    // Only what differs from the picture shown is reported: repainting the rest
    // would change no pixel. The two are swapped, never copied.
    const Rect changed = zoomed_ ? DifferingRows(next_, view_) : Rect{0, 0, width, height};
    if (!changed.Empty()) std::swap(view_, next_);
    zoomed_ = inputs;
    std::swap(source_, zoomedSource_);
    return changed;
}

void CapturePass::FillView(std::uint32_t colour) {
    zoomed_.reset();
    const std::uint8_t bgr[3] = {std::uint8_t(colour >> 16), std::uint8_t(colour >> 8),
                                 std::uint8_t(colour)};
    view_.SetPixelFormat(PixelFormat::Bgr24);
    for (int y = 0; y < view_.Height(); ++y) {
        std::uint8_t* row = view_.ScanLine(y);
        for (int x = 0; x < view_.Width(); ++x) std::memcpy(row + 3 * x, bgr, 3);
    }
}

Bitmap CapturePass::Unmagnified(Point pointer, int width, int height, int zoomCode) {
    const Rect area = Geometry(pointer, width, height, zoomCode).sourceRect;
    Bitmap copy;
    if (!screen_.Capture(area, copy)) copy.SetSize(area.Width(), area.Height());
    return copy;
}

}  // namespace vistrel
