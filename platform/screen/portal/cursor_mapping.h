// Where the pointer is, from what a compositor's cursor sessions tell: one
// session per output, each saying when the pointer enters and leaves that
// output and where it is there, in the output's buffer pixels. Plain data and
// arithmetic, no Wayland: the Wayland side feeds it events and asks it for the
// pointer in the screen cast's coordinates.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/geometry.h"

namespace vistrel {

// An output as the compositor lays it out: its place in the layout (logical
// pixels) and the size of its buffer (device pixels, after its transform).
struct OutputPlace {
    Rect logical{};
    int bufferWidth = 0;
    int bufferHeight = 0;
};

// A point in an output's buffer pixels, in the layout's logical pixels.
Point OutputToLayout(const OutputPlace& output, Point buffer);

// A point of the layout in the screen cast's coordinates, given the areas of the
// cast's streams (the portal's placement of each monitor). The stream at the
// output's place takes it at the stream's own scale, so a portal that gives
// sizes in device pixels is followed too; with none there, the layout's
// coordinates stand as they are (the point lies outside every stream, where the
// view is black).
Point LayoutToStreams(const OutputPlace& output, Point buffer, const std::vector<Rect>& streams);

// The cursor sessions' events, output by output (an index the caller chooses).
class CursorTrack {
  public:
    void SetOutput(std::size_t output, const OutputPlace& place);
    // The output is gone, or its session failed: what it said no longer counts.
    void DropOutput(std::size_t output);
    void Enter(std::size_t output);
    void Leave(std::size_t output);
    // The hotspot's position: the point the pointer's device is at.
    void Position(std::size_t output, int x, int y);
    // Where the hotspot sits in the cursor's image. The position is the
    // hotspot's already, so it moves nothing; kept for whoever draws the image.
    void Hotspot(std::size_t output, int x, int y);

    struct Pointer {
        std::size_t output = 0;
        Point buffer{};  // in that output's buffer pixels
        Point hotspot{};
    };
    // Where the pointer is: of the outputs it is inside, the one whose buffer
    // holds the position (near an edge the cursor's image touches two outputs,
    // and both tell), the newest told if several do; after it left every output,
    // the last such place. Nothing until a position came.
    std::optional<Pointer> Newest() const;
    std::optional<OutputPlace> Place(std::size_t output) const;
    // Grows with every position that changes where the pointer is.
    std::uint64_t Serial() const { return serial_; }

  private:
    struct Output {
        bool known = false;  // SetOutput was called and no DropOutput since
        OutputPlace place{};
        bool inside = false;
        bool positioned = false;  // a position came since the last enter
        Point buffer{};
        Point hotspot{};
        std::uint64_t told = 0;  // when the position came, in events
    };
    Output& At(std::size_t output);
    std::vector<Output> outputs_;
    void Choose();
    std::optional<Pointer> newest_;
    std::uint64_t serial_ = 0;
    std::uint64_t events_ = 0;
};

}  // namespace vistrel
